/*
 * Runs the QML reader cases against a ReaderRig exposed to QML as `rig`. The rig holds a device
 * service on a manual clock and two checkers that ask a local HTTP server. It adds update banners
 * built on those checkers and a link-action double that records copied texts and opened links.
 * Cases call reset to clear stored reader preferences and device state, connectRecorder to set a
 * profile and transport, and offerDownloadLink then wait for checkDone to feed the firmware check.
 * Setup builds the rig once the engine exists, and any QML warning fails the run.
 */
#include "AutoUpdateChecker.h"
#include "FirmwareUpdateChecker.h"
#include "LinkActions.h"
#include "LocalHttpServer.h"
#include "QmlWarnings.h"
#include "ServiceRig.h"
#include "TestSupport.h"
#include "UpdateBanners.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include <memory>

// Links in the QML module's static plugin, so its types can be imported without loading a plugin
// at run time.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Keeps what the version log asked of the clipboard and the browser.
class RecordingLinkActions : public LinkActions
{
    Q_OBJECT
    Q_PROPERTY(QStringList copied MEMBER m_copied NOTIFY changed)
    Q_PROPERTY(QStringList opened MEMBER m_opened NOTIFY changed)

public:
    // Records the text instead of placing it on the clipboard; each call emits changed so QML
    // bindings on copied update.
    void copyText(const QString &text) override
    {
        m_copied << text;
        emit changed();
    }
    // Always reports success, so the view treats every link as opened; the text is recorded
    // unchanged.
    bool openLink(const QString &text) override
    {
        m_opened << text;
        emit changed();
        return true;
    }
    // Empties both records with a single changed emission.
    void clear()
    {
        m_copied.clear();
        m_opened.clear();
        emit changed();
    }

signals:
    void changed();

private:
    QStringList m_copied;
    QStringList m_opened;
};

// What the reader's cases see: a device service on the manual clock, a firmware checker asking a
// local server (so the download link can be set to any text), the banners, and the link record.
class ReaderRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service CONSTANT)
    Q_PROPERTY(qv::Preferences *preferences READ preferences CONSTANT)
    Q_PROPERTY(qv::FirmwareUpdateChecker *firmwareChecker READ firmwareChecker CONSTANT)
    Q_PROPERTY(qv::UpdateBanners *banners READ banners CONSTANT)
    Q_PROPERTY(qv::LinkActions *linkActions READ linkActions CONSTANT)
    Q_PROPERTY(QStringList copied READ copied NOTIFY linksChanged)
    Q_PROPERTY(QStringList opened READ opened NOTIFY linksChanged)

public:
    // Declaration order matters. The server, network and device scheduler must exist before the
    // checkers built from them, and the banners need both checkers and the service.
    test::ServiceRig device;
    test::LocalHttpServer server;
    QNetworkAccessManager network;
    AutoUpdateChecker appChecker{server.origin(), QStringLiteral("1.0"), network, device.scheduler};
    FirmwareUpdateChecker checker{server.origin(), network, device.scheduler};
    UpdateBanners updateBanners{appChecker, checker, *device.service};
    RecordingLinkActions links;

    ReaderRig()
    {
        // Requests to the local server bypass any system proxy setting.
        network.setProxy(QNetworkProxy::NoProxy);
        // Relays the record's changes, so the rig's copied and opened properties notify too.
        connect(&links, &RecordingLinkActions::changed, this, &ReaderRig::linksChanged);
    }

    BluetoothService *service() const { return device.service.get(); }
    Preferences *preferences() { return &device.preferences; }
    FirmwareUpdateChecker *firmwareChecker() { return &checker; }
    UpdateBanners *banners() { return &updateBanners; }
    LinkActions *linkActions() { return &links; }
    // The record's lists are private members exposed only as Q_PROPERTYs, so they are read through
    // the property system.
    QStringList copied() const { return links.property("copied").toStringList(); }
    QStringList opened() const { return links.property("opened").toStringList(); }

    Q_INVOKABLE void reset()
    {
        // Removes every reader preference a case can store: the last tab, the manual address, the
        // guide and the reduce-motion choice.
        for (const char *key : {"DetailView.lastReaderTab", "DetailView.lastInstructionURL", "DetailView.wikiProfile",
                                "reduceMotion"})
            device.preferences.remove(QString::fromLatin1(key));
        // Also clears any pending version-log request, returns the device to disconnected with
        // unknown profile and transport, and withdraws the firmware offer.
        device.service->setNavigateToVersionLog(false);
        device.service->setPeripheralStatus(ConnectionStatus::disconnected);
        device.service->setDeviceProfile(DeviceProfile::unknown);
        device.service->setDeviceTransport(DeviceTransport::unknown);
        checker.setUpdateAvailable(false);
        links.clear();
    }
    Q_INVOKABLE void advance(double seconds) { device.scheduler.advance(seconds); }
    // A connected recorder: "Kalo", "EDA Vorn" or anything else for an unknown one.
    Q_INVOKABLE void connectRecorder(const QString &profile, bool qor7)
    {
        // The status is set last, so anything reacting to the connection reads the new profile and
        // transport.
        device.service->setDeviceProfile(profile == QLatin1String("Kalo")       ? DeviceProfile::kalo
                                         : profile == QLatin1String("EDA Vorn") ? DeviceProfile::edaVorn
                                                                                : DeviceProfile::unknown);
        device.service->setDeviceTransport(qor7 ? DeviceTransport::qor7Stream : DeviceTransport::legacyQor);
        device.service->setPeripheralStatus(ConnectionStatus::connected);
    }
    // The next firmware check answers with this download link; the case waits for `checkDone`.
    Q_INVOKABLE void offerDownloadLink(const QString &link)
    {
        // The reply announces 1.10, which is newer than the 1.0 passed to check below. The link is
        // appended as UTF-8 bytes, so any text can be tried.
        server.setReply(QString::fromLatin1(FirmwareUpdateChecker::VersionFilePath), 200,
                        "latest firmware version: 1.10\nlink: " + link.toUtf8());
        // Single-shot: the connection drops after the next checkFinished, so each offer relays its
        // own result exactly once.
        connect(&checker, &FirmwareUpdateChecker::checkFinished, this, &ReaderRig::checkDone,
                Qt::SingleShotConnection);
        checker.check(QStringLiteral("1.0"));
    }

signals:
    void linksChanged();
    void checkDone(bool succeeded);
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Built once the engine exists and owned by Setup, so it lives for the whole run.
        m_rig = std::make_unique<ReaderRig>();
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), m_rig.get());
    }

private:
    std::unique_ptr<ReaderRig> m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    // Cases are loaded from reference/qmlreader and run under the name tst_qml_reader.
    return quick_test_main_with_setup(argc, argv, "tst_qml_reader", qv::test::qmlTestDir("reference/qmlreader"), &setup);
}
#include "tst_qml_reader.moc"
