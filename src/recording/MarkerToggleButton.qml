import QtQuick
import QorView

// Opens and closes the marker pop-up by flipping the service's MarkerViewActive; the pop-up itself
// is laid by the app's root view.
BarChipButton {
    id: button

    required property RecordingScreenModel screen

    objectName: "markerToggleButton"
    symbolName: "tag.fill"
    toolTipText: "Markers"
    onClicked: button.screen.toggleMarkerView()
}
