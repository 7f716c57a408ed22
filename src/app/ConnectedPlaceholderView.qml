import QtQuick
import QtQuick.Layouts
import QorView

// What the app shows while a recorder is connected, until the recording screen takes its place:
// the record-info panel at sidebar width beside the reader (the panel alone on a phone).
Rectangle {
    id: root

    required property BluetoothService service
    property bool phoneLayout: false

    color: Theme.groupedBackgroundColor

    RowLayout {
        anchors.fill: parent
        spacing: 0

        RecordInfoView {
            objectName: "recordInfoView"
            Layout.fillHeight: true
            Layout.fillWidth: root.phoneLayout
            Layout.preferredWidth: root.phoneLayout ? root.width : 340
            service: root.service
            phoneLayout: root.phoneLayout
        }
        Rectangle {
            visible: !root.phoneLayout
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.separatorColor
        }
        DetailView {
            visible: !root.phoneLayout
            Layout.fillHeight: true
            Layout.fillWidth: true
            callingView: "StartRecordingUIView"
        }
    }

    // The signal selectors, until the recording screen's bottom bar hosts them.
    SignalSelectorOverlay {
        objectName: "signalSelectorOverlay"
        anchors.fill: parent
        service: root.service
    }
}
