pragma ComponentBehavior: Bound
import QtQuick
import QorView

// The raw-signal selector: the fast signals of the live panes.
SignalSelectorPanel {
    id: selector
    processed: false
    rowDelegate: SignalOptionRow {
        required property string key
        objectName: "signalRow_" + key
        width: ListView.view.width
        onClicked: selector.selectorModel.toggle(key)
    }
}
