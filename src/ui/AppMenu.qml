import QtQuick
import QtQuick.Controls

// A menu under the app's layer rules (see AppLayer): modal without a dim, so a press outside
// closes it and reaches nothing behind; Escape closes it; choosing an item closes it; the focus
// then goes back to the control that had it. Items listed in place are the menu's own; for a list
// from a model give `itemModel` and `itemDelegate` (made by an Instantiator: items a Repeater makes
// inside a Menu are not the menu's). Items inserted later do not close the menu on their own in
// Qt 6.4, so each closes it when triggered. The model's items are made while the menu shows only:
// a menu inside a list's delegate would otherwise build them while the list makes its rows in the
// background, which Qt 6.4 does not survive (a crash completing the items' deferred parts).
Menu {
    id: menu

    property alias itemModel: items.model
    property alias itemDelegate: items.delegate
    property Item returnFocusTo: null

    modal: true
    dim: false

    onAboutToShow: {
        const host = menu.parent
        const window = host ? host.Window.window : null
        menu.returnFocusTo = window ? window.activeFocusItem : null
    }
    onClosed: {
        const target = menu.returnFocusTo
        menu.returnFocusTo = null
        if (target && target.visible && target.enabled)
            target.forceActiveFocus(Qt.PopupFocusReason)
    }

    Instantiator {
        id: items
        model: 0
        active: menu.visible
        onObjectAdded: (index, object) => {
            const item = object as MenuItem
            menu.insertItem(index, item)
            item.triggered.connect(menu.close)
        }
        onObjectRemoved: (index, object) => menu.removeItem(object as MenuItem)
    }
}
