import QtQuick
import QorView

// The live pane of motion: acceleration and rotation rate.
LivePaneView {
    objectName: "MchartUIView"
    pane: LivePaneModel.Motion
}
