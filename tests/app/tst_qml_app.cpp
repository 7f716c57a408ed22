#include "DeploymentSettings.h"
#include "DeviceSettingsController.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "PlotScaleSettings.h"
#include "QmlServiceRig.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases `rig` (the device service on a fake central, with its preferences and manual
// clock), `deployment`, whose leader password is "Qor-Leader 13", `shared`: a marker store in a
// scratch folder and the chart settings the content view hands on, and `settingsRig` for the
// settings page.
class Shared : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::MarkerStore *markerStore READ markerStore CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *fastPlotScale READ fastPlotScale CONSTANT)
    Q_PROPERTY(qv::LineWidthSettings *lineWidthSettings READ lineWidthSettings CONSTANT)
public:
    explicit Shared(const QString &folder) : m_store(folder + QStringLiteral("/markers.sqlite")) {}
    qv::MarkerStore *markerStore() { return &m_store; }
    static qv::PlotScaleSettings *fastPlotScale() { return &qv::fastPlotScale(); }
    static qv::LineWidthSettings *lineWidthSettings() { return &qv::sharedLineWidthSettings(); }

private:
    qv::MarkerStore m_store;
};

// What the settings cases need beside the service: the app's device settings controller and
// deployment settings, and the service states QML cannot set.
class SettingsRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::DeviceSettingsController *deviceSettings READ deviceSettings CONSTANT)
    Q_PROPERTY(qv::DeploymentSettings *deployment READ deployment CONSTANT)

public:
    explicit SettingsRig(qv::test::QmlServiceRig &rig) : m_rig(rig), m_controller(*rig.scheduler(), *rig.service()) {}

    qv::DeviceSettingsController *deviceSettings() { return &m_controller; }
    qv::DeploymentSettings *deployment() { return &m_deployment; }

    Q_INVOKABLE void setRecording(bool on) { m_rig.service()->setRecording(on); }
    Q_INVOKABLE int pendingSteps() const { return int(m_controller.pendingSteps()); }

private:
    qv::test::QmlServiceRig &m_rig;
    qv::DeviceSettingsController m_controller;
    qv::DeploymentSettings m_deployment;
};

// Every Qt Quick case of the app folder runs here (one runner per folder: each runner runs all
// the folder's cases).
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        const QString path = m_dir.filePath(QStringLiteral("deployment.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("leaderPasswordHash=" + qv::DeploymentSettings::hashPassword(QStringLiteral("Qor-Leader 13"), 1000).toLatin1() + "\n");
            file.close();
        }
        m_deployment.load(path);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("deployment"), &m_deployment);
        engine->rootContext()->setContextProperty(QStringLiteral("shared"), &m_shared);
        engine->rootContext()->setContextProperty(QStringLiteral("settingsRig"), &m_settings);
    }

private:
    QTemporaryDir m_dir;
    qv::DeploymentSettings m_deployment;
    qv::test::QmlServiceRig m_rig;
    Shared m_shared{m_dir.path()};
    SettingsRig m_settings{m_rig};
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_app, Setup)
#include "tst_qml_app.moc"
