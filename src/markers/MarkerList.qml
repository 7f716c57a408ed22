pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The pop-up's list: a row per stored marker (or a line saying there are none), then the
// bottom-bar check box; scrolls past 300 points.
Item {
    id: list

    required property MarkerPopUpModel model

    implicitHeight: Math.min(300, column.implicitHeight)

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 2
            width: flick.width - 4
            spacing: 8

            Text {
                objectName: "emptyText"
                visible: !list.model.hasMarkers
                width: parent.width
                padding: 12
                text: "No markers yet. Add one to get started."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryTextColor
                font.pixelSize: Theme.bodySize
            }

            Repeater {
                objectName: "markerRows"
                model: list.model.markers
                delegate: MarkerRowView {
                    id: rowView
                    required property var markerKey
                    // The same marker's row made afresh by a change of the list takes the focus back.
                    readonly property var focusKey: rowView.markerKey
                    width: column.width
                    mode: list.model.rowModeFor(rowView.marker, list.model.rowMode)
                    onActivated: list.model.activateRow(markerKey)
                    onDeleteRequested: list.model.deleteMarker(markerKey)
                }
            }

            PlainButton {
                objectName: "bottomBarCheckBox"
                width: parent.width
                leftPadding: 8
                rightPadding: 8
                topPadding: 6
                bottomPadding: 6
                        contentItem: Row {
                    spacing: 10
                    SymbolImage {
                        objectName: "checkBoxSymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        name: list.model.bottomBarCheckSymbol
                        font.pixelSize: Theme.title3Size
                        color: list.model.showMarkersInBottomBar ? Theme.appAccentColor : Theme.secondaryTextColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Show markers in bottom bar"
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.subheadlineSize
                        font.weight: Font.Medium
                        color: Theme.primaryTextColor
                    }
                }
                onClicked: list.model.toggleShowMarkersInBottomBar()
            }
        }
    }
}
