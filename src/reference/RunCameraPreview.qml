import QtQuick
import QtMultimedia
import QorView

// The live camera image, filling its area and cropping the overflow. Nothing shows (black)
// while no camera runs. Desktop cameras have no rotation sensor: the image is shown as it comes,
// never mirrored.
VideoOutput {
    id: preview

    required property RunCameraController controller

    fillMode: VideoOutput.PreserveAspectCrop
    Component.onCompleted: preview.controller.attachPreview(preview)
}
