import QtQuick
import QtQuick.Templates as T
import QorView

// A text button of a bar or sheet header ("Done", "‹ Back") in the accent colour.
T.AbstractButton {
    id: control

    property bool emphasized: false
    property int pixelSize: Theme.bodySize

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 4
    leftPadding: 6
    rightPadding: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font.pixelSize: control.pixelSize
        font.weight: control.emphasized ? Font.DemiBold : Font.Normal
        color: Theme.appAccentColor
        opacity: control.down ? 0.4 : 1.0
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
    }

    ButtonFeedback {
        button: control
        radius: 6
    }
}
