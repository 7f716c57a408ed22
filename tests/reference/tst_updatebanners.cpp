/*
 * Tests UpdateBanners running on real checkers. A Rig connects an AutoUpdateChecker and a
 * FirmwareUpdateChecker to a LocalHttpServer and to the device's scheduler, and UpdateBanners
 * reads both checkers and the device's BluetoothService. Each test starts a check through the
 * banners or the service, waits for checkFinished through finished(), then asserts which banner
 * shows, which button the app banner offers and which paths the server was asked for. Opening
 * links and ending the app go through lambdas that only record into opened and exits, so the test
 * process keeps running. Time-based steps advance the device scheduler by hand.
 */
#include "AutoUpdateChecker.h"
#include "FirmwareUpdateChecker.h"
#include "LocalHttpServer.h"
#include "ServiceRig.h"
#include "UpdateBanners.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QtTest>

using namespace qv;
using qv::test::LocalHttpServer;
using qv::test::ServiceRig;

namespace {
// The two request paths the server is taught to answer. Tests also compare them with the server's
// request log to show that exactly one fetch went out.
const QString ManifestPath = QString::fromLatin1(AutoUpdateChecker::ManifestPath);
const QString VersionPath = QString::fromLatin1(FirmwareUpdateChecker::VersionFilePath);

// The app root's banners over a device service, both checkers asking a local server.
struct Rig
{
    // Members are built in declaration order. So device, server and network exist before the
    // checkers that are given them, and banners comes last because it takes both checkers and the
    // service.
    ServiceRig device;
    LocalHttpServer server;
    QNetworkAccessManager network;
    AutoUpdateChecker appChecker{server.origin(), QStringLiteral("1.0"), network, device.scheduler};
    FirmwareUpdateChecker firmwareChecker{server.origin(), network, device.scheduler};
    UpdateBanners banners{appChecker, firmwareChecker, *device.service};
    // Every URL the app checker asked to open, in order. The opener below returns true, so each
    // open counts as accepted.
    QList<QUrl> opened;
    // Exit statuses the app checker asked for. Recording them keeps the test process alive.
    QList<int> exits;

    Rig()
    {
        // Keeps the checkers' requests on the loopback server even when the environment sets a
        // proxy.
        network.setProxy(QNetworkProxy::NoProxy);
        appChecker.setOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        appChecker.setTerminator([this](int status) { exits << status; });
        // Offers bundle version 1.1 against the installed 1.0 given to appChecker, so an app check
        // finds an update.
        server.setReply(ManifestPath, 200,
                        "<plist><dict><key>items</key><array><dict><key>metadata</key><dict><key>bundle-version</key>"
                        "<string>1.1</string></dict></dict></array></dict></plist>");
        // Offers firmware 1.10. The tests set the revision to 1.9, which must count as older (1.10
        // beats 1.9 by number, not as text).
        server.setReply(VersionPath, 200, "latest firmware version: 1.10\nlink: https://fw.example.org/a.bin");
    }
};

// Waits up to 10 s of real time for the next checkFinished and returns its first argument, the
// success flag. A time-out also returns false. The spy exists only from this call on, so the check
// must still be running when it is called.
template <typename Checker>
bool finished(Checker &checker)
{
    QSignalSpy spy(&checker, &Checker::checkFinished);
    return spy.wait(10000) && spy.first().first().toBool();
}
} // namespace

class TestUpdateBanners : public QObject
{
    Q_OBJECT
private slots:
    // The app banner is hidden until rootShown() starts an app check, and shown once the check
    // succeeds. later() hides it and clears updateAvailable without opening anything. The next
    // check shows it again.
    void appBannerFollowsTheCheck()
    {
        Rig rig;
        QSignalSpy shown(&rig.banners, &UpdateBanners::appUpdateShownChanged);
        QVERIFY(!rig.banners.appUpdateShown());
        rig.banners.rootShown();
        QVERIFY(finished(rig.appChecker));
        QVERIFY(rig.banners.appUpdateShown());
        QCOMPARE(shown.count(), 1);
        // Only the manifest was asked for: rootShown() starts the app check and no firmware check.
        QCOMPARE(rig.server.requests(), QStringList{ManifestPath});

        rig.banners.later();
        QVERIFY(!rig.banners.appUpdateShown());
        QVERIFY(!rig.appChecker.updateAvailable());
        // Two changes in all, one to shown and one back to hidden.
        QCOMPARE(shown.count(), 2);
        QVERIFY(rig.opened.isEmpty());
        // Shown again by the next check.
        rig.banners.rootShown();
        QVERIFY(finished(rig.appChecker));
        QVERIFY(rig.banners.appUpdateShown());
    }

    // The app entry holds the check the root asks for while its window is being built: it goes
    // out, once, when the window has drawn its first frame.
    void heldAppCheckGoesOutOnRelease()
    {
        Rig rig;
        rig.banners.holdAppCheck();
        rig.banners.rootShown();
        // A second request while held does not add a fetch: the request log below still holds a
        // single manifest request.
        rig.banners.rootShown();
        QVERIFY(!rig.appChecker.checking());
        rig.banners.releaseAppCheck();
        QVERIFY(rig.appChecker.checking());
        QVERIFY(finished(rig.appChecker));
        QVERIFY(rig.banners.appUpdateShown());
        QCOMPARE(rig.server.requests(), QStringList{ManifestPath});
        // Released without a request: nothing to send; later requests go out at once.
        rig.banners.releaseAppCheck();
        QVERIFY(!rig.appChecker.checking());
        rig.banners.rootShown();
        QVERIFY(rig.appChecker.checking());
    }

    // The first revision value asks nothing; each later one but the placeholders asks once.
    void firmwareCheckOnRevisionChanges()
    {
        Rig rig;
        BluetoothService &service = *rig.device.service;
        // The service starts at this revision. Neither it nor "x" makes the checker send anything.
        QCOMPARE(service.firmwareRevision(), QStringLiteral("Zuzaduz"));
        service.setFirmwareRevision(QStringLiteral("x"));
        QVERIFY(!rig.firmwareChecker.checking());
        // 1.9 is below the served 1.10, so this check finds an update and raises the firmware
        // banner.
        service.setFirmwareRevision(QStringLiteral("1.9"));
        QVERIFY(rig.firmwareChecker.checking());
        QVERIFY(finished(rig.firmwareChecker));
        QVERIFY(rig.banners.firmwareUpdateShown());
        QCOMPARE(rig.server.requests(), QStringList{VersionPath});
        // The same value again is no change.
        service.setFirmwareRevision(QStringLiteral("1.9"));
        QVERIFY(!rig.firmwareChecker.checking());
    }

    void firmwareButtons_data()
    {
        QTest::addColumn<bool>("updateNow");
        QTest::newRow("Update Now") << true;
        QTest::newRow("Remind Me Later") << false;
    }
    // Both buttons hide the firmware banner and clear updateAvailable. Only updateNow() sets
    // navigateToVersionLog on the service, signalling it once.
    void firmwareButtons()
    {
        QFETCH(bool, updateNow);
        Rig rig;
        BluetoothService &service = *rig.device.service;
        service.setFirmwareRevision(QStringLiteral("1.9"));
        QVERIFY(finished(rig.firmwareChecker));
        QVERIFY(rig.banners.firmwareUpdateShown());
        QSignalSpy navigate(&service, &BluetoothService::navigateToVersionLogChanged);
        if (updateNow)
            rig.banners.updateNow();
        else
            rig.banners.remindLater();
        QVERIFY(!rig.banners.firmwareUpdateShown());
        QVERIFY(!rig.firmwareChecker.updateAvailable());
        QCOMPARE(service.navigateToVersionLog(), updateNow);
        QCOMPARE(navigate.count(), updateNow ? 1 : 0);
        // The link stays for the reader.
        QCOMPARE(rig.firmwareChecker.firmwareDownloadURL(), QStringLiteral("https://fw.example.org/a.bin"));
    }

    // All four combinations of platform and recording, so each branch of install() is seen with
    // and without a running recording.
    void installWaitsForTheRecording_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("recording");
        QTest::newRow("phone, recording") << true << true;
        QTest::newRow("phone, not recording") << true << false;
        QTest::newRow("desktop, recording") << false << true;
        QTest::newRow("desktop, not recording") << false << false;
    }
    // A phone hands the link over and ends; a desktop says the installer cannot be opened and
    // runs on; while a recording runs neither does anything.
    void installWaitsForTheRecording()
    {
        QFETCH(bool, phone);
        QFETCH(bool, recording);
        Rig rig;
        rig.appChecker.setOpensInstallLink(phone);
        rig.banners.rootShown();
        QVERIFY(finished(rig.appChecker));
        rig.device.service->setRecording(recording);
        QSignalSpy state(&rig.banners, &UpdateBanners::installStateChanged);
        rig.banners.install();
        // Gives a delayed exit time to come due before exits is read.
        rig.device.scheduler.advance(1.0);
        // Worked cases. A phone that is not recording opens one URL and records exit 0. A desktop
        // that is not recording opens nothing, sets installProblem, drops the primary action to
        // None and signals installStateChanged once. While recording, nothing is opened, exited or
        // signalled.
        const bool acted = !recording;
        QCOMPARE(rig.opened.size(), acted && phone ? 1 : 0);
        QCOMPARE(rig.exits, acted && phone ? QList<int>{0} : QList<int>{});
        QCOMPARE(rig.banners.installProblem().isEmpty(), !acted || phone);
        QCOMPARE(rig.banners.appPrimaryAction(),
                 !acted || phone ? UpdateBanners::AppAction::Install : UpdateBanners::AppAction::None);
        QCOMPARE(state.count(), acted && !phone ? 1 : 0);
        // The banner stays either way until the app ends.
        QVERIFY(rig.banners.appUpdateShown());
    }

    // On a desktop with a download page: "Install" gives way to "Open Download Page", which opens
    // the page and then shows its address.
    void downloadPageOnADesktop()
    {
        Rig rig;
        rig.appChecker.setOpensInstallLink(false);
        rig.server.setReply(ManifestPath, 200,
                            "<plist><dict><key>items</key><array><dict><key>metadata</key><dict><key>bundle-version</key>"
                            "<string>1.1</string><key>download-page</key><string>https://example.org/get</string>"
                            "</dict></dict></array></dict></plist>");
        rig.banners.rootShown();
        QVERIFY(finished(rig.appChecker));
        // Install is offered first even though the manifest names a page. Only the failed
        // install() on the desktop switches the button.
        QCOMPARE(rig.banners.appPrimaryAction(), UpdateBanners::AppAction::Install);
        rig.banners.install();
        QCOMPARE(rig.banners.appPrimaryAction(), UpdateBanners::AppAction::OpenDownloadPage);
        // The address to copy appears only once the page has been asked for.
        QVERIFY(rig.banners.downloadAddress().isEmpty());
        rig.banners.openDownloadPage();
        QCOMPARE(rig.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/get"))});
        QCOMPARE(rig.banners.downloadAddress(), QStringLiteral("https://example.org/get"));
        // Ten seconds on the clock show that the desktop path schedules no exit.
        rig.device.scheduler.advance(10);
        QVERIFY(rig.exits.isEmpty());
        QVERIFY(rig.banners.appUpdateShown());
    }
};

// Runs without a GUI application object. The moc include supplies the meta-object code for the
// Q_OBJECT test class defined in this file.
QTEST_GUILESS_MAIN(TestUpdateBanners)
#include "tst_updatebanners.moc"
