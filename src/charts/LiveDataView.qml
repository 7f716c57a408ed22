import QtQuick
import QtQuick.Layouts
import QorView

// The live pane stack: the six panes one above the other over the fast window. While it is on
// screen the recorder is asked for its signal strength and run state every 2 s.
Item {
    id: stack

    required property BluetoothService service
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth

    readonly property alias statusPoller: poller

    DeviceStatusPoller {
        id: poller
        service: stack.service
    }

    // On screen: a visible item in a window. Started again after the service changes.
    readonly property bool onScreen: stack.visible && stack.Window.window !== null
    onOnScreenChanged: stack.onScreen ? poller.startDeviceStatusTimer() : poller.stopDeviceStatusTimer()
    Component.onCompleted: if (stack.onScreen) poller.startDeviceStatusTimer()
    Component.onDestruction: poller.stopDeviceStatusTimer()

    // Every shown panel gets an equal share of the height.
    readonly property int shownPanels: rawPane.model.shownCount + motionPane.model.shownCount
        + magneticPane.model.shownCount + pressurePane.model.shownCount + temperaturePane.model.shownCount
        + batteryPane.model.shownCount
    readonly property int shownPanes: (rawPane.visible ? 1 : 0) + (motionPane.visible ? 1 : 0)
        + (magneticPane.visible ? 1 : 0) + (pressurePane.visible ? 1 : 0) + (temperaturePane.visible ? 1 : 0)
        + (batteryPane.visible ? 1 : 0)
    readonly property real panelHeight: shownPanels === 0 ? 0
        : Math.max(40, (paneStack.height - (shownPanels - shownPanes) * 8 - Math.max(0, shownPanes - 1) * paneStack.spacing)
                       / shownPanels)

    ColumnLayout {
        id: paneStack
        objectName: "paneStack"
        anchors.fill: parent
        anchors.margins: 15
        spacing: 8

        AchartUIView {
            id: rawPane
            service: stack.service
            plotScale: stack.plotScale
            lineWidth: stack.lineWidth
            panelHeight: stack.panelHeight
        }
        MchartUIView {
            id: motionPane
            service: stack.service
            plotScale: stack.plotScale
            lineWidth: stack.lineWidth
            panelHeight: stack.panelHeight
        }
        GChartUIView {
            id: magneticPane
            service: stack.service
            plotScale: stack.plotScale
            lineWidth: stack.lineWidth
            panelHeight: stack.panelHeight
        }
        PchartUIView {
            id: pressurePane
            service: stack.service
            plotScale: stack.plotScale
            lineWidth: stack.lineWidth
            panelHeight: stack.panelHeight
        }
        TchartUIView {
            id: temperaturePane
            service: stack.service
            plotScale: stack.plotScale
            lineWidth: stack.lineWidth
            panelHeight: stack.panelHeight
        }
        BchartUIView {
            id: batteryPane
            service: stack.service
            plotScale: stack.plotScale
            lineWidth: stack.lineWidth
            panelHeight: stack.panelHeight
        }
        // The free space below the panes.
        Item {
            objectName: "paneStackSpacer"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
