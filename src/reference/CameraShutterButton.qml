import QtQuick
import QtQuick.Controls

// The shutter: a white 3-point ring of 76 points around a white disc of 64 points; off (and the
// disc at half opacity) while a photo is shown.
AbstractButton {
    id: button

    property bool reviewing: false

    enabled: !button.reviewing
    implicitWidth: 76
    implicitHeight: 76
    hoverEnabled: true

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 3
            border.color: "white"
        }
        Rectangle {
            anchors.centerIn: parent
            width: 64
            height: 64
            radius: 32
            color: "white"
            opacity: button.reviewing ? 0.5 : (button.pressed ? 0.8 : 1)
        }
    }
}
