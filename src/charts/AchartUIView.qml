import QtQuick
import QorView

// The live pane of the raw signals: ECG, impedance, voltage source and skin conductance.
LivePaneView {
    objectName: "AchartUIView"
    pane: LivePaneModel.Raw
}
