import QtQuick
import QtQuick.Templates as T
import QorView

// The square button that opens a chart in the analysis sheet; dimmed while it cannot be used.
T.AbstractButton {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: "Expand chart"

    implicitWidth: 28
    implicitHeight: 28
    opacity: enabled ? 1.0 : 0.4

    contentItem: SymbolImage {
        name: "arrow.up.left.and.arrow.down.right"
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
        color: Theme.primaryTextColor
    }
    background: Rectangle {
        radius: 8
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
        opacity: control.down ? 0.6 : 1.0
    }

    ButtonFeedback {
        button: control
        radius: 8
        toolTipText: "Expand chart"
    }
}
