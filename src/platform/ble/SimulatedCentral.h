#pragma once

#include "BleCentral.h"
#include "Scheduler.h"
#include "SimulatedRecorder.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace qv::ble::sim {

// The Bluetooth LE central over simulated recorders. It keeps the central's contract: every
// report comes from the scheduler (never from inside a call), every connect ends in exactly one
// connected or failed report at the connect's own deadline on the clock (a connect while one is
// pending for the same peripheral joins it), cancelling a pending connect reports a failure
// (unless the recorder's script makes the cancel come too late), and after a disconnect the old
// services and characteristics refuse every call (a refused read reports an error value update;
// other refused calls only enter the log).
class SimulatedCentral final : public BleCentral, private RecorderLink
{
    Q_OBJECT
public:
    // One entry of the call log that tests read.
    struct LogEntry
    {
        double time = 0;      // scheduler seconds
        QString call;         // "scan", "stopScan", "connect", "cancel", "discoverServices",
                              // "discoverCharacteristics", "read", "write", "notify", "readRssi",
                              // "refused" and the reports ("didConnect", "didFailToConnect", ...)
        QString peripheral;   // identifier
        BleUuid characteristic;
        QByteArray bytes;     // written value
        QString detail;
    };

    explicit SimulatedCentral(Scheduler &scheduler, QObject *parent = nullptr);
    ~SimulatedCentral() override;

    // --- BleCentral
    QString backendName() const override { return QStringLiteral("simulated"); }
    ManagerState state() const override { return m_state; }
    void scanForPeripherals(const std::optional<QList<BleUuid>> &services, bool allowDuplicates) override;
    void stopScan() override;
    bool isScanning() const override { return m_scanning; }
    void connect(const PeripheralPtr &peripheral) override;
    void cancelPeripheralConnection(const PeripheralPtr &peripheral) override;
    QList<PeripheralPtr> retrieveConnectedPeripherals(const QList<BleUuid> &services) override;
    int maximumWriteValueLength(const PeripheralPtr &peripheral) const override;
    void discoverServices(const PeripheralPtr &peripheral, const std::optional<QList<BleUuid>> &services) override;
    void discoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                 const std::optional<QList<BleUuid>> &characteristics) override;
    void readValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic) override;
    void writeValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic, const QByteArray &value) override;
    void setNotifyValue(const PeripheralPtr &peripheral, bool enabled, const CharacteristicPtr &characteristic) override;
    void readRssi(const PeripheralPtr &peripheral) override;

    // --- scripting
    Scheduler &scheduler() const { return m_scheduler; }
    // The adapter's state; a change is reported. Leaving powered-on ends the scan, fails pending
    // connects and reports the live links as disconnected.
    void setAdapterState(ManagerState state);
    // A recorder appears (it advertises from now on while it is switched on and in range).
    SimulatedRecorder &addRecorder(const RecorderConfig &config);
    // A recorder disappears for good; a live link to it drops.
    void removeRecorder(const QString &identifier);
    SimulatedRecorder *recorder(const QString &identifier) const;
    QList<SimulatedRecorder *> recorders() const;
    // The peripheral object the app sees for a recorder (one per recorder for the central's life).
    PeripheralPtr peripheral(const QString &identifier) const;
    // State restoration: when the app registers a restoration identifier, the central reports
    // these recorders (already connected by the system) and the scan services that were running,
    // before its first state report.
    void setRestorableState(const QStringList &connectedIdentifiers, const QList<BleUuid> &scanServices);

    const QList<LogEntry> &callLog() const { return m_log; }
    void clearLog() { m_log.clear(); }
    // Values written to a characteristic of a recorder, in order.
    QList<QByteArray> writes(const QString &identifier, const BleUuid &characteristic) const;
    // Names of the logged calls, in order (for a quick look in tests).
    QStringList calls(const QString &call = {}) const;
    // Delegate callbacks delivered so far.
    std::uint64_t deliveredCount() const { return m_delivered; }

protected:
    void delegateChanged() override;

private:
    struct Entry;

    Entry *entryFor(const PeripheralPtr &peripheral) const;
    Entry *entryFor(const QString &identifier) const;
    Entry *entryOf(const SimulatedRecorder &recorder) const;
    void bringUp(Entry &e);
    void log(const QString &call, const QString &peripheral, const QString &detail = {},
             const BleUuid &characteristic = {}, const QByteArray &bytes = {});
    // Posts a delegate call; `task` runs only while this central lives.
    void deliver(double delay, std::function<void(BleCentralDelegate &)> call);
    // A report made at once: only from an item of the clock, never from inside a call of the app.
    void reportNow(const std::function<void(BleCentralDelegate &)> &call);
    void later(double delay, Task task);
    void deliverInitialReports();
    void startAdvertising(Entry &e);
    void advertise(Entry &e);
    bool matchesScan(const Entry &e) const;
    void establish(Entry &e);
    void teardown(Entry &e, const std::optional<BleError> &error, bool report);
    // `now`: from the clock's own item, reported in this turn; else posted.
    void failPending(Entry &e, const BleError &error, bool now = false);
    bool isLive(const Entry &e, const PeripheralPtr &peripheral) const;
    bool isLive(const Entry &e, const PeripheralPtr &peripheral, const ServicePtr &service) const;
    bool isLive(const Entry &e, const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic) const;
    bool anyNotifying(const Entry &e, const BleUuid &characteristic) const;

    void recorderNotify(SimulatedRecorder &recorder, const BleUuid &characteristic, const QByteArray &value) override;
    void recorderDroppedLink(SimulatedRecorder &recorder, const BleError &error) override;

    Scheduler &m_scheduler;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    ManagerState m_state = ManagerState::PoweredOn;
    bool m_initialReported = false;
    bool m_scanning = false;
    std::optional<QList<BleUuid>> m_scanServices;
    bool m_scanDuplicates = false;
    std::uint64_t m_scanCycle = 0;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QStringList m_restorable;
    QList<BleUuid> m_restorableScan;
    QList<LogEntry> m_log;
    std::uint64_t m_delivered = 0;
    std::uint64_t m_rssiNoise = 0;
};

// The recorders the app shows when it runs without an adapter (or with --ble=simulated): a Kalo,
// a Kalo without the skin-conductance circuit, an EDA Vorn, and one unrelated device that only
// "Show all discovered devices" lists.
QList<RecorderConfig> defaultRecorderSet();

// Puts a recorder in the state its alarms are about: battery 8 % and card 300 of 7600 MB (below
// the alarm levels), an electrode loose.
void startWithAlarms(SimulatedRecorder &recorder);

} // namespace qv::ble::sim

namespace qv::ble {
// The simulated central with the default recorder set, for the app.
// recordingAtPowerOn: every recorder records from the moment it is switched on, as if its own
// button had started it.
// alarms: every recorder starts with a low battery, a nearly full card and a loose electrode,
// so that the alarms can be seen.
std::unique_ptr<BleCentral> createSimulatedCentral(Scheduler &scheduler, bool recordingAtPowerOn = false,
                                                   bool alarms = false);
} // namespace qv::ble
