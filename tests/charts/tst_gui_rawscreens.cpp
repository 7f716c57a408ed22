/*
 * Renders the raw data screen of a simulated recording in a QML window and checks the grabbed
 * pixels and the placement of named items. Each test restarts a SimulatedScreenRig, connects a
 * recorder by name, starts recording and advances simulated time before the window exists, so the
 * charts already have data to draw. The screens test builds its own inline QML document, while
 * edaVornDefaultPanes uses createChartScreenWindow with kRawScreenQml. Each test destroys its
 * window before calling rig.tearDown().
 */
#include "ChartScreenWindow.h"
#include "ImageModel.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SignalTables.h"
#include "SimulatedScreenRig.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// Links the statically built QML plugin into the test binary so that "import QorView" in the
// inline documents resolves.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Draws the raw data screen on a simulated recording with every pane shown, in both layouts
// and both appearances, and once with the compact time-window control open, and checks what
// the pixels say. With QORVIEW_SCREENSHOT_DIR set it also saves each picture there
// (scripts/screenshots.sh).
class TestGuiRawScreens : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row, so the QML warning check is
    // set up again for each screen.
    void init() { qv::test::failOnQmlWarnings(); }

    // Produces six rows: four with the raw panes shown and two with only the compact time-window
    // control open.
    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("compactOpen");
        // The nested loops give every phone/tablet and light/dark pair; for example, phone true
        // and dark false yields "raw-every-pane-phone-light" with compactOpen false.
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("raw-every-pane-%1-%2")
                                             .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << phone << dark << false;
        // The open compact menu is drawn in only two of the four layout and appearance pairs.
        QTest::newRow("time-window-compact-open-tablet-light") << false << false << true;
        QTest::newRow("time-window-compact-open-phone-dark") << true << true << true;
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, compactOpen);

        test::SimulatedScreenRig rig;
        rig.restart();
        QVERIFY(rig.connectRecorder(QStringLiteral("V2-0417")));
        QVERIFY(rig.startRecording());
        // Marks every entry of the signal table visible, so that every pane has something to draw.
        rig.service()->editPlotSelection([](SignalTable &t) {
            for (auto &row : t)
                row.second.visible = true;
        });
        rig.advance(12);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The window is 390×844 in the phone layout and 1180×1000 in the tablet layout. The
        // RawDataView is hidden while compactOpen is true, so the menu is checked over the bare
        // background. The menu is opened in Component.onCompleted, so it is already open when the
        // window is first grabbed.
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    required property BluetoothService service
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth
    property bool phone
    property bool dark
    property bool compactOpen
    width: phone ? 390 : 1180
    height: phone ? 844 : 1000
    visible: true
    color: Theme.backgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    RawDataView {
        visible: !window.compactOpen
        anchors.fill: parent
        service: window.service
        plotScale: window.plotScale
        lineWidth: window.lineWidth
    }
    ChartTimeWindowControl {
        id: compactControl
        objectName: "compactControl"
        visible: window.compactOpen
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        settings: window.plotScale
        quickPresets: [10, 60]
        compact: true
    }
    Component.onCompleted: if (compactOpen) compactControl.openMenu()
}
)"),
                          QUrl(QStringLiteral("qrc:/rawscreens.qml")));
        // Required properties must be given here; if one is missing, creation fails and returns
        // null, which the next check reports with the component's error text.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("plotScale"), QVariant::fromValue(rig.fastPlotScale())},
             {QStringLiteral("lineWidth"), QVariant::fromValue(rig.lineWidth())},
             {QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("compactOpen"), compactOpen}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        // The cast yields null if the root is not a QQuickWindow.
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // New snapshots for a few frames, so the charts have data and their ranges settle.
        const QImage image = test::grabSettledWindow(window, 6, [&] { rig.advance(0.1); });
        QVERIFY(!image.isNull());

        // The background follows the appearance.
        const QColor corner = image.pixelColor(2, image.height() - 2);
        if (dark)
            QVERIFY2(corner.lightness() < 40, qPrintable(corner.name()));
        else
            QVERIFY2(corner.lightness() > 200, qPrintable(corner.name()));
        if (!compactOpen) {
            // Lines in the entries' colours are drawn: some red and some blue pixels.
            int red = 0, blue = 0;
            // Only every second column and every second row is sampled, which is a quarter of the
            // pixels. A pixel such as (230, 60, 50) counts as red, and (40, 120, 230) counts as
            // blue; each colour needs more than 50 sampled hits.
            for (int y = 0; y < image.height(); y += 2) {
                for (int x = 0; x < image.width(); x += 2) {
                    const QColor c = image.pixelColor(x, y);
                    // Each comparison adds 1 when it is true and 0 otherwise.
                    red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
                    blue += c.blue() > 200 && c.red() < 80 && c.green() < 180;
                }
            }
            QVERIFY2(red > 50 && blue > 50, qPrintable(QStringLiteral("red %1 blue %2").arg(red).arg(blue)));
        } else {
            // The open menu marks the chosen window only: a check mark beside "5s", no check boxes.
            QQuickItem *control = test::findItem(window->contentItem(), QStringLiteral("compactControl"));
            QVERIFY(control);
            auto *menu = control->findChild<QObject *>(QStringLiteral("timeWindowMenu"));
            QVERIFY(menu);
            QVERIFY(menu->property("opened").toBool());
            // An empty string means the marks are right; any other text becomes the failure
            // message.
            const QString problems = test::menuMarkProblems(image, menu, QStringLiteral("5s"));
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        }

        QVERIFY(test::saveScreenshotOfDataRow(image));
        // The window, which holds rig.service(), is destroyed before the rig is torn down.
        root.reset();
        rig.tearDown();
    }

    // The EDA Vorn streams QOR7 frames alone: its default raw screen shows the chosen acceleration
    // panel with a line saying that the recorder sends no such data, not an empty chart.
    void edaVornDefaultPanes_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("raw-eda-vorn-%1-%2")
                                             .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << phone << dark;
    }
    // Uses the default pane selection, with no call to editPlotSelection, so the panes checked
    // here are the ones the recorder gets on its own.
    void edaVornDefaultPanes()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        test::SimulatedScreenRig rig;
        rig.restart();
        QVERIFY(rig.connectRecorder(QStringLiteral("V7-1205")));
        QVERIFY(rig.startRecording());
        rig.advance(5);
        ImageModel images;
        QQmlEngine engine;
        QString error;
        std::unique_ptr<QObject> root =
            test::createChartScreenWindow(engine, rig, images, test::kRawScreenQml, phone, dark, &error);
        QVERIFY2(root, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        const QImage image = test::grabSettledWindow(window, 4, [&] { rig.advance(0.1); });
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        QQuickItem *content = window->contentItem();
        // The note must be visible and must show exactly this text.
        QQuickItem *note = test::findItem(content, QStringLiteral("noData_a"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->property("text").toString(), QStringLiteral("This recorder sends no such data."));
        // The note lies inside its panel, under the legend row.
        QQuickItem *panel = test::findItem(content, QStringLiteral("panel_a"));
        QVERIFY(panel && panel->isVisible());
        // Both rectangles are mapped to scene coordinates, so containment is checked in one space,
        // whatever items lie between them.
        const QRectF panelArea = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const QRectF noteArea = note->mapRectToScene(QRectF(0, 0, note->width(), note->height()));
        QVERIFY(panelArea.contains(noteArea));
        // The raw pane waits for data that never comes: it takes no room.
        QQuickItem *ecg = test::findItem(content, QStringLiteral("panel_ECG"));
        // The check passes whether the ECG panel was never created or only hidden.
        QVERIFY(!ecg || !ecg->isVisible());
        root.reset();
        rig.tearDown();
    }
};

QTEST_MAIN(TestGuiRawScreens)
#include "tst_gui_rawscreens.moc"
