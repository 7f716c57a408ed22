import QtQuick
import QorView

// The three seconds before the measurement.
TimerPhasePane {
    id: pane

    property int number: 3

    objectName: "countdownContent"
    spacing: 24

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Starting in..."
        font.pixelSize: 34
        font.weight: Font.DemiBold
        color: Theme.appAccentColor
        textFormat: Text.PlainText
    }
    FadingNumber {
        objectName: "countdownNumber"
        anchors.horizontalCenter: parent.horizontalCenter
        text: String(pane.number)
        font.pixelSize: 120
        font.weight: Font.Thin
        color: Theme.appAccentColor
    }
}
