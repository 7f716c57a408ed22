pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The markers layer a host lays over its screen: while the service's MarkerViewActive is set, the
// marker pop-up in a modal layer over a black dim at 0.4. A press on the dim or Escape clears the
// flag; presses on the card stay on the card. Each showing builds a fresh pop-up.
Item {
    id: markersLayer

    required property BluetoothService service
    required property MarkerStore store
    required property Preferences preferenceStore
    property bool phoneLayout: false

    readonly property bool active: markersLayer.service !== null && markersLayer.service.MarkerViewActive
    readonly property MarkerPopUpView popUp: popUpHost.count > 0 ? popUpHost.itemAt(0) as MarkerPopUpView : null
    readonly property AppLayer appLayer: markerLayer

    visible: markersLayer.active

    AppLayer {
        id: markerLayer
        objectName: "markerLayer"
        // Lifted while the keyboard shows, so the field stays in sight.
        property real lift: markersLayer.popUp ? markersLayer.popUp.model.keyboardOffset : 0
        Behavior on lift {
            NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
        }

        parent: Overlay.overlay
        width: Math.min(420, (parent ? parent.width : 420) - 32)
        height: markersLayer.popUp ? markersLayer.popUp.implicitHeight : 0
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height + (markersLayer.popUp ? markersLayer.popUp.trailingHeight : 0)) / 2 - lift : 0
        visible: markersLayer.active
        dismissOnPressOutside: true
        dimColor: Qt.rgba(0, 0, 0, 0.4)
        defaultButton: markersLayer.popUp ? markersLayer.popUp.defaultControl : null
        onClosed: {
            if (markersLayer.service)
                markersLayer.service.MarkerViewActive = false
        }

        // A Repeater of at most one rather than a Loader: Qt 6.4's Loader cannot create bound
        // components.
        Repeater {
            id: popUpHost
            model: markersLayer.active ? 1 : 0
            MarkerPopUpView {
                objectName: "markerPopUp"
                width: markerLayer.width
                height: markerLayer.height
                service: markersLayer.service
                store: markersLayer.store
                preferenceStore: markersLayer.preferenceStore
                phoneLayout: markersLayer.phoneLayout
            }
        }
    }
}
