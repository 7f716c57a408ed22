import QtQuick
import QorView

// A small capsule badge: caption-2 semibold text in the accent colour on the light accent fill.
Rectangle {
    id: badge

    property string text

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Theme.appAccentLightColor

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: Theme.caption2Size
        font.weight: Font.DemiBold
        color: Theme.appAccentColor
        textFormat: Text.PlainText
    }
}
