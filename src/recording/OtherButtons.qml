import QtQuick
import QorView

// The device action buttons under the start/stop button. Which ones show, and what they send,
// is RecordInfoModel's.
Column {
    id: root

    required property RecordInfoModel panel

    spacing: 7

    SidebarSecondaryButton {
        objectName: "showLiveDataButton"
        width: root.width
        visible: root.panel.showLiveDataButton
        contentItem: SidebarButtonLabel {
            text: "Show Live Data "
            symbolName: "waveform.path.ecg.rectangle"
            symbolColor: Theme.greenColor
        }
        onClicked: root.panel.showLiveData()
    }
    SidebarSecondaryButton {
        objectName: "switchOffButton"
        width: root.width
        visible: root.panel.showSwitchOffButton
        contentItem: SidebarButtonLabel {
            text: "Switch off Device"
            symbolName: "power"
            symbolColor: Theme.greenColor
        }
        onClicked: root.panel.powerOffDevice()
    }
    SidebarSecondaryButton {
        objectName: "disconnectButton"
        // Disconnected, the device list replaces this screen: its first row takes the focus.
        readonly property string focusSuccessor: "deviceList"
        width: root.width
        contentItem: SidebarButtonLabel {
            text: "Disconnect"
            symbolName: "antenna.radiowaves.left.and.right"
        }
        onClicked: root.panel.disconnectDevice()
    }
}
