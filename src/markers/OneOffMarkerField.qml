import QtQuick
import QorView

// "Custom disposible marker:": a text field and a send button for a marker that is not stored.
Column {
    id: area

    required property MarkerPopUpModel model
    // What the hint adds under the field, with the spacing: the card leaves it out of its centring.
    readonly property real hintHeight: hint.visible ? hint.height + area.spacing : 0

    spacing: 4

    Text {
        leftPadding: 8
        rightPadding: 8
        text: "Custom disposible marker:"
        textFormat: Text.PlainText
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryTextColor
    }

    Row {
        x: 8
        width: area.width - 16
        spacing: 8

        MarkerTextField {
            id: field
            objectName: "customMarkerField"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - send.width - parent.spacing
            text: area.model.customMarkerText
            onTextEdited: area.model.customMarkerText = text
            // Return sends, as the button does; the field keeps the focus for the next one.
            onAccepted: if (area.model.canSendCustomMarker) area.model.sendCustomMarker()
        }

        SidebarPrimaryButton {
            id: send
            objectName: "sendCustomButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            leftPadding: 0
            rightPadding: 0
            tint: Theme.appAccentColor
            enabled: area.model.canSendCustomMarker
            // A click leaves the focus in the field, ready for the next marker; Tab reaches it.
            focusPolicy: Qt.TabFocus
            opacity: enabled ? 1 : 0.5
            contentItem: SymbolImage {
                name: "paperplane.fill"
                color: "white"
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
            }
            // Sent, the button greys out: the focus goes back to the field for the next one.
            onClicked: {
                area.model.sendCustomMarker()
                field.forceActiveFocus()
            }
        }
    }

    Text {
        id: hint
        objectName: "customMarkerHint"
        width: area.width
        leftPadding: 8
        rightPadding: 8
        wrapMode: Text.Wrap
        visible: area.model.customMarkerHint.length > 0
        text: area.model.customMarkerHint
        textFormat: Text.PlainText
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryTextColor
    }
}
