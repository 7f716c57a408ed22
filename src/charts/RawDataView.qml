import QtQuick
import QorView

// The raw data screen: the live pane stack under a floating time-window control. It starts the
// live stream each time it appears (starting it again while it runs changes nothing) and raises
// the loose-electrode alert.
Item {
    id: screen

    required property BluetoothService service
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth

    onVisibleChanged: if (screen.visible) screen.service.startDataStreamQml()
    Component.onCompleted: if (screen.visible) screen.service.startDataStreamQml()

    LiveDataView {
        objectName: "liveDataView"
        anchors.fill: parent
        service: screen.service
        plotScale: screen.plotScale
        lineWidth: screen.lineWidth
    }

    ChartTimeWindowControl {
        objectName: "timeWindowControl"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 14
        anchors.bottomMargin: 38
        settings: screen.plotScale
        label: "Time Window"
        quickPresets: []
        compact: false
    }

    LooseElectrodeAlert {
        service: screen.service
    }
}
