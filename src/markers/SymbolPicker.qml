pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The symbol picker of the marker editor: a search field, a colour palette and a grid of the
// symbol catalogue. A colour tap recolours the draft; a symbol tap writes the symbol (and the
// colour) and closes the picker.
BottomSheet {
    id: root

    required property NewMarkerSheetModel model

    sheetHeight: 560
    onCloseRequested: root.model.isPresented = false
    // Each opening starts from the whole catalogue.
    onAboutToShow: picker.searchText = ""

    SymbolPickerModel {
        id: picker
        catalogue: Symbols.allNames()
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        Text {
            text: "Symbol"
            textFormat: Text.PlainText
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
        }

        MarkerTextField {
            objectName: "searchField"
            width: parent.width
            placeholderText: "Search"
            text: picker.searchText
            onTextEdited: picker.searchText = text
        }

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: picker.palette
                delegate: PlainButton {
                    id: swatch
                    required property color modelData
                    objectName: "swatch"
                    implicitWidth: 28
                    implicitHeight: 28
                    background: Rectangle {
                        radius: 14
                        color: swatch.modelData
                        border.width: Qt.colorEqual(swatch.modelData, root.model.color) ? 3 : 0
                        border.color: Theme.primaryTextColor
                    }
                    onClicked: root.model.pickColor(swatch.modelData)
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "symbolGrid"
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        clip: true
        cellWidth: 52
        cellHeight: 52
        model: picker.names
        ScrollBar.vertical: ScrollBar {}
        delegate: PlainButton {
            id: cell
            required property string modelData
            required property int index
            objectName: "symbol:" + modelData
            width: grid.cellWidth
            height: grid.cellHeight
            background: Rectangle {
                anchors.fill: parent
                anchors.margins: 3
                radius: 10
                color: cell.modelData === root.model.symbol
                       ? Qt.rgba(root.model.color.r, root.model.color.g, root.model.color.b, 0.18)
                       : "transparent"
            }
            contentItem: SymbolImage {
                name: cell.modelData
                color: root.model.color
                font.pixelSize: 26
            }
            onClicked: root.model.pickSymbol(cell.modelData, root.model.color)
            // The grid's arrows move from the symbol that has the focus, however it got there.
            onActiveFocusChanged: if (cell.activeFocus) grid.currentIndex = cell.index
        }
    }
}
