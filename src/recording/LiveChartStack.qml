pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The charts of the live containers: the processed screen while the service shows processed data,
// the raw screen otherwise. The recording screen hosts the loose-electrode alert, so neither
// screen raises its own.
Item {
    id: stack

    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    property ImageModel imageModel: null
    property IBI sharedIbi: null
    property BeatPulse beatPulse: null
    required property LineWidthSettings lineWidth
    property bool compactWidth: false
    // The pane's colour under the charts.
    property color backdropColor: "transparent"

    objectName: "liveChartStack"

    Repeater {
        model: stack.service.viewProcessedActive ? 0 : 1
        RawDataView {
            objectName: "rawDataView"
            width: stack.width
            height: stack.height
            service: stack.service
            plotScale: stack.fastPlotScale
            lineWidth: stack.lineWidth
            hostsLooseElectrodeAlert: false
        }
    }
    Repeater {
        model: stack.service.viewProcessedActive ? 1 : 0
        ProcessedDataView {
            objectName: "processedDataView"
            width: stack.width
            height: stack.height
            service: stack.service
            fastPlotScale: stack.fastPlotScale
            slowPlotScale: stack.slowPlotScale
            imageModel: stack.imageModel
            sharedIbi: stack.sharedIbi
            beatPulse: stack.beatPulse
            lineWidth: stack.lineWidth
            preferenceStore: stack.preferenceStore
            scheduler: stack.scheduler
            phoneLayout: stack.compactWidth
            backdropColor: stack.backdropColor
            hostsLooseElectrodeAlert: false
        }
    }
}
