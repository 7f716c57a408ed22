import QtQuick
import QtQuick.Controls
import QorView

// A menu entry: its text with a symbol at the trailing end.
MenuItem {
    id: item

    property string symbolName

    contentItem: Item {
        implicitWidth: itemText.implicitWidth + 12 + itemSymbol.implicitWidth
        implicitHeight: Math.max(itemText.implicitHeight, itemSymbol.implicitHeight)
        Text {
            id: itemText
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: item.text
            font.pixelSize: Theme.bodySize
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
        SymbolImage {
            id: itemSymbol
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            name: item.symbolName
            font.pixelSize: Theme.bodySize + 2
            color: Theme.primaryTextColor
        }
    }
}
