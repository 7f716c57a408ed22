import QtQuick
import QtQuick.Controls
import QorView

// The app's root view: the recording screen while the remembered recorder is selected and
// connected, else the device-selection screen. (The remembered recorder itself is loaded and
// stored by the app entry.)
Item {
    id: root

    property QtObject service: deviceService
    property QtObject preferenceStore: preferences
    property QtObject scheduler: null
    property bool phoneLayout: false
    // The Bluetooth state the device-selection screen's notice follows.
    property BluetoothAvailability availability: null

    readonly property bool showsRecordingScreen: service !== null
        && AppRoutes.showsRecordingScreen(service.selectedDeviceName, service.peripheralStatus)
    readonly property Item currentView: screenLoader.item

    Loader {
        id: screenLoader
        objectName: "screenLoader"
        anchors.fill: parent
        sourceComponent: root.showsRecordingScreen ? connectedScreen : selectScreen
    }

    Component {
        id: selectScreen
        SelectDeviceView {
            objectName: "selectDeviceView"
            service: root.service
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            phoneLayout: root.phoneLayout
            availability: root.availability
        }
    }

    // Stands in for the recording screen until it exists.
    Component {
        id: connectedScreen
        ConnectedPlaceholderView {
            objectName: "connectedView"
            service: root.service
        }
    }
}
