pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The processed data screen's Kalo content: the ECG row (the participant header beside the ECG
// sweep on a tablet) over the slow charts, each group under its own time-window control; on a
// phone, and in a window too narrow for the header beside the ECG, the heart-beat indicator
// floats in the top-right corner instead of the header (ProcessedDataViewModel's layout rules).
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
    readonly property bool narrow: content.viewModel.isNarrow(content.width)
    readonly property bool headerShown: content.viewModel.showsParticipantHeader(content.width, content.phoneLayout)
    // The slow pane's time-window control alone, and the row it takes under the charts when narrow.
    readonly property real controlAloneHeight: slowControl.implicitHeight + 14 + 26
    readonly property real controlRowHeight: content.narrow ? slowControl.implicitHeight + 10 : 0
    // The ECG row and the slow charts share the height equally (the row keeps the header's 320
    // while it shows); without slow charts their pane keeps only its time-window control.
    readonly property real ecgHeight: content.viewModel.ecgRowHeight(content.height, content.ecgShown,
        content.slowShown, content.headerShown, content.controlAloneHeight)
    readonly property real paneHeight: content.slowShown ? content.height - content.ecgHeight : content.controlAloneHeight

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
                visible: content.headerShown
                Layout.preferredWidth: 310
                Layout.preferredHeight: 320
                Layout.alignment: Qt.AlignVCenter
                IBIView {
                    anchors.centerIn: parent
                    visible: content.headerShown && content.ecgShown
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
                objectName: "slowChartColumn"
                width: parent.width
                // Narrow: the charts end above the control's own row.
                height: parent.height - content.controlRowHeight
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
                anchors.bottomMargin: content.narrow ? 4 : 14 + 26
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
        visible: content.viewModel.showsHeartIndicator(content.width, content.phoneLayout)
        ibi: content.sharedIbi
        pulse: content.beatPulse
    }
}
