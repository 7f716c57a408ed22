import QtQuick
import QtQuick.Controls
import QorView

// A sheet rising from the bottom of the window over a dimmed backdrop, with a drag handle: Escape,
// a drag down on the handle or a press on the backdrop asks to close it (closeRequested); the host
// clears the flag its `visible` is bound to. A sheet holding typed work that a stray press must
// not throw away turns the backdrop off with `dismissOnPressOutside: false` (the press then does
// nothing). Put the content inside.
AppLayer {
    id: sheet

    property real sheetHeight: 420
    default property alias content: body.data
    readonly property alias body: body

    signal closeRequested()

    parent: Overlay.overlay
    width: Math.min(parent ? parent.width : 600, 600)
    // Only the top corners are rounded: the bottom ones sit below the window's edge.
    height: Math.min(sheet.sheetHeight, parent ? parent.height : sheet.sheetHeight) + 12
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height + 12 : 0
    dismissOnPressOutside: true
    dimColor: Qt.rgba(0, 0, 0, 0.25)
    onRejected: sheet.closeRequested()

    background: Rectangle {
        objectName: "sheetPanel"
        radius: 12
        color: Theme.sheetBackgroundColor
    }

    Item {
        anchors.fill: parent

        Rectangle {
            objectName: "sheetDragIndicator"
            anchors.top: parent.top
            anchors.topMargin: 6
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 5
            radius: 2.5
            color: Theme.tertiaryTextColor
        }
        Item {
            objectName: "dragHandle"
            anchors.top: parent.top
            width: parent.width
            height: 24
            DragHandler {
                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (!active && translation.y > 80)
                        sheet.closeRequested()
                }
            }
        }

        Item {
            id: body
            // The rings of its controls stay inside it, off the sheet's edge and the handle.
            readonly property bool keepsFocusRings: true
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: 24
        }
    }
}
