pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The markers layer a host lays over its screen: while the service's MarkerViewActive is set, a
// black dim at 0.4 (a tap clears the flag) and the marker pop-up. Each showing builds a fresh
// pop-up.
Item {
    id: markersLayer

    required property BluetoothService service
    required property MarkerStore store
    required property Preferences preferenceStore
    property bool phoneLayout: false

    readonly property bool active: markersLayer.service !== null && markersLayer.service.MarkerViewActive
    readonly property Item popUp: popUpHost.count > 0 ? popUpHost.itemAt(0) : null

    visible: active

    Rectangle {
        objectName: "markerDim"
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        TapHandler {
            onTapped: markersLayer.service.MarkerViewActive = false
        }
    }

    // A Repeater of at most one rather than a Loader: Qt 6.4's Loader cannot create bound
    // components.
    Repeater {
        id: popUpHost
        model: markersLayer.active ? 1 : 0
        MarkerPopUpView {
            objectName: "markerPopUp"
            width: markersLayer.width
            height: markersLayer.height
            service: markersLayer.service
            store: markersLayer.store
            preferenceStore: markersLayer.preferenceStore
            phoneLayout: markersLayer.phoneLayout
        }
    }
}
