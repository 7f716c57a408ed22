import QtQuick
import QtQuick.Layouts
import QorView

// "Discovery": whether the device list shows every Bluetooth device; a change restarts discovery.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsDiscoverySection"
    title: "Discovery"

    AppSwitch {
        objectName: "showAllSwitch"
        Layout.fillWidth: true
        text: "Show all discovered devices"
        font.pixelSize: Theme.subheadlineSize
        checked: section.model.display.showAllDiscoveredDevices
        onClicked: section.model.display.showAllDiscoveredDevices = !checked
    }
}
