/*
 * Runs the onboarding QML cases with a setup object that, once the engine exists, writes a
 * deployment file holding a leader password hash into a temporary folder, loads it, and hands the
 * loaded settings and a service rig to QML as context properties. Both are members of the setup,
 * so they outlast every case.
 */
#include "DeploymentSettings.h"
#include "QmlServiceRig.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases `rig` (the device service with its preferences) and `deployment`, whose
// leader password is "Qor-Leader 13".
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
        // The import path lets the engine find QML modules that are bundled in the resource system
        // under qrc:/.
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("deployment"), &m_deployment);
    }

private:
    QTemporaryDir m_dir;
    qv::DeploymentSettings m_deployment;
    qv::test::QmlServiceRig m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_onboarding, Setup)
#include "tst_qml_onboarding.moc"
