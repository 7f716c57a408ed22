import QtQuick
import QtQuick.Controls
import QorView

ApplicationWindow {
    id: window
    width: deviceIdiom.isPhone ? 430 : 1180
    height: deviceIdiom.isPhone ? 900 : 820
    minimumWidth: Theme.minimumWindowWidth
    minimumHeight: Theme.minimumWindowHeight
    visible: true
    title: "QorView"
    color: Theme.groupedBackgroundColor

    // The theme follows the stored appearance setting.
    ThemeAppearance {
        preferenceStore: preferences
    }

    ContentView {
        objectName: "contentView"
        anchors.fill: parent
        service: deviceService
        preferenceStore: preferences
        scheduler: appScheduler
        phoneLayout: deviceIdiom.isPhone
        availability: bluetoothAvailability
    }
}
