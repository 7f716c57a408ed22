/*
 * Runs the settings QML cases from their own folder with two context objects: the service rig, and
 * a SettingsRig that builds a device settings controller on the rig's scheduler and service.
 * SettingsRig exposes that controller together with deployment settings, a marker store in a
 * temporary folder and the shared chart settings. It also lets QML switch recording and count the
 * controller's pending steps, which QML cannot reach any other way.
 */
#include "DeploymentSettings.h"
#include "DeviceSettingsController.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "PlotScaleSettings.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// What the settings cases need beside the service: the app's device settings controller and
// deployment settings, what the content view hands its screens, and the service states QML cannot
// set.
class SettingsRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::DeviceSettingsController *deviceSettings READ deviceSettings CONSTANT)
    Q_PROPERTY(qv::DeploymentSettings *deployment READ deployment CONSTANT)
    Q_PROPERTY(qv::MarkerStore *markerStore READ markerStore CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *fastPlotScale READ fastPlotScale CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *slowPlotScale READ slowPlotScale CONSTANT)
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth CONSTANT)

public:
    // The controller takes the rig's scheduler and service by reference, so the rig passed in must
    // outlive this object; Setup ensures that by declaring m_rig before m_settings.
    explicit SettingsRig(qv::test::QmlServiceRig &rig) : m_rig(rig), m_controller(*rig.scheduler(), *rig.service()) {}

    qv::DeviceSettingsController *deviceSettings() { return &m_controller; }
    qv::DeploymentSettings *deployment() { return &m_deployment; }
    qv::MarkerStore *markerStore() { return &m_markers; }
    static qv::PlotScaleSettings *fastPlotScale() { return &qv::fastPlotScale(); }
    static qv::PlotScaleSettings *slowPlotScale() { return &qv::slowPlotScale(); }
    static qv::LineWidthSettings *lineWidth() { return &qv::sharedLineWidthSettings(); }

    Q_INVOKABLE void setRecording(bool on) { m_rig.service()->setRecording(on); }
    Q_INVOKABLE int pendingSteps() const { return int(m_controller.pendingSteps()); }

private:
    qv::test::QmlServiceRig &m_rig;
    qv::DeviceSettingsController m_controller;
    qv::DeploymentSettings m_deployment;
    // m_dir must stay declared before m_markers: members are built in declaration order, and the
    // store's path is taken from this directory in its initializer.
    QTemporaryDir m_dir;
    qv::MarkerStore m_markers{m_dir.filePath(QStringLiteral("markers.sqlite"))};
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("settingsRig"), &m_settings);
    }

private:
    // Declared first, m_rig is built before, and destroyed after, the SettingsRig that keeps a
    // reference to it.
    qv::test::QmlServiceRig m_rig;
    SettingsRig m_settings{m_rig};
};

int main(int argc, char **argv)
{
    // Records the folder of this source so that Qt Test can locate test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    // The cases of this program live apart from the sign-in's cases in qml/.
    return quick_test_main_with_setup(argc, argv, "tst_qml_settings", qv::test::qmlTestDir("app/qmlsettings"), &setup);
}
#include "tst_qml_settings.moc"
