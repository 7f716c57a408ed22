import QtQuick
import QorView

// The 120 seconds of rest: the ring with the seconds left in its middle.
TimerPhasePane {
    id: pane

    property int secondsLeft: 0

    objectName: "countingContent"

    Item {
        // The stroke reaches half its width beyond the circle.
        width: pane.width
        height: ring.implicitHeight + ring.lineWidth
        TimerRing {
            id: ring
            objectName: "timerRing"
            anchors.centerIn: parent
            fraction: pane.secondsLeft / 120
        }
        Column {
            anchors.centerIn: parent
            spacing: 8
            FadingNumber {
                objectName: "secondsLeft"
                anchors.horizontalCenter: parent.horizontalCenter
                text: String(pane.secondsLeft)
                font.pixelSize: 96
                font.weight: Font.Thin
                color: Theme.appAccentColor
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "remaining"
                font.pixelSize: Theme.bodySize
                color: Theme.appAccentColor
                textFormat: Text.PlainText
            }
        }
    }
}
