import QtQuick
import QorView

// The live pane of the battery voltage.
LivePaneView {
    objectName: "BchartUIView"
    pane: LivePaneModel.Battery
}
