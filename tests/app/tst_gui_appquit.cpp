// The app's quit, on the whole app (its entry and QML, the simulated recorders, a manual clock)
// with the real web engine: quitting while the reader's web view loads or follows a link, and
// right after a connect that lost its race with the connection time-out. A web view asked about
// a navigation after its QML engine went crashes the process as the application object goes, at
// the end of this program: a clean exit is part of the result.
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "MarkerStore.h"
#include "PreferenceKeys.h"
#include "QmlWarnings.h"
#include "WebEngineStartup.h"
#include "WebViewController.h"
#include "WholeApp.h"

#include <QGuiApplication>
#include <QSettings>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using ble::sim::PendingCancel;

namespace {

const QString kKaloId = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");

// The manual: a link across its top.
QByteArray manualPage(const QByteArray &href)
{
    return "<!doctype html>\n<html><head><title>Manual</title></head>\n<body style=\"margin:0\">\n"
           "<a id=\"go\" href=\"" + href + "\" style=\"display:block;height:150px\">go</a>\n</body></html>";
}

// The reader on the device-selection screen (the item that holds the reader's tab bar).
QQuickItem *findReader(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == QLatin1String("readerTabBar") && child->isVisible())
            return item;
        if (QQuickItem *found = findReader(child))
            return found;
    }
    return nullptr;
}

QObject *findWebEngineView(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == QLatin1String("webEngineView"))
            return child;
        if (QObject *found = findWebEngineView(child))
            return found;
    }
    return nullptr;
}

// The app on the tablet layout, shown, its reader showing the manual of `server`; false when the
// web engine does not start here.
bool showWithManual(test::WholeApp &app, test::LocalHttpServer &server, const QString &path)
{
    if (!app.window || !QTest::qWaitForWindowExposed(app.window))
        return false;
    QQuickItem *reader = findReader(app.window->contentItem());
    if (!reader)
        return false;
    reader->setProperty("manualAddress", server.origin() + path);
    // The reader shows its plain card for a moment before the web view.
    app.advance(0.3);
    return QTest::qWaitFor([&] { return server.requestCount(path) > 0; }, 30000);
}

} // namespace

class TestGuiAppQuit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("MESA_SHADER_CACHE_DISABLE", "true"); }
    void init() { qv::test::failOnQmlWarnings(); }

    // The quit comes while the reader's web view is busy: its first load not answered yet, a
    // link followed (its page not answered yet), a link whose server redirects to another host,
    // a link clicked in the very moment of the quit. No web view outlives the QML engine.
    void quitsWhileTheReaderNavigates_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("first load under way") << "loading";
        QTest::newRow("link followed") << "link";
        QTest::newRow("link redirected to another host") << "redirect";
        QTest::newRow("link clicked as the app quits") << "click";
    }
    void quitsWhileTheReaderNavigates()
    {
        QFETCH(QString, moment);
        test::LocalHttpServer server;
        const QString other = QStringLiteral("http://localhost:%1").arg(server.port());
        server.setPage(QStringLiteral("/next.html"), "<html><body>next</body></html>");
        server.setRedirect(QStringLiteral("/go"), (other + QStringLiteral("/next.html")).toUtf8());
        server.setPage(QStringLiteral("/manual.html"),
                       manualPage(moment == QLatin1String("redirect") ? "/go" : "/next.html"));
        server.setHeld(QStringLiteral("/next.html"), true);
        if (moment == QLatin1String("loading"))
            server.setHeld(QStringLiteral("/manual.html"), true);

        auto app = std::make_unique<test::WholeApp>(false, true);
        if (!showWithManual(*app, server, QStringLiteral("/manual.html")))
            QSKIP("The web engine did not start here (no request reached the loopback server).");
        QCOMPARE(WebViewController::liveCount(), 1);
        app->advance(1.0); // the recorders are listed
        if (moment != QLatin1String("loading")) {
            QObject *view = findWebEngineView(app->window->contentItem());
            QVERIFY(view);
            QTRY_VERIFY_WITH_TIMEOUT(!view->property("loading").toBool(), 30000);
            QMetaObject::invokeMethod(view, "runJavaScript",
                                      Q_ARG(QString, QStringLiteral("document.getElementById('go').click()")));
            if (moment != QLatin1String("click"))
                QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(QStringLiteral("/next.html")), 1, 30000);
        }
        // The quit comes as the screen changes: the device list, its reader busy, is dropped in
        // that same moment and waits for its deletion.
        QVERIFY(app->entry->deviceService().connectToDevice(kKaloId));
        app->advance(0.5);
        QCOMPARE(app->entry->deviceService().peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(app->quit(), 0);
        app.reset();
        QCOMPARE(WebViewController::liveCount(), 0);
        // The web engine's own work for the views that went runs now and finds none of them.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        while (server.releaseOldest()) {
        }
    }

    // The phone's live charts are open over the record page (opened by Return on the live-data
    // button, or by a click) when the app quits: the record page's controls turn enabled again
    // as the tree goes, and nothing of the focus may act on the window being torn down.
    void quitsWithThePhonesChartsUp_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("opened by Return") << true;
        QTest::newRow("opened by a click") << false;
    }
    void quitsWithThePhonesChartsUp()
    {
        QFETCH(bool, byKey);
        auto app = std::make_unique<test::WholeApp>(true, true);
        test::showAndDrive(*app, {QStringLiteral("connect V2-0417"), QStringLiteral("record")});
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app->window;
        QQuickItem *button = test::findVisible(window->contentItem(), QStringLiteral("phoneLiveDataButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        if (byKey) {
            button->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        }
        app->advance(0.5);
        QVERIFY(test::settleAnimations(window));
        QVERIFY(test::findVisible(window->contentItem(), QStringLiteral("phoneLiveDataPanel")));
        app->advance(2.0);
        QVERIFY(test::settleAnimations(window));
        QCOMPARE(app->quit(), 0);
        app.reset();
    }

    // A quit asked while the app still starts (as a SIGTERM's handler asks it) stops the start:
    // no step that had not begun begins (the window, the reader's web view, the scan and the
    // automatic connect of the remembered recorder, the recording screen), a connect under way is
    // cancelled, and the quit then runs its whole path: the remembered recorder stays stored and
    // the markers file keeps its markers. The clock runs on after the quit is asked, as the loop
    // may still turn once before it ends.
    void aQuitAskedDuringTheStartStopsIt_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("before the window") << "window";
        QTest::newRow("before the web view") << "webview";
        QTest::newRow("before the auto-connect") << "scanning";
        QTest::newRow("during the connect") << "connecting";
    }
    void aQuitAskedDuringTheStartStopsIt()
    {
        QFETCH(QString, moment);
        test::LocalHttpServer server;
        server.setPage(QStringLiteral("/manual.html"), manualPage("/manual.html"));
        test::LogCapture log;
        ble::sim::SimulatedRecorder *kalo = nullptr;
        QString conf;
        QString markersFile;
        auto app = std::make_unique<test::WholeApp>(false, true, "system", [&](test::WholeApp &a) {
            a.entry->preferences().set(prefkeys::selectedDeviceName, QStringLiteral("V2-0417"));
            a.entry->preferences().set(prefkeys::selectedDeviceIdentifier, kKaloId);
            Marker marker;
            marker.id = newMarkerId();
            marker.marker = QStringLiteral("Kept");
            QVERIFY(a.entry->markerStore().add(marker));
            conf = a.entry->preferences().fileName();
            markersFile = a.entry->markerStore().filePath();
            kalo = a.recorder(QStringLiteral("V2-0417"));
            QVERIFY(kalo);
            // Out of reach until the quit is asked (before the auto-connect), or slow to answer.
            kalo->setInRange(moment != QLatin1String("scanning"));
            kalo->linkScript().connectDelay = 2.0;
            if (moment == QLatin1String("window"))
                QuitRequest::instance().ask();
        });
        BluetoothService &service = app->entry->deviceService();
        QList<ConnectionStatus> statuses;
        connect(&service, &BluetoothService::peripheralStatusChanged, this, [&] { statuses << service.peripheralStatus(); });
        const auto connects = [&] { return log.linesOf(QStringLiteral("ble.connection")).filter(QStringLiteral("Connecting to ")).size(); };

        if (moment == QLatin1String("window")) {
            QVERIFY2(!app->window, "a window was built after the quit was asked");
        } else {
            QVERIFY(app->window);
            QVERIFY(QTest::qWaitForWindowExposed(app->window));
            if (QQuickItem *reader = findReader(app->window->contentItem()))
                reader->setProperty("manualAddress", server.origin() + QStringLiteral("/manual.html"));
            const ConnectionStatus awaited =
                moment == QLatin1String("connecting") ? ConnectionStatus::connecting : ConnectionStatus::scanning;
            if (moment != QLatin1String("webview")) {
                for (int step = 0; step < 100 && service.peripheralStatus() != awaited; ++step)
                    app->advance(0.01);
                QCOMPARE(service.peripheralStatus(), awaited);
            }
            QuitRequest::instance().ask();
            if (moment == QLatin1String("scanning"))
                kalo->setInRange(true);
        }
        const int connectsAsked = connects();
        const int viewsAsked = WebViewController::liveCount();
        const int requestsAsked = server.requestCount(QStringLiteral("/manual.html"));
        for (int step = 0; step < 50; ++step) {
            app->advance(0.1);
            QCoreApplication::processEvents();
        }
        QCOMPARE(connects(), connectsAsked);
        QVERIFY2(!statuses.contains(ConnectionStatus::connected), "the recorder connected after the quit was asked");
        QVERIFY(!kalo->isConnected());
        if (moment == QLatin1String("connecting"))
            QVERIFY(log.has(QStringLiteral("Cancelling the connect to %1: the app quits").arg(kKaloId)));
        if (app->window)
            QVERIFY2(!test::findVisible(app->window->contentItem(), QStringLiteral("startRecordingUIView")),
                     "the recording screen was shown after the quit was asked");
        QCOMPARE(WebViewController::liveCount(), viewsAsked);
        if (moment == QLatin1String("webview") || moment == QLatin1String("window"))
            QCOMPARE(viewsAsked, 0);
        QCOMPARE(server.requestCount(QStringLiteral("/manual.html")), requestsAsked);

        QCOMPARE(app->quit(), 0);
        // The files as the quit left them (the app's folder goes with the app below).
        const QSettings stored(conf, QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("SelectedDeviceName")).toString(), QStringLiteral("V2-0417"));
        QCOMPARE(stored.value(QStringLiteral("SelectedDeviceIdentifier")).toString(), kKaloId);
        QCOMPARE(stored.value(QStringLiteral("onboardingCompleted")).toBool(), true);
        {
            const MarkerStore markers(markersFile);
            QVERIFY(markers.isPersistent());
            QVERIFY(std::any_of(markers.markers().begin(), markers.markers().end(),
                                [](const Marker &m) { return m.marker == QLatin1String("Kept"); }));
        }
        app.reset();
        QCOMPARE(WebViewController::liveCount(), 0);
    }

    // A connect whose report comes after the 12 s time-out had cancelled it (the link came up
    // while the cancel was on its way): 10 ms or 330 ms late, or with the link taken down right
    // behind it; for the remembered recorder connected at start and for one the user tapped.
    // The late link is closed at once and never shown: the screen stays the device list, the
    // status line speaks of a scan only while one runs, the remembered recorder is tried again
    // by the reconnect rules, and the app quits cleanly at once after.
    void connectLosingItsRaceToTheTimeout_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<double>("late");
        QTest::addColumn<int>("cancel");
        for (bool remembered : {true, false}) {
            const char *who = remembered ? "remembered" : "tapped";
            QTest::addRow("%s, 10 ms after", who) << remembered << 0.01 << int(PendingCancel::TooLate);
            QTest::addRow("%s, 330 ms after", who) << remembered << 0.33 << int(PendingCancel::TooLate);
            QTest::addRow("%s, with a disconnect", who) << remembered << 0.01 << int(PendingCancel::TooLateThenDrop);
        }
    }
    void connectLosingItsRaceToTheTimeout()
    {
        QFETCH(bool, remembered);
        QFETCH(double, late);
        QFETCH(int, cancel);
        test::LocalHttpServer server;
        server.setPage(QStringLiteral("/manual.html"), manualPage("/manual.html"));
        test::LogCapture log;
        auto app = std::make_unique<test::WholeApp>(false, true);
        BluetoothService &service = app->entry->deviceService();
        auto &central = static_cast<ble::sim::SimulatedCentral &>(app->entry->central());
        ble::sim::SimulatedRecorder *kalo = app->recorder(QStringLiteral("V2-0417"));
        QVERIFY(kalo);
        kalo->linkScript().connectDelay = 12.0 + late;
        kalo->linkScript().pendingCancel = PendingCancel(cancel);
        if (remembered) {
            // As the stored preferences hand it over at start, before the central's first report.
            service.setSelectedDeviceName(QStringLiteral("V2-0417"));
            service.setSelectedDeviceIdentifier(kKaloId);
        }
        const bool web = showWithManual(*app, server, QStringLiteral("/manual.html"));
        QVERIFY(app->window);
        QList<ConnectionStatus> statuses;
        connect(&service, &BluetoothService::peripheralStatusChanged, this,
                [&] { statuses << service.peripheralStatus(); });
        if (!remembered) {
            app->advance(1.0);
            QVERIFY(service.connectToDevice(kKaloId));
        }
        QTRY_COMPARE(service.peripheralStatus(), ConnectionStatus::connecting);
        const QString closing = QStringLiteral("Closing %1: it connected after the connection timeout").arg(kKaloId);

        // Through the race and the reconnect's wait, in small steps: the device list all along
        // (until the reconnect succeeds), and "Still scanning…" only while a scan runs.
        QQuickItem *content = app->window->contentItem();
        const auto screenSaysWhatHappens = [&] {
            if (service.peripheralStatus() != ConnectionStatus::connected) {
                QVERIFY(test::findVisible(content, QStringLiteral("selectDeviceView")));
                QVERIFY(!test::findVisible(content, QStringLiteral("startRecordingUIView")));
            }
            if (QQuickItem *line = test::findVisible(content, QStringLiteral("discoveryStatusLine"))) {
                if (line->property("text").toString() == QStringLiteral("Still scanning\u2026"))
                    QVERIFY2(central.isScanning(), "Still scanning… with nothing scanning");
            }
        };
        for (int step = 0; step < 300 && !log.has(closing); ++step) {
            app->advance(0.05);
            QVERIFY2(!statuses.contains(ConnectionStatus::connected), "the late link was shown as connected");
            screenSaysWhatHappens();
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(log.has(closing), "the late connect was not closed");
        QCOMPARE(log.count(QStringLiteral("Connection timeout – cancelling pending connect to %1").arg(kKaloId)), 1);
        QVERIFY(!statuses.contains(ConnectionStatus::connected));
        // The recorder that caused the trouble connects normally from now on.
        kalo->linkScript() = {};
        for (int step = 0; step < 80 && service.peripheralStatus() != ConnectionStatus::connected; ++step) {
            app->advance(0.05);
            QCoreApplication::processEvents();
            screenSaysWhatHappens();
            if (QTest::currentTestFailed())
                return;
        }
        // Never shown as connected before the reconnect; the reconnect rules brought it back.
        QCOMPARE(statuses.count(ConnectionStatus::connected), 1);
        QCOMPARE(statuses.last(), ConnectionStatus::connected);
        QVERIFY(log.has(QStringLiteral("Reconnect attempt #1")));
        QCOMPARE(log.count(QStringLiteral("Connected to V2-0417")), 1);
        QCOMPARE(service.selectedDeviceName(), QStringLiteral("V2-0417"));
        QVERIFY(test::findVisible(content, QStringLiteral("startRecordingUIView")));

        // Quitting at once: the device list (with its reader, when the web engine runs here) was
        // dropped a moment ago and still waits for its deletion.
        QCOMPARE(app->quit(), 0);
        app.reset();
        QCOMPARE(WebViewController::liveCount(), 0);
        if (!web)
            qInfo("The web engine did not start here: the quit ran without a web view.");
    }
};

int main(int argc, char *argv[])
{
    startWebEngine();
    QGuiApplication app(argc, argv);
    TestGuiAppQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_appquit.moc"
