import QtQuick
import QorView

// The collapsible "Device status" block: battery, SD card, profile and link of the connected
// recorder. Texts, tints and the 3 s hold of card errors are DeviceStatusModel's.
Rectangle {
    id: root

    required property BluetoothService service
    property int diskUsePerHour: 205
    property int batteryUsePerHour: 4

    readonly property alias model: status

    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: Theme.cardInsetBackgroundColor
    border.width: 1
    border.color: Theme.cardBorderColor

    DeviceStatusModel {
        id: status
        service: root.service
        diskUsePerHour: root.diskUsePerHour
        batteryUsePerHour: root.batteryUsePerHour
    }
    Component.onCompleted: status.appear()
    Component.onDestruction: status.disappear()

    Column {
        id: column
        x: 12
        y: 10
        width: root.width - 24
        spacing: 12

        SectionHeaderButton {
            objectName: "deviceStatusHeader"
            width: parent.width
            text: "Device status"
            expanded: status.isExpanded
            onClicked: status.toggleExpanded()
        }

        Column {
            id: rows
            width: parent.width
            spacing: 12
            visible: opacity > 0
            opacity: status.isExpanded ? 1 : 0
            height: status.isExpanded ? implicitHeight : 0
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }

            StatusMetricRow {
                objectName: "batteryRow"
                width: parent.width
                icon: "battery.100"
                title: "Battery"
                value: status.batteryValue
                tint: status.batteryTint
                isLow: status.batteryLow
            }
            StatusMetricRow {
                objectName: "storageRow"
                width: parent.width
                icon: "sdcard"
                title: "SD Card"
                value: status.storageValue
                tint: status.storageTint
                isLow: status.storageLow
            }
            StatusMetricRow {
                objectName: "profileRow"
                width: parent.width
                icon: "cpu"
                title: "Profile"
                value: status.profileValue
                tint: "secondary"
            }
            StatusMetricRow {
                objectName: "linkRow"
                width: parent.width
                icon: "dot.radiowaves.left.and.right"
                title: "Link"
                value: status.linkValue
                tint: "blue"
            }
        }
    }
}
