import QtQuick
import QtTest
import QorView

Item {
    id: top
    // A phone's width; short enough for the offscreen screen (800 x 600).
    width: 390
    height: 600

    Component {
        id: sheetComponent
        RunPictureCameraSheet {
            anchors.fill: parent
            imageModel: rig.imageModel
            scheduler: rig.scheduler
        }
    }

    SignalSpy {
        id: closed
        signalName: "closeRequested"
    }

    TestCase {
        name: "CameraSheet"
        when: windowShown

        function init() {
            rig.reset()
            closed.clear()
        }

        function openSheet() {
            const sheet = createTemporaryObject(sheetComponent, top)
            verify(sheet)
            closed.target = sheet
            rig.runPending()
            waitForRendering(sheet)
            return sheet
        }

        function takePhoto(sheet) {
            mouseClick(findChild(sheet, "cameraShutter"))
            rig.runPending()
        }

        function test_saveIsOffUntilAPhotoExists() {
            const sheet = openSheet()
            const save = findChild(sheet, "cameraSave")
            const shutter = findChild(sheet, "cameraShutter")
            verify(!save.enabled)
            compare(save.opacity, 0.35)
            verify(shutter.enabled)
            takePhoto(sheet)
            verify(save.enabled)
            compare(save.opacity, 1)
            verify(!shutter.enabled)
            tryCompare(findChild(sheet, "capturedPhoto"), "opacity", 1)
            mouseClick(save)
            compare(closed.count, 1)
            compare(rig.pictureWidth(), 480)
        }

        function test_retakeBringsBackThePreviewAndKeepsTheStoredPicture() {
            rig.storePicture()
            const stored = rig.pictureKey()
            const sheet = openSheet()
            takePhoto(sheet)
            const retake = findChild(sheet, "cameraRetake")
            tryCompare(retake, "opacity", 1)
            mouseClick(retake)
            verify(findChild(sheet, "cameraShutter").enabled)
            verify(!findChild(sheet, "cameraSave").enabled)
            compare(rig.pictureKey(), stored)
            compare(closed.count, 0)
        }

        function test_deleteWithoutAStoredPictureOnlyCloses() {
            const sheet = openSheet()
            mouseClick(findChild(sheet, "cameraDelete"))
            compare(closed.count, 1)
            compare(rig.pictureWidth(), 0)
        }

        function test_deleteClearsTheStoredPicture() {
            rig.storePicture()
            const sheet = openSheet()
            mouseClick(findChild(sheet, "cameraDelete"))
            compare(closed.count, 1)
            compare(rig.pictureWidth(), 0)
        }

        function test_withoutACameraTheSheetStaysLiveAndCancels() {
            rig.cameraPresent = false
            rig.storePicture()
            const sheet = openSheet()
            takePhoto(sheet)
            verify(findChild(sheet, "cameraShutter").enabled)
            verify(!findChild(sheet, "cameraSave").enabled)
            mouseClick(findChild(sheet, "cameraCancel"))
            compare(closed.count, 1)
            compare(rig.pictureWidth(), 8)
        }

        function test_landscapePutsTheControlsInTheSideBars() {
            top.width = 780
            top.height = 500
            const sheet = openSheet()
            verify(!findChild(sheet, "cameraShutter").visible)
            const shutter = findChild(sheet, "cameraShutterLandscape")
            verify(shutter.visible)
            const centre = shutter.mapToItem(sheet, shutter.width / 2, shutter.height / 2)
            verify(centre.x > 780 - 140)
            mouseClick(findChild(sheet, "cameraCancelLandscape"))
            compare(closed.count, 1)
            top.width = 390
            top.height = 600
        }
    }
}
