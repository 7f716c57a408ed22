pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The settings page over the recording screen while the service's RunningViewActive is set: a
// black dim at 0.4 (a tap closes the page) and the page on a card with rounded corners.
Item {
    id: overlay

    required property BluetoothService service
    required property RecordingScreenModel screen
    property bool phoneLayout: false

    readonly property bool active: overlay.service !== null && overlay.service.RunningViewActive

    objectName: "settingsOverlay"
    visible: overlay.active

    Rectangle {
        objectName: "settingsDim"
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        TapHandler {
            onTapped: overlay.screen.closeSettings()
        }
    }

    Rectangle {
        id: card
        objectName: "settingsCard"
        anchors.centerIn: parent
        width: overlay.phoneLayout ? overlay.width - 16 : Math.min(overlay.width - 48, 720)
        height: overlay.phoneLayout ? overlay.height - 48 : Math.min(overlay.height - 48, 760)
        radius: 15
        color: Theme.groupedBackgroundColor
        clip: true

        // Taps on the page stay on it.
        TapHandler {}

        // A Repeater of at most one: each showing is a fresh page.
        Repeater {
            model: overlay.active ? 1 : 0
            SettingsView {
                width: card.width
                height: card.height
                service: overlay.service
            }
        }
    }
}
