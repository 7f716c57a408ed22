pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QorView

// A segmented picker over rows of {text, value}; `value` is the selected row's value. Picking a
// segment emits `picked(value)`; the owner stores it and the binding brings it back. From the
// keyboard each segment is a Tab stop that Space or Return picks, and Left/Right pick the segment
// beside the focused one and move the focus there, as in a group of radio buttons.
Rectangle {
    id: root

    property var rows: []
    property string value
    property string title

    signal picked(string value)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 32
    radius: 9
    color: Theme.fillColor
    Accessible.name: title

    function pickBeside(index: int, step: int) {
        const next = Math.max(0, Math.min(root.rows.length - 1, index + step))
        if (next === index)
            return
        segmentRepeater.itemAt(next).forceActiveFocus(Qt.TabFocusReason)
        root.picked(root.rows[next].value)
    }

    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            id: segmentRepeater
            model: root.rows
            delegate: T.AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === root.value
                objectName: "segment-" + modelData.value
                width: segments.width / Math.max(1, root.rows.length)
                height: segments.height
                text: modelData.text
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: text
                background: Rectangle {
                    radius: 7
                    color: segment.selected ? Theme.segmentSelectedColor : "transparent"
                    border.width: segment.selected ? 0.5 : 0
                    border.color: Qt.rgba(0, 0, 0, 0.04)
                }
                contentItem: Text {
                    text: segment.text
                    font.pixelSize: 13
                    font.weight: segment.selected ? Font.DemiBold : Font.Normal
                    color: Theme.primaryTextColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                }
                ButtonFeedback {
                    button: segment
                    radius: 7
                    tints: !segment.selected
                }
                onClicked: root.picked(segment.modelData.value)
                Keys.onLeftPressed: root.pickBeside(segment.index, -1)
                Keys.onRightPressed: root.pickBeside(segment.index, 1)
            }
        }
    }
}
