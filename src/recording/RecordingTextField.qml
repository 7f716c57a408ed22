import QtQuick
import QtQuick.Controls
import QorView

// The single-line entry of a recording field: plain text, the prompt "N/A", no frame of its own.
// Away from the focus it shows the beginning of a text too long for it, not the end typed last.
TextField {
    id: field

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

    onActiveFocusChanged: {
        if (!field.activeFocus)
            field.cursorPosition = 0
    }
    onTextChanged: {
        if (!field.activeFocus)
            field.cursorPosition = 0
    }
}
