import QtQuick
import QtQuick.Templates as T
import QorView

// The participant header's picture card: the picture filling a 290-point square with rounded
// corners, the name section and the heart-rate badge across its top edge. A tap on the picture
// opens the camera.
Item {
    id: card

    required property ImageModel imageModel
    required property ParticipantHeaderModel headerModel
    required property IBI ibi

    objectName: "pictureCard"
    width: 290
    height: 290

    MarkerCardShadow {
        target: frame
        strength: 0.08
        lift: 4
        blur: 10
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 18
        color: "black"

        T.AbstractButton {
            id: pictureButton
            objectName: "pictureButton"
            anchors.fill: parent
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Edit participant picture"
            Accessible.description: "Opens the camera to retake or delete the picture"
            onClicked: card.headerModel.showRunPictureCamera = true

            PictureItem {
                objectName: "participantPicture"
                anchors.fill: parent
                fillMode: PictureItem.Fill
                radius: 18
                image: card.imageModel?.runPicture ?? null
            }
            ButtonFeedback {
                button: pictureButton
                radius: 18
                toolTipText: "Edit participant picture"
            }
        }
    }

    // The red rim.
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 0.23, 0.19, 0.18)
    }

    Row {
        id: overlayRow
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        ParticipantNameSection {
            id: nameSection
            anchors.verticalCenter: parent.verticalCenter
            headerModel: card.headerModel
            maximumWidth: overlayRow.width - badge.width - overlayRow.spacing
        }
        Item {
            width: Math.max(0, overlayRow.width - nameSection.width - badge.width - 2 * overlayRow.spacing)
            height: 1
        }
        HeartRateBadge {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            ibi: card.ibi
            headerModel: card.headerModel
        }
    }
}
