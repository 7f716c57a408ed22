pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// A picker over a few options: a menu button on a compact width, a segmented control otherwise.
// `rows` are {text, value} with the option's index as value; `currentIndex` is the chosen option;
// choosing one emits `picked(index)` and the owner stores it.
// Given less than its implicit width (a narrow window), the segmented control's segments narrow
// down to their labels; where even that does not fit it is drawn as the menu button, whose label
// elides last. `leastWidth` is what it needs then.
Item {
    id: root

    property string title
    property var rows: []
    property int currentIndex: 0
    property bool compact: false
    // The segmented control's width per option.
    property real segmentWidth: 84

    readonly property real leastWidth: Math.min(menuButton.implicitWidth, 60)
    // The segmented control with every label whole, and with room beside each.
    readonly property real segmentedLeastWidth: Math.min(root.segmentedWidth,
        (root.widestLabel() + 16) * root.rows.length + 4)
    readonly property real segmentedWidth: root.segmentWidth * root.rows.length + 4
    readonly property bool segmentedFits: root.width >= root.segmentedLeastWidth
    // Drawn as the menu button though sized as the segmented control: a picker beside it that
    // turns into a menu takes this one with it.
    property bool menuWanted: false
    readonly property bool menuForm: root.compact || root.menuWanted || !root.segmentedFits

    signal picked(int index)

    function widestLabel(): real {
        let widest = 0
        for (let i = 0; i < root.rows.length; ++i)
            widest = Math.max(widest, labelMetrics.advanceWidth(root.rows[i].text))
        return widest
    }

    implicitWidth: compact ? menuButton.implicitWidth : root.segmentedWidth
    implicitHeight: compact ? menuButton.implicitHeight : segmented.height
    Accessible.name: title

    // The menu button's label and chevron, measured outside the button's content.
    TextMetrics {
        id: menuLabelMetrics
        font.pixelSize: Theme.captionSize
        text: menuButton.text
    }
    TextMetrics {
        id: chevronMetrics
        font.family: Symbols.fontFamily
        font.pixelSize: Theme.caption2Size
        text: Symbols.glyph("chevron.down")
    }
    // The segments' font, in the chosen segment's weight.
    FontMetrics {
        id: labelMetrics
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    T.AbstractButton {
        id: menuButton
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        objectName: "menuButton"
        visible: root.menuForm
        width: Math.min(implicitWidth, root.width)
        anchors.verticalCenter: parent.verticalCenter
        // From the label's whole width: the label elides within the width the button gets.
        // Whole pixels: a layout rounds the width it gives down.
        implicitWidth: Math.ceil(menuLabelMetrics.advanceWidth + 4 + chevronMetrics.advanceWidth + leftPadding + rightPadding)
        implicitHeight: 28
        leftPadding: 8
        rightPadding: 8
        text: root.currentIndex >= 0 && root.currentIndex < root.rows.length ? root.rows[root.currentIndex].text : ""
        onClicked: menu.open()
        contentItem: Row {
            spacing: 4
            Text {
                objectName: "menuLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, menuButton.availableWidth - chevronMetrics.advanceWidth - 4)
                elide: Text.ElideRight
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
        visible: !root.menuForm
        width: Math.min(root.segmentedWidth, root.width)
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        title: root.title
        rows: root.rows
        value: String(root.currentIndex)
        onPicked: (value) => root.picked(Number(value))
    }
}
