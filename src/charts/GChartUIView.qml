import QtQuick
import QorView

// The live pane of the magnetic field.
LivePaneView {
    objectName: "GChartUIView"
    pane: LivePaneModel.Magnetic
}
