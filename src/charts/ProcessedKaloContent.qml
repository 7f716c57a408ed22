pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The processed data screen's Kalo content: the ECG row (the participant header beside the ECG
// sweep on a tablet) over the slow charts, each group under its own time-window control; on a
// phone the heart-beat indicator floats in the top-right corner instead of the header.
Item {
    id: content

    required property ProcessedDataViewModel viewModel
    required property BluetoothService service
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    required property ImageModel imageModel
    required property IBI sharedIbi
    required property BeatPulse beatPulse
    required property Scheduler scheduler
    property bool phoneLayout: false

    readonly property bool ecgShown: content.viewModel.ecgChart.shown
    readonly property bool slowShown: content.viewModel.slowChartCount > 0
    // The ECG row and the slow charts share the height equally (the row keeps the header's 320 on
    // a tablet); without slow charts their pane keeps only its time-window control.
    readonly property real paneHeight: content.slowShown
        ? content.height - content.ecgHeight
        : slowControl.implicitHeight + 14 + 26
    readonly property real ecgHeight: !content.ecgShown ? 0
        : content.slowShown ? Math.min(content.height, Math.max(content.phoneLayout ? 0 : 320, content.height / 2))
        : content.height - content.paneHeight

    Column {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "ecgRow"
            visible: content.ecgShown
            width: content.width
            height: content.ecgHeight
            spacing: 8

            Item {
                objectName: "participantHeaderFrame"
                visible: !content.phoneLayout
                Layout.preferredWidth: 310
                Layout.preferredHeight: 320
                Layout.alignment: Qt.AlignVCenter
                IBIView {
                    anchors.centerIn: parent
                    visible: !content.phoneLayout && content.ecgShown
                    ibi: content.sharedIbi
                    pulse: content.beatPulse
                    imageModel: content.imageModel
                    service: content.service
                    scheduler: content.scheduler
                }
            }

            Item {
                objectName: "ecgPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                ProcessedChartGroup {
                    anchors.fill: parent
                    panel: content.viewModel.ecgChart
                    service: content.service
                    moving: false
                    resetToken: content.viewModel.modeSwitchToken
                }
                ChartTimeWindowControl {
                    objectName: "ecgTimeWindowControl"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 12
                    // Clear of the time axis' labels, like the raw screen's control.
                    anchors.bottomMargin: 12 + 26
                    settings: content.fastPlotScale
                    label: "Time Window - ECG"
                    quickPresets: []
                    compact: false
                }
            }
        }

        Item {
            objectName: "processedPane"
            width: content.width
            height: content.paneHeight

            Column {
                id: slowChartColumn
                anchors.fill: parent
                Repeater {
                    model: content.viewModel.slowCharts
                    // Sized from the column by name: a group being torn down has no parent.
                    ProcessedChartGroup {
                        required property LivePanel modelData
                        width: slowChartColumn.width
                        // The shown charts share the pane's height.
                        height: content.viewModel.slowChartCount > 0 ? slowChartColumn.height / content.viewModel.slowChartCount : 0
                        panel: modelData
                        service: content.service
                        moving: true
                        windowStart: content.viewModel.visibleRangeStart
                        clockReferenceTime: content.viewModel.clockReferenceTime
                        resetToken: content.viewModel.modeSwitchToken
                    }
                }
            }
            ChartTimeWindowControl {
                id: slowControl
                objectName: "slowTimeWindowControl"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 12
                anchors.bottomMargin: 14 + 26
                settings: content.slowPlotScale
                label: "Time Window - others"
                quickPresets: []
                compact: false
            }
        }
    }

    HeartBeatView {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: 20
        visible: content.phoneLayout
        ibi: content.sharedIbi
        pulse: content.beatPulse
    }
}
