pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The marker pop-up: a floating card that lists, adds, edits, deletes, resets and sends the
// stored markers and sends one-off markers. Its host (MarkerPopUpLayer) puts it in a modal layer;
// the card sits in the middle of the view and the editor sheets are layers of their own, rising
// from the bottom of the window. The rules are in MarkerPopUpModel.
Item {
    id: root

    required property BluetoothService service
    required property MarkerStore store
    required property Preferences preferenceStore
    property bool phoneLayout: false

    readonly property alias model: popUp
    // The control the keyboard starts on.
    readonly property Item defaultControl: header.addButton

    implicitWidth: 420
    implicitHeight: card.height
    // What the lines under the one-off field add to the card's height: the field's hint and the
    // notice, with the column's spacing. The host leaves them out of the card's centring, so they
    // grow the card downwards and nothing above them moves while they come and go.
    readonly property real trailingHeight: oneOff.hintHeight + (notice.visible ? notice.height + content.spacing : 0)

    MarkerPopUpModel {
        id: popUp
        service: root.service
        store: root.store
        preferenceStore: root.preferenceStore
        phoneLayout: root.phoneLayout
    }

    Component.onCompleted: popUp.shown()

    MarkerCardShadow {
        target: card
    }

    Rectangle {
        id: card
        objectName: "markerCard"
        width: Math.min(420, root.width)
        height: content.implicitHeight + 24
        anchors.centerIn: parent
        radius: 18
        color: Theme.groupedBackgroundColor
        border.width: 1
        border.color: Theme.layerEdgeColor

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            MarkerPopUpHeader {
                id: header
                width: parent.width
                model: popUp
            }

            Text {
                objectName: "storeProblem"
                width: parent.width
                visible: popUp.storeProblem.length > 0
                text: popUp.storeProblem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.footnoteSize
                color: Theme.redColor
            }

            MarkerList {
                width: parent.width
                model: popUp
            }

            OneOffMarkerField {
                id: oneOff
                width: parent.width
                model: popUp
            }

            // Last, and left out of the card's centring (trailingHeight): a notice grows the card
            // downwards, so the row or button just tapped stays under the pointer.
            Text {
                id: notice
                objectName: "markerNotice"
                width: parent.width
                visible: popUp.notice.length > 0
                text: popUp.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.footnoteSize
                color: Theme.redColor
            }
        }
    }

    // The sheets are layers over the pop-up's layer: the add and the edit sheet, and the symbol
    // picker over whichever of them is open.
    NewMarkerSheet {
        objectName: "addSheet"
        model: popUp.addSheet
        visible: popUp.showAddSheet
        onDone: popUp.addMarker()
        onCloseRequested: popUp.closeAddSheet()
    }

    NewMarkerSheet {
        objectName: "editSheet"
        model: popUp.editSheet
        visible: popUp.showEditSheet
        onDone: popUp.saveEditedMarker()
        onCloseRequested: popUp.closeEditSheet()
    }

    SymbolPicker {
        objectName: "symbolPicker"
        model: popUp.addSheet.isPresented ? popUp.addSheet : popUp.editSheet
        visible: popUp.addSheet.isPresented || popUp.editSheet.isPresented
    }
}
