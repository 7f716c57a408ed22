import QtQuick
import QorView

// Starts and stops a recording. The checks before a start, and which alert a failed one raises,
// live in StartStopRecordingModel.
SidebarPrimaryButton {
    id: button

    required property BluetoothService service

    readonly property alias model: rules

    StartStopRecordingModel {
        id: rules
        service: button.service
    }

    tint: rules.recording ? Theme.redColor : Theme.appAccentColor
    // While a start or a stop is being confirmed a press does nothing, but the button stays a
    // control: a disabled one would hand the focus (and the next Return) to a neighbour.
    inert: !rules.enabled
    onClicked: rules.startStopTapped()

    contentItem: SidebarButtonLabel {
        objectName: "startStopLabel"
        text: rules.labelText
        font: Qt.font({ pixelSize: Theme.title3Size, weight: Font.DemiBold })
        color: "white"
        symbolName: "record.circle"
        symbolColor: Theme.redColor
        trailing: rules.busy ? ring : null
        // The label changes while the recorder confirms a start or a stop: it stays on one line
        // and keeps the ring's height without the ring, so the sidebar under it does not jump.
        singleLine: true
        minimumHeight: 50
    }

    Component {
        id: ring
        RecordingActiveIcon {
            objectName: "recordingActiveIcon"
        }
    }

    SidebarAlert {
        objectName: "missingFieldsAlert"
        title: "Missing Required Fields"
        message: rules.missingFieldsMessage
        acceptText: rules.offersPreviousValues ? "Use Previous Values" : ""
        rejectText: "Fill In Manually"
        visible: rules.showMissingFieldsAlert
        onAccepted: rules.usePreviousValues()
        onRejected: rules.dismissAlerts()
    }
    SidebarAlert {
        objectName: "lowBatteryAlert"
        title: "Low battery"
        message: "Device is running low on battery. This might lead to the device shutting off before the recording could be completed in full which would reneder the data collected unusable. Consider charging the device first."
        acceptText: "Start recording anyway"
        rejectText: "Cancel the recording"
        visible: rules.showLowBatteryAlert
        onAccepted: rules.startRecordingAnyway()
        onRejected: rules.dismissAlerts()
    }
    SidebarAlert {
        objectName: "lowStorageAlert"
        title: "Low storage"
        message: "Device is running low on storage. This might lead to the recording stopping prematurely which would reneder the data collected unusable. Consider cleaning the sd card first."
        acceptText: "Start recording anyway"
        rejectText: "Cancel the recording"
        visible: rules.showLowStorageAlert
        onAccepted: rules.startRecordingAnyway()
        onRejected: rules.dismissAlerts()
    }
}
