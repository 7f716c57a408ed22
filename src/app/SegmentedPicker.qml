pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QorView

// A segmented picker over rows of {text, value}; `value` is the selected row's value. Picking a
// segment emits `picked(value)`; the owner stores it and the binding brings it back.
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

    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: root.rows
            delegate: T.AbstractButton {
                id: segment
                required property var modelData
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
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()
                onClicked: root.picked(segment.modelData.value)
            }
        }
    }
}
