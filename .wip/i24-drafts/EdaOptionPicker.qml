import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// A picker over a few options: a menu button on a compact width, a segmented control otherwise.
// `currentIndex` is the chosen option; choosing one emits `picked(index)` and the owner stores it.
Item {
    id: root

    property string title
    property var options: []
    property int currentIndex: 0
    property bool compact: false

    signal picked(int index)

    implicitWidth: compact ? menuButton.implicitWidth : segmented.implicitWidth
    implicitHeight: compact ? menuButton.implicitHeight : segmented.implicitHeight
    Accessible.name: title

    T.AbstractButton {
        id: menuButton
        objectName: "menuButton"
        visible: root.compact
        implicitWidth: menuRow.implicitWidth + 16
        implicitHeight: 28
        onClicked: menu.open()
        contentItem: Row {
            id: menuRow
            x: 8
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.options[root.currentIndex] ?? ""
                font.pixelSize: Theme.captionSize
                color: Theme.appAccentColor
                textFormat: Text.PlainText
            }
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                font.pixelSize: Theme.caption2Size
                color: Theme.appAccentColor
            }
        }
        background: Rectangle {
            radius: 7
            color: Theme.fillColor
        }
        Menu {
            id: menu
            y: menuButton.height
            Repeater {
                model: root.options
                delegate: MenuItem {
                    required property string modelData
                    required property int index
                    objectName: "option-" + modelData
                    text: modelData
                    checkable: true
                    checked: index === root.currentIndex
                    onTriggered: root.picked(index)
                }
            }
        }
    }

    SegmentedPicker {
        id: segmented
        visible: !root.compact
        implicitHeight: 28
        title: root.title
        rows: root.options.map((text, i) => ({ text: text, value: String(i) }))
        value: String(root.currentIndex)
        onPicked: (value) => root.picked(Number(value))
    }
}
