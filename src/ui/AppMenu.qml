import QtQuick
import QtQuick.Controls
import QorView

// A menu under the app's layer rules (see AppLayer): modal without a dim, so a press outside
// closes it and reaches nothing behind; Escape closes it; choosing an item closes it; the focus
// then goes back to the control that had it. Items listed in place are the menu's own; for a list
// from a model give `itemModel` and `itemDelegate` (made by an Instantiator: items a Repeater makes
// inside a Menu are not the menu's). Items inserted later do not close the menu on their own in
// Qt 6.4, so each closes it when triggered. The model's items are made while the menu shows only:
// a menu inside a list's delegate would otherwise build them while the list makes its rows in the
// background, which Qt 6.4 does not survive (a crash completing the items' deferred parts).
// Its entries are AppMenuItems: a menu of choices marks the chosen entry with a check mark
// (`chosen`) and draws no check boxes. It is drawn in the app's theme, light or dark.
Menu {
    id: menu

    property alias itemModel: items.model
    property alias itemDelegate: items.delegate
    property Item returnFocusTo: null

    modal: true
    dim: false
    padding: 5
    // As wide as its widest entry: a menu's list gives it no width of its own.
    contentWidth: {
        let widest = 0
        for (let i = 0; i < menu.count; ++i)
            widest = Math.max(widest, menu.itemAt(i)?.implicitWidth ?? 0)
        return widest
    }

    background: Rectangle {
        implicitWidth: 180
        implicitHeight: 20
        radius: 10
        color: Theme.materialFillColor
        border.width: 1
        border.color: Theme.layerEdgeColor
        // A soft drop shadow (three widening rims, a little below) lifts it off a page of its
        // own colour.
        Rectangle {
            z: -1
            anchors { fill: parent; margins: -1; topMargin: 1; bottomMargin: -3 }
            radius: 11
            color: Qt.rgba(0, 0, 0, 0.05)
        }
        Rectangle {
            z: -1
            anchors { fill: parent; margins: -2; topMargin: 0; bottomMargin: -4 }
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.05)
        }
        Rectangle {
            z: -1
            anchors { fill: parent; margins: -3; topMargin: -1; bottomMargin: -5 }
            radius: 13
            color: Qt.rgba(0, 0, 0, 0.05)
        }
    }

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
