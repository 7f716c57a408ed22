import QtQuick
import QtQuick.Templates as T
import QorView

// A text that must be read whole (a reply shown verbatim, an address): plain text, wrapped (at
// word boundaries where it can, anywhere else), never cut, and selectable with the mouse for
// copying. It is no Tab stop: it holds nothing to act on.
T.TextArea {
    implicitWidth: 120
    implicitHeight: contentHeight + topPadding + bottomPadding
    padding: 0
    readOnly: true
    activeFocusOnTab: false
    selectByMouse: true
    selectByKeyboard: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font.pixelSize: Theme.subheadlineSize
    color: Theme.primaryTextColor
    selectionColor: Theme.appAccentColor
    selectedTextColor: "white"
    Accessible.name: text
}
