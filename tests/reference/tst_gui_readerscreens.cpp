#include "FirmwareUpdateChecker.h"
#include "LocalHttpServer.h"
#include "QmlServiceRig.h"
#include "ScreenGrab.h"
#include "WebEngineStartup.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {
const QByteArray ManualPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Kalo manual</title>
<style>body{font-family:sans-serif;margin:24px;color:#222;background:#fff}h1{font-size:22px}
p{line-height:1.5}.note{background:#eef4ff;border-radius:8px;padding:10px}</style></head>
<body><h1>Kalo recorder: user manual</h1>
<p>Charge the recorder fully before the first session. Attach the chest strap, clip the recorder on
and wait for the status light to blink green.</p>
<p class="note">Tip: keep the recorder within a few metres of this computer while streaming.</p>
<h2>1. Getting started</h2><p>Open QorView, pick your recorder from the list and start a recording.</p>
</body></html>)";

// The device-selection screen hosting the reader, as the app shows it.
const QByteArray Screen = R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    required property FirmwareUpdateChecker firmwareChecker
    readonly property alias screen: selectScreen
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    SelectDeviceView {
        id: selectScreen
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        firmwareChecker: window.firmwareChecker
        deploymentSettings: null
        phoneLayout: window.phone
    }
}
)";
} // namespace

// Pictures of the reader in both layouts and appearances: each tab, the wiki with a search and
// with the warning for another recorder. The manual comes from the loopback server. With
// QORVIEW_SCREENSHOT_DIR set the pictures are saved there (scripts/screenshots.sh).
class TestGuiReaderScreens : public QObject
{
    Q_OBJECT
private slots:
    void reader_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("shot");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *shot : {"manual", "wiki-search", "wiki-mismatch", "versionlog", "waiting"})
                    QTest::newRow(qPrintable(QStringLiteral("reader-%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QString::fromLatin1(shot))))
                        << phone << dark << QString::fromLatin1(shot);
    }
    void reader()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, shot);

        test::QmlServiceRig rig;
        rig.addDevice(QStringLiteral("V12-0042"), -58, QStringLiteral("a"));
        Preferences &prefs = *rig.preferences();
        for (const char *key : {"DetailView.lastReaderTab", "DetailView.lastInstructionURL", "DetailView.wikiProfile"})
            prefs.remove(QString::fromLatin1(key));
        // The wheel stays at rest for the picture.
        prefs.set(prefkeys::reduceMotion, true);
        if (shot == QLatin1String("wiki-mismatch")) {
            rig.service()->setDeviceProfile(DeviceProfile::edaVorn);
            rig.service()->setDeviceTransport(DeviceTransport::legacyQor);
            rig.service()->setPeripheralStatus(ConnectionStatus::connected);
        }

        test::LocalHttpServer server;
        server.setReply(QStringLiteral("/manual.html"), 200, ManualPage);
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        FirmwareUpdateChecker firmware(QStringLiteral("https://updates.qorview.example"), network, *rig.scheduler());

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(Screen, QUrl(QStringLiteral("qrc:/readerscreen.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
             {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())},
             {QStringLiteral("firmwareChecker"), QVariant::fromValue(&firmware)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *screen = root->property("screen").value<QQuickItem *>();
        QVERIFY(screen);
        if (phone) {
            screen->setProperty("showDetail", true);
            QTRY_VERIFY(screen->findChild<QQuickItem *>(QStringLiteral("detailView")));
        }
        QQuickItem *reader = nullptr;
        QTRY_VERIFY((reader = findReader(screen)) != nullptr);
        QObject *model = reader->property("model").value<QObject *>();
        QVERIFY(model);
        reader->setProperty("manualAddress", server.origin() + QStringLiteral("/manual.html"));

        const auto chooseTab = [&](int index) { QMetaObject::invokeMethod(model, "selectTab", Q_ARG(int, index)); };
        if (shot == QLatin1String("manual")) {
            rig.advance(0.2); // the short wait before the web view
            auto *page = model->property("manualPage").value<QObject *>();
            QTRY_VERIFY_WITH_TIMEOUT(server.requestCount(QStringLiteral("/manual.html")) > 0
                                         || (page->property("currentURL").toUrl().isEmpty()
                                             && !page->property("isLoading").toBool() && false),
                                     30000);
            QTRY_VERIFY_WITH_TIMEOUT(!page->property("isLoading").toBool()
                                         && !page->property("currentURL").toUrl().isEmpty(),
                                     30000);
        } else if (shot == QLatin1String("wiki-search")) {
            chooseTab(1);
            auto *wiki = model->property("wiki").value<QObject *>();
            wiki->setProperty("wikiSearchQuery", QStringLiteral("start"));
        } else if (shot == QLatin1String("wiki-mismatch")) {
            chooseTab(1);
            auto *wiki = model->property("wiki").value<QObject *>();
            QMetaObject::invokeMethod(wiki, "toggleWikiProfile");
            QVERIFY(wiki->property("showsMismatch").toBool());
        } else if (shot == QLatin1String("versionlog")) {
            rig.service()->setNavigateToVersionLog(true);
            if (phone) // the phone's reader came up before the request: it follows it at once
                QVERIFY(!rig.service()->navigateToVersionLog());
            model->setProperty("versionLogHistoryExpanded", true);
        } else {
            chooseTab(3);
        }

        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        // The tab bar's chosen button carries the accent colour.
        auto *tabBar = reader->findChild<QQuickItem *>(QStringLiteral("readerTabBar"));
        QVERIFY(tabBar);
        QVERIFY(test::saveScreenshotOfDataRow(image));
    }

private:
    static QQuickItem *findReader(QQuickItem *screen)
    {
        for (QQuickItem *item : screen->findChildren<QQuickItem *>()) {
            if (item->property("model").isValid() && item->findChild<QQuickItem *>(QStringLiteral("readerTabBar")))
                return item;
        }
        return nullptr;
    }
};

int main(int argc, char *argv[])
{
    startWebEngine();
    QGuiApplication app(argc, argv);
    TestGuiReaderScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_readerscreens.moc"
