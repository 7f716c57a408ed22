/*
 * Tests drive RunCameraController through a fake backend and a scheduler that runs queued work
 * only when a test calls runPending, so each check can see whether a result arrived inside the
 * call or later. They cover the middle-square crop, the camera sheet's layout, and repeated starts
 * that must configure one input and one output. They check that capture results are deferred and
 * go to the newest completion, and that a vanished camera or a destroyed controller yields
 * nothing. The sheet model is then driven over an ImageModel for save, delete, cancel and retake.
 * Last, the real Qt Multimedia backend runs on a machine expected to have no camera.
 */
#include "FakeCameraBackend.h"
#include "ImageModel.h"
#include "QtCameraBackend.h"
#include "RunCameraController.h"
#include "RunPictureCameraSheetModel.h"
#include "Scheduler.h"

#include <QSignalSpy>
#include <QtTest>
#include <optional>

using namespace qv;
using qv::test::FakeCameraBackend;

class TstRunCamera : public QObject
{
    Q_OBJECT

private:
    // Wires a controller to a fake camera. The controller is handed the backend, and camera keeps
    // a raw pointer to it so tests can steer and inspect it. Fields are destroyed in reverse
    // order, so the controller goes before the scheduler it was built with.
    struct Rig
    {
        ManualScheduler scheduler;
        FakeCameraBackend *camera = nullptr;
        std::unique_ptr<RunCameraController> controller;
        explicit Rig(bool present = true)
        {
            auto backend = std::make_unique<FakeCameraBackend>(present);
            camera = backend.get();
            controller = std::make_unique<RunCameraController>(scheduler, std::move(backend));
        }
    };

private slots:
    void cropKeepsTheMiddleSquare_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        // The square's side is the shorter side: 400 x 300 gives 300, cut 50 pixels in from each
        // end of the width.
        QTest::newRow("4:3 landscape: the height, from the middle of the width") << 400 << 300 << 300;
        QTest::newRow("portrait: the width, from the middle of the height") << 300 << 400 << 300;
        QTest::newRow("square comes back whole") << 300 << 300 << 300;
        // A one-pixel-wide image gives a 1 x 1 square. Its only pixel is the top-left one, so the
        // other corner checks are skipped.
        QTest::newRow("1 x N") << 1 << 9 << 1;
    }
    void cropKeepsTheMiddleSquare()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        const QImage square = RunCameraController::centredSquare(FakeCameraBackend::framed(width, height));
        QCOMPARE(square.size(), QSize(side, side));
        QCOMPARE(square.pixelColor(0, 0), QColor(Qt::blue));
        if (side > 1) {
            QCOMPARE(square.pixelColor(side - 1, 0), QColor(Qt::green));
            QCOMPARE(square.pixelColor(side - 1, side - 1), QColor(Qt::green));
            QCOMPARE(square.pixelColor(0, side - 1), QColor(Qt::green));
        }
        // A null input yields a null image.
        QVERIFY(RunCameraController::centredSquare(QImage()).isNull());
    }

    void sheetLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("margin");
        // The side is the shorter dimension, and a tall or square area counts as portrait. In the
        // first three rows the margin is half the difference of the sides, e.g. (844 - 390) / 2 =
        // 227; the last two expect 80, where that half is 79.5 and 0.
        QTest::newRow("phone 390 x 844") << 390.0 << 844.0 << true << 390.0 << 227.0;
        QTest::newRow("tablet 1024 x 1366") << 1024.0 << 1366.0 << true << 1024.0 << 171.0;
        QTest::newRow("landscape 1180 x 820") << 1180.0 << 820.0 << false << 820.0 << 180.0;
        QTest::newRow("sides 159 apart: bars of 80") << 800.0 << 959.0 << true << 800.0 << 80.0;
        QTest::newRow("square is portrait") << 700.0 << 700.0 << true << 700.0 << 80.0;
    }
    void sheetLayout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, portrait);
        QFETCH(double, side);
        QFETCH(double, margin);
        const CameraSheetLayout layout = cameraSheetLayout(width, height);
        QCOMPARE(layout.portrait, portrait);
        QCOMPARE(layout.side, side);
        QCOMPARE(layout.margin, margin);
    }

    void startTwiceAndRestartKeepOneInputAndOutput()
    {
        Rig rig;
        QSignalSpy published(rig.controller.get(), &RunCameraController::configuredDeviceChanged);
        rig.controller->start();
        QVERIFY(rig.camera->isRunning());
        QVERIFY(rig.controller->configuredDevice().isEmpty()); // published on the main queue
        // Running the queued work publishes the device name.
        rig.scheduler.runPending();
        QCOMPARE(rig.controller->configuredDevice(), QStringLiteral("fake-front-camera"));
        rig.controller->start(); // running: nothing
        QCOMPARE(rig.camera->starts, 1);
        rig.controller->stop();
        QVERIFY(!rig.camera->isRunning());
        rig.controller->start();
        rig.scheduler.runPending();
        QVERIFY(rig.camera->isRunning());
        // Across both starts, the fake saw exactly one input and one output added.
        QCOMPARE(rig.camera->inputsAdded, 1);
        QCOMPARE(rig.camera->outputsAdded, 1);
        QCOMPARE(published.count(), 1); // the same device again notifies nobody
    }

    void captureWhileIdleDeliversNoneAfterTheCall_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("started");
        // Neither row has a running camera: one never started, and the other started with no
        // camera present.
        QTest::newRow("never started") << true << false;
        QTest::newRow("no camera") << false << true;
    }
    void captureWhileIdleDeliversNoneAfterTheCall()
    {
        QFETCH(bool, present);
        QFETCH(bool, started);
        Rig rig(present);
        rig.camera->setPhoto(FakeCameraBackend::framed(40, 30));
        if (started)
            rig.controller->start();
        std::optional<QImage> result;
        rig.controller->capturePhoto([&](const QImage &photo) { result = photo; });
        QVERIFY(!result); // never from inside the call
        rig.scheduler.runPending();
        QVERIFY(result);
        // The deferred result is a null image, and no rotation angle was passed to the camera.
        QVERIFY(result->isNull());
        QVERIFY(rig.camera->angles.isEmpty());
        QVERIFY(rig.controller->configuredDevice().isEmpty());
    }

    void captureDeliversTheSquareWithTheAngleSetBefore()
    {
        Rig rig;
        rig.camera->setPhoto(FakeCameraBackend::framed(400, 300));
        rig.controller->start();
        // The angle is set before capturing, and the fake's list of angles shows that 90 reached
        // it.
        rig.controller->setCaptureRotationAngle(90);
        std::optional<QImage> result;
        rig.controller->capturePhoto([&](const QImage &photo) { result = photo; });
        QVERIFY(!result); // the fake answers inside capture(); the controller still defers
        rig.scheduler.runPending();
        QVERIFY(result);
        // The 400 x 300 photo comes back as its middle 300 x 300 square.
        QCOMPARE(result->size(), QSize(300, 300));
        // Not mirrored: the marked corner stays top left.
        QCOMPARE(result->pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(result->pixelColor(299, 0), QColor(Qt::green));
        QCOMPARE(rig.camera->angles, QList<double>{90});
    }

    void aLateResultGoesToTheNewestCompletion()
    {
        Rig rig;
        // Held photos wait until deliverHeld, so both captures are still pending when results
        // arrive.
        rig.camera->setHoldPhotos(true);
        rig.controller->start();
        int first = 0;
        int second = 0;
        rig.controller->capturePhoto([&](const QImage &) { ++first; });
        rig.controller->capturePhoto([&](const QImage &) { ++second; });
        // Two results arrive, a photo and then a null failure. Both go to the second completion,
        // and the first is never called.
        rig.camera->deliverHeld(FakeCameraBackend::framed(40, 30));
        rig.camera->deliverHeld(QImage()); // a failed capture
        rig.scheduler.runPending();
        QCOMPARE(first, 0);
        QCOMPARE(second, 2);
    }

    void aCameraThatVanishesDeliversNone()
    {
        Rig rig;
        rig.camera->setPhoto(FakeCameraBackend::framed(40, 30));
        rig.controller->start();
        // The camera vanishes after a successful start; the capture still completes, deferred,
        // with a null image.
        rig.camera->vanish();
        std::optional<QImage> result;
        rig.controller->capturePhoto([&](const QImage &photo) { result = photo; });
        rig.scheduler.runPending();
        QVERIFY(result && result->isNull());
    }

    void resultAfterTheControllerIsGoneDoesNothing()
    {
        ManualScheduler scheduler;
        auto backend = std::make_unique<FakeCameraBackend>();
        backend->setHoldPhotos(true);
        FakeCameraBackend *camera = backend.get();
        auto controller = std::make_unique<RunCameraController>(scheduler, std::move(backend));
        controller->start();
        int calls = 0;
        controller->capturePhoto([&](const QImage &) { ++calls; });
        camera->deliverHeld(FakeCameraBackend::framed(40, 30));
        // The held photo was handed over before the controller is destroyed. Its queued delivery
        // must then be dropped, so the completion never runs.
        controller.reset();
        scheduler.runPending();
        QCOMPARE(calls, 0);
    }

    // The sheet's rules on the fake camera.
    void sheetReviewSaveDeleteCancel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<bool>("takePhoto");
        QTest::addColumn<QString>("storedAfter"); // "none", "old", "photo"
        QTest::addColumn<bool>("closes");
        // Save without a photo leaves the sheet open and the old picture in place; retake leaves
        // review but keeps the sheet open and the old picture stored.
        QTest::newRow("save stores the photo") << "save" << true << true << "photo" << true;
        QTest::newRow("save without a photo does nothing") << "save" << true << false << "old" << false;
        QTest::newRow("delete clears the stored picture") << "delete" << true << true << "none" << true;
        QTest::newRow("delete with nothing stored only closes") << "delete" << false << false << "none" << true;
        QTest::newRow("cancel stores nothing") << "cancel" << true << true << "old" << true;
        QTest::newRow("retake keeps the stored picture") << "retake" << true << true << "old" << false;
    }
    void sheetReviewSaveDeleteCancel()
    {
        QFETCH(QString, action);
        QFETCH(bool, storedBefore);
        QFETCH(bool, takePhoto);
        QFETCH(QString, storedAfter);
        QFETCH(bool, closes);
        Rig rig;
        rig.camera->setPhoto(FakeCameraBackend::framed(400, 300));
        ImageModel pictures;
        const QImage old = FakeCameraBackend::framed(10, 10);
        if (storedBefore)
            pictures.setRunPicture(old);
        RunPictureCameraSheetModel sheet;
        sheet.setCamera(rig.controller.get());
        sheet.setImageModel(&pictures);
        QSignalSpy closed(&sheet, &RunPictureCameraSheetModel::closeRequested);
        sheet.setShown(true);
        if (takePhoto) {
            sheet.capture();
            rig.scheduler.runPending();
            QVERIFY(sheet.reviewing());
            sheet.capture(); // off while a photo is shown
            rig.scheduler.runPending();
            // Only one capture reached the camera, so the second capture was ignored.
            QCOMPARE(rig.camera->angles.size(), 1);
        }
        const QImage photo = sheet.capturedPhoto();
        // Actions are called by name through the meta-object system, so each must be a slot or an
        // invokable method; the delete row calls deleteStored.
        QMetaObject::invokeMethod(&sheet, action == "delete" ? "deleteStored" : action.toLatin1().constData());
        QCOMPARE(closed.count(), closes ? 1 : 0);
        // Pictures are compared by cacheKey, which identifies the image rather than its pixels, so
        // "old" means the very image stored before.
        if (storedAfter == "none")
            QVERIFY(!pictures.hasRunPicture());
        else if (storedAfter == "old")
            QCOMPARE(pictures.runPicture().cacheKey(), old.cacheKey());
        else
            QCOMPARE(pictures.runPicture().cacheKey(), photo.cacheKey());
        if (action == "retake")
            QVERIFY(!sheet.reviewing());
    }

    void aPhotoAfterTheSheetClosedChangesNothing()
    {
        Rig rig;
        rig.camera->setHoldPhotos(true);
        ImageModel pictures;
        RunPictureCameraSheetModel sheet;
        sheet.setCamera(rig.controller.get());
        sheet.setImageModel(&pictures);
        sheet.setShown(true);
        sheet.capture();
        // The sheet is cancelled and hidden before the held photo arrives. The late photo must
        // neither start a review nor be stored, and hiding leaves the camera stopped.
        sheet.cancel();
        sheet.setShown(false);
        rig.camera->deliverHeld(FakeCameraBackend::framed(40, 30));
        rig.scheduler.runPending();
        QVERIFY(!sheet.reviewing());
        QVERIFY(!pictures.hasRunPicture());
        QVERIFY(!rig.camera->isRunning());
    }

    void pictureNotifiesOnlyOnChange()
    {
        ImageModel pictures;
        QSignalSpy changed(&pictures, &ImageModel::runPictureChanged);
        pictures.clearRunPicture();
        // Clearing an empty model emits nothing.
        QCOMPARE(changed.count(), 0);
        const QImage photo = FakeCameraBackend::framed(10, 10);
        pictures.setRunPicture(photo);
        pictures.setRunPicture(photo);
        // Setting the same image a second time emits nothing.
        QCOMPARE(changed.count(), 1);
        pictures.setRunPicture(photo.copy()); // equal pixels, another picture
        QCOMPARE(changed.count(), 2);
        pictures.clearRunPicture();
        pictures.clearRunPicture();
        // Only the first of the two clears emits.
        QCOMPARE(changed.count(), 3);
    }

    // This machine has no camera: the real backend must start, capture and stop without a crash
    // or a hang, and deliver no photo.
    void qtMultimediaWithoutACamera()
    {
        ManualScheduler scheduler;
        RunCameraController controller(scheduler, std::make_unique<QtCameraBackend>());
        controller.start();
        std::optional<QImage> result;
        controller.capturePhoto([&](const QImage &photo) { result = photo; });
        // Lets the Qt backend's queued events run before the scheduler drains the main queue.
        QCoreApplication::processEvents();
        scheduler.runPending();
        // A configured device means a camera is present, and the no-camera expectations below do
        // not apply.
        if (!controller.configuredDevice().isEmpty())
            QSKIP("This machine has a camera");
        QVERIFY(result && result->isNull());
        controller.stop();
    }
};

// QTEST_MAIN creates a full application object, not the core one that QTEST_GUILESS_MAIN gives the
// reader tests.
QTEST_MAIN(TstRunCamera)
#include "tst_runcamera.moc"
