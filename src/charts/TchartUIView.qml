import QtQuick
import QorView

// The live pane of the recorder's temperatures and the tick difference of its A/D converter.
LivePaneView {
    objectName: "TchartUIView"
    pane: LivePaneModel.Temperature
}
