import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// An entry of an AppMenu: its text and, at the trailing end, a symbol: `symbolName`, or a check
// mark on the entry a menu of choices has chosen (`chosen`). An entry is never checkable, so no
// entry draws a check box: the chosen one carries the mark and the others their bare text.
MenuItem {
    id: entry

    property string symbolName
    property bool chosen: false

    checkable: false
    leftPadding: 12
    rightPadding: 12
    topPadding: 7
    bottomPadding: 7
    Accessible.checked: entry.chosen

    contentItem: RowLayout {
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: entry.text
            elide: Text.ElideRight
            font.pixelSize: Theme.bodySize
            color: entry.enabled ? Theme.primaryTextColor : Theme.tertiaryTextColor
            textFormat: Text.PlainText
        }
        SymbolImage {
            objectName: entry.chosen ? "checkMark" : "entrySymbol"
            visible: entry.chosen || entry.symbolName.length > 0
            name: entry.chosen ? "checkmark" : entry.symbolName
            font.pixelSize: Theme.bodySize + 2
            color: Theme.primaryTextColor
        }
    }

    background: Rectangle {
        implicitWidth: 180
        implicitHeight: 36
        radius: 6
        color: entry.down ? Theme.pressedTintColor : entry.highlighted ? Theme.hoverTintColor : "transparent"
    }
}
