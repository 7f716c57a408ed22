import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The display settings sheet of the device-selection screen: the colour theme and the discovery
// filter. Both are stored at once; "Done" only closes the sheet.
Popup {
    id: sheet

    required property BluetoothService service
    required property Preferences preferenceStore
    readonly property alias settings: settings

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(540, (parent ? parent.width : 540) - 32)
    height: Math.min(400, (parent ? parent.height : 400) - 48)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    DiscoveryAppearanceSettings {
        id: settings
        preferenceStore: sheet.preferenceStore
        deviceService: sheet.service
    }

    background: Rectangle {
        radius: 12
        color: Theme.sheetBackgroundColor
    }

    Overlay.modal: Rectangle {
        color: Theme.dimColor
    }

    // A child rather than the contentItem: the content item is created late (deferred), and the
    // ids inside would force it early.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Navigation bar: inline title and a trailing "Done".
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Text {
                anchors.centerIn: parent
                text: "Display"
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                textFormat: Text.PlainText
            }
            AbstractButton {
                id: doneButton
                objectName: "doneButton"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: "Done"
                contentItem: Text {
                    text: doneButton.text
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                    color: Theme.appAccentColor
                    textFormat: Text.PlainText
                }
                onClicked: sheet.close()
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: form.implicitHeight
            clip: true

            ColumnLayout {
                id: form
                width: parent.width
                spacing: 6

                Text {
                    Layout.leftMargin: 36
                    Layout.topMargin: 12
                    text: "Appearance"
                    font.pixelSize: Theme.footnoteSize
                    color: Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: 52
                    radius: 10
                    color: Theme.sheetRowColor
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        Text {
                            text: "Theme"
                            font.pixelSize: Theme.bodySize
                            color: Theme.primaryTextColor
                            textFormat: Text.PlainText
                        }
                        SegmentedPicker {
                            objectName: "themePicker"
                            Layout.fillWidth: true
                            title: "Theme"
                            rows: settings.themeRows
                            value: settings.appAppearanceRaw
                            onPicked: (value) => settings.appAppearanceRaw = value
                        }
                    }
                }

                Text {
                    Layout.leftMargin: 36
                    Layout.topMargin: 18
                    text: "Discovery"
                    font.pixelSize: Theme.footnoteSize
                    color: Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: 52
                    radius: 10
                    color: Theme.sheetRowColor
                    AppSwitch {
                        objectName: "sheetShowAllSwitch"
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        text: "Show all discovered devices"
                        font.pixelSize: Theme.bodySize
                        checked: settings.showAllDiscoveredDevices
                        onClicked: settings.showAllDiscoveredDevices = !checked
                    }
                }
            }
        }
    }
}
