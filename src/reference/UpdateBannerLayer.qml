import QtQuick
import QtQuick.Controls
import QorView

// The layer of one update banner: centred over the window on black at 0.35; a press beside the
// card does nothing. Put the banner card inside.
AppLayer {
    parent: Overlay.overlay
    width: Math.min(300, (parent ? parent.width : 300) - 32)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    dimColor: Qt.rgba(0, 0, 0, 0.35)
    background: null
}
