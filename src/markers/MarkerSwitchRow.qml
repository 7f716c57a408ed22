import QtQuick
import QtQuick.Templates as T
import QorView

// A switch of the marker editor: colour dot, label and a check circle, all in the draft's colour,
// on a faint fill of it.
T.Button {
    id: control

    required property color tint
    required property bool on

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10

    background: Rectangle {
        radius: 12
        color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, 0.08)
    }

    contentItem: Row {
        spacing: 12
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: control.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: control.tint
        }
        SymbolImage {
            objectName: "checkSymbol"
            anchors.verticalCenter: parent.verticalCenter
            name: control.on ? "checkmark.circle.fill" : "circle"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: control.tint
        }
    }
}
