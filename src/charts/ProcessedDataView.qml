pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The processed data screen: the Kalo content (filtered ECG, breathing, interval, heart rate,
// variability, skin conductance) or, for a recorder that streams EDA metrics, a "Kalo"/"EDA"
// picker over either that content or the EDA dashboard. It fills its host; appearing starts the
// live stream, and a loose electrode raises the alert. The rules live in ProcessedDataViewModel.
Item {
    id: screen

    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    required property LineWidthSettings lineWidth
    // The participant header's picture, the shared beat intervals and the beat pulse; the app
    // hands them over from its root.
    property ImageModel imageModel: null
    property IBI sharedIbi: null
    property BeatPulse beatPulse: null
    property bool phoneLayout: false
    // The recording screen hosts the one loose-electrode alert over both chart screens.
    property bool hostsLooseElectrodeAlert: true
    // The host's colour under the screen, when it is one opaque colour (for the EDA cards).
    property color backdropColor: "transparent"

    readonly property ProcessedDataViewModel viewModel: vm

    objectName: "processedDataView"

    ProcessedDataViewModel {
        id: vm
        service: screen.service
        fastPlotScale: screen.fastPlotScale
        slowPlotScale: screen.slowPlotScale
        lineWidth: screen.lineWidth
        shown: screen.visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        SegmentedPicker {
            objectName: "chartModePicker"
            visible: vm.isChartModeAvailable
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 4
            title: "Chart Mode"
            rows: vm.chartModeRows
            value: vm.chartMode
            onPicked: mode => vm.chartMode = mode
        }

        // Built only for a recorder that streams EDA metrics (a Repeater of at most one: Qt 6.4's
        // Loader cannot create the bound components of this file); kept while the picker shows the
        // Kalo content, so that the cards keep their state.
        Repeater {
            model: vm.isChartModeAvailable ? 1 : 0
            EdaChartsView {
                objectName: "edaChartsView"
                visible: vm.showsEda
                Layout.fillWidth: true
                Layout.fillHeight: true
                service: screen.service
                preferenceStore: screen.preferenceStore
                scheduler: screen.scheduler
                compactWidth: screen.phoneLayout
                externalResetToken: vm.modeSwitchToken
                backdropColor: screen.backdropColor
            }
        }

        ProcessedKaloContent {
            objectName: "kaloContent"
            visible: !vm.showsEda
            Layout.fillWidth: true
            Layout.fillHeight: true
            viewModel: vm
            service: screen.service
            fastPlotScale: screen.fastPlotScale
            slowPlotScale: screen.slowPlotScale
            imageModel: screen.imageModel
            sharedIbi: screen.sharedIbi
            beatPulse: screen.beatPulse
            scheduler: screen.scheduler
            phoneLayout: screen.phoneLayout
        }
    }

    LooseElectrodeAlert {
        service: screen.service
        active: screen.hostsLooseElectrodeAlert
        message: vm.looseElectrodeMessage
    }
}
