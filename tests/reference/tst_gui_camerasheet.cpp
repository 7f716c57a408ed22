/*
 * Renders the camera sheet in a QML window at phone and tablet sizes, then samples single pixels
 * of the grabbed picture. The rig supplies the image model and scheduler that the inline QML
 * requires. After the window is exposed, rig.runPending is called, and a review row also taps the
 * shutter and waits for the captured photo to fade in fully. Each picture is settled, grabbed,
 * scaled to the window's logical size and then checked at its centre and in one bar.
 */
#include "CameraRig.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// Pulls the statically linked QML plugin in, so that the inline documents can import the app's QML
// module.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Draws the camera sheet as a phone (portrait) and a tablet (landscape), light and dark, live with
// no camera picture and in review with a photo from the fake camera, and checks what the pixels
// say. With QORVIEW_SCREENSHOT_DIR set it also saves each picture there.
class TestGuiCameraSheet : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every data row, so each row runs with the QML warning check in
    // place.
    void init() { qv::test::failOnQmlWarnings(); }

    void sheet_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("review");
        // Two appearances, two modes and two sizes give eight rows, named for example
        // "camera-phone-dark-review" or "camera-tablet-light-live".
        for (const bool dark : {false, true})
            for (const bool review : {false, true}) {
                const QByteArray suffix = QByteArray(dark ? "-dark" : "-light") + (review ? "-review" : "-live");
                QTest::newRow("camera-phone" + suffix) << 390 << 844 << dark << review;
                QTest::newRow("camera-tablet" + suffix) << 1180 << 820 << dark << review;
            }
    }
    void sheet()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, dark);
        QFETCH(bool, review);
        qv::test::CameraRig rig;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // Every required property must come through createWithInitialProperties below, or creation
        // fails and root is null. Theme.dark is set once on completion, so the sheet first shows
        // in the row's appearance.
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QorView
Window {
    id: window
    required property bool dark
    required property ImageModel pictures
    required property Scheduler clock
    visible: true
    color: "white"
    Component.onCompleted: Theme.dark = window.dark
    RunPictureCameraSheet {
        objectName: "sheet"
        anchors.fill: parent
        imageModel: window.pictures
        scheduler: window.clock
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/camerasheet.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("dark"), dark},
             {QStringLiteral("pictures"), QVariant::fromValue(rig.imageModel())},
             {QStringLiteral("clock"), QVariant::fromValue(rig.scheduler())},
             {QStringLiteral("width"), width},
             {QStringLiteral("height"), height}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        rig.runPending();
        // Phone 390x844 counts as portrait and tablet 1180x820 as landscape; this choice picks the
        // shutter's object name and the side where the bar is sampled.
        const bool portrait = width <= height;
        if (review) {
            auto *shutter = window->findChild<QQuickItem *>(portrait ? "cameraShutter" : "cameraShutterLandscape");
            QVERIFY(shutter);
            // Emits the shutter's clicked signal as a tap would.
            QMetaObject::invokeMethod(shutter, "clicked");
            rig.runPending();
            auto *photo = window->findChild<QQuickItem *>("capturedPhoto");
            // Polls until the photo is fully opaque, so the picture is not taken mid-fade.
            QTRY_COMPARE(photo->opacity(), 1.0);
        }
        QVERIFY(qv::test::settleWindow(window));
        // The grab is in device pixels; scaling to width x height keeps the sample coordinates
        // below in logical units, for example a 780x1688 grab at ratio 2 becomes 390x844.
        const QImage image = window->grabWindow().scaled(width, height);

        // The window: black while live without a camera picture, the photo's green middle in
        // review. The bars are black either way.
        const QColor centre = image.pixelColor(width / 2, height / 2);
        if (review)
            QVERIFY2(centre.green() > 200 && centre.red() < 60, qPrintable(centre.name()));
        else
            QVERIFY2(centre.lightness() < 10, qPrintable(centre.name()));
        // Two pixels in from the bar's edge: (195, 2) at the top for the phone, (2, 410) at the
        // left for the tablet.
        const QPoint inBar = portrait ? QPoint(width / 2, 2) : QPoint(2, height / 2);
        QVERIFY2(image.pixelColor(inBar).lightness() < 10, qPrintable(image.pixelColor(inBar).name()));

        QVERIFY(qv::test::saveScreenshotOfDataRow(image));
    }
};

QTEST_MAIN(TestGuiCameraSheet)
#include "tst_gui_camerasheet.moc"
