import QtQuick
import QtQuick.Controls
import QorView

// The single-line entry of a recording field: plain text, the prompt "N/A", no frame of its own.
TextField {
    padding: 0
    leftPadding: 0
    rightPadding: 0
    background: null
    placeholderText: "N/A"
    placeholderTextColor: Theme.secondaryTextColor
    color: Theme.primaryTextColor
    selectionColor: Theme.appAccentColor
    font.pixelSize: Theme.subheadlineSize
    selectByMouse: true
}
