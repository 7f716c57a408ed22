import QtQuick
import QtQuick.Templates as T
import QorView

// A text button of a bar or sheet header ("Done", "‹ Back") in the accent colour.
T.AbstractButton {
    id: control

    property bool emphasized: false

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
        font.pixelSize: Theme.bodySize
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

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
