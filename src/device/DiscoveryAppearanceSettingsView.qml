import QtQuick
import QtQuick.Layouts
import QorView

// The display settings sheet of the device-selection screen: the colour theme and the discovery
// filter. Both are stored at once; "Done" only closes the sheet.
AppSheet {
    id: sheet

    required property BluetoothService service
    required property Preferences preferenceStore
    readonly property alias settings: settings

    title: "Display"

    DiscoveryAppearanceSettings {
        id: settings
        preferenceStore: sheet.preferenceStore
        deviceService: sheet.service
    }

    Text {
        Layout.leftMargin: 36
        Layout.topMargin: 12
        text: "Appearance"
        font.pixelSize: Theme.footnoteSize
        color: Theme.secondaryTextColor
        textFormat: Text.PlainText
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 52
        radius: 10
        color: Theme.sheetRowColor
        // The segments alone, as on the settings page; the title names the picker for assistive
        // technology.
        SegmentedPicker {
            objectName: "themePicker"
            anchors.fill: parent
            anchors.margins: 10
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            title: "Theme"
            rows: settings.themeRows
            value: settings.appAppearanceRaw
            onPicked: (value) => settings.appAppearanceRaw = value
        }
    }

    Text {
        Layout.leftMargin: 36
        Layout.topMargin: 18
        text: "Discovery"
        font.pixelSize: Theme.footnoteSize
        color: Theme.secondaryTextColor
        textFormat: Text.PlainText
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 16
        implicitHeight: 52
        radius: 10
        color: Theme.sheetRowColor
        AppSwitch {
            objectName: "sheetShowAllSwitch"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: "Show all discovered devices"
            font.pixelSize: Theme.bodySize
            checked: settings.showAllDiscoveredDevices
            onClicked: settings.showAllDiscoveredDevices = !checked
        }
    }
}
