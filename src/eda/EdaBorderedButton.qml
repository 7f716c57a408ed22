import QtQuick
import QtQuick.Templates as T
import QorView

// A small bordered button: accent text on a light fill, optionally with a leading symbol.
T.Button {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    property string symbolName
    property int textSize: Theme.captionSize

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    opacity: enabled ? 1.0 : 0.4

    contentItem: Row {
        spacing: 4
        SymbolImage {
            visible: control.symbolName !== ""
            name: control.symbolName
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: control.textSize
            color: Theme.appAccentColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font.pixelSize: control.textSize
            font.weight: Font.DemiBold
            color: Theme.appAccentColor
            textFormat: Text.PlainText
        }
    }
    background: Rectangle {
        radius: 7
        color: Theme.fillColor
        opacity: control.down ? 0.6 : 1.0
    }

    ButtonFeedback {
        button: control
        radius: 7
    }
}
