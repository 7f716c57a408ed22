import QtQuick
import QtQuick.Layouts
import QorView

// One 60-second sparkline of the popover, or "No data" while its trend is empty.
ColumnLayout {
    id: root

    required property EdaSparklineModel sparkline
    required property edaSummaryHandle summary

    objectName: "spark-" + sparkline.title
    spacing: 4

    Text {
        text: root.sparkline.title
        font.pixelSize: Theme.caption2Size
        font.weight: Font.DemiBold
        color: Theme.secondaryTextColor
        textFormat: Text.PlainText
    }
    Rectangle {
        objectName: "noData"
        visible: !root.sparkline.hasPoints
        Layout.fillWidth: true
        implicitHeight: 36
        radius: 6
        color: Theme.cardInsetBackgroundColor
        Text {
            anchors.centerIn: parent
            text: "No data"
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
    }
    UniversalChart {
        objectName: "sparkChart"
        visible: root.sparkline.hasPoints
        Layout.fillWidth: true
        implicitHeight: 40
        renderBackfillSeconds: 1.25
        renderFrontfillSeconds: 0.25
        yExpandAlpha: 0.5
        yShrinkAlpha: 0.05
        ySnapFraction: 0.01
        xscale: root.sparkline.windowStart
        graphID: root.sparkline.graphID
        movingGraphWindow: true
        trendSource: root.summary
        seriesIds: [root.sparkline.trendName]
        totalTime: 60000
        colors: [root.sparkline.color]
        lineThickness: 1.1
        viewportResetToken: 0
        darkAppearance: Theme.dark
    }
}
