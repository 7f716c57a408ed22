import QtQuick
import QtQuick.Controls
import QorView

// A menu entry: its text followed by a symbol.
MenuItem {
    id: item

    property string symbolName

    contentItem: Row {
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font.pixelSize: Theme.bodySize
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: item.symbolName
            font.pixelSize: Theme.bodySize + 2
            color: Theme.primaryTextColor
        }
    }
}
