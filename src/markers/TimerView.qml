import QtQuick
import QorView

// The timed resting measurement. For now a page that says what it will be, with a way back; the
// host keeps the render timer paused while it is shown.
Rectangle {
    id: root

    signal closeRequested()

    color: Theme.adaptiveBackgroundColor

    ToolGlyphButton {
        objectName: "timerCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        symbolName: "xmark"
        onClicked: root.closeRequested()
    }

    Text {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        text: "Timed measurement"
        font.pixelSize: Theme.titleSize
        font.weight: Font.Bold
        color: Theme.tertiaryTextColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
}
