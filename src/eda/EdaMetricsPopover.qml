pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The metrics card's popover: header with the Live/Stale badge, time and close button, five tiles,
// five sparklines. 390 points wide with its 4-point inset on every idiom (the popup adds 12 around),
// narrower in a window too small for that: then the title block wraps beside the badge, time and
// close button.
Item {
    id: root

    required property EdaTopMetricsCardModel cardModel
    // Its tiles and sparklines are made while it shows only: they are the card model's objects,
    // which go with the model when the card goes, and rows kept while closed would outlive them.
    property bool shown: true

    // Its close button: the one control it holds, so that the keyboard has a place in it.
    signal closeRequested()

    // 390 points wide, the content inset by 4 on every side. The width it gets may be less.
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 8

    ColumnLayout {
        id: column
        x: 4
        y: 4
        width: root.width - 8
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "metricsTitle"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "Live EDA Metrics"
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primaryTextColor
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "metricsSubtitle"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "60s trends for active monitoring"
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
            }
            Rectangle {
                objectName: "statusBadge"
                implicitWidth: badgeText.implicitWidth + 14
                implicitHeight: badgeText.implicitHeight + 6
                radius: height / 2
                color: Qt.alpha(root.cardModel.statusColor, 0.16)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.cardModel.statusText
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.DemiBold
                    color: root.cardModel.statusColor
                    textFormat: Text.PlainText
                }
            }
            Text {
                objectName: "metricsTime"
                text: root.cardModel.timeText
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
            ToolGlyphButton {
                objectName: "edaMetricsClose"
                implicitWidth: 28
                implicitHeight: 28
                symbolName: "xmark"
                toolTipText: "Close"
                onClicked: root.closeRequested()
            }
        }

        // Positioners, not layouts, around the Repeaters: a layout keeps a removed row in its
        // engine while it is hidden (the rows go as the popover closes), and its next resize
        // reads the deleted row.
        Grid {
            id: tiles
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            columns: 2
            verticalItemAlignment: Grid.AlignVCenter
            rowSpacing: 8
            columnSpacing: 8
            Repeater {
                model: root.shown ? root.cardModel.tiles : []
                delegate: EdaMetricTile {
                    required property EdaMetricTileModel modelData
                    width: (tiles.width - tiles.columnSpacing) / 2
                    tile: modelData
                }
            }
        }

        Column {
            id: sparklines
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: column.spacing
            Repeater {
                model: root.shown ? root.cardModel.sparklines : []
                delegate: EdaSparklineRow {
                    required property EdaSparklineModel modelData
                    width: sparklines.width
                    sparkline: modelData
                    summary: root.cardModel.summary
                }
            }
        }
    }
}
