pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The settings page over a dimmed scrim while the device service's RunningViewActive holds and the
// host shows the recording screen (`active`); the page's "Cancel" and "Save" clear the flag, which
// removes it. A tap on the scrim around the page clears the flag too, discarding the page's edits
// as "Cancel" does; the scrim keeps clicks and wheel turns from the screen underneath.
Item {
    id: overlay

    required property BluetoothService service
    required property Preferences preferenceStore
    required property DeploymentSettings deploymentSettings
    required property DeviceSettingsController deviceSettings
    property bool active: true

    readonly property bool shown: overlay.active && overlay.service.RunningViewActive
    readonly property Item page: pages.count > 0 ? pages.itemAt(0) : null

    visible: overlay.shown

    Rectangle {
        anchors.fill: parent
        color: Theme.dimColor
        MouseArea {
            objectName: "settingsScrim"
            anchors.fill: parent
            onWheel: (wheel) => wheel.accepted = true
            onClicked: overlay.service.RunningViewActive = false
        }
    }

    // A Repeater of at most one rather than a Loader: Qt 6.4's Loader cannot create bound components.
    Repeater {
        id: pages
        model: overlay.shown ? 1 : 0
        SettingsView {
            objectName: "settingsView"
            width: overlay.width
            height: overlay.height
            service: overlay.service
            preferenceStore: overlay.preferenceStore
            deploymentSettings: overlay.deploymentSettings
            deviceSettings: overlay.deviceSettings
        }
    }
}
