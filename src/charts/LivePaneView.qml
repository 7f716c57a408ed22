pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// A live pane: its panels one above the other, sharing the pane's height. The pane takes no room
// while none of its panels is shown.
ColumnLayout {
    id: paneView

    required property BluetoothService service
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth
    // The height each shown panel gets.
    property real panelHeight: 120
    property alias pane: paneModel.pane
    readonly property alias model: paneModel

    visible: paneModel.anyShown
    spacing: 8
    Layout.fillWidth: true
    Layout.preferredHeight: paneModel.shownCount * paneView.panelHeight + Math.max(0, paneModel.shownCount - 1) * paneView.spacing

    LivePaneModel {
        id: paneModel
        service: paneView.service
        plotScale: paneView.plotScale
        lineWidth: paneView.lineWidth
    }

    Repeater {
        model: paneModel.panels
        LivePanelView {
            required property LivePanel modelData
            objectName: "panel_" + modelData.graphID
            Layout.fillWidth: true
            Layout.preferredHeight: paneView.panelHeight
            panel: modelData
            service: paneView.service
        }
    }
}
