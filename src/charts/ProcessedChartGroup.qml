pragma ComponentBehavior: Bound

import QtQuick
import QorView

// One chart of the processed data screen with its legend rows over its top-left corner: the ECG
// as a sweep over the fast window, the others as moving windows over the slow one with wall-clock
// labels. A hidden chart takes no room; one that comes back gets a fresh chart.
Item {
    id: group

    required property LivePanel panel
    required property BluetoothService service
    // Moving window: its start and the stream time that stands for "now" (device ms).
    property bool moving: true
    property real windowStart: 0
    property real clockReferenceTime: -1
    property int resetToken: 0

    readonly property bool shown: group.panel !== null && group.panel.shown
    // The content below outlives the panel by a moment when the pane is torn down: it then reads
    // these defaults.
    property seriesTransforms noTransforms

    objectName: "group_" + (group.panel?.graphID ?? "")
    visible: group.shown

    // A Repeater of at most one rather than a Loader: Qt 6.4's Loader cannot create the bound
    // components of this file.
    Repeater {
        model: group.shown ? 1 : 0
        Item {
            width: group.width
            height: group.height
            UniversalChart {
                objectName: "chart_" + (group.panel?.graphID ?? "")
                anchors.fill: parent
                renderBackfillSeconds: 1.25
                renderFrontfillSeconds: 0.25
                yExpandAlpha: 0.5
                yShrinkAlpha: 0.05
                ySnapFraction: 0.01
                movingGraphWindow: group.moving
                xscale: group.moving ? group.windowStart : 0
                clockReferenceTime: group.moving ? group.clockReferenceTime : -1
                markerSource: group.moving ? UniversalChart.Slow : UniversalChart.Fast
                graphID: group.panel?.graphID ?? ""
                snapshot: group.service.chartSnapshotHandle
                displayTime: group.service.chartDisplayTime
                seriesIds: group.panel?.seriesIds ?? []
                seriesTransforms: group.panel?.seriesTransforms ?? group.noTransforms
                colors: group.panel?.colors ?? []
                totalTime: group.panel?.totalTime ?? 0
                lineThickness: group.panel?.lineThickness ?? 1
                viewportResetToken: group.resetToken
                darkAppearance: Theme.dark
                // The live pane under it has the chart's background colour.
                fillsBackground: false
            }
            Column {
                objectName: "legend_" + (group.panel?.graphID ?? "")
                x: 0
                y: 4
                spacing: 10
                Repeater {
                    model: group.panel?.legendKeys ?? []
                    PlotLegendRow {
                        required property string modelData
                        required property int index
                        service: group.service
                        isSlowSelection: true
                        key: modelData
                        leadingPadding: 40
                        // The panel goes before its legend rows when the pane is torn down.
                        drawnColor: group.panel?.legendColors[index] ?? "transparent"
                    }
                }
            }
        }
    }
}
