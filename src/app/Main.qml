pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The app window. The app entry hands over the shared objects as the required properties below;
// views receive what they use from here, as typed properties of their own.
ApplicationWindow {
    id: window

    required property Scheduler appScheduler
    required property BackgroundQueue backgroundQueue
    required property AppState appState
    required property BeatPulse beatPulse
    required property BluetoothAvailability bluetoothAvailability
    required property Breathcontroller breathController
    required property DeploymentSettings deploymentSettings
    required property DeviceIdiom deviceIdiom
    required property BluetoothService deviceService
    required property PlotScaleSettings fastPlotScale
    required property DeviceSettingsController deviceSettings
    required property FirmwareUpdateChecker firmwareChecker
    required property ImageModel imageModel
    required property KeepAwake keepAwake
    required property MarkerStore markerStore
    required property Preferences preferences
    required property IBI sharedIbi
    required property LineWidthSettings sharedLineWidthSettings
    required property PlotScaleSettings slowPlotScale
    required property SystemSounds systemSounds
    required property UpdateBanners updateBanners

    width: window.deviceIdiom.isPhone ? 430 : 1180
    height: window.deviceIdiom.isPhone ? 900 : 820
    minimumWidth: Theme.minimumWindowWidth
    minimumHeight: Theme.minimumWindowHeight
    visible: true
    title: "QorView"
    // Every screen's background: the screens do not paint it again, as a full-window rectangle
    // costs one more fill of every frame. A live pane that covers the whole window sets its own
    // colour here while it does (LiveDataPane.coversWindow).
    color: Theme.groupedBackgroundColor

    // The theme follows the stored appearance setting.
    ThemeAppearance {
        preferenceStore: window.preferences
    }

    // One screen at a time: the EDA charts alone for interface tests, the sign-in while it is not
    // completed, else the content view. Each is a Repeater of at most one, so leaving a screen
    // destroys it and coming back builds it afresh.
    AppRootModel {
        id: rootChoice
        preferenceStore: window.preferences
    }

    Repeater {
        model: rootChoice.root === "edaCharts" ? 1 : 0
        onItemRemoved: (index, item) => ViewRetirement.retire(item)
        EdaChartsView {
            objectName: "edaChartsRoot"
            width: window.contentItem.width
            height: window.contentItem.height
            service: window.deviceService
            preferenceStore: window.preferences
            scheduler: window.appScheduler
            compactWidth: window.deviceIdiom.isPhone
            externalResetToken: 0
            backdropColor: window.color
        }
    }

    Repeater {
        model: rootChoice.root === "onboarding" ? 1 : 0
        onItemRemoved: (index, item) => ViewRetirement.retire(item)
        OnboardingView {
            objectName: "onboardingView"
            width: window.contentItem.width
            height: window.contentItem.height
            preferenceStore: window.preferences
            deploymentSettings: window.deploymentSettings
            backgroundQueue: window.backgroundQueue
        }
    }

    Repeater {
        model: rootChoice.root === "content" ? 1 : 0
        onItemRemoved: (index, item) => ViewRetirement.retire(item)
        ContentView {
            objectName: "contentView"
            width: window.contentItem.width
            height: window.contentItem.height
            service: window.deviceService
            preferenceStore: window.preferences
            scheduler: window.appScheduler
            markerStore: window.markerStore
            keepAwake: window.keepAwake
            fastPlotScale: window.fastPlotScale
            slowPlotScale: window.slowPlotScale
            imageModel: window.imageModel
            sharedIbi: window.sharedIbi
            beatPulse: window.beatPulse
            lineWidthSettings: window.sharedLineWidthSettings
            phoneLayout: window.deviceIdiom.isPhone
            availability: window.bluetoothAvailability
            deploymentSettings: window.deploymentSettings
            deviceSettings: window.deviceSettings
            firmwareChecker: window.firmwareChecker
        }
    }

    // The update banners lie over everything; being shown starts the app update check.
    UpdateBannerOverlays {
        anchors.fill: parent
        banners: window.updateBanners
    }
}
