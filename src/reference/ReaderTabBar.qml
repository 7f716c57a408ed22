pragma ComponentBehavior: Bound
import QtQuick
import QorView

// The row of tab buttons above the reader's card: the chosen one filled with the accent colour.
Item {
    id: root

    // Maps of label and identifier, in bar order.
    required property var tabs
    required property int selectedIndex
    signal tabChosen(int index)

    implicitHeight: row.implicitHeight + 6
    height: implicitHeight

    SoftShadow {
        cornerRadius: 0
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.backgroundColor
    }

    Row {
        id: row
        anchors { fill: parent; margins: 3 }
        spacing: 3

        Repeater {
            model: root.tabs
            Rectangle {
                id: button
                required property var modelData
                required property int index
                readonly property bool selected: index === root.selectedIndex

                objectName: modelData.identifier
                width: (row.width - row.spacing * (root.tabs.length - 1)) / root.tabs.length
                implicitHeight: label.implicitHeight + 10
                radius: 7
                color: selected ? Theme.appAccentColor : Theme.backgroundColor

                Text {
                    id: label
                    objectName: "tabLabel"
                    anchors { fill: parent; leftMargin: 2; rightMargin: 2; topMargin: 5; bottomMargin: 5 }
                    text: button.modelData.label
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: button.selected ? Theme.backgroundColor : Theme.primaryTextColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }

                TapHandler {
                    onTapped: root.tabChosen(button.index)
                }
            }
        }
    }
}
