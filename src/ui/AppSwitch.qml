import QtQuick
import QtQuick.Templates as T
import QorView

// An on/off switch with a text before it. It shows `checked` as bound and never flips by itself:
// a click emits `clicked`, and the owner stores the new value, which flows back through the binding.
T.Switch {
    id: control

    property color textColor: Theme.primaryTextColor

    checkable: false
    spacing: 10
    // The text's own padding already leaves the room for the indicator and the gap before it.
    implicitWidth: leftPadding + implicitContentWidth + rightPadding
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    indicator: Rectangle {
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
        implicitWidth: 51
        implicitHeight: 31
        radius: height / 2
        color: control.checked ? Theme.switchOnColor : Theme.fillColor
        Behavior on color { ColorAnimation { duration: 150 } }
        Rectangle {
            width: 27
            height: 27
            radius: height / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.04)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
    }

    contentItem: Text {
        leftPadding: 0
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.textColor
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    // The track shows the state; the feedback adds the cursor and the ring's radius.
    ButtonFeedback {
        button: control
        radius: 8
        tints: false
    }
}
