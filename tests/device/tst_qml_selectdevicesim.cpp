#include "AppInfo.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "PlotScaleSettings.h"
#include "QmlWarnings.h"
#include "SimulatedServiceRig.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// The app's device service on the simulated recorders, all on a manual clock that the QML cases
// drive: `rig.restart(true)` builds a fresh world (with the default recorders, or none), then
// `rig.advance(seconds)` lets time pass.
class SimRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service NOTIFY restarted)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore NOTIFY restarted)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler NOTIFY restarted)
    Q_PROPERTY(qv::MarkerStore *markerStore READ markerStore NOTIFY restarted)
    Q_PROPERTY(qv::KeepAwake *keepAwake READ keepAwake NOTIFY restarted)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
    // The connected screen's charts.
    Q_PROPERTY(qv::PlotScaleSettings *fastPlotScale READ fastPlotScale CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *slowPlotScale READ slowPlotScale CONSTANT)
    Q_PROPERTY(qv::LineWidthSettings *lineWidthSettings READ lineWidthSettings CONSTANT)

public:
    ~SimRig() override { tearDown(); }

    BluetoothService *service() const { return m_rig ? m_rig->service.get() : nullptr; }
    Preferences *preferenceStore() const { return m_rig ? &m_rig->preferences : nullptr; }
    Scheduler *scheduler() const { return m_rig ? &m_rig->scheduler : nullptr; }
    MarkerStore *markerStore() const { return m_markerStore.get(); }
    KeepAwake *keepAwake() const { return m_rig ? &m_rig->keepAwake : nullptr; }
    QString footerText() const { return AppInfo::footerText(); }
    static PlotScaleSettings *fastPlotScale() { return &qv::fastPlotScale(); }
    static PlotScaleSettings *slowPlotScale() { return &qv::slowPlotScale(); }
    static LineWidthSettings *lineWidthSettings() { return &sharedLineWidthSettings(); }

    Q_INVOKABLE void restart(bool withRecorders)
    {
        tearDown();
        m_rig = std::make_unique<test::SimulatedServiceRig>();
        if (withRecorders) {
            for (const auto &config : ble::sim::defaultRecorderSet())
                m_rig->central.addRecorder(config);
        }
        m_markerStore = std::make_unique<MarkerStore>(m_rig->dir.filePath(QStringLiteral("data/markers.sqlite")));
        m_rig->start(SerialQueue::Mode::Inline);
        emit restarted();
    }
    // Drops everything the last restart built; the QML side must have let go of it first.
    Q_INVOKABLE void tearDown()
    {
        // Views of the last case are destroyed late (deferred deletion): let them go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_markerStore.reset();
        m_rig.reset();
    }
    Q_INVOKABLE void advance(double seconds)
    {
        if (m_rig)
            m_rig->scheduler.advance(seconds);
    }
    Q_INVOKABLE QStringList callsTo(const QString &call) const
    {
        QStringList out;
        if (!m_rig)
            return out;
        for (const auto &entry : m_rig->central.callLog()) {
            if (entry.call == call)
                out << entry.peripheral;
        }
        return out;
    }

signals:
    void restarted();

private:
    std::unique_ptr<test::SimulatedServiceRig> m_rig;
    std::unique_ptr<MarkerStore> m_markerStore;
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
    }
    void cleanupTestCase() { m_rig.tearDown(); }

private:
    SimRig m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    // The cases of this program live apart from the stub-service cases in qml/.
    return quick_test_main_with_setup(argc, argv, "tst_qml_selectdevicesim", qv::test::qmlTestDir("device/qmlsim"), &setup);
}

#include "tst_qml_selectdevicesim.moc"
