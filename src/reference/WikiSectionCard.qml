pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QorView

// One wiki section as a disclosure card: the title with its symbol, and while open its advice lines.
Item {
    id: root

    required property string sectionId
    required property string title
    required property string icon
    required property var items
    required property bool expanded
    signal toggleRequested()

    implicitHeight: card.height
    height: implicitHeight

    Rectangle {
        id: card
        x: 14
        width: parent.width - 28
        height: content.height + 24
        radius: 12
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.06)

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }

            // Tab reaches the header; a click, Return, Enter or Space opens or closes the section.
            T.AbstractButton {
                id: header
                objectName: "sectionHeader"
                width: parent.width
                height: Math.max(label.implicitHeight, symbol.implicitHeight, chevron.implicitHeight)
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: root.title
                Accessible.checkable: true
                Accessible.checked: root.expanded
                onClicked: root.toggleRequested()

                SymbolImage {
                    id: symbol
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    name: root.icon
                    font.pixelSize: Theme.subheadlineSize + 2
                    color: Theme.blueColor
                }
                Text {
                    id: label
                    anchors { left: symbol.right; leftMargin: 8; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: root.title
                    font.pixelSize: Theme.subheadlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primaryTextColor
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                SymbolImage {
                    id: chevron
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    name: "chevron.down"
                    rotation: root.expanded ? 0 : -90
                    font.pixelSize: Theme.captionSize + 2
                    color: Theme.blueColor
                }
                ButtonFeedback {
                    button: header
                    radius: 6
                }
            }

            Column {
                objectName: "sectionItems"
                visible: root.expanded
                width: parent.width
                topPadding: 8
                leftPadding: 2
                spacing: 10

                Repeater {
                    model: root.expanded ? root.items : []
                    Item {
                        id: itemRow
                        required property string modelData
                        width: content.width - 2
                        height: itemText.implicitHeight
                        SymbolImage {
                            id: check
                            x: 15
                            anchors.top: parent.top
                            name: "checkmark.circle"
                            font.pixelSize: Theme.captionSize + 1
                            color: Theme.primaryTextColor
                        }
                        Text {
                            id: itemText
                            objectName: "wikiItem"
                            anchors { left: check.right; leftMargin: 8; right: parent.right; top: parent.top }
                            text: itemRow.modelData
                            font.pixelSize: Theme.footnoteSize
                            color: Theme.primaryTextColor
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
