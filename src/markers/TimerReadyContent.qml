import QtQuick
import QorView

// The measurement is over: the offer of the questionnaire.
TimerPhasePane {
    objectName: "readyContent"
    spacing: 20

    SymbolImage {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "checkmark.circle.fill"
        font.pixelSize: 80
        color: Theme.appAccentColor
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "You're done!"
        font.pixelSize: 36
        font.weight: Font.Bold
        color: Theme.adaptiveForegroundColor
        textFormat: Text.PlainText
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Are you ready to answer\nsome questions?"
        font.pixelSize: Theme.title3Size
        color: Theme.adaptiveLightGrayColor
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
    }
}
