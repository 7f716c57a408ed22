pragma ComponentBehavior: Bound
import QtQuick
import QorView

// The processed-signal selector: the slow signals of the processed charts.
SignalSelectorPanel {
    id: selector
    processed: true
    rowDelegate: ProcessedSignalOptionRow {
        required property string key
        objectName: "signalRow_" + key
        width: ListView.view.width
        onClicked: selector.selectorModel.toggle(key)
    }
}
