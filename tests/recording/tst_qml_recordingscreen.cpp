#include "QmlWarnings.h"
#include "SimulatedScreenRig.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// The recording screen's Qt Quick cases (tests/recording/qml) on the simulated recorders: `rig` is a
// SimulatedScreenRig on the manual clock.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
    }
    void cleanupTestCase() { m_rig.tearDown(); }

private:
    qv::test::SimulatedScreenRig m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_recordingscreen, Setup)

#include "tst_qml_recordingscreen.moc"
