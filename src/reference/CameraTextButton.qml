import QtQuick
import QtQuick.Controls

// "Cancel" and "Retake" on the camera sheet: white text on a translucent capsule. `shown` fades
// the button in and out (a hidden one takes no clicks).
AbstractButton {
    id: button

    property bool shown: true

    opacity: button.shown ? 1 : 0
    visible: button.opacity > 0
    enabled: button.shown
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    font.pixelSize: 17
    font.weight: Font.Medium
    hoverEnabled: true
    implicitWidth: Math.max(button.implicitBackgroundWidth + button.leftInset + button.rightInset,
                            button.implicitContentWidth + button.leftPadding + button.rightPadding)
    implicitHeight: Math.max(button.implicitBackgroundHeight + button.topInset + button.bottomInset,
                             button.implicitContentHeight + button.topPadding + button.bottomPadding)

    contentItem: Text {
        text: button.text
        font: button.font
        color: "white"
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, button.pressed ? 0.32 : (button.hovered ? 0.24 : 0.18))
    }
}
