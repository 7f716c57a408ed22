import QtQuick
import QorView

// The closing screen after the last answer.
TimerPhasePane {
    id: pane

    objectName: "doneContent"
    spacing: 24

    ClappingHands {
        objectName: "clappingHands"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 84
        height: 84
        color: Theme.appAccentColor
        cutColor: Theme.adaptiveBackgroundColor
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Thank you!"
        font.pixelSize: 36
        font.weight: Font.Bold
        color: Theme.adaptiveForegroundColor
        textFormat: Text.PlainText
    }
    Text {
        objectName: "closingText"
        x: 30
        width: pane.width - 60
        text: "During the daytime recordings, remember to press the central button on the kalo device each time you\u2019re feeling stressed."
        font.pixelSize: Theme.title3Size
        color: Theme.adaptiveLightGrayColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
}
