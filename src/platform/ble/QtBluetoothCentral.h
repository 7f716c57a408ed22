#pragma once

#include "AdvertisementBook.h"
#include "BleCentral.h"
#include "Scheduler.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QLowEnergyCharacteristic>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

namespace qv::ble {

// True when the machine has a Bluetooth adapter that QtBluetooth can use (on Linux this also
// needs the BlueZ daemon). The app entry uses the simulated recorders when it answers false.
bool hasBluetoothAdapter();

// The central over QtBluetooth: BlueZ on Linux, the platform's own stack on macOS, Windows,
// Android and iOS. One QLowEnergyController per connection.
//
// What QtBluetooth 6.4 cannot do, and how this backend copes:
// - it cannot filter a scan by service: the filter is applied here, to the services a device
//   has advertised so far;
// - it cannot read the RSSI of a connected device: readRssi answers with the last advertised
//   value (said once in the log);
// - it has no state restoration: restorationIdentifier() stays empty and a restoration report
//   carries no peripherals.
// A connect to a device that is connecting already joins that attempt; a connect to a
// connected device reports it connected again. A connect while the adapter is not powered on
// fails at once, so the caller is never left waiting. The scheduler must outlive the central.
class QtBluetoothCentral final : public BleCentral
{
    Q_OBJECT
public:
    // A link that neither comes up nor fails within this time is reported as timed out.
    static constexpr double kConnectTimeoutSeconds = 20.0;
    // Pause before a scan that stopped with an error is started again.
    static constexpr double kScanRetrySeconds = 2.0;

    explicit QtBluetoothCentral(Scheduler &scheduler, QObject *parent = nullptr);
    ~QtBluetoothCentral() override;

    QString backendName() const override { return QStringLiteral("bluetooth"); }
    void setRestorationIdentifier(const QString &identifier) override;

    ManagerState state() const override { return m_state; }
    void scanForPeripherals(const std::optional<QList<BleUuid>> &services, bool allowDuplicates) override;
    void stopScan() override;
    bool isScanning() const override { return m_scanRequested; }

    void connect(const PeripheralPtr &peripheral) override;
    void cancelPeripheralConnection(const PeripheralPtr &peripheral) override;

    int maximumWriteValueLength(const PeripheralPtr &peripheral) const override;
    void discoverServices(const PeripheralPtr &peripheral, const std::optional<QList<BleUuid>> &services) override;
    void discoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                 const std::optional<QList<BleUuid>> &characteristics) override;
    void readValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic) override;
    void writeValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic, const QByteArray &value) override;
    void setNotifyValue(const PeripheralPtr &peripheral, bool enabled, const CharacteristicPtr &characteristic) override;
    void readRssi(const PeripheralPtr &peripheral) override;

private:
    // Tests without an adapter feed advertisements and adapter states through it.
    friend class QtBluetoothCentralProbe;
    using Filter = std::optional<QList<BleUuid>>;

    struct ServiceEntry
    {
        ServicePtr service;
        QPointer<QLowEnergyService> qt;
        std::vector<std::pair<QLowEnergyCharacteristic, CharacteristicPtr>> characteristics;
        QList<Filter> pendingDiscoveries;
        QList<CharacteristicPtr> pendingReads; // oldest first, to name the one a read error is about
    };

    struct Connection
    {
        PeripheralPtr peripheral;
        QLowEnergyController *controller = nullptr;
        quint64 epoch = 0;
        bool connected = false;
        bool servicesKnown = false;
        QList<Filter> pendingServiceRequests;
        std::vector<std::unique_ptr<ServiceEntry>> services;
        std::optional<BleError> lastError;
        std::unique_ptr<WorkItem> timeout;
    };

    struct CallTarget
    {
        Connection *connection = nullptr;
        ServiceEntry *service = nullptr;
        QLowEnergyCharacteristic characteristic;
    };

    void note(QtMsgType type, const QString &text);
    void deliver(std::function<void(BleCentralDelegate &)> call);
    void setState(ManagerState state);

    void startAgent();
    void onAgentError(int error);
    void onDeviceInfo(const QBluetoothDeviceInfo &info);

    Connection *connectionFor(quint64 epoch);
    Connection *connectedConnectionFor(const PeripheralPtr &peripheral) const;
    std::optional<CallTarget> targetFor(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic) const;
    ServiceEntry *serviceEntry(Connection &connection, const BleUuid &uuid);
    ServiceEntry *ensureServiceEntry(Connection &connection, const QBluetoothUuid &uuid);
    CharacteristicPtr characteristicFor(ServiceEntry &entry, const QLowEnergyCharacteristic &qc) const;

    void onControllerConnected(quint64 epoch);
    void onControllerDisconnected(quint64 epoch);
    void onControllerError(quint64 epoch, int error);
    void onServicesDiscovered(quint64 epoch);
    void resolveServiceRequests(Connection &connection, const std::optional<BleError> &error);
    void resolveCharacteristicRequests(Connection &connection, ServiceEntry &entry, const std::optional<BleError> &error);
    void onServiceState(quint64 epoch, const BleUuid &service, int state);
    void onServiceError(quint64 epoch, const BleUuid &service, int error);
    void onValue(quint64 epoch, const BleUuid &service, const QLowEnergyCharacteristic &qc, const QByteArray &value, bool isRead);
    void onDescriptorWritten(quint64 epoch, const BleUuid &service, const QLowEnergyDescriptor &descriptor, const QByteArray &value);

    // Sets up the connection's bookkeeping and controller, without asking the stack yet.
    QLowEnergyController *beginConnection(const PeripheralPtr &peripheral);
    // Ends a connection with its one report: a failed connect while it was pending, a
    // disconnect once it was up. The controller is let go at once.
    void endConnection(quint64 epoch, const std::optional<BleError> &error);

    Scheduler &m_scheduler;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    ManagerState m_state = ManagerState::Unknown;
    QBluetoothLocalDevice *m_localDevice = nullptr;

    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    bool m_scanRequested = false;
    WorkItem m_scanRestart;
    QString m_lastScanError;
    AdvertisementBook m_book;
    QHash<QString, QBluetoothDeviceInfo> m_deviceInfos;

    std::map<QString, std::unique_ptr<Connection>> m_connections; // by peripheral identifier
    quint64 m_nextEpoch = 0;
    CharacteristicPtr m_readInCall;
    bool m_rssiLimitLogged = false;
    bool m_restorationLogged = false;
};

} // namespace qv::ble
