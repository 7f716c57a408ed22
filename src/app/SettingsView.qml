import QtQuick
import QorView

// The settings page. For now its title bar and a way back, until the settings exist; closing it
// clears the service's RunningViewActive.
Item {
    id: root

    required property BluetoothService service

    objectName: "settingsView"

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 50
        Text {
            anchors.centerIn: parent
            text: "Settings"
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
        BarTextButton {
            objectName: "settingsDoneButton"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: "Done"
            emphasized: true
            onClicked: root.service.RunningViewActive = false
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.separatorColor
        }
    }

    Text {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(implicitWidth, parent.width - 16)
        elide: Text.ElideRight
        text: "Settings"
        font.pixelSize: Theme.titleSize
        font.weight: Font.Bold
        color: Theme.tertiaryTextColor
        textFormat: Text.PlainText
    }
}
