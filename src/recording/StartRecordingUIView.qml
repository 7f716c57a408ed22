pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The screen while a recorder is connected. On a tablet the record-info panel is a sidebar beside
// the live charts (while a leader records with live data on) or the reader; on a phone the panel
// is the page and the live charts open as a full-screen panel. Over it: the timed measurement and
// the one "Loose Back Electrode" alert (ContentView lays the settings page and the marker pop-up
// over the screen). Its rules are RecordingScreenModel's; both layouts run the same ones.
Item {
    id: root

    required property BluetoothService service
    // Holds the screen awake during the timed measurement; null: nothing holds it.
    property KeepAwake keepAwake: null
    // The reader's download link and manual address; null leaves them out.
    property FirmwareUpdateChecker firmwareChecker: null
    property DeploymentSettings deploymentSettings: null
    required property Preferences preferenceStore
    required property Scheduler scheduler
    required property MarkerStore markerStore
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    property ImageModel imageModel: null
    property IBI sharedIbi: null
    property BeatPulse beatPulse: null
    required property LineWidthSettings lineWidth
    property bool phoneLayout: false

    readonly property RecordingScreenModel model: screenModel

    objectName: "startRecordingUIView"

    RecordingScreenModel {
        id: screenModel
        service: root.service
        lineWidth: root.lineWidth
        phoneLayout: root.phoneLayout
    }
    Component.onCompleted: screenModel.appear()

    // Each layout is a Repeater of at most one (Qt 6.4's Loader cannot create bound components).
    Repeater {
        model: root.phoneLayout ? 0 : 1
        RecordingSplitLayout {
            width: root.width
            height: root.height
            service: root.service
            firmwareChecker: root.firmwareChecker
            deploymentSettings: root.deploymentSettings
            screen: screenModel
            markerStore: root.markerStore
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            fastPlotScale: root.fastPlotScale
            slowPlotScale: root.slowPlotScale
            imageModel: root.imageModel
            sharedIbi: root.sharedIbi
            beatPulse: root.beatPulse
            lineWidth: root.lineWidth
            onTimerRequested: screenModel.openTimer()
        }
    }
    Repeater {
        model: root.phoneLayout ? 1 : 0
        RecordingPhoneLayout {
            width: root.width
            height: root.height
            // Under the full-screen live panel nothing takes the focus or the keys.
            enabled: !screenModel.showPhoneLiveData
            service: root.service
            firmwareChecker: root.firmwareChecker
            deploymentSettings: root.deploymentSettings
            screen: screenModel
            onTimerRequested: screenModel.openTimer()
        }
    }

    // The phone's full-screen live panel. The app's one marker layer lies over it, so it lays no
    // marker pop-up of its own.
    Repeater {
        model: screenModel.showPhoneLiveData ? 1 : 0
        onItemRemoved: (index, item) => ViewRetirement.retire(item)
        LiveDataPane {
            objectName: "phoneLiveDataPanel"
            z: 3
            width: root.width
            height: root.height
            phonePanel: true
            service: root.service
            screen: screenModel
            markerStore: root.markerStore
            preferenceStore: root.preferenceStore
            scheduler: root.scheduler
            fastPlotScale: root.fastPlotScale
            slowPlotScale: root.slowPlotScale
            imageModel: root.imageModel
            sharedIbi: root.sharedIbi
            beatPulse: root.beatPulse
            lineWidth: root.lineWidth
        }
    }

    // The timed measurement covers the whole window, one at a time whichever timer opened it.
    TimerCover {
        objectName: "screenTimerCover"
        shown: screenModel.showTimerView
        service: root.service
        keepAwake: root.keepAwake
        onCloseRequested: screenModel.closeTimer()
    }

    // The one "Loose Back Electrode" alert while this screen shows: the chart screens beneath it
    // raise none of their own, and it says what the processed screen's would while that shows.
    LooseElectrodeAlert {
        objectName: "screenLooseElectrodeAlert"
        service: root.service
        message: screenModel.looseElectrodeMessage
    }
}
