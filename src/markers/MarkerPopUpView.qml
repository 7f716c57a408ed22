pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The marker pop-up: a floating card that lists, adds, edits, deletes, resets and sends the
// stored markers and sends one-off markers. It fills its host (which dims what is behind it);
// the card sits in the middle and the editor sheets rise from the bottom. The rules are in
// MarkerPopUpModel.
Item {
    id: root

    required property BluetoothService service
    required property MarkerStore store
    required property Preferences preferenceStore
    property bool phoneLayout: false

    readonly property alias model: popUp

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
        width: Math.min(420, root.width - 32)
        height: content.implicitHeight + 24
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -popUp.keyboardOffset
        radius: 18
        color: Theme.groupedBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor

        Behavior on anchors.verticalCenterOffset {
            NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
        }

        // Taps on the card stay on the card.
        TapHandler {}

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            MarkerPopUpHeader {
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

            Text {
                objectName: "markerNotice"
                width: parent.width
                visible: popUp.notice.length > 0
                text: popUp.notice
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
                width: parent.width
                model: popUp
            }
        }
    }

    // Sheets are Repeaters of at most one (Qt 6.4's Loader cannot create bound components); each
    // opening builds a fresh one.
    Repeater {
        model: popUp.showAddSheet ? 1 : 0
        NewMarkerSheet {
            objectName: "addSheet"
            model: popUp.addSheet
            onDone: popUp.addMarker()
            onCloseRequested: popUp.closeAddSheet()
        }
    }

    Repeater {
        model: popUp.showEditSheet ? 1 : 0
        NewMarkerSheet {
            objectName: "editSheet"
            model: popUp.editSheet
            onDone: popUp.saveEditedMarker()
            onCloseRequested: popUp.closeEditSheet()
        }
    }

    Repeater {
        model: popUp.addSheet.isPresented || popUp.editSheet.isPresented ? 1 : 0
        SymbolPicker {
            objectName: "symbolPicker"
            model: popUp.addSheet.isPresented ? popUp.addSheet : popUp.editSheet
        }
    }
}
