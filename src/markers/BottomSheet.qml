import QtQuick
import QorView

// A sheet rising from the bottom of its parent over a dimmed backdrop, with a drag handle: a tap
// on the backdrop or a drag down on the handle closes it (closeRequested). Put the content inside.
Item {
    id: sheet

    property real sheetHeight: 420
    default property alias content: body.data
    readonly property alias body: body

    signal closeRequested()

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.25
        TapHandler {
            onTapped: sheet.closeRequested()
        }
    }

    Rectangle {
        id: panel
        objectName: "sheetPanel"
        width: Math.min(sheet.width, 600)
        // The strip under the bottom edge hides the lower corners; the visible part is sheetHeight.
        height: Math.min(sheet.sheetHeight, sheet.height) + 12
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -12 // only the top corners are rounded
        radius: 12
        color: Theme.sheetBackgroundColor
        // Swallows taps so they do not reach the backdrop.
        TapHandler {}

        Rectangle {
            id: handle
            anchors.top: parent.top
            anchors.topMargin: 6
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 5
            radius: 2.5
            color: Theme.tertiaryTextColor
        }
        Item {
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
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: 12
        }
    }
}
