#include "BackgroundQueue.h"
#include "DeploymentSettings.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "PlotScaleSettings.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "TestSupport.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases `rig` (the device service on a fake central, with its preferences and manual
// clock), `deployment`, whose leader password is "Qor-Leader 13", `shared`: a marker store in a
// scratch folder and the chart settings the content view hands on, and `work`: the background
// queue the sign-in hashes on, run when a case says so.
class Shared : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::MarkerStore *markerStore READ markerStore CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *fastPlotScale READ fastPlotScale CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *slowPlotScale READ slowPlotScale CONSTANT)
    Q_PROPERTY(qv::LineWidthSettings *lineWidthSettings READ lineWidthSettings CONSTANT)
public:
    explicit Shared(const QString &folder) : m_store(folder + QStringLiteral("/markers.sqlite")) {}
    qv::MarkerStore *markerStore() { return &m_store; }
    static qv::PlotScaleSettings *fastPlotScale() { return &qv::fastPlotScale(); }
    static qv::PlotScaleSettings *slowPlotScale() { return &qv::slowPlotScale(); }
    static qv::LineWidthSettings *lineWidthSettings() { return &qv::sharedLineWidthSettings(); }

private:
    qv::MarkerStore m_store;
};

class Work : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BackgroundQueue *queue READ queue CONSTANT)
public:
    explicit Work(qv::test::QmlServiceRig &rig) : m_rig(rig), m_queue(*rig.scheduler(), qv::SerialQueue::Mode::Manual) {}
    qv::BackgroundQueue *queue() { return &m_queue; }
    // Work waiting to run.
    Q_INVOKABLE int queued() const { return int(m_queue.queue().queuedCount()); }
    // Runs what is queued and hands the answers back.
    Q_INVOKABLE void finish()
    {
        m_queue.queue().drain();
        m_rig.advance(0);
    }

private:
    qv::test::QmlServiceRig &m_rig;
    qv::BackgroundQueue m_queue;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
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
        engine->rootContext()->setContextProperty(QStringLiteral("work"), &m_work);
    }

private:
    QTemporaryDir m_dir;
    qv::DeploymentSettings m_deployment;
    qv::test::QmlServiceRig m_rig;
    Shared m_shared{m_dir.path()};
    Work m_work{m_rig};
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_app, Setup)
#include "tst_qml_app.moc"
