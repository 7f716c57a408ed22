#include "AutoUpdateChecker.h"
#include "FirmwareUpdateChecker.h"
#include "LocalHttpServer.h"
#include "QmlWarnings.h"
#include "ServiceRig.h"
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
// a record of the install links handed to the desktop and of the app's ending.
class BannerRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int openedCount READ openedCount NOTIFY changed)
    Q_PROPERTY(int exitCount READ exitCount NOTIFY changed)
    Q_PROPERTY(int manifestRequests READ manifestRequests NOTIFY changed)

public:
    test::ServiceRig device;
    test::LocalHttpServer server;
    QNetworkAccessManager network;
    AutoUpdateChecker appChecker{server.origin(), QStringLiteral("1.0"), network, device.scheduler};
    FirmwareUpdateChecker firmwareChecker{server.origin(), network, device.scheduler};
    UpdateBanners banners{appChecker, firmwareChecker, *device.service};

    BannerRig()
    {
        network.setProxy(QNetworkProxy::NoProxy);
        server.setReply(QString::fromLatin1(AutoUpdateChecker::ManifestPath), 200,
                        "<plist><dict><key>items</key><array><dict><key>metadata</key><dict><key>bundle-version</key>"
                        "<string>1.1</string></dict></dict></array></dict></plist>");
        connect(&server, &test::LocalHttpServer::requestReceived, this, &BannerRig::changed);
        appChecker.setOpener([this](const QUrl &) {
            ++m_opened;
            emit changed();
            return true;
        });
        appChecker.setTerminator([this](int) {
            ++m_exits;
            emit changed();
        });
    }

    int openedCount() const { return m_opened; }
    int exitCount() const { return m_exits; }
    int manifestRequests() const { return server.requestCount(QString::fromLatin1(AutoUpdateChecker::ManifestPath)); }

    Q_INVOKABLE void setRecording(bool value) { device.service->setRecording(value); }
    Q_INVOKABLE void advance(double seconds) { device.scheduler.advance(seconds); }
    Q_INVOKABLE void reset()
    {
        appChecker.setUpdateAvailable(false);
        firmwareChecker.setUpdateAvailable(false);
        device.service->setRecording(false);
        device.service->setNavigateToVersionLog(false);
        m_opened = 0;
        m_exits = 0;
        emit changed();
    }

signals:
    void changed();

private:
    int m_opened = 0;
    int m_exits = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_rig = std::make_unique<BannerRig>();
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("rig"), m_rig.get());
        context->setContextProperty(QStringLiteral("updateBanners"), &m_rig->banners);
        context->setContextProperty(QStringLiteral("appChecker"), &m_rig->appChecker);
        context->setContextProperty(QStringLiteral("firmwareChecker"), &m_rig->firmwareChecker);
        context->setContextProperty(QStringLiteral("deviceService"), m_rig->device.service.get());
    }

private:
    std::unique_ptr<BannerRig> m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_updatebanners, Setup)
#include "tst_qml_updatebanners.moc"
