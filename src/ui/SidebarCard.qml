import QtQuick
import QtQuick.Templates as T
import QorView

// A sidebar card: its content padded 12 on every edge, on the card colour with a thin border and
// corner radius 14. The card is as large as its content.
T.Pane {
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 12

    background: Rectangle {
        radius: 14
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
    }
}
