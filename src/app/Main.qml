import QtQuick
import QtQuick.Controls
import QorView

// The app window. The app entry hands over the shared objects as the required properties below;
// views receive what they use from here, as typed properties of their own.
ApplicationWindow {
    id: window

    required property Scheduler appScheduler
    required property AppState appState
    required property DeploymentSettings deploymentSettings
    required property DeviceIdiom deviceIdiom
    required property BluetoothService deviceService
    required property FirmwareUpdateChecker firmwareChecker
    required property ImageModel imageModel
    required property KeepAwake keepAwake
    required property MarkerStore markerStore
    required property Preferences preferences
    required property SystemSounds systemSounds
    required property UpdateBanners updateBanners

    width: window.deviceIdiom.isPhone ? 430 : 1180
    height: window.deviceIdiom.isPhone ? 900 : 820
    visible: true
    title: "QorView"
    color: Theme.groupedBackgroundColor

    // The theme follows the stored appearance setting.
    ThemeAppearance {
        preferenceStore: window.preferences
    }

    ContentView {
        objectName: "contentView"
        anchors.fill: parent
        service: window.deviceService
        preferenceStore: window.preferences
        scheduler: window.appScheduler
        firmwareChecker: window.firmwareChecker
        deploymentSettings: window.deploymentSettings
        phoneLayout: window.deviceIdiom.isPhone
    }

    // The update banners lie over everything; being shown starts the app update check.
    UpdateBannerOverlays {
        anchors.fill: parent
        banners: window.updateBanners
    }
}
