/*
 * Pixel test of the update banners drawn over the device-selection screen. Each data row builds a
 * service rig with two devices, app and firmware checkers pointed at a loopback server, and an
 * UpdateBanners object over them. It then loads an inline QML window that lays the banner overlays
 * over SelectDeviceView. After the startup check finishes, the test grabs the window with no
 * banner, raises the chosen banners by hand, for desktop rows drives the install path, and grabs
 * again. The two grabs give the corner dim and the colour at the card's left edge, which are
 * checked before the picture is saved.
 */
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
    // Runs before every row, so a QML warning while building or drawing the window fails that row.
    void init() { qv::test::failOnQmlWarnings(); }

    void banners_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("app");
        QTest::addColumn<bool>("firmware");
        // For the app banner on a desktop: "" as it opens, "no-installer" after "Install" without
        // a download page, "download-page" after "Install" and "Open Download Page" with one.
        QTest::addColumn<QString>("desktop");
        // Rows: 2 layouts × 2 appearances × (3 banner mixes + 2 desktop states) = 20 rows, named
        // like "updates-phone-dark-both" or "updates-split-light-app-no-installer".
        for (bool phone : {false, true})
            for (bool dark : {false, true}) {
                const QString prefix = QStringLiteral("updates-%1-%2-").arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
                for (const auto &[app, firmware] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}})
                    QTest::newRow(qPrintable(prefix + (app && firmware ? QStringLiteral("both")
                                                       : app           ? QStringLiteral("app")
                                                                       : QStringLiteral("firmware"))))
                        << phone << dark << app << firmware << QString();
                // Desktop rows always raise the app banner alone, because install() and the
                // download page only concern the app checker.
                for (const QString &desktop : {QStringLiteral("no-installer"), QStringLiteral("download-page")})
                    QTest::newRow(qPrintable(prefix + QStringLiteral("app-") + desktop)) << phone << dark << true << false << desktop;
            }
    }
    void banners()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, app);
        QFETCH(bool, firmware);
        QFETCH(QString, desktop);

        test::QmlServiceRig screen;
        screen.addDevice(QStringLiteral("V12-0042"), -58, QStringLiteral("a"));
        screen.addDevice(QStringLiteral("V12-0107"), -67, QStringLiteral("b"));

        // The checkers ask a local server that offers nothing newer (the banners are raised by
        // hand), but names a download page for the desktop rows that want one.
        test::LocalHttpServer server;
        // Only this row gets a manifest. Its bundle-version equals the "1.0" given to appChecker,
        // so no update is found. It still carries a download-page entry that install() can later
        // offer.
        if (desktop == QLatin1String("download-page"))
            server.setReply(QString::fromLatin1(AutoUpdateChecker::ManifestPath), 200,
                            "<plist><dict><key>items</key><array><dict><key>metadata</key><dict><key>bundle-version</key>"
                            "<string>1.0</string><key>download-page</key><string>https://downloads.example.org/qorview/"
                            "linux/latest</string></dict></dict></array></dict></plist>");
        QNetworkAccessManager network;
        // Without a proxy, requests to the loopback origin go straight to the local server.
        network.setProxy(QNetworkProxy::NoProxy);
        AutoUpdateChecker appChecker(server.origin(), QStringLiteral("1.0"), network, *screen.scheduler());
        FirmwareUpdateChecker firmwareChecker(server.origin(), network, *screen.scheduler());
        UpdateBanners banners(appChecker, firmwareChecker, *screen.service());
        // Nothing here reaches the real system: no browser starts, the app never ends.
        appChecker.setOpensInstallLink(false);
        appChecker.setOpener([](const QUrl &) { return false; });
        appChecker.setTerminator([](int) {});
        // Made before the event loop runs, so the startup check's checkFinished, sent once the
        // local server answers, is caught.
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
        // The window declares required properties. A missing one makes creation fail and leaves
        // root null, which the next line reports with the component's errors.
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("phone"), phone},
                                                   {QStringLiteral("dark"), dark},
                                                   {QStringLiteral("service"), QVariant::fromValue(screen.service())},
                                                   {QStringLiteral("preferences"), QVariant::fromValue(screen.preferences())},
                                                   {QStringLiteral("scheduler"), QVariant::fromValue(screen.scheduler())},
                                                   {QStringLiteral("banners"), QVariant::fromValue(&banners)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        // Waits at most 10 s. Both grabs come after this, so a late check result cannot change the
        // picture between them.
        QVERIFY(checked.wait(10000)); // the check at start found nothing newer
        QVERIFY(!appChecker.updateAvailable());

        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // Baseline with no banner raised; the dim check below scales its corner pixel.
        const QImage plain = test::grabSettledWindow(window);
        QVERIFY(!plain.isNull());
        appChecker.setUpdateAvailable(app);
        firmwareChecker.setUpdateAvailable(firmware);
        if (!desktop.isEmpty()) {
            // In the no-installer row, install() leaves no primary action. In the download-page
            // row, it offers OpenDownloadPage. Following that yields a non-empty downloadAddress
            // even though the stub opener returns false.
            banners.install();
            if (desktop == QLatin1String("download-page")) {
                QCOMPARE(banners.appPrimaryAction(), UpdateBanners::AppAction::OpenDownloadPage);
                banners.openDownloadPage();
                QVERIFY(!banners.downloadAddress().isEmpty());
            } else {
                QCOMPARE(banners.appPrimaryAction(), UpdateBanners::AppAction::None);
            }
        }
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());

        // Black at 0.35 once per banner over the corner.
        const QColor before = plain.pixelColor(2, plain.height() - 2);
        const QColor after = image.pixelColor(2, image.height() - 2);
        // Each raised banner multiplies the corner by 0.65. For example, base red 242 with both
        // banners gives 242 × 0.4225 ≈ 102.2, and the grab must land within 3 of it.
        const double expected = before.red() * std::pow(0.65, (app ? 1 : 0) + (firmware ? 1 : 0));
        QVERIFY2(std::abs(after.red() - expected) <= 3, qPrintable(before.name() + QLatin1Char(' ') + after.name()));
        // The top card's grouped background sits in the middle, left of the text.
        auto *banner = root->findChild<QQuickItem *>(app ? QStringLiteral("appUpdateBanner") : QStringLiteral("firmwareUpdateBanner"));
        QVERIFY(banner);
        // The card must stay at most 300 wide even in the 1180-wide split window.
        QVERIFY(banner->width() <= 300);
        const QPointF inCard = banner->mapToScene(QPointF(6, banner->height() / 2));
        // mapToScene gives logical coordinates. Scaling by devicePixelRatio finds the same spot in
        // a high-DPI grab.
        const QColor card = image.pixelColor(inCard.toPoint() * image.devicePixelRatio());
        QCOMPARE(card.name(), dark ? QStringLiteral("#000000") : QStringLiteral("#f2f2f7"));

        // Comes last, so a row that fails any pixel check saves no picture.
        QVERIFY(test::saveScreenshotOfDataRow(image));
    }
};

// QTEST_MAIN builds the application and runs every slot in turn. The moc include after it supplies
// the Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(TestGuiUpdateBanners)
#include "tst_gui_updatebanners.moc"
