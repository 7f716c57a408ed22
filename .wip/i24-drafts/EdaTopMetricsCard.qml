import QtQuick
import QtQuick.Controls
import QorView

// The live EDA metrics card: one line (symbol, freshness dot, SCL, quality, gamma2) that opens a
// popover with the tiles and 60-second sparklines. The texts and colours come from
// EdaTopMetricsCardModel; while the card is shown its freshness is checked once a second.
Item {
    id: root

    required property BluetoothService service
    required property Scheduler scheduler
    readonly property EdaTopMetricsCardModel cardModel: vm

    implicitWidth: summaryButton.implicitWidth
    implicitHeight: summaryButton.implicitHeight

    EdaTopMetricsCardModel {
        id: vm
        service: root.service
        scheduler: root.scheduler
        darkAppearance: Theme.dark
        active: root.visible
    }

    AbstractButton {
        id: summaryButton
        objectName: "edaMetricsSummary"
        width: Math.min(implicitWidth, 270)
        implicitWidth: summaryRow.implicitWidth + 16
        implicitHeight: summaryRow.implicitHeight + 8
        onClicked: vm.toggleCard()

        contentItem: Item {
            Row {
                id: summaryRow
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, summaryButton.width - 16)
                spacing: 8
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "waveform.path.ecg"
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.primaryTextColor
                }
                Rectangle {
                    objectName: "statusDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: vm.statusColor
                }
                Text {
                    objectName: "compactText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, summaryButton.width - 16 - 7 - 16 - Theme.captionSize)
                    text: vm.compactText
                    font.pixelSize: Theme.caption2Size
                    font.features: { "tnum": 1 }
                    color: Theme.primaryTextColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
        }
        background: Rectangle {
            radius: 10
            color: Theme.cardBackgroundColor
            border.width: 1
            border.color: Theme.cardBorderColor
        }
    }

    Popup {
        id: popover
        objectName: "edaMetricsPopover"
        y: summaryButton.height + 6
        padding: 16
        margins: 8
        visible: vm.showCard
        onClosed: vm.showCard = false
        background: Rectangle {
            radius: 13
            color: Theme.sheetRowColor
            border.width: 1
            border.color: Theme.cardBorderColor
        }
        contentItem: EdaMetricsPopover {
            cardModel: vm
        }
    }
}
