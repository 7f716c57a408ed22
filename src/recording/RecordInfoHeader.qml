import QtQuick
import QtQuick.Layouts
import QorView

// The card at the top of the record-info panel: the recorder's name and kind, the connection line
// (shown for 5 s after the panel appears), battery and card.
SidebarCard {
    id: card

    required property RecordInfoModel panel

    ColumnLayout {
        width: parent.width
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            spacing: 8
            Text {
                objectName: "deviceName"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: card.panel.deviceName
                font.pixelSize: Theme.title2Size
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Rectangle {
                objectName: "profileBadge"
                readonly property bool kalo: card.panel.profileBadge === "kalo"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: badgeText.implicitWidth + (kalo ? 12 : 0)
                implicitHeight: badgeText.implicitHeight + (kalo ? 4 : 0)
                radius: height / 2
                color: kalo ? Theme.appAccentLightColor : "transparent"
                Text {
                    id: badgeText
                    objectName: "profileBadgeText"
                    anchors.centerIn: parent
                    text: card.panel.profileBadgeText
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.DemiBold
                    color: parent.kalo ? Theme.appAccentColor : Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
            }
            Item { Layout.fillWidth: true }
        }

        Text {
            objectName: "connectionLine"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            visible: opacity > 0
            opacity: card.panel.showConnectingToLabel ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
            }
            text: card.panel.connectionLabelText
            font.pixelSize: Theme.captionSize
            font.weight: Font.Light
            color: Theme.secondaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }

        Row {
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            spacing: 10
            Row {
                spacing: 3
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.panel.batterySymbol
                    font.pixelSize: Theme.captionSize
                    color: batteryText.color
                }
                Text {
                    id: batteryText
                    objectName: "batteryLabel"
                    text: card.panel.batteryText
                    font.pixelSize: Theme.caption2Size
                    font.weight: card.panel.batteryLow ? Font.Bold : Font.Normal
                    color: card.panel.batteryLow ? Theme.redColor : Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
            }
            Row {
                spacing: 3
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sdcard"
                    font.pixelSize: Theme.captionSize
                    color: storageText.color
                }
                Text {
                    id: storageText
                    objectName: "storageLabel"
                    text: card.panel.storageText
                    font.pixelSize: Theme.caption2Size
                    font.weight: card.panel.isStorageLow ? Font.Bold : Font.Normal
                    color: card.panel.isStorageLow ? Theme.redColor : Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
