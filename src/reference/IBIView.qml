import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// The participant header of the processed data screen: without a participant picture a small
// camera button, with one the picture card (identifier edited in place, live heart rate). Both
// open the participant camera over the whole window. The rules live in ParticipantHeaderModel.
Item {
    id: root

    required property IBI ibi
    required property BeatPulse pulse
    required property ImageModel imageModel
    required property BluetoothService service
    required property Scheduler scheduler

    // Hosts may have no picture holder or beat model (null).
    readonly property bool hasPicture: root.imageModel?.hasRunPicture ?? false
    readonly property ParticipantHeaderModel headerModel: model

    objectName: "ibiView"
    implicitWidth: root.hasPicture ? card.width : takePictureButton.width + 4
    implicitHeight: root.hasPicture ? card.height : takePictureButton.height

    ParticipantHeaderModel {
        id: model
        service: root.service
        ibi: root.ibi
        pulse: root.pulse
        scheduler: root.scheduler
        shown: root.visible
    }

    T.AbstractButton {
        id: takePictureButton
        objectName: "takePictureButton"
        visible: !root.hasPicture
        width: 52
        height: 52
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: "Take participant picture"
        onClicked: model.showRunPictureCamera = true

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.cardInsetBackgroundColor
            border.width: 1
            border.color: Theme.cardBorderColor
        }
        SymbolImage {
            anchors.centerIn: parent
            name: "camera.viewfinder"
            font.pixelSize: Theme.title2Size
            color: Theme.secondaryTextColor
        }
        ButtonFeedback {
            button: takePictureButton
            radius: 10
            toolTipText: "Take participant picture"
        }
    }

    ParticipantPictureCard {
        id: card
        visible: root.hasPicture
        imageModel: root.imageModel
        headerModel: model
        ibi: root.ibi
    }

    // The camera over the whole window; it closes itself (Save, Delete, Cancel; Escape is Cancel).
    AppLayer {
        objectName: "cameraCover"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        visible: model.showRunPictureCamera
        background: null
        onRejected: cameraSheet.cancel()

        RunPictureCameraSheet {
            id: cameraSheet
            anchors.fill: parent
            visible: model.showRunPictureCamera
            imageModel: root.imageModel
            scheduler: root.scheduler
            onCloseRequested: model.showRunPictureCamera = false
        }
    }
}
