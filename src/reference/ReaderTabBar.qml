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

    // The tallest label (a long one wraps on a narrow screen), padded 5 above and below, in a row
    // padded 3.
    implicitHeight: Math.ceil(row.tallestLabel) + 10 + 6
    height: implicitHeight

    FontMetrics {
        id: labelMetrics
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
    }

    SoftShadow {
        cornerRadius: 0
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.backgroundColor
    }

    Item {
        id: row
        readonly property int spacing: 3
        readonly property real buttonWidth: (width - spacing * (root.tabs.length - 1)) / root.tabs.length
        readonly property real tallestLabel: {
            let tallest = labelMetrics.height
            for (let i = 0; i < buttons.count; ++i) {
                const button = buttons.itemAt(i) as ReaderTabButton
                if (button)
                    tallest = Math.max(tallest, button.labelHeight)
            }
            return tallest
        }
        anchors { fill: parent; margins: 3 }

        Repeater {
            id: buttons
            model: root.tabs
            ReaderTabButton {
                required property var modelData
                required property int index

                objectName: modelData.identifier
                x: index * (row.buttonWidth + row.spacing)
                width: row.buttonWidth
                height: row.height
                label: modelData.label
                selected: index === root.selectedIndex
                onClicked: root.tabChosen(index)
            }
        }
    }
}
