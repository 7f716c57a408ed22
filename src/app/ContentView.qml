pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The app's root view: the recording screen while the remembered recorder is selected and
// connected, else the device-selection screen. (The remembered recorder itself is loaded and
// stored by the app entry.)
Item {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    // The app's scheduler for the screens' timers; null lets each keep its own.
    required property Scheduler scheduler
    // Handed to the reader.
    required property FirmwareUpdateChecker firmwareChecker
    required property DeploymentSettings deploymentSettings
    property bool phoneLayout: false

    readonly property bool showsRecordingScreen: AppRoutes.showsRecordingScreen(service.selectedDeviceName,
                                                                                 service.peripheralStatus)
    readonly property Item currentView: selectScreen.count > 0 ? selectScreen.itemAt(0) : connectedScreen.itemAt(0)

    // Each screen is a Repeater of at most one rather than a Loader: the components of this file
    // are bound to it, and Qt 6.4's Loader cannot create bound components.
    Repeater {
        id: selectScreen
        model: root.showsRecordingScreen ? 0 : 1
        SelectDeviceView {
            objectName: "selectDeviceView"
            width: root.width
            height: root.height
            service: root.service
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            firmwareChecker: root.firmwareChecker
            deploymentSettings: root.deploymentSettings
            phoneLayout: root.phoneLayout
        }
    }

    // Stands in for the recording screen until it exists.
    Repeater {
        id: connectedScreen
        model: root.showsRecordingScreen ? 1 : 0
        ConnectedPlaceholderView {
            objectName: "connectedView"
            width: root.width
            height: root.height
            service: root.service
        }
    }
}
