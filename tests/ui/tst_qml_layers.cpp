// Every modal layer of the app against the same rules (tests/ui/qmllayers): presses inside
// stay inside, Escape cancels, Tab stays in, the focus comes back. `rig` gives each case a fresh
// device service on a fake central, a marker store and what the settings page needs.
#include "DeploymentSettings.h"
#include "DeviceSettingsController.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "QmlWarnings.h"
#include "ServiceRig.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include <memory>

// Links the app's QML plugin statically, so its QML module can be imported without loading a
// plugin from disk.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Exposed to QML as `rig`. The properties backed by the rig, store or controller are null until
// the first restart and signal `restarted`, so QML bindings fetch the new objects after each
// restart. `deployment` and `lineWidth` are CONSTANT because they are not replaced by a restart.
class LayerRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service NOTIFY restarted)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore NOTIFY restarted)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler NOTIFY restarted)
    Q_PROPERTY(qv::KeepAwake *keepAwake READ keepAwake NOTIFY restarted)
    Q_PROPERTY(qv::MarkerStore *markerStore READ markerStore NOTIFY restarted)
    Q_PROPERTY(qv::DeviceSettingsController *deviceSettings READ deviceSettings NOTIFY restarted)
    Q_PROPERTY(qv::DeploymentSettings *deployment READ deployment CONSTANT)
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth CONSTANT)

public:
    // Releases the controller, store and rig in the same order as a QML-triggered teardown.
    ~LayerRig() override { tearDown(); }

    BluetoothService *service() const { return m_rig ? m_rig->service.get() : nullptr; }
    Preferences *preferenceStore() const { return m_rig ? &m_rig->preferences : nullptr; }
    Scheduler *scheduler() const { return m_rig ? &m_rig->scheduler : nullptr; }
    KeepAwake *keepAwake() const { return m_rig ? &m_rig->keepAwake : nullptr; }
    MarkerStore *markerStore() const { return m_store.get(); }
    DeviceSettingsController *deviceSettings() const { return m_controller.get(); }
    DeploymentSettings *deployment() { return &m_deployment; }
    static LineWidthSettings *lineWidth() { return &sharedLineWidthSettings(); }

    // A fresh service, connected or not, and an empty marker store.
    Q_INVOKABLE void restart(bool connected)
    {
        // Drops the previous controller, store and rig before building new ones, so two services
        // never exist side by side.
        tearDown();
        m_rig = std::make_unique<test::ServiceRig>();
        m_rig->service->setDeviceTransport(DeviceTransport::legacyQor);
        m_rig->service->setPeripheralStatus(connected ? ConnectionStatus::connected : ConnectionStatus::disconnected);
        // The marker database lives in the new rig's `dir`, so each restart opens a store file in
        // that rig's directory.
        m_store = std::make_unique<MarkerStore>(m_rig->dir.filePath(QStringLiteral("data/markers.sqlite")));
        // The controller is given references to the rig's scheduler and service, so it has to be
        // destroyed before `m_rig`; `tearDown` keeps that order.
        m_controller = std::make_unique<DeviceSettingsController>(m_rig->scheduler, *m_rig->service);
        // Emitted only after every object is in place, so QML reading the properties in response
        // sees a complete set.
        emit restarted();
    }
    Q_INVOKABLE void tearDown()
    {
        // Runs the deletions already queued with deleteLater now, while the service, store and
        // controller still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Controller first, because it holds references into the rig; the rig goes last.
        m_controller.reset();
        m_store.reset();
        m_rig.reset();
    }
    // Uses `m_rig` without a check, so `restart` must have been called first.
    Q_INVOKABLE void advance(double seconds) { m_rig->scheduler.advance(seconds); }
    // What reached the recorder: the values written to the central, as text.
    Q_INVOKABLE QStringList written() const
    {
        // Empty before any restart; otherwise one entry per write to the fake central, in the
        // order recorded, with the bytes decoded as UTF-8.
        QStringList out;
        if (m_rig)
            for (const auto &w : m_rig->central.writes)
                out << QString::fromUtf8(w.value);
        return out;
    }
    // Reports 0 when no store exists yet.
    Q_INVOKABLE int markerCount() const { return m_store ? int(m_store->markers().size()) : 0; }

signals:
    void restarted();

private:
    std::unique_ptr<test::ServiceRig> m_rig;
    std::unique_ptr<MarkerStore> m_store;
    std::unique_ptr<DeviceSettingsController> m_controller;
    // A plain member, so it keeps its state across restarts.
    DeploymentSettings m_deployment;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // Called by Qt Quick Test once the engine exists, before any QML test case is loaded.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Lets imports resolve modules placed under the resource root.
        engine->addImportPath(QStringLiteral("qrc:/"));
        qv::test::failOnQmlWarnings(engine);
        // `m_rig` is a member of this object, which `main` keeps alive for the whole run.
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
    }
    // Runs after all QML cases, so the last case's rig does not outlive the test run.
    void cleanupTestCase() { m_rig.tearDown(); }

private:
    LayerRig m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    // Runs every QML test in the `ui/qmllayers` test directory and calls `setup`'s slots along the
    // way.
    return quick_test_main_with_setup(argc, argv, "tst_qml_layers", qv::test::qmlTestDir("ui/qmllayers"), &setup);
}

#include "tst_qml_layers.moc"
