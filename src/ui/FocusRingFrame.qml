import QtQuick
import QorView

// The one focus ring of a window: FocusRing places it around the control with the keyboard focus,
// above every layer. Nothing else draws focus.
Rectangle {
    objectName: "focusRing"
    visible: false
    color: "transparent"
    // KeyboardFocus::ringWidth, set as the ring is made.
    border.width: 2
    border.color: Theme.focusRingColor
}
