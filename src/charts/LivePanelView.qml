pragma ComponentBehavior: Bound

import QtQuick
import QorView

// One chart of a live pane with its legend rows over its top-left corner. Hidden panels take no
// room; a panel that comes back gets a fresh chart.
Item {
    id: view

    required property LivePanel panel
    required property BluetoothService service

    readonly property bool shown: view.panel !== null && view.panel.shown
    // The content below outlives the panel by a moment when the pane is torn down: it then reads
    // these defaults.
    property seriesTransforms noTransforms

    visible: view.shown

    // A Repeater of at most one rather than a Loader: Qt 6.4's Loader cannot create the bound
    // components of this file.
    Repeater {
        model: view.shown ? 1 : 0
        Item {
            width: view.width
            height: view.height
            UniversalChart {
                objectName: "chart_" + (view.panel?.graphID ?? "")
                anchors.fill: parent
                renderBackfillSeconds: 1.25
                renderFrontfillSeconds: 0.25
                yExpandAlpha: 0.5
                yShrinkAlpha: 0.05
                ySnapFraction: 0.01
                xscale: 0
                movingGraphWindow: false
                graphID: view.panel?.graphID ?? ""
                snapshot: view.service.chartSnapshotHandle
                displayTime: view.service.chartDisplayTime
                seriesIds: view.panel?.seriesIds ?? []
                seriesTransforms: view.panel?.seriesTransforms ?? view.noTransforms
                markerSource: UniversalChart.Fast
                colors: view.panel?.colors ?? []
                totalTime: view.panel?.totalTime ?? 0
                lineThickness: view.panel?.lineThickness ?? 1
                viewportResetToken: 0
                darkAppearance: Theme.dark
                // The live pane under it has the chart's background colour.
                fillsBackground: false
            }
            Text {
                objectName: "noData_" + (view.panel?.graphID ?? "")
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 80)
                visible: text.length > 0
                text: view.panel?.noDataText ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.footnoteSize
                color: Theme.secondaryTextColor
            }
            Column {
                id: legendColumn
                objectName: "legend_" + (view.panel?.graphID ?? "")
                x: 0
                y: 4
                Repeater {
                    model: view.panel?.legendKeys ?? []
                    PlotLegendRow {
                        required property string modelData
                        required property int index
                        // Rows of unequal width are centred on one another.
                        x: (legendColumn.width - width) / 2
                        service: view.service
                        key: modelData
                        leadingPadding: 40
                        // The panel goes before its legend rows when the pane is torn down.
                        drawnColor: view.panel?.legendColors[index] ?? "transparent"
                    }
                }
            }
        }
    }
}
