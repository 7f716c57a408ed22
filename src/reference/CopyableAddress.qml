import QtQuick
import QtQuick.Templates as T
import QorView

// An address to copy by hand: read-only plain text, wrapped anywhere, on an inset field. Tab
// reaches it, and taking the focus selects it all, so the copy key copies it at once.
T.TextArea {
    id: field

    implicitWidth: 200
    implicitHeight: contentHeight + topPadding + bottomPadding
    topPadding: 6
    bottomPadding: 6
    leftPadding: 8
    rightPadding: 8
    readOnly: true
    activeFocusOnTab: true
    selectByMouse: true
    selectByKeyboard: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.WrapAnywhere
    horizontalAlignment: TextEdit.AlignHCenter
    font.pixelSize: Theme.subheadlineSize
    color: Theme.primaryTextColor
    selectionColor: Theme.appAccentColor
    selectedTextColor: "white"
    Accessible.name: text

    onActiveFocusChanged: {
        if (activeFocus)
            selectAll()
    }

    background: Rectangle {
        radius: 6
        color: Theme.backgroundColor
        border.width: 1
        border.color: Theme.separatorColor
    }
}
