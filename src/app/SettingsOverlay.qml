pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The settings page in a modal layer over a dimmed scrim while the device service's
// RunningViewActive holds and the host shows the recording screen (`active`); the page's "Cancel"
// and "Save" clear the flag, which removes it. A press on the scrim around the page, or Escape,
// is "Cancel": the page's edits are dropped. Presses on the card stay on the card.
Item {
    id: overlay

    required property BluetoothService service
    required property Preferences preferenceStore
    required property DeploymentSettings deploymentSettings
    required property DeviceSettingsController deviceSettings
    property bool active: true

    readonly property bool shown: overlay.active && overlay.service.RunningViewActive
    readonly property Item page: pages.count > 0 ? pages.itemAt(0) : null
    readonly property AppLayer appLayer: settingsLayer

    visible: overlay.shown

    AppLayer {
        id: settingsLayer
        objectName: "settingsLayer"
        x: 0
        y: 0
        width: overlay.width
        height: overlay.height
        visible: overlay.shown
        dimColor: "transparent"
        background: null
        onRejected: {
            const view = overlay.page as SettingsView
            if (view)
                view.model.cancel()
        }

        Item {
            anchors.fill: parent

            Rectangle {
                anchors.fill: parent
                color: Theme.dimColor
                MouseArea {
                    objectName: "settingsScrim"
                    anchors.fill: parent
                    onWheel: (wheel) => wheel.accepted = true
                    onClicked: settingsLayer.reject()
                }
            }

            // A Repeater of at most one rather than a Loader: Qt 6.4's Loader cannot create bound
            // components.
            Repeater {
                id: pages
                model: overlay.shown ? 1 : 0
                onItemRemoved: (index, item) => ViewRetirement.retire(item)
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
    }
}
