import QtQuick
import QtQuick.Layouts
import QorView

// What the app shows while a recorder is connected, until the recording screen takes its place:
// the record-info panel at sidebar width beside the live raw data (the panel alone on a phone). A
// recorder that streams EDA metrics shows, beside the panel, a bar with the live metrics card and
// a recording switch over the EDA charts, where the recording screen will carry them.
Rectangle {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    property bool phoneLayout: false
    readonly property bool streamsEda: EdaRules.streamsEdaMetrics(root.service.deviceTransport,
                                                                  root.service.deviceProfile)
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth

    color: Theme.backgroundColor

    RowLayout {
        anchors.fill: parent
        spacing: 0

        RecordInfoView {
            objectName: "recordInfoView"
            Layout.fillHeight: true
            Layout.fillWidth: root.phoneLayout
            Layout.preferredWidth: root.phoneLayout ? root.width : 340
            service: root.service
            phoneLayout: root.phoneLayout
        }
        Rectangle {
            visible: !root.phoneLayout
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.separatorColor
        }
        RawDataView {
            objectName: "rawDataView"
            visible: !root.phoneLayout && !root.streamsEda
            Layout.fillHeight: true
            Layout.fillWidth: true
            service: root.service
            plotScale: root.plotScale
            lineWidth: root.lineWidth
        }
        Item {
            objectName: "edaHost"
            Layout.fillHeight: true
            Layout.fillWidth: true
            visible: !root.phoneLayout && root.streamsEda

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

    // The signal selectors, until the recording screen's bottom bar hosts them.
    SignalSelectorOverlay {
        objectName: "signalSelectorOverlay"
        anchors.fill: parent
        service: root.service
    }
}
