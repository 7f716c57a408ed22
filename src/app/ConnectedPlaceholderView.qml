import QtQuick
import QtQuick.Layouts
import QorView

// What the app shows while a recorder is connected, until the recording screen takes its place:
// the recorder's name and a way to let it go. A recorder that streams EDA metrics gets a bar with
// the live metrics card and a recording switch over the EDA charts, where the recording screen
// will carry them.
Rectangle {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    property bool phoneLayout: false
    readonly property bool streamsEda: EdaRules.streamsEdaMetrics(root.service.deviceTransport,
                                                                  root.service.deviceProfile)

    color: Theme.groupedBackgroundColor

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        visible: !root.streamsEda

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "antenna.radiowaves.left.and.right"
            font.pixelSize: 48
            color: Theme.appAccentColor
        }
        Text {
            objectName: "connectedTitle"
            width: parent.width
            text: "Connected"
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
            color: Theme.primaryTextColor
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
        }
        Text {
            objectName: "connectedDeviceName"
            width: parent.width
            text: SelectDeviceRules.optionalText(root.service.selectedDeviceName)
            font.pixelSize: Theme.title3Size
            color: Theme.primaryTextColor
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        SidebarSecondaryButton {
            objectName: "disconnectButton"
            width: parent.width
            text: "Disconnect"
            onClicked: root.service.disconnectDevice()
        }
    }

    Item {
        objectName: "edaHost"
        anchors.fill: parent
        visible: root.streamsEda

        Rectangle {
            id: edaBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: barRow.implicitHeight + 16
            color: Theme.barBackgroundColor

            RowLayout {
                id: barRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10

                EdaTopMetricsCard {
                    objectName: "edaTopMetricsCard"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    service: root.service
                    scheduler: root.scheduler
                }
                Text {
                    Layout.fillWidth: true
                    visible: !root.phoneLayout
                    text: SelectDeviceRules.optionalText(root.service.selectedDeviceName)
                    font.pixelSize: Theme.subheadlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primaryTextColor
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Item {
                    Layout.fillWidth: true
                    visible: root.phoneLayout
                }
                SidebarSecondaryButton {
                    objectName: "edaRecordingButton"
                    text: root.service.recording ? "Stop recording" : "Start recording"
                    enabled: !root.service.isStartingRecording && !root.service.isStoppingRecording
                    onClicked: root.service.recording ? root.service.stopRecordingQml() : root.service.startRecordingQml()
                }
                SidebarSecondaryButton {
                    objectName: "edaDisconnectButton"
                    text: "Disconnect"
                    onClicked: root.service.disconnectDevice()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.separatorColor
            }
        }

        EdaChartsView {
            objectName: "edaChartsView"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: edaBar.bottom
            anchors.bottom: parent.bottom
            service: root.service
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            compactWidth: root.phoneLayout
            // A new recording starts the charts with fresh viewports.
            externalResetToken: root.service.recordingStartToken
        }
    }
}
