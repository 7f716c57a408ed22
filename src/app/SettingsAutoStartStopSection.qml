import QtQuick
import QtQuick.Layouts
import QorView

// "Auto start/stop" (leaders): the recorder's own start and stop. A change is written to the
// recorder at once, not on "Save".
SettingsSection {
    id: section

    required property BluetoothService service

    objectName: "SettingsAutoStartStopSection"
    title: "Auto start/stop"

    AppSwitch {
        objectName: "autoStartSwitch"
        Layout.fillWidth: true
        text: "Enable auto-start"
        font.pixelSize: Theme.subheadlineSize
        checked: section.service.autoStart
        onClicked: section.service.autoStart = !checked
    }
    AppSwitch {
        objectName: "autoStopSwitch"
        Layout.fillWidth: true
        text: "Enable auto-stop"
        font.pixelSize: Theme.subheadlineSize
        checked: section.service.autoStop
        onClicked: section.service.autoStop = !checked
    }
}
