import QtQuick
import QorView

// Opens and closes the signal selector.
BarChipButton {
    id: button

    required property RecordingScreenModel screen
    readonly property bool isActive: button.screen.showSignalSelector

    objectName: "signalsToggleButton"
    symbolName: "checklist"
    text: "Signals"
    onClicked: button.screen.toggleSignalSelector()
}
