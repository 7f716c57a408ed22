import QtQuick
import QtQuick.Controls
import QorView

// What the app shows while a recorder is connected, until the recording screen takes its place:
// the recorder's name and a way to let it go.
Rectangle {
    id: root

    required property BluetoothService service

    color: Theme.groupedBackgroundColor

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16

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
}
