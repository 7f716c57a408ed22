import QtQuick
import QtQuick.Templates as T
import QorView

// The picture card's participant name: a button showing the name with a pencil, or, while
// editing, a text field with a red underline. Submitting or leaving the field stores the name.
Item {
    id: section

    required property ParticipantHeaderModel headerModel
    // The room the overlay row leaves beside the badge.
    property real maximumWidth: 190

    readonly property bool editing: section.headerModel.isEditingParticipantName

    objectName: "participantNameSection"
    width: section.editing ? field.width + 4 : nameButton.width
    height: section.editing ? field.height + 10 : nameButton.height

    T.AbstractButton {
        id: nameButton
        objectName: "participantNameButton"
        visible: !section.editing
        width: Math.min(nameRow.implicitWidth, section.maximumWidth) + 4
        height: nameRow.implicitHeight + 10
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: section.headerModel.nameAccessibilityLabel
        Accessible.description: "Double tap to edit"
        onClicked: section.headerModel.beginParticipantNameEdit()

        Row {
            id: nameRow
            x: 2
            y: 5
            spacing: 5
            ShadowedLabel {
                objectName: "participantName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, section.maximumWidth - pencil.width - nameRow.spacing)
                text: section.headerModel.displayName
                pixelSize: Theme.headlineSize
                minimumPixelSize: Math.round(Theme.headlineSize * 0.7)
                shadowOpacity: 0.8
            }
            ShadowedLabel {
                id: pencil
                anchors.verticalCenter: parent.verticalCenter
                symbolName: "pencil"
                pixelSize: Theme.captionSize
                shadowOpacity: 0.8
            }
        }
        ButtonFeedback {
            button: nameButton
            radius: 6
        }
    }

    T.TextField {
        id: field
        objectName: "participantNameField"
        x: 2
        y: 5
        visible: section.editing
        width: Math.min(190, section.maximumWidth) - 4
        text: section.headerModel.participantNameDraft
        placeholderText: qsTr("Participant")
        placeholderTextColor: Qt.rgba(1, 0.23, 0.19, 0.7)
        color: Theme.redColor
        selectionColor: Theme.redColor
        selectedTextColor: "white"
        font.pixelSize: Theme.titleSize
        font.bold: true
        selectByMouse: true
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 2
        onTextEdited: section.headerModel.participantNameDraft = field.text
        onAccepted: section.headerModel.commitParticipantName()
        onActiveFocusChanged: section.headerModel.participantNameFieldFocused = field.activeFocus

        // The model asks for the focus one turn after editing starts, and drops it on a commit.
        Connections {
            target: section.headerModel
            function onParticipantNameFieldFocusedChanged() {
                if (section.headerModel.participantNameFieldFocused)
                    field.forceActiveFocus()
                else if (field.activeFocus)
                    field.focus = false
            }
        }

        Text {
            anchors.fill: parent
            anchors.bottomMargin: field.bottomPadding
            visible: field.text.length === 0 && field.preeditText.length === 0
            text: field.placeholderText
            textFormat: Text.PlainText
            font: field.font
            color: field.placeholderTextColor
            verticalAlignment: Text.AlignVCenter
        }

        // The underline with its shadow.
        Rectangle {
            x: 0
            y: field.height + 1
            width: field.width
            height: 1.5
            color: "black"
            opacity: 0.55
        }
        Rectangle {
            x: 0
            y: field.height
            width: field.width
            height: 1.5
            color: Qt.rgba(1, 0.23, 0.19, 0.9)
        }
    }
}
