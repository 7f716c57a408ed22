// The timed measurement in Qt Quick: opened from the record-info panel's timer button, against the device service and a simulated Kalo on the manual clock, with the
// wall clock set per case; and the tappable slider on its own.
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

namespace {
const QString kalo = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
}

// `rig.restart(hour)` builds a fresh world at that hour of the wall clock: a Kalo, keep-awake and
// recorded sounds; `rig.connectKalo()` connects to it.
class TimerScreenRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service NOTIFY restarted)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore NOTIFY restarted)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler NOTIFY restarted)
    Q_PROPERTY(qv::KeepAwake *keepAwake READ keepAwake NOTIFY restarted)
    // Chart snapshots published since the last resetSnapshots().
    Q_PROPERTY(int snapshots READ snapshots)

public:
    ~TimerScreenRig() override { tearDown(); }

    BluetoothService *service() const { return m_rig ? m_rig->service.get() : nullptr; }
    Preferences *preferenceStore() const { return m_rig ? &m_rig->preferences : nullptr; }
    Scheduler *scheduler() const { return m_rig ? &m_rig->scheduler : nullptr; }
    KeepAwake *keepAwake() const { return m_rig ? &m_rig->keepAwake : nullptr; }
    int snapshots() const { return m_snapshots; }

    Q_INVOKABLE void restart(int hour)
    {
        tearDown();
        m_rig = std::make_unique<test::SimulatedServiceRig>();
        m_rig->scheduler.setWallClock(QDateTime(QDate(2026, 3, 2), QTime(hour, 0)));
        m_recorder = &m_rig->central.addRecorder(test::SimulatedServiceRig::recorder(kalo, QStringLiteral("V2-0417")));
        BluetoothService &s = m_rig->start(SerialQueue::Mode::Inline);
        connect(&s, &BluetoothService::chartSnapshotChanged, this, [this] { ++m_snapshots; });
        m_rig->scheduler.advance(0.5);
        emit restarted();
    }
    // Connects to the Kalo as a tap on its row does, once the screens are up.
    Q_INVOKABLE bool connectKalo()
    {
        BluetoothService &s = *m_rig->service;
        s.setSelectedDeviceName(QStringLiteral("V2-0417"));
        s.connectToDevice(kalo);
        m_rig->scheduler.advance(3.0);
        return s.peripheralStatus() == ConnectionStatus::connected;
    }
    Q_INVOKABLE void tearDown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_recorder = nullptr;
        m_rig.reset();
    }
    Q_INVOKABLE void advance(double seconds) { m_rig->scheduler.advance(seconds); }
    Q_INVOKABLE bool startRecording()
    {
        m_rig->service->startRecording();
        m_rig->scheduler.advance(4.0);
        return m_rig->service->recording();
    }
    Q_INVOKABLE QStringList recorderMarkers() const { return m_recorder ? m_recorder->markers() : QStringList(); }
    Q_INVOKABLE QVariantList played() const
    {
        QVariantList out;
        for (int id : m_rig->sounds.played())
            out << id;
        return out;
    }
    Q_INVOKABLE void clearSounds() { m_rig->sounds.clear(); }
    Q_INVOKABLE void resetSnapshots() { m_snapshots = 0; }

signals:
    void restarted();

private:
    std::unique_ptr<test::SimulatedServiceRig> m_rig;
    ble::sim::SimulatedRecorder *m_recorder = nullptr;
    int m_snapshots = 0;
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
    TimerScreenRig m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_qml_timerview", qv::test::qmlTestDir("markers/qmltimer"), &setup);
}

#include "tst_qml_timerview.moc"
