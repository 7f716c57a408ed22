/*
 * Runs the QML update-banner cases against a BannerRig exposed as `rig`. The banners, both
 * checkers and the device service are also set as context properties. The rig keeps one service
 * rig, one local HTTP server and one network manager for the whole run, and rebuilds the checkers
 * and banners on every reset. The app checker's opener and terminator are replaced by lambdas that
 * record opened URLs and exit requests. serveDownloadPage changes the manifest the next check
 * reads, and manifestRequests counts how often the server was asked for it.
 */
#include "AutoUpdateChecker.h"
#include "FirmwareUpdateChecker.h"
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

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// What the QML cases see of the app root's update objects: the banners over a device service on
// the manual clock, both checkers asking a local server that offers app 1.1 (installed: 1.0), and
// a record of the links handed to the system and of the app's ending. Each case starts from fresh
// checkers and banners (reset), on a phone's system unless it says otherwise.
class BannerRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int openedCount READ openedCount NOTIFY changed)
    Q_PROPERTY(QString lastOpened READ lastOpened NOTIFY changed)
    Q_PROPERTY(int exitCount READ exitCount NOTIFY changed)
    Q_PROPERTY(int manifestRequests READ manifestRequests NOTIFY changed)

public:
    static constexpr const char *DownloadPage = "https://example.org/qorview/download";

    // Calling reset at construction builds the checkers and banners before any QML case reads
    // them.
    explicit BannerRig(QQmlContext &context) : m_context(context)
    {
        network.setProxy(QNetworkProxy::NoProxy);
        // Each request the server receives emits changed, which refreshes manifestRequests in QML.
        connect(&server, &test::LocalHttpServer::requestReceived, this, &BannerRig::changed);
        reset();
    }

    test::ServiceRig device;
    test::LocalHttpServer server;
    QNetworkAccessManager network;

    int openedCount() const { return int(m_opened.size()); }
    QString lastOpened() const { return m_opened.isEmpty() ? QString() : m_opened.last().toString(); }
    int exitCount() const { return m_exits; }
    // Counts requests for the manifest path only.
    int manifestRequests() const { return server.requestCount(QString::fromLatin1(AutoUpdateChecker::ManifestPath)); }

    Q_INVOKABLE void setRecording(bool value) { device.service->setRecording(value); }
    Q_INVOKABLE void advance(double seconds) { device.scheduler.advance(seconds); }
    // A desktop's system: no installer opens the install link.
    Q_INVOKABLE void setDesktop(bool value) { m_appChecker->setOpensInstallLink(!value); }
    // Whether a browser takes the download page.
    Q_INVOKABLE void setBrowserOpens(bool value) { m_browserOpens = value; }
    // The manifest the next check reads names a download page.
    Q_INVOKABLE void serveDownloadPage(bool value)
    {
        // When asked, a download-page entry is spliced into the manifest after the 1.1 bundle
        // version; otherwise the manifest names none.
        const QByteArray page = value ? QByteArray("<key>download-page</key><string>") + DownloadPage + "</string>"
                                      : QByteArray();
        server.setReply(QString::fromLatin1(AutoUpdateChecker::ManifestPath), 200,
                        "<plist><dict><key>items</key><array><dict><key>metadata</key><dict><key>bundle-version</key>"
                        "<string>1.1</string>" + page + "</dict></dict></array></dict></plist>");
    }
    Q_INVOKABLE void reset()
    {
        // The context properties are cleared before deletion, so QML bindings stop referring to
        // the old objects.
        for (const char *name : {"updateBanners", "appChecker", "firmwareChecker"})
            m_context.setContextProperty(QString::fromLatin1(name), nullptr);
        // The banners go first because they hold references to both checkers; the new objects are
        // then built in the opposite order.
        m_banners.reset();
        m_appChecker.reset();
        m_firmwareChecker.reset();
        m_appChecker = std::make_unique<AutoUpdateChecker>(server.origin(), QStringLiteral("1.0"), network, device.scheduler);
        m_firmwareChecker = std::make_unique<FirmwareUpdateChecker>(server.origin(), network, device.scheduler);
        m_banners = std::make_unique<UpdateBanners>(*m_appChecker, *m_firmwareChecker, *device.service);
        m_appChecker->setOpensInstallLink(true);
        // Replaces the system opener. Each URL is recorded, only https links depend on
        // setBrowserOpens, and any other scheme counts as opened.
        m_appChecker->setOpener([this](const QUrl &url) {
            m_opened << url;
            emit changed();
            return url.scheme() == QLatin1String("https") ? m_browserOpens : true;
        });
        // Counts requests to end the app instead of ending the test process.
        m_appChecker->setTerminator([this](int) {
            ++m_exits;
            emit changed();
        });
        m_context.setContextProperty(QStringLiteral("updateBanners"), m_banners.get());
        m_context.setContextProperty(QStringLiteral("appChecker"), m_appChecker.get());
        m_context.setContextProperty(QStringLiteral("firmwareChecker"), m_firmwareChecker.get());
        // Every switch returns to its default: no download page, not recording, no version-log
        // request, browser opening and empty records.
        serveDownloadPage(false);
        device.service->setRecording(false);
        device.service->setNavigateToVersionLog(false);
        m_browserOpens = true;
        m_opened.clear();
        m_exits = 0;
        // A single changed emission after all records are reset refreshes every rig property in
        // QML.
        emit changed();
    }

signals:
    void changed();

private:
    QQmlContext &m_context;
    std::unique_ptr<AutoUpdateChecker> m_appChecker;
    std::unique_ptr<FirmwareUpdateChecker> m_firmwareChecker;
    std::unique_ptr<UpdateBanners> m_banners;
    QList<QUrl> m_opened;
    int m_exits = 0;
    bool m_browserOpens = true;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlContext *context = engine->rootContext();
        // Created once per engine. Its constructor's reset builds the first checkers and banners
        // and sets them on this root context.
        m_rig = std::make_unique<BannerRig>(*context);
        context->setContextProperty(QStringLiteral("rig"), m_rig.get());
        // Set once and never replaced, since reset rebuilds only the checkers and banners.
        context->setContextProperty(QStringLiteral("deviceService"), m_rig->device.service.get());
    }

private:
    std::unique_ptr<BannerRig> m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_updatebanners, Setup)
#include "tst_qml_updatebanners.moc"
