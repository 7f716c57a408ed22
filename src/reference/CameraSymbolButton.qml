import QtQuick
import QtQuick.Controls
import QorView

// Delete and Save on the camera sheet: a 22-point symbol over a caption, 6 points apart.
AbstractButton {
    id: button

    property string symbol
    property color tint: "white"

    hoverEnabled: true
    implicitWidth: Math.max(button.implicitBackgroundWidth + button.leftInset + button.rightInset,
                            button.implicitContentWidth + button.leftPadding + button.rightPadding)
    implicitHeight: Math.max(button.implicitBackgroundHeight + button.topInset + button.bottomInset,
                             button.implicitContentHeight + button.topPadding + button.bottomPadding)
    padding: 4

    contentItem: Column {
        spacing: 6
        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: button.symbol
            font.pixelSize: 22
            color: button.tint
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: button.tint
            textFormat: Text.PlainText
        }
    }
    background: Rectangle {
        radius: 8
        color: button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
}
