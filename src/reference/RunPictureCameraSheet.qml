pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The participant-picture camera, over the whole window: the live front camera (or the photo just
// taken) in a centred square between two black bars, with the controls over the bars. The host
// shows it and hides it again on closeRequested.
Item {
    id: sheet

    required property ImageModel imageModel
    required property Scheduler scheduler

    signal closeRequested()

    // "Cancel": Escape on the host's layer.
    function cancel() {
        model.cancel()
    }

    RunCameraController {
        id: camera
        scheduler: sheet.scheduler
    }

    RunPictureCameraSheetModel {
        id: model
        camera: camera
        imageModel: sheet.imageModel
        sheetWidth: sheet.width
        sheetHeight: sheet.height
        onCloseRequested: sheet.closeRequested()
    }

    onVisibleChanged: model.setShown(sheet.visible)
    Component.onCompleted: model.setShown(sheet.visible)

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    RunCameraPreview {
        anchors.fill: parent
        controller: camera
        opacity: model.reviewing ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    PictureItem {
        objectName: "capturedPhoto"
        anchors.centerIn: parent
        width: model.side
        height: model.side
        image: model.capturedPhoto
        opacity: model.reviewing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    // The bars: top and bottom in portrait, leading and trailing in landscape.
    Rectangle {
        color: "black"
        x: 0
        y: 0
        width: model.portrait ? sheet.width : model.margin
        height: model.portrait ? model.margin : sheet.height
    }
    Rectangle {
        color: "black"
        x: model.portrait ? 0 : sheet.width - model.margin
        y: model.portrait ? sheet.height - model.margin : 0
        width: model.portrait ? sheet.width : model.margin
        height: model.portrait ? model.margin : sheet.height
    }

    CameraSheetControls {
        anchors.fill: parent
        sheetModel: model
    }
}
