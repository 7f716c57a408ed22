import QtQuick
import QtQuick.Layouts
import QorView

// What the app shows while a recorder is connected, until the recording screen takes its place:
// a bar with the recorder's name, starting and stopping a recording and letting the recorder go,
// over the live raw data.
Rectangle {
    id: root

    required property BluetoothService service
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth

    color: Theme.backgroundColor

    Rectangle {
        id: bar
        objectName: "connectedBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: barRow.implicitHeight + 16
        color: Theme.barBackgroundColor

        RowLayout {
            id: barRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            SymbolImage {
                name: "antenna.radiowaves.left.and.right"
                font.pixelSize: Theme.title3Size
                color: Theme.appAccentColor
            }
            Text {
                objectName: "connectedDeviceName"
                Layout.fillWidth: true
                text: SelectDeviceRules.optionalText(root.service.selectedDeviceName)
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            SidebarSecondaryButton {
                objectName: "recordingButton"
                text: root.service.recording ? "Stop recording" : "Start recording"
                enabled: !root.service.isStartingRecording && !root.service.isStoppingRecording
                onClicked: root.service.recording ? root.service.stopRecordingQml() : root.service.startRecordingQml()
            }
            SidebarSecondaryButton {
                objectName: "disconnectButton"
                text: "Disconnect"
                onClicked: root.service.disconnectDevice()
            }
        }
    }

    RawDataView {
        objectName: "rawDataView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        service: root.service
        plotScale: root.plotScale
        lineWidth: root.lineWidth
    }
}
