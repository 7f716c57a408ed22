#include "AutoUpdateChecker.h"
#include "FirmwareUpdateChecker.h"
#include "LocalHttpServer.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "UpdateBanners.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Draws the update banners over the device-selection screen, in both layouts and appearances:
// each banner alone and both at once. Checks the dim and the card in the pixels; with
// QORVIEW_SCREENSHOT_DIR set it also saves each picture there (scripts/screenshots.sh).
class TestGuiUpdateBanners : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void banners_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("app");
        QTest::addColumn<bool>("firmware");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const auto &[app, firmware] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}})
                    QTest::newRow(qPrintable(QStringLiteral("updates-%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      app && firmware ? QStringLiteral("both")
                                                      : app           ? QStringLiteral("app")
                                                                      : QStringLiteral("firmware"))))
                        << phone << dark << app << firmware;
    }
    void banners()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, app);
        QFETCH(bool, firmware);

        test::QmlServiceRig screen;
        screen.addDevice(QStringLiteral("V12-0042"), -58, QStringLiteral("a"));
        screen.addDevice(QStringLiteral("V12-0107"), -67, QStringLiteral("b"));

        // The checkers ask a local server that knows nothing: the banners are raised by hand.
        test::LocalHttpServer server;
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        AutoUpdateChecker appChecker(server.origin(), QStringLiteral("1.0"), network, *screen.scheduler());
        FirmwareUpdateChecker firmwareChecker(server.origin(), network, *screen.scheduler());
        UpdateBanners banners(appChecker, firmwareChecker, *screen.service());
        QSignalSpy checked(&appChecker, &AutoUpdateChecker::checkFinished);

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
    required property Preferences preferences
    required property Scheduler scheduler
    required property UpdateBanners banners
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    SelectDeviceView {
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        firmwareChecker: null
        deploymentSettings: null
        phoneLayout: window.phone
    }
    UpdateBannerOverlays { anchors.fill: parent; banners: window.banners }
}
)"),
                          QUrl(QStringLiteral("qrc:/banners.qml")));
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("phone"), phone},
                                                   {QStringLiteral("dark"), dark},
                                                   {QStringLiteral("service"), QVariant::fromValue(screen.service())},
                                                   {QStringLiteral("preferences"), QVariant::fromValue(screen.preferences())},
                                                   {QStringLiteral("scheduler"), QVariant::fromValue(screen.scheduler())},
                                                   {QStringLiteral("banners"), QVariant::fromValue(&banners)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(checked.wait(10000)); // the check at start failed (404) and changed nothing
        QVERIFY(!appChecker.updateAvailable());

        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        const QImage plain = test::grabSettledWindow(window);
        QVERIFY(!plain.isNull());
        appChecker.setUpdateAvailable(app);
        firmwareChecker.setUpdateAvailable(firmware);
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());

        // Black at 0.35 once per banner over the corner.
        const QColor before = plain.pixelColor(2, plain.height() - 2);
        const QColor after = image.pixelColor(2, image.height() - 2);
        const double expected = before.red() * std::pow(0.65, (app ? 1 : 0) + (firmware ? 1 : 0));
        QVERIFY2(std::abs(after.red() - expected) <= 3, qPrintable(before.name() + QLatin1Char(' ') + after.name()));
        // The top card's grouped background sits in the middle, left of the text.
        auto *banner = root->findChild<QQuickItem *>(app ? QStringLiteral("appUpdateBanner") : QStringLiteral("firmwareUpdateBanner"));
        QVERIFY(banner);
        QVERIFY(banner->width() <= 300);
        const QPointF inCard = banner->mapToScene(QPointF(6, banner->height() / 2));
        const QColor card = image.pixelColor(inCard.toPoint() * image.devicePixelRatio());
        QCOMPARE(card.name(), dark ? QStringLiteral("#000000") : QStringLiteral("#f2f2f7"));

        QVERIFY(test::saveScreenshotOfDataRow(image));
    }
};

QTEST_MAIN(TestGuiUpdateBanners)
#include "tst_gui_updatebanners.moc"
