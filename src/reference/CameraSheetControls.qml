pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The camera sheet's buttons over its bars. Portrait: "Cancel" and "Retake" across the top bar,
// Delete, the shutter and Save in three equal cells of the bottom bar. Landscape: "Cancel" and
// Delete in the leading bar, "Retake", the shutter and Save in the trailing bar.
Item {
    id: controls

    required property RunPictureCameraSheetModel sheetModel

    readonly property bool portrait: controls.sheetModel.portrait
    readonly property real margin: controls.sheetModel.margin

    // Portrait: the top and bottom areas.
    Item {
        id: topArea
        visible: controls.portrait
        width: controls.width
        height: controls.margin

        CameraTextButton {
            objectName: "cameraCancel"
            text: "Cancel"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            onClicked: controls.sheetModel.cancel()
        }
        CameraTextButton {
            objectName: "cameraRetake"
            text: "Retake"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            shown: controls.sheetModel.reviewing
            onClicked: controls.sheetModel.retake()
        }
    }
    Row {
        visible: controls.portrait
        y: controls.height - controls.margin
        width: controls.width
        height: controls.margin

        Item {
            width: controls.width / 3
            height: controls.margin
            CameraSymbolButton {
                objectName: "cameraDelete"
                anchors.centerIn: parent
                symbol: "trash.fill"
                text: "Delete"
                tint: Theme.redColor
                onClicked: controls.sheetModel.deleteStored()
            }
        }
        Item {
            width: controls.width / 3
            height: controls.margin
            CameraShutterButton {
                objectName: "cameraShutter"
                anchors.centerIn: parent
                reviewing: controls.sheetModel.reviewing
                onClicked: controls.sheetModel.capture()
            }
        }
        Item {
            width: controls.width / 3
            height: controls.margin
            CameraSymbolButton {
                objectName: "cameraSave"
                anchors.centerIn: parent
                symbol: "checkmark.circle.fill"
                text: "Save"
                enabled: controls.sheetModel.reviewing
                tint: controls.sheetModel.reviewing ? Theme.greenColor : "white"
                opacity: controls.sheetModel.reviewing ? 1 : 0.35
                onClicked: controls.sheetModel.save()
            }
        }
    }

    // Landscape: the leading and trailing areas, 8 points in from their sides.
    Item {
        visible: !controls.portrait
        x: 8
        width: controls.margin - 16
        height: controls.height

        CameraTextButton {
            objectName: "cameraCancelLandscape"
            text: "Cancel"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 16
            onClicked: controls.sheetModel.cancel()
        }
        CameraSymbolButton {
            objectName: "cameraDeleteLandscape"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            symbol: "trash.fill"
            text: "Delete"
            tint: Theme.redColor
            onClicked: controls.sheetModel.deleteStored()
        }
    }
    Item {
        visible: !controls.portrait
        x: controls.width - controls.margin + 8
        width: controls.margin - 16
        height: controls.height

        CameraTextButton {
            objectName: "cameraRetakeLandscape"
            text: "Retake"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 16
            shown: controls.sheetModel.reviewing
            onClicked: controls.sheetModel.retake()
        }
        CameraShutterButton {
            objectName: "cameraShutterLandscape"
            anchors.centerIn: parent
            reviewing: controls.sheetModel.reviewing
            onClicked: controls.sheetModel.capture()
        }
        CameraSymbolButton {
            objectName: "cameraSaveLandscape"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            symbol: "checkmark.circle.fill"
            text: "Save"
            enabled: controls.sheetModel.reviewing
            tint: controls.sheetModel.reviewing ? Theme.greenColor : "white"
            opacity: controls.sheetModel.reviewing ? 1 : 0.35
            onClicked: controls.sheetModel.save()
        }
    }
}
