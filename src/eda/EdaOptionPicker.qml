pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// A picker over a few options: a menu button on a compact width, a segmented control otherwise.
// `rows` are {text, value} with the option's index as value; `currentIndex` is the chosen option;
// choosing one emits `picked(index)` and the owner stores it.
Item {
    id: root

    property string title
    property var rows: []
    property int currentIndex: 0
    property bool compact: false
    // The segmented control's width per option.
    property real segmentWidth: 84

    signal picked(int index)

    implicitWidth: compact ? menuButton.implicitWidth : segmented.width
    implicitHeight: compact ? menuButton.implicitHeight : segmented.height
    Accessible.name: title

    T.AbstractButton {
        id: menuButton
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        objectName: "menuButton"
        visible: root.compact
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 28
        leftPadding: 8
        rightPadding: 8
        text: root.currentIndex >= 0 && root.currentIndex < root.rows.length ? root.rows[root.currentIndex].text : ""
        onClicked: menu.open()
        contentItem: Row {
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: menuButton.text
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
            opacity: menuButton.down ? 0.6 : 1.0
        }

        ButtonFeedback {
            button: menuButton
            radius: 7
        }
    }
    AppMenu {
        id: menu
        objectName: "menu"
        y: menuButton.height
        itemModel: root.rows
        itemDelegate: AppMenuItem {
            required property var modelData
            required property int index
            objectName: "option-" + modelData.text
            text: modelData.text
            chosen: index === root.currentIndex
            onTriggered: root.picked(index)
        }
    }

    SegmentedPicker {
        id: segmented
        visible: !root.compact
        width: root.segmentWidth * root.rows.length + 4
        height: 28
        title: root.title
        rows: root.rows
        value: String(root.currentIndex)
        onPicked: (value) => root.picked(Number(value))
    }
}
