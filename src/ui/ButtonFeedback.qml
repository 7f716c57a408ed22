import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// What every clickable control of the app shows on a desktop: a tint while hovered or pressed, the
// pointing-hand cursor and, for a control without a text, a tooltip naming it. The focus ring is
// the window's (KeyboardFocus), which takes its radius from this item's. The app's button styles
// hold one; a new style adds it as a child:
//   ButtonFeedback { button: myButton; radius: 12; toolTipText: "Hide sidebar" }
// The control itself sets hoverEnabled; Space, Return and Enter work it (KeyboardFocus).
Item {
    id: feedback
    objectName: "buttonFeedback"

    required property T.AbstractButton button
    property real radius: 8
    property string toolTipText
    // Off where the control draws its own pressed state (a switch, a selected segment).
    property bool tints: true
    // Whether a press does something now: a control that keeps the focus while it waits says no.
    property bool works: button.enabled

    anchors.fill: parent

    Rectangle {
        objectName: "feedbackTint"
        anchors.fill: parent
        radius: feedback.radius
        visible: feedback.tints && feedback.works && (feedback.button.down || feedback.button.hovered)
        color: feedback.button.down ? Theme.pressedTintColor : Theme.hoverTintColor
    }

    HoverHandler {
        objectName: "pointerCursor"
        enabled: feedback.works
        cursorShape: Qt.PointingHandCursor
    }

    ToolTip.visible: feedback.toolTipText.length > 0 && feedback.button.hovered
    ToolTip.text: feedback.toolTipText
    ToolTip.delay: 500
}
