pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QorView

// The one modal layer of the app: every pop-up, sheet, alert, popover and cover is an AppLayer
// (or a look built on one: AppSheet, BottomSheet, SidebarAlert).
// - A press inside never reaches the dim or anything behind: the layer takes it, even on an empty
//   spot or a disabled button. A press on the dim outside dismisses only with
//   `dismissOnPressOutside`; otherwise it does nothing.
// - Escape dismisses the top layer only, and only with `dismissOnEscape` (off while a step must
//   finish).
// - Tab and Shift+Tab cycle inside the top appLayer.
// - Opening gives the focus to `defaultButton` when there is one (an alert's default answer), so
//   Return answers at once; else, opened from the keyboard, to the first stop once the content is
//   made (KeyboardFocus).
// - Closing gives the focus back to the control that had it when the layer opened, unless that
//   control is gone or hidden meanwhile.
// A dismissal (Escape, the dim) emits `rejected` and then `closed`: the host runs its Cancel on
// `rejected`, or on `closed` where every way out is a cancel. Opening an open layer does nothing.
T.Dialog {
    id: appLayer

    property bool dismissOnPressOutside: false
    property bool dismissOnEscape: true
    property color dimColor: Theme.dimColor
    // The control that had the focus when the layer opened; null once it is destroyed.
    property Item returnFocusTo: null
    // The control that takes the focus when the layer opens.
    property Item defaultButton: null

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    modal: true
    focus: true
    padding: 0
    closePolicy: (appLayer.dismissOnEscape ? T.Popup.CloseOnEscape : T.Popup.NoAutoClose)
                 | (appLayer.dismissOnPressOutside ? T.Popup.CloseOnPressOutside : T.Popup.NoAutoClose)

    T.Overlay.modal: Rectangle {
        color: appLayer.dimColor
    }

    onAboutToShow: {
        const host = appLayer.parent
        const window = host ? host.Window.window : null
        appLayer.returnFocusTo = window ? window.activeFocusItem : null
    }
    onOpened: {
        const button = appLayer.defaultButton
        if (button && button.visible && button.enabled)
            button.forceActiveFocus(Qt.PopupFocusReason)
    }
    onClosed: {
        const target = appLayer.returnFocusTo
        appLayer.returnFocusTo = null
        // A torn-down opener is null already; a hidden or disabled one cannot take the focus.
        if (target && target.visible && target.enabled)
            target.forceActiveFocus(Qt.PopupFocusReason)
    }
}
