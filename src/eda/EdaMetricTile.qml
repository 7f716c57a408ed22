import QtQuick
import QtQuick.Layouts
import QorView

// One metric of the popover: title, newest value with its unit, and the 60 s change or mean.
Rectangle {
    id: root

    required property EdaMetricTileModel tile

    objectName: "tile-" + tile.title
    implicitHeight: column.implicitHeight + 16
    radius: 10
    color: Theme.cardBackgroundColor

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 3
        Text {
            text: root.tile.title
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
        Row {
            spacing: 3
            Text {
                id: value
                objectName: "value"
                text: root.tile.valueText
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                textFormat: Text.PlainText
            }
            Text {
                objectName: "unit"
                visible: root.tile.unit !== ""
                anchors.baseline: value.baseline
                text: root.tile.unit
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
        }
        Text {
            objectName: "trend"
            text: root.tile.trendText
            font.pixelSize: Theme.caption2Size
            color: root.tile.trendColored ? root.tile.trendColor : Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
    }
}
