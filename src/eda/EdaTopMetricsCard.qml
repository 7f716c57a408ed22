import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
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

    T.AbstractButton {
        id: summaryButton
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        objectName: "edaMetricsSummary"
        width: Math.min(root.width, implicitWidth)
        implicitWidth: Math.min(270, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        text: vm.compactText
        onClicked: vm.toggleCard()

        contentItem: RowLayout {
            spacing: 8
            SymbolImage {
                name: "waveform.path.ecg"
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
            }
            Rectangle {
                objectName: "statusDot"
                implicitWidth: 7
                implicitHeight: 7
                radius: 3.5
                color: vm.statusColor
            }
            Text {
                objectName: "compactText"
                Layout.fillWidth: true
                text: summaryButton.text
                font.pixelSize: Theme.caption2Size
                color: Theme.primaryTextColor
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
        background: Rectangle {
            radius: 10
            color: Theme.cardBackgroundColor
            border.width: 1
            border.color: Theme.cardBorderColor
            opacity: summaryButton.down ? 0.7 : 1.0
        }

        ButtonFeedback {
            button: summaryButton
            radius: 10
        }
    }

    // A floating popover on both idioms: 390 points of content inside a 12-point inset, narrower
    // where the window is (a small phone), so that it stays whole inside the window.
    // A modal layer without a dim: a press anywhere outside it (the summary line included)
    // dismisses it, as does Escape.
    AppLayer {
        id: popover
        objectName: "edaMetricsPopover"
        y: summaryButton.height + 6
        padding: 12
        margins: 8
        contentWidth: Math.min(metrics.implicitWidth,
                               root.Window.width - 2 * popover.margins - popover.leftPadding - popover.rightPadding)
        visible: vm.showCard
        dismissOnPressOutside: true
        dimColor: "transparent"
        onClosed: vm.showCard = false
        background: Rectangle {
            radius: 13
            color: Theme.sheetRowColor
            border.width: 1
            border.color: Theme.layerEdgeColor
        }
        EdaMetricsPopover {
            id: metrics
            objectName: "edaMetricsPopoverContent"
            width: popover.availableWidth
            cardModel: vm
            shown: popover.visible
            onCloseRequested: popover.close()
        }
    }
}
