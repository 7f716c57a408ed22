pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The settings page: a card with the recorder's header, the form of sections (four of them for
// study leaders only) and "Cancel" / "Save". It fills its host and centres the card; the host
// removes it on `closed`. Its rules and state are SettingsViewModel's; device work that outlives
// the page is the app's DeviceSettingsController's.
Item {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    required property DeploymentSettings deploymentSettings
    required property DeviceSettingsController deviceSettings

    readonly property alias model: page

    // "Cancel" or "Save" ended the page (the service's RunningViewActive is already false).
    signal closed()

    SettingsViewModel {
        id: page
        service: root.service
        preferenceStore: root.preferenceStore
        deploymentSettings: root.deploymentSettings
        controller: root.deviceSettings
        onClosed: root.closed()
    }
    Component.onCompleted: page.appear()
    Component.onDestruction: page.disappear()

    Item {
        id: card
        objectName: "settingsCard"
        anchors.centerIn: parent
        width: Math.min(420, root.width - 24)
        height: Math.min(page.maximumHeight, root.height - 24)

        // Black at 0.16, blurred over 20 and 8 below the card: rings that widen and fade.
        Repeater {
            model: 10
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 2
                x: -spread
                y: 8 - spread
                width: card.width + 2 * spread
                height: card.height + 2 * spread
                radius: 18 + spread
                color: Qt.rgba(0, 0, 0, 0.16 / 10)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Theme.groupedBackgroundColor
            // A click on the card's own background stays on the card: it must not reach the
            // host's scrim, which closes the page.
            MouseArea {
                anchors.fill: parent
                onWheel: (wheel) => wheel.accepted = true
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Qt.rgba(0, 0, 0, 0.01)
            border.width: 1
            // A light edge in the dark look: the card must stand out over a black pane.
            border.color: Theme.layerEdgeColor
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            SettingsHeader {
                Layout.fillWidth: true
                model: page
            }

            Flickable {
                id: form
                objectName: "settingsForm"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: sections.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: sections
                    width: form.width
                    spacing: 18

                    SettingsStoreNotice { Layout.fillWidth: true; model: page }
                    SettingsAppearanceSection { Layout.fillWidth: true; model: page }
                    SettingsDiscoverySection { Layout.fillWidth: true; model: page }
                    SettingsAutoStartStopSection {
                        Layout.fillWidth: true
                        visible: page.isLeader
                        service: root.service
                    }
                    SettingsAutoStopInfoSection {
                        Layout.fillWidth: true
                        visible: page.isLeader
                        model: page
                    }
                    SettingsLightsSection { Layout.fillWidth: true; model: page }
                    MarkerSoundSection { Layout.fillWidth: true; model: page }
                    SettingsManualCommandSection {
                        Layout.fillWidth: true
                        visible: page.isLeader
                        model: page
                    }
                    SettingsDebugBLESection {
                        Layout.fillWidth: true
                        visible: page.isLeader
                        service: root.service
                        model: page
                    }
                    SettingsInfoSection { Layout.fillWidth: true; model: page }
                    SettingsContactSection { Layout.fillWidth: true; model: page }
                    SettingsAccountSection { Layout.fillWidth: true; model: page }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                SidebarSecondaryButton {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cancel"
                    onClicked: page.cancel()
                }
                SidebarPrimaryButton {
                    objectName: "saveButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    tint: Theme.appAccentColor
                    text: "Save"
                    onClicked: page.save()
                }
            }
        }
    }
}
