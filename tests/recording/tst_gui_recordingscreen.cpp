// The recording screen drawn on screen over the device service and a simulated Kalo on the manual
// clock, phone and tablet, light and dark: connected and idle, live with the bottom bar and its
// strip, both pop-ups, the marker pop-up, the loose-electrode alert and the timed measurement; and a
// recording on the recorder started with its alarms (low battery, nearly full card, loose electrode;
// what --simulated-alarms gives). With QORVIEW_SCREENSHOT_DIR set each picture is saved
// (scripts/screenshots.sh).
#include "FocusRingCheck.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "PlotScaleSettings.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SimulatedServiceRig.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using qv::test::findItem;

namespace {

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

const char *const kStates[] = {"idle",          "live",   "popups",        "markers",          "alert",
                               "processed-alert", "measurement", "narrow", "narrow-detail", "narrow-processed",
                               "alarms"};

const QString kKaloId = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
// The Kalo without the skin-conductance circuit, the one the loose-electrode alert is for.
const QString kKaloNoSclId = QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");

} // namespace

class TestGuiRecordingScreen : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *state : kStates)
                    QTest::newRow(qPrintable(QStringLiteral("recording-%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QString::fromLatin1(state))))
                        << phone << dark << QString::fromLatin1(state);
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, state);

        test::SimulatedServiceRig rig;
        for (const auto &config : ble::sim::defaultRecorderSet())
            rig.central.addRecorder(config);
        rig.start(SerialQueue::Mode::Inline);
        MarkerStore store(rig.dir.filePath(QStringLiteral("data/markers.sqlite")));
        store.add(makeMarker(QStringLiteral("walking"), QStringLiteral("figure.walk"), QStringLiteral("#34C759"), true, true));
        store.add(makeMarker(QStringLiteral("coffee"), QStringLiteral("cup.and.saucer.fill"), QStringLiteral("#FF9500"), false, false));
        store.add(makeMarker(QStringLiteral("a marker with a long name"), QString(), QStringLiteral("#007AFF"), false, true));
        // Enough chips to fill the strip's share of the bar.
        for (int i = 1; i <= 7; ++i)
            store.add(makeMarker(QStringLiteral("event number %1").arg(i), QStringLiteral("tag.fill"), QStringLiteral("#AF52DE"), false, true));
        sharedLineWidthSettings().setSelectedInterval(1.0);
        rig.scheduler.advance(0.5);
        BluetoothService &s = *rig.service;
        const bool alarms = state == QLatin1String("alarms");
        if (alarms)
            ble::sim::startWithAlarms(*rig.recorderNamed(QStringLiteral("V2-0388")));
        QVERIFY(s.connectToDevice(alarms ? kKaloNoSclId : kKaloId));
        rig.scheduler.advance(3.0);
        s.idleDisconnectWorkItem.cancel();
        s.setViewProcessedActive(false);
        s.setPP_ID(QStringLiteral("P7"));
        s.setStudy_ID(QStringLiteral("S1"));
        s.setSessionNr(QStringLiteral("3"));
        s.setElectrodeDistance(QStringLiteral("80"));
        // A window narrower than the two columns: one column at a time.
        const bool narrow = state.startsWith(QLatin1String("narrow"));
        const bool live = (state != QLatin1String("idle") && !narrow && !alarms) || state == QLatin1String("narrow-processed");
        const bool processed = state == QLatin1String("processed-alert") || state == QLatin1String("narrow-processed");
        if (live || alarms) {
            s.startRecording();
            rig.scheduler.advance(4.0);
            QVERIFY(s.recording());
        }
        if (processed)
            s.setViewProcessedActive(true);
        // The live charts closed (their close button): the sidebar with the device status shows.
        if (alarms)
            s.setLivedata(false);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    required property MarkerStore markerStore
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    required property LineWidthSettings lineWidth
    property bool narrow
    width: narrow ? 360 : phone ? 390 : 1180
    height: narrow ? 560 : phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    StartRecordingUIView {
        objectName: "screen"
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferenceStore
        scheduler: window.scheduler
        markerStore: window.markerStore
        fastPlotScale: window.fastPlotScale
        slowPlotScale: window.slowPlotScale
        lineWidth: window.lineWidth
        phoneLayout: window.phone
    }
    MarkerPopUpLayer {
        objectName: "markersLayer"
        anchors.fill: parent
        service: window.service
        store: window.markerStore
        preferenceStore: window.preferenceStore
        phoneLayout: window.phone
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/recordingscreen.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("narrow"), narrow},
             {QStringLiteral("service"), QVariant::fromValue(&s)},
             {QStringLiteral("preferenceStore"), QVariant::fromValue(&rig.preferences)},
             {QStringLiteral("scheduler"), QVariant::fromValue(static_cast<Scheduler *>(&rig.scheduler))},
             {QStringLiteral("markerStore"), QVariant::fromValue(&store)},
             {QStringLiteral("fastPlotScale"), QVariant::fromValue(&fastPlotScale())},
             {QStringLiteral("slowPlotScale"), QVariant::fromValue(&slowPlotScale())},
             {QStringLiteral("lineWidth"), QVariant::fromValue(&sharedLineWidthSettings())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QQuickItem *content = window->contentItem();
        QObject *screen = root->findChild<QObject *>(QStringLiteral("screen"));
        QVERIFY(screen);
        auto *model = screen->property("model").value<QObject *>();
        QVERIFY(model);
        rig.scheduler.advance(0.0);

        if (live && phone)
            QVERIFY(QMetaObject::invokeMethod(model, "openPhoneLiveData"));
        if (live) {
            rig.scheduler.advance(0.0); // the spinner's turn
            rig.scheduler.advance(3.0); // snapshots
        }
        if (state == QLatin1String("popups")) {
            model->setProperty("showLineThicknessPopup", true);
            model->setProperty("showSignalSelector", true);
        } else if (state == QLatin1String("markers")) {
            s.setMarkerViewActive(true);
        } else if (state == QLatin1String("alert") || state == QLatin1String("processed-alert")) {
            s.setShowLooseElectrodeDetection(true);
        } else if (state == QLatin1String("measurement")) {
            QVERIFY(QMetaObject::invokeMethod(model, "openTimer"));
        } else if (state == QLatin1String("narrow-detail")) {
            QVERIFY(QMetaObject::invokeMethod(model, "hideSidebar"));
        }
        QCoreApplication::processEvents();

        // Where the charts show, the bar sits at the bottom, 44 high; the strip only on a tablet.
        if (live) {
            QQuickItem *pane = findItem(content, phone ? QStringLiteral("phoneLiveDataPanel") : QStringLiteral("liveDataPane"));
            QVERIFY(pane);
            QTRY_VERIFY(!findItem(content, QStringLiteral("recordInfoView")) || phone
                        || !findItem(content, QStringLiteral("recordInfoView"))->isVisible());
            QQuickItem *bar = findItem(pane, QStringLiteral("bottomBarHelper"));
            QVERIFY(bar);
            QCOMPARE(sceneRect(bar).height(), 44.0);
            QCOMPARE(sceneRect(bar).bottom(), double(window->height()));
            QCOMPARE(findItem(bar, QStringLiteral("markerScrollView")) != nullptr, !phone);
            QVERIFY(findItem(pane, QStringLiteral("chart_ECG")));
            // "Signals" keeps its word whole however many chips the strip holds: the button is
            // as wide as its label asks, and the label shows whole inside it.
            {
                QQuickItem *signalsButton = findItem(bar, QStringLiteral("signalsToggleButton"));
                QVERIFY(signalsButton);
                QQuickItem *label = findItem(signalsButton, QStringLiteral("chipLabel"));
                QVERIFY(label && label->isVisible());
                QVERIFY(test::settleWindow(window));
                const QRectF button = sceneRect(signalsButton);
                const QRectF text = sceneRect(label);
                QVERIFY2(button.width() >= signalsButton->implicitWidth() - 0.5,
                         qPrintable(QStringLiteral("button %1 of %2").arg(button.width()).arg(signalsButton->implicitWidth())));
                QVERIFY2(button.contains(text) && test::showsWhole(label),
                         qPrintable(QStringLiteral("label %1..%2 in button %3..%4, window %5")
                                        .arg(text.left()).arg(text.right()).arg(button.left()).arg(button.right())
                                        .arg(window->width())));
            }
            // The pane is opaque: nothing of the record-info page or sidebar shows through it.
            if (QQuickItem *beneath = findItem(content, QStringLiteral("recordInfoView")); beneath && beneath->isVisible()) {
                const QRect area = (sceneRect(pane).toAlignedRect() & QRect(QPoint(0, 0), window->size()));
                const QImage over = test::grabSettledWindow(window).copy(area);
                beneath->setVisible(false);
                const QImage alone = test::grabSettledWindow(window).copy(area);
                beneath->setVisible(true);
                QCOMPARE(over.size(), alone.size());
                const int differing = test::comparePictures(over, alone, 16).over;
                QVERIFY2(differing < 200, qPrintable(QStringLiteral("%1 pixels show what lies beneath").arg(differing)));
            }
            // The strip takes its share of the bar (0.55 of it, at least 240) from the first showing;
            // on a bar too short for that and the buttons (360 wide) it takes what room is left.
            if (!phone) {
                QQuickItem *strip = findItem(bar, QStringLiteral("markerScrollView"));
                const double share = std::min(strip->implicitWidth(), std::max(0.55 * bar->width(), 240.0));
                if (narrow)
                    QTRY_VERIFY(strip->width() > 0 && strip->width() < share);
                else
                    QTRY_COMPARE(strip->width(), share);
                QVERIFY(strip->implicitWidth() > 0.55 * bar->width());
            }
        } else if (narrow && !phone) {
            // Below the width of both columns the split layout shows one at a time, the sidebar
            // over the whole window or the detail with its reopen button.
            QQuickItem *sidebar = findItem(content, QStringLiteral("recordInfoView"));
            QQuickItem *detail = findItem(content, QStringLiteral("detailColumn"));
            QVERIFY(sidebar && detail);
            if (state == QLatin1String("narrow")) {
                QCOMPARE(sceneRect(sidebar), QRectF(0, 0, 360, 560));
                QVERIFY(!detail->isVisible());
            } else {
                QTRY_VERIFY(!sidebar->isVisible());
                QCOMPARE(sceneRect(detail), QRectF(0, 0, 360, 560));
                QTRY_VERIFY(findItem(content, QStringLiteral("reopenButton")) != nullptr);
                // It starts below the reader's tabs: it hides none of them.
                QQuickItem *face = findItem(content, QStringLiteral("reopenFace"));
                QVERIFY(face && face->isVisible());
                QVERIFY(findItem(content, QStringLiteral("detail-tab-manual")));
                const QStringList covered = test::controlsCoveredBy(face);
                QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(", "))));
            }
        } else {
            QVERIFY(findItem(content, QStringLiteral("recordInfoView")));
            QCOMPARE(findItem(content, QStringLiteral("detailView")) != nullptr, !phone);
        }
        if (state.endsWith(QLatin1String("alert"))) {
            // One alert; over the processed screen it carries that screen's message.
            QObject *alert = root->findChild<QObject *>(QStringLiteral("screenLooseElectrodeAlert"));
            QVERIFY(alert);
            QTRY_VERIFY(alert->property("opened").toBool());
            QCOMPARE(alert->property("message").toString(),
                     processed ? QStringLiteral("Fix your electrodes for accurate data. The ecg signal might take a minute "
                                                "or two to recover after the correction.")
                               : QString());
        }
        if (state == QLatin1String("narrow-processed")) {
            // A tablet window of 360 x 560: the ECG keeps its width, the header gives way.
            QQuickItem *ecg = findItem(content, QStringLiteral("chart_ECG"));
            QVERIFY(ecg);
            QVERIFY2(sceneRect(ecg).width() >= 300, qPrintable(QString::number(sceneRect(ecg).width())));
        }
        if (alarms) {
            // Battery and card in bold red in the device status, the alert raised by the
            // recorder's own electrode report.
            const auto row = [&](const char *name) { return findItem(content, QString::fromLatin1(name)); };
            QQuickItem *battery = row("batteryRow");
            QQuickItem *storage = row("storageRow");
            QVERIFY(battery && storage);
            QCOMPARE(battery->property("value").toString(), QStringLiteral("8%  \u2022  est. 2h left"));
            QCOMPARE(storage->property("value").toString(), QStringLiteral("4% \u2022 est. 1h left"));
            QVERIFY(battery->property("isLow").toBool() && storage->property("isLow").toBool());
            QVERIFY(s.showLooseElectrodeDetection());
            QObject *alert = root->findChild<QObject *>(QStringLiteral("screenLooseElectrodeAlert"));
            QVERIFY(alert);
            QTRY_VERIFY(alert->property("opened").toBool());
        }
        if (state == QLatin1String("popups")) {
            QQuickItem *thickness = findItem(content, QStringLiteral("lineThicknessPopUp"));
            QQuickItem *card = findItem(content, QStringLiteral("signalSelectorCard"));
            QVERIFY(thickness && card);
            QCOMPARE(sceneRect(thickness).width(), 220.0);
            QCOMPARE(sceneRect(thickness).left(), 20.0);
            QCOMPARE(window->width() - sceneRect(card).right(), 20.0);
            QVERIFY(sceneRect(card).bottom() <= window->height() - 44);
        }

        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        // In the dark theme a card over the dark charts has an edge a user can see: its left edge
        // is clearly lighter than the dimmed screen beside it and than its own fill.
        const auto edgeStandsOut = [&](const QString &name) {
            QQuickItem *card = findItem(content, name);
            if (!card)
                return QStringLiteral("no %1").arg(name);
            const QRectF r = sceneRect(card);
            const qreal ratio = image.devicePixelRatio();
            const auto at = [&](qreal x) { return image.pixelColor(int(x * ratio), int((r.top() + r.height() / 2) * ratio)); };
            const QColor edge = at(r.left() + 0.5);
            const QColor outside = at(r.left() - 3);
            const QColor inside = at(r.left() + 4);
            if (edge.lightness() < outside.lightness() + 20 || edge.lightness() < inside.lightness() + 20)
                return QStringLiteral("%1: edge %2, outside %3, inside %4")
                    .arg(name, edge.name(), outside.name(), inside.name());
            return QString();
        };
        if (dark && state == QLatin1String("markers")) {
            const QString problem = edgeStandsOut(QStringLiteral("markerCard"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        if (dark && state == QLatin1String("popups")) {
            QString problem = edgeStandsOut(QStringLiteral("lineThicknessCard"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            problem = edgeStandsOut(QStringLiteral("signalSelectorCard"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }

        // The marker pop-up's layer dims the screen with black at 0.4.
        if (state == QLatin1String("markers")) {
            QQuickItem *markers = findItem(content, QStringLiteral("markersLayer"));
            QVERIFY(markers && markers->isVisible());
            auto *layer = markers->property("appLayer").value<QObject *>();
            QVERIFY(layer && layer->property("opened").toBool());
            QCOMPARE(layer->property("dimColor").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.4));
        }
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestGuiRecordingScreen)
#include "tst_gui_recordingscreen.moc"
