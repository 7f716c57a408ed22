import QtQuick
import QtQuick.Templates as T
import QorView

// The timed measurement's big button: the title in white on the accent, grey at 0.4 while it
// cannot be pressed.
T.Button {
    id: control

    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 18
    bottomPadding: 18
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font.pixelSize: Theme.title2Size
        font.weight: Font.DemiBold
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
    background: Rectangle {
        radius: 16
        color: control.enabled ? Theme.appAccentColor
                               : Qt.rgba(Theme.grayColor.r, Theme.grayColor.g, Theme.grayColor.b, 0.4)
        opacity: control.down ? 0.75 : 1
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }

    ButtonFeedback {
        button: control
        radius: 16
    }
}
