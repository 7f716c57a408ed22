#include "AppInfo.h"
#include "AppState.h"
#include "BluetoothService.h"
#include "KeepAwake.h"
#include "Notifier.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"
#include "SystemSounds.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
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
    Q_PROPERTY(QObject *service READ service NOTIFY restarted)
    Q_PROPERTY(QObject *preferenceStore READ preferenceStore NOTIFY restarted)
    Q_PROPERTY(QObject *scheduler READ scheduler CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)

public:
    ~SimRig() override { tearDown(); }

    QObject *service() const { return m_service.get(); }
    QObject *preferenceStore() const { return m_preferences.get(); }
    QObject *scheduler() const { return const_cast<ManualScheduler *>(&m_scheduler); }
    QString footerText() const { return AppInfo::footerText(); }

    Q_INVOKABLE void restart(bool withRecorders)
    {
        tearDown();
        m_dir = std::make_unique<QTemporaryDir>();
        m_preferences = std::make_unique<Preferences>(m_dir->filePath(QStringLiteral("prefs.ini")));
        m_central = std::make_unique<ble::sim::SimulatedCentral>(m_scheduler);
        if (withRecorders) {
            for (const auto &config : ble::sim::defaultRecorderSet())
                m_central->addRecorder(config);
        }
        m_notifier = std::make_unique<Notifier>(m_scheduler);
        m_service = std::make_unique<BluetoothService>(m_scheduler, *m_central, *m_preferences, m_keepAwake, m_sounds,
                                                       *m_notifier, m_appState, SerialQueue::Mode::Inline);
        emit restarted();
    }
    // Drops everything the last restart built; the QML side must have let go of it first.
    Q_INVOKABLE void tearDown()
    {
        // Views of the last case are destroyed late (deferred deletion): let them go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_service.reset();
        m_notifier.reset();
        m_central.reset();
        m_preferences.reset();
        m_dir.reset();
    }
    Q_INVOKABLE void advance(double seconds) { m_scheduler.advance(seconds); }
    Q_INVOKABLE QStringList callsTo(const QString &call) const
    {
        QStringList out;
        if (!m_central)
            return out;
        for (const auto &entry : m_central->callLog()) {
            if (entry.call == call)
                out << entry.peripheral;
        }
        return out;
    }

signals:
    void restarted();

private:
    ManualScheduler m_scheduler;
    KeepAwake m_keepAwake;
    RecordingSystemSounds m_sounds;
    AppState m_appState;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ble::sim::SimulatedCentral> m_central;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<BluetoothService> m_service;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        // The views name these as their defaults; the cases hand the rig's objects over.
        engine->rootContext()->setContextProperty(QStringLiteral("deviceService"), static_cast<QObject *>(nullptr));
        engine->rootContext()->setContextProperty(QStringLiteral("preferences"), static_cast<QObject *>(nullptr));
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
    return quick_test_main_with_setup(argc, argv, "tst_qml_selectdevicesim", QUICK_TEST_SOURCE_DIR "sim", &setup);
}

#include "tst_qml_selectdevicesim.moc"
