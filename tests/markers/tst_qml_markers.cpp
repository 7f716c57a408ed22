// The marker pop-up in Qt Quick against the device service and a simulated Kalo on the manual
// clock, with a marker store in a scratch data folder.
#include "MarkerStore.h"
#include "QmlWarnings.h"
#include "SimulatedServiceRig.h"
#include "StreamDataLock.h"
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

// `rig.restart()` builds a fresh world: an empty marker store and a connected Kalo.
class MarkerRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service NOTIFY restarted)
    Q_PROPERTY(qv::MarkerStore *store READ store NOTIFY restarted)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore NOTIFY restarted)

public:
    ~MarkerRig() override { tearDown(); }

    BluetoothService *service() const { return m_rig ? m_rig->service.get() : nullptr; }
    MarkerStore *store() const { return m_store.get(); }
    Preferences *preferenceStore() const { return m_rig ? &m_rig->preferences : nullptr; }

    Q_INVOKABLE void restart()
    {
        tearDown();
        m_rig = std::make_unique<test::SimulatedServiceRig>();
        m_recorder = &m_rig->central.addRecorder(test::SimulatedServiceRig::recorder(kalo, QStringLiteral("V2-0417")));
        m_store = std::make_unique<MarkerStore>(m_rig->dir.filePath(QStringLiteral("data/markers.sqlite")));
        BluetoothService &s = m_rig->start(SerialQueue::Mode::Inline);
        m_rig->scheduler.advance(0.5);
        s.connectToDevice(kalo);
        m_rig->scheduler.advance(2.0);
        emit restarted();
    }
    Q_INVOKABLE void tearDown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_store.reset();
        m_recorder = nullptr;
        m_rig.reset();
    }
    Q_INVOKABLE void advance(double seconds) { m_rig->scheduler.advance(seconds); }
    Q_INVOKABLE void startRecording()
    {
        m_rig->service->startRecording();
        m_rig->scheduler.advance(4.0);
    }
    // The marker texts the recorder received, in order.
    Q_INVOKABLE QStringList recorderMarkers() const { return m_recorder ? m_recorder->markers() : QStringList(); }
    // The commands the recorder received, as sent.
    Q_INVOKABLE QStringList recorderCommands() const { return m_recorder ? m_recorder->commands() : QStringList(); }
    // The marker records that came back in the stream, as "text" or "text (phase n)".
    Q_INVOKABLE QStringList streamedMarkers() const
    {
        QStringList out;
        std::lock_guard lock(streamDataLock());
        for (const I_block &b : m_rig->service->totalIdata)
            out << (m_rig->service->phaseCounters.contains(b.MarkerText)
                        ? QStringLiteral("%1 (phase %2)").arg(b.MarkerText).arg(b.phaseIndex)
                        : b.MarkerText);
        return out;
    }

signals:
    void restarted();

private:
    std::unique_ptr<test::SimulatedServiceRig> m_rig;
    ble::sim::SimulatedRecorder *m_recorder = nullptr;
    std::unique_ptr<MarkerStore> m_store;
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
    MarkerRig m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_qml_markers", qv::test::qmlTestDir("markers/qml"), &setup);
}

#include "tst_qml_markers.moc"
