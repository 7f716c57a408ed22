pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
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
    // Holds the screen awake for the timed measurement.
    required property KeepAwake keepAwake
    // The live charts' window and line width.
    required property PlotScaleSettings fastPlotScale
    required property LineWidthSettings lineWidthSettings
    property bool phoneLayout: false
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
        SelectDeviceView {
            objectName: "selectDeviceView"
            width: root.width
            height: root.height
            service: root.service
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            phoneLayout: root.phoneLayout
            availability: root.availability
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
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            keepAwake: root.keepAwake
            plotScale: root.fastPlotScale
            lineWidth: root.lineWidthSettings
            phoneLayout: root.phoneLayout
        }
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
