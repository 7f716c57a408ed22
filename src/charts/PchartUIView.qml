import QtQuick
import QorView

// The live pane of air pressure and elevation.
LivePaneView {
    objectName: "PchartUIView"
    pane: LivePaneModel.Pressure
}
