pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// The bottom bar's strip of one-tap markers: a chip for each of the first ten stored markers, in
// the marker's colour and symbol; a tap sends the marker. The row scrolls sideways when the chips
// need more room than the bar gives it.
Flickable {
    id: strip

    required property BluetoothService service
    required property MarkerStore store
    readonly property MarkerStripModel chips: stripModel

    objectName: "markerScrollView"
    implicitWidth: chipRow.implicitWidth
    implicitHeight: chipRow.implicitHeight
    contentWidth: chipRow.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    MarkerStripModel {
        id: stripModel
        store: strip.store
        service: strip.service
        // A marker the recorder was not sent is said at the strip, for a few seconds.
        onSendRefused: message => {
            refusal.text = message
            refusal.open()
        }
    }
    ToolTip {
        id: refusal
        objectName: "markerRefusal"
        timeout: 4000
    }
    // Each time the bar comes on screen the marker styles are built again from the store.
    Component.onCompleted: stripModel.appear()

    Row {
        id: chipRow
        height: strip.height
        spacing: 6

        Repeater {
            model: stripModel
            T.AbstractButton {
                id: chip

                required property int index
                required property string chipName
                required property string emoji
                required property color color
                required property bool hasColor

                objectName: "markerChip_" + chip.index
                // A chip being torn down has no parent: its anchor is let go.
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                topPadding: 7
                bottomPadding: 7
                leftPadding: 10
                rightPadding: 10
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: chip.chipName
                Accessible.name: chip.chipName
                onClicked: stripModel.send(chip.index)

                contentItem: Row {
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.emoji.length > 0
                        name: chip.emoji
                        font.pixelSize: Theme.captionSize
                        color: chip.color
                    }
                    Text {
                        objectName: "chipName"
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.chipName
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                        color: chip.hasColor ? chip.color : Theme.primaryTextColor
                        textFormat: Text.PlainText
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(chip.color.r, chip.color.g, chip.color.b, 0.15)
                    border.width: 1
                    border.color: Qt.rgba(chip.color.r, chip.color.g, chip.color.b, 0.5)
                }
                ButtonFeedback {
                    button: chip
                    radius: chip.height / 2
                }
            }
        }
    }
}
