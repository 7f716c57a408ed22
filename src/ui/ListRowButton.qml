import QtQuick
import QtQuick.Templates as T
import QorView

// A row of a list that acts when chosen: a rounded card (inset colour, thin border) that shows
// hover, pressed and keyboard focus, is reached with Tab and activates on a click, Return, Enter
// or Space. Give it a contentItem; it keeps 12 px vertical and 14 px horizontal padding.
T.AbstractButton {
    id: control

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 12
    bottomPadding: 12
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: 12
        color: Theme.cardInsetBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
    }

    ButtonFeedback {
        button: control
        radius: 12
    }
}
