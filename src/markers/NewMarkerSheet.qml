import QtQuick
import QtQuick.Templates as T
import QorView

// The marker editor: the symbol large (a tap opens the symbol picker), the name, the two
// switches and "Save". It edits the draft of `model`; `done` runs on Save, and the owner closes
// the sheet when the marker was stored. "Cancel", Escape or a drag down close it without saving;
// a stray press beside the sheet does not, so a name being typed is not lost to it. It opens
// with the name field focused.
BottomSheet {
    id: root

    required property NewMarkerSheetModel model

    signal done()

    sheetHeight: 420
    dismissOnPressOutside: false
    // Typing goes to the name at once.
    defaultButton: nameField

    PlainButton {
        objectName: "cancelButton"
        anchors.top: parent.top
        anchors.left: parent.left
        width: 100
        padding: 16
        text: "Cancel"
        contentItem: Text {
            text: "Cancel"
            textFormat: Text.PlainText
            font.pixelSize: 16
            color: Theme.secondaryTextColor
        }
        onClicked: root.closeRequested()
    }

    // Extra lines (why a name cannot be sent, why Save failed) take room from the gaps so that
    // "Save" stays inside the sheet.
    readonly property bool crowded: root.model.saveHint.length > 0 || root.model.saveProblem.length > 0

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: root.crowded ? 10 : 20

        PlainButton {
            objectName: "symbolButton"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: root.crowded ? 12 : 24
            contentItem: SymbolImage {
                name: root.model.symbol
                color: root.model.color
                font.pixelSize: 60
            }
            onClicked: root.model.togglePicker()
        }

        Column {
            width: parent.width
            spacing: 2

            T.TextField {
                id: nameField
                objectName: "nameField"
                anchors.horizontalCenter: parent.horizontalCenter
                // Empty, as wide as the placeholder: the box and its focus ring go round it.
                width: Math.max(implicitBackgroundWidth, 200, namePlaceholder.implicitWidth + leftPadding + rightPadding,
                                Math.min(contentWidth + leftPadding + rightPadding, parent.width - 32))
                implicitHeight: contentHeight + 8
                leftPadding: 12
                rightPadding: 12
                horizontalAlignment: TextInput.AlignHCenter
                text: root.model.name
                placeholderText: "Marker name"
                placeholderTextColor: Theme.tertiaryTextColor
                font.pixelSize: 30
                font.weight: Font.DemiBold
                color: root.model.color
                selectByMouse: true
                onTextEdited: root.model.name = text

                Text {
                    id: namePlaceholder
                    objectName: "namePlaceholder"
                    anchors.centerIn: parent
                    visible: nameField.text.length === 0
                    text: nameField.placeholderText
                    textFormat: Text.PlainText
                    font: nameField.font
                    color: nameField.placeholderTextColor
                }
            }

            Text {
                objectName: "saveHint"
                x: 24
                width: parent.width - 48
                visible: root.model.saveHint.length > 0
                text: root.model.saveHint
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: Theme.footnoteSize
                color: Theme.secondaryTextColor
            }
        }

        MarkerSwitchRow {
            objectName: "phaseSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "phasal marker"
            tint: root.model.color
            on: root.model.isPhase
            onClicked: root.model.togglePhase()
        }

        MarkerSwitchRow {
            objectName: "silentSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "silent marker"
            tint: root.model.color
            on: root.model.isSilent
            onClicked: root.model.toggleSilent()
        }

        Text {
            objectName: "saveProblem"
            x: 24
            width: parent.width - 48
            visible: root.model.saveProblem.length > 0
            text: root.model.saveProblem
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: Theme.footnoteSize
            color: Theme.redColor
        }
    }

    PlainButton {
        objectName: "saveButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        enabled: root.model.canSave
        topPadding: 14
        bottomPadding: 14
        contentItem: Text {
            text: "Save"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: "white"
        }
        background: Rectangle {
            radius: 14
            color: root.model.canSave ? root.model.color : Qt.rgba(0.5, 0.5, 0.5, 0.4)
        }
        // The owner closes the sheet once the marker is stored; otherwise it stays open with the
        // draft and says why.
        onClicked: root.done()
    }
}
