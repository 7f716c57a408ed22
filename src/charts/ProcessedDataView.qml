pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The processed chart screen. For now: the EDA charts for a recorder that streams EDA metrics, and
// the screen's title otherwise, until the processed charts exist.
Item {
    id: screen

    required property BluetoothService service
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    required property LineWidthSettings lineWidth
    required property Preferences preferenceStore
    required property Scheduler scheduler
    property bool compactWidth: false
    // The recording screen hosts the one loose-electrode alert over both chart screens.
    property bool hostsLooseElectrodeAlert: true

    readonly property bool streamsEda: EdaRules.streamsEdaMetrics(screen.service.deviceTransport,
                                                                  screen.service.deviceProfile)

    Repeater {
        model: screen.streamsEda ? 1 : 0
        EdaChartsView {
            objectName: "edaChartsView"
            width: screen.width
            height: screen.height
            service: screen.service
            preferenceStore: screen.preferenceStore
            scheduler: screen.scheduler
            compactWidth: screen.compactWidth
            // A new recording starts the charts with fresh viewports.
            externalResetToken: screen.service.recordingStartToken
        }
    }

    Text {
        visible: !screen.streamsEda
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 16)
        elide: Text.ElideRight
        text: "Processed data"
        font.pixelSize: Theme.titleSize
        font.weight: Font.Bold
        color: Theme.tertiaryTextColor
        textFormat: Text.PlainText
    }

    LooseElectrodeAlert {
        service: screen.service
        active: screen.hostsLooseElectrodeAlert
    }
}
