pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The app's root view once signed in: the recording screen while a chosen recorder is connected,
// else the device-selection screen. (The app entry stores every change of the remembered recorder.)
Item {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    // The app's scheduler for the screens' timers; null lets each keep its own.
    required property Scheduler scheduler
    required property MarkerStore markerStore
    // Holds the screen awake during the timed measurement; null: nothing holds it.
    property KeepAwake keepAwake: null
    // The live charts' windows and line width.
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    property ImageModel imageModel: null
    property IBI sharedIbi: null
    property BeatPulse beatPulse: null
    required property LineWidthSettings lineWidthSettings
    // Handed to the reader; null leaves out its download link.
    property FirmwareUpdateChecker firmwareChecker: null
    property bool phoneLayout: false
    // What the settings page needs beside the service; without them the page is not offered.
    property DeploymentSettings deploymentSettings: null
    property DeviceSettingsController deviceSettings: null
    // The Bluetooth state the device-selection screen's notice follows.
    property BluetoothAvailability availability: null

    readonly property bool showsRecordingScreen: model.showsRecordingScreen
    readonly property Item currentView: selectScreen.count > 0 ? selectScreen.itemAt(0) : connectedScreen.itemAt(0)

    // Loads the remembered recorder when shown, picks the screen, closes the marker pop-up when gone.
    ContentViewModel {
        id: model
        service: root.service
        preferenceStore: root.preferenceStore
    }

    // Each screen is a Repeater of at most one rather than a Loader: the components of this file
    // are bound to it, and Qt 6.4's Loader cannot create bound components.
    Repeater {
        id: selectScreen
        model: root.showsRecordingScreen ? 0 : 1
        onItemRemoved: (index, item) => ViewRetirement.retire(item)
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
            availability: root.availability
        }
    }

    Repeater {
        id: connectedScreen
        model: root.showsRecordingScreen ? 1 : 0
        onItemRemoved: (index, item) => ViewRetirement.retire(item)
        StartRecordingUIView {
            width: root.width
            height: root.height
            service: root.service
            firmwareChecker: root.firmwareChecker
            deploymentSettings: root.deploymentSettings
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            keepAwake: root.keepAwake
            markerStore: root.markerStore
            fastPlotScale: root.fastPlotScale
            slowPlotScale: root.slowPlotScale
            imageModel: root.imageModel
            sharedIbi: root.sharedIbi
            beatPulse: root.beatPulse
            lineWidth: root.lineWidthSettings
            phoneLayout: root.phoneLayout
        }
    }

    // The settings page over the recording screen while the service asks for it.
    SettingsOverlay {
        objectName: "settingsOverlay"
        anchors.fill: parent
        active: root.showsRecordingScreen && root.deploymentSettings !== null && root.deviceSettings !== null
        service: root.service
        preferenceStore: root.preferenceStore
        deploymentSettings: root.deploymentSettings
        deviceSettings: root.deviceSettings
    }

    // The marker pop-up over whichever screen is shown.
    MarkerPopUpLayer {
        objectName: "markersLayer"
        anchors.fill: parent
        service: root.service
        store: root.markerStore
        preferenceStore: root.preferenceStore
        phoneLayout: root.phoneLayout
    }
}
