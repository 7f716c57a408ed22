pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The device column of the device-selection screen: title, default device, the discovered devices
// (or the discovery status while there are none), help card, "Edit Markers" and the version footer.
// Device names and every text from the device service are shown as plain text. The column scrolls
// when the window is too short for it; the list scrolls within it.
ScrollColumn {
    id: column

    required property BluetoothService service
    required property var deviceModel
    required property SelectDeviceController controller
    required property DiscoveryAppearanceSettings displaySettings
    property bool phoneLayout: false
    readonly property alias deviceList: deviceList
    readonly property alias deviceRows: deviceRows
    readonly property alias emptyState: emptyState

    // In a short window the whole column scrolls, and the list keeps room for two rows.
    fillsViewport: true
    spacing: 8

    Text {
        objectName: "titleText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: column.width - 32
        text: "Select a device"
        font.pixelSize: Theme.titleSize
        font.weight: Font.Bold
        color: Theme.primaryTextColor
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Text {
        objectName: "defaultDeviceText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: column.width - 32
        text: SelectDeviceRules.defaultDeviceLine(column.service.selectedDeviceName)
        font.pixelSize: Theme.footnoteSize
        color: Theme.primaryTextColor
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 140
        Layout.preferredHeight: 140

        // Rows are made by a Repeater so that they sit in the item tree in list order: Tab walks
        // them top to bottom however the list was sorted.
        ScrollColumn {
            id: deviceList
            objectName: "deviceList"
            anchors.fill: parent
            spacing: 8

            // A Column, not a layout: it re-places the rows when the Repeater restacks them.
            Column {
                id: rowsColumn
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 4
                spacing: 8

                Repeater {
                    id: deviceRows
                    objectName: "deviceRows"
                    model: column.deviceModel
                    delegate: ListRowButton {
                        id: row
                        objectName: "deviceRow"
                        // Connected, the recording screen replaces the list: its panel's first
                        // control takes the focus.
                        readonly property string focusSuccessor: "recordInfoView"
                        // A list model gives roles; a plain list gives one object per entry (its modelData).
                        // The row outlives its entry while it is torn down (the entry goes first): then
                        // it reads nothing.
                        required property var model
                        readonly property var entry: row.model?.modelData !== undefined ? row.model.modelData : row.model
                        readonly property string name: row.entry?.name ?? ""
                        readonly property var strength: row.entry?.signalStrength
                        // The model bounces the antenna for one short step when it shows a new
                        // strength; strengths are shown at most once a second, all rows together.
                        readonly property bool antennaBounce: row.entry?.antennaBounce ?? false
                        x: 16
                        // Not `parent`: a row being torn down has none.
                        width: rowsColumn.width - 32
                        Accessible.name: row.name

                        onClicked: column.controller.selectDevice(row.entry.name, row.entry.identifier)

                        contentItem: RowLayout {
                            spacing: 8
                            Text {
                                objectName: "deviceName"
                                Layout.fillWidth: true
                                text: row.name
                                font.pixelSize: Theme.titleSize
                                color: Theme.primaryTextColor
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "signalStrength"
                                text: SelectDeviceRules.signalStrengthText(row.strength)
                                font.pixelSize: Theme.bodySize
                                color: Theme.secondaryTextColor
                                textFormat: Text.PlainText
                            }
                            // The font draws this symbol at about three quarters of the height of
                            // the digits of its size: a third larger, it stands as tall as they
                            // do, as a body-size symbol does.
                            SymbolImage {
                                objectName: "antennaSymbol"
                                name: "antenna.radiowaves.left.and.right"
                                font.pixelSize: Math.round(Theme.bodySize * 4 / 3)
                                color: Theme.secondaryTextColor
                                scale: row.antennaBounce ? 1.3 : 1.0
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: emptyState
            objectName: "emptyState"
            visible: deviceRows.count === 0
            anchors.centerIn: parent
            width: parent.width
            spacing: 8
            leftPadding: 20
            rightPadding: 20

            // The spokes of a progress indicator, turning for as long as the block shows.
            ActivityIndicator {
                objectName: "progressIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 42
                height: 42
                running: emptyState.visible
            }
            Text {
                objectName: "discoveryStatusMessage"
                width: parent.width - 40
                visible: text.length > 0
                text: SelectDeviceRules.optionalText(column.service.discoveryStatusMessage)
                font.pixelSize: Theme.footnoteSize
                color: Theme.secondaryTextColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Text {
                objectName: "discoveryStatusLine"
                width: parent.width - 40
                visible: SelectDeviceRules.isScanning(column.service.peripheralStatus)
                text: SelectDeviceRules.statusLine(column.service.peripheralStatus, column.service.scanRecoveryCount,
                                                   column.service.lastScanRecoveryReason)
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }

    // Help card.
    Rectangle {
        objectName: "helpCard"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 6
        implicitHeight: helpRow.implicitHeight + 20
        radius: 12
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor

        Row {
            id: helpRow
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10

            SymbolImage {
                id: infoGlyph
                topPadding: 1
                name: "info.circle.fill"
                font.pixelSize: Theme.title3Size
                color: Theme.appAccentColor
            }

            Column {
                width: helpRow.width - infoGlyph.width - helpRow.spacing
                spacing: 8
                Text {
                    objectName: "helpText"
                    width: parent.width
                    text: "If you can't find your device, make sure it is charged, the SD card is inserted correctly, and it is not connected to another iOS device. Press the middle of the device to turn it on."
                    font.pixelSize: Theme.footnoteSize
                    color: Theme.secondaryTextColor
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
                // The switch keeps its own size and is drawn at 70 % about its centre.
                AppSwitch {
                    id: showAllSwitch
                    objectName: "showAllSwitch"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Show all discovered devices"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    scale: 0.7
                    // The settings go before the column when the screen is torn down.
                    checked: column.displaySettings?.showAllDiscoveredDevices ?? false
                    onClicked: column.displaySettings.showAllDiscoveredDevices = !checked
                }
            }
        }
    }

    SidebarSecondaryButton {
        objectName: "editMarkersButton"
        Layout.fillWidth: true
        Layout.leftMargin: column.phoneLayout ? 10 : 12
        Layout.rightMargin: column.phoneLayout ? 10 : 12
        text: column.phoneLayout ? "Edit Markers  " : "Edit Markers"
        symbolName: "pencil"
        labelFont: column.phoneLayout ? Qt.font({ pixelSize: Theme.title3Size, weight: Font.DemiBold })
                                      : Qt.font({ pixelSize: Theme.subheadlineSize, weight: Font.DemiBold })
        onClicked: column.controller.toggleMarkers()
    }

    Text {
        objectName: "footerText"
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 4
        text: AppInfo.footerText
        font.pixelSize: Theme.footnoteSize
        color: Theme.grayColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
