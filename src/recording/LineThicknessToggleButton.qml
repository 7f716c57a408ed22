import QtQuick
import QorView

// Opens and closes the line-thickness pop-up.
BarChipButton {
    id: button

    required property RecordingScreenModel screen
    readonly property bool isActive: button.screen.showLineThicknessPopup

    objectName: "lineThicknessToggleButton"
    symbolName: "scribble.variable"
    toolTipText: "Line thickness"
    onClicked: button.screen.toggleLineThicknessPopup()
}
