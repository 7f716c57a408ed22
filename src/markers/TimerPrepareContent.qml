import QtQuick
import QorView

// Before the measurement: how to sit, and a picture of it.
TimerPhasePane {
    id: pane

    objectName: "prepareContent"
    spacing: 20

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Get into position"
        font.pixelSize: 34
        font.weight: Font.DemiBold
        color: Theme.appAccentColor
        textFormat: Text.PlainText
    }
    Item {
        width: pane.width
        height: posture.implicitHeight + 70
        Text {
            id: posture
            x: 20
            width: parent.width - 40
            text: "(straight back, arms in the lap, legs at a 90 degree angle, feet flat on the ground)"
            font.pixelSize: 13
            color: Theme.adaptiveLightGrayColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
    SittingFigure {
        objectName: "sittingImage"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 250
        height: 250
        color: Theme.appAccentColor
        cutColor: Theme.adaptiveBackgroundColor
    }
}
