#pragma once

#include "BleUuid.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qv::ble {

enum class ManagerState { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };
enum class PeripheralState { Disconnected, Connecting, Connected, Disconnecting };

struct BleError
{
    enum class Code { Unknown, ConnectionFailed, ConnectionTimeout, ConnectionCancelled, PeripheralDisconnected,
                      NotConnected, InvalidHandle, ReadNotPermitted, WriteNotPermitted, NotifyNotSupported,
                      OperationFailed };
    Code code = Code::Unknown;
    QString message;
};

enum CharacteristicProperty : unsigned {
    PropRead = 0x02,
    PropWriteWithoutResponse = 0x04,
    PropWrite = 0x08,
    PropNotify = 0x10,
    PropIndicate = 0x20,
};

class BlePeripheral;
struct BleService;
struct BleCharacteristic;
using PeripheralPtr = std::shared_ptr<BlePeripheral>;
using ServicePtr = std::shared_ptr<BleService>;
using CharacteristicPtr = std::shared_ptr<BleCharacteristic>;

// A characteristic as discovered. Its peripheral is held weakly; after a disconnect the backend
// refuses every call on it (the handle stays valid memory, so an old reference is harmless).
struct BleCharacteristic
{
    BleUuid uuid;
    BleUuid serviceUuid;
    unsigned properties = 0;
    QByteArray value;         // last value read or notified
    bool isNotifying = false;
    std::weak_ptr<BlePeripheral> peripheral;
    quint64 connectionEpoch = 0; // the connection it was discovered on (backend's business)
};

struct BleService
{
    BleUuid uuid;
    std::weak_ptr<BlePeripheral> peripheral;
    QList<CharacteristicPtr> characteristics;
    quint64 connectionEpoch = 0;
};

// A remote device. Objects are owned by the central and compared by identity: the same device
// keeps one object for the life of the central.
class BlePeripheral
{
public:
    explicit BlePeripheral(QString identifier) : m_identifier(std::move(identifier)) {}
    const QString &identifier() const { return m_identifier; }
    // GAP name; empty when unknown.
    QString name;
    PeripheralState state = PeripheralState::Disconnected;
    QList<ServicePtr> services; // discovered services of the current connection
    quint64 connectionEpoch = 0;

private:
    QString m_identifier;
};

struct Advertisement
{
    QString localName;
    bool connectable = true;
    QList<BleUuid> serviceUuids;
};

// What the central reports. Every callback is delivered on the main thread through the
// scheduler, never from inside a call on the central.
class BleCentralDelegate
{
public:
    virtual ~BleCentralDelegate() = default;
    virtual void centralDidUpdateState(ManagerState state) = 0;
    virtual void centralWillRestoreState(const QList<PeripheralPtr> &peripherals, const QList<BleUuid> &scanServices) = 0;
    virtual void centralDidDiscover(const PeripheralPtr &peripheral, const Advertisement &advertisement, int rssi) = 0;
    virtual void centralDidConnect(const PeripheralPtr &peripheral) = 0;
    virtual void centralDidFailToConnect(const PeripheralPtr &peripheral, const std::optional<BleError> &error) = 0;
    virtual void centralDidDisconnect(const PeripheralPtr &peripheral, const std::optional<BleError> &error) = 0;
    virtual void peripheralDidDiscoverServices(const PeripheralPtr &peripheral, const std::optional<BleError> &error) = 0;
    virtual void peripheralDidDiscoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                                      const std::optional<BleError> &error) = 0;
    virtual void peripheralDidUpdateValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic,
                                          const QByteArray &value, const std::optional<BleError> &error) = 0;
    virtual void peripheralDidReadRssi(const PeripheralPtr &peripheral, int rssi, const std::optional<BleError> &error) = 0;
};

// The Bluetooth LE central the device session talks to. Contract:
// - every connect() ends in exactly one centralDidConnect or centralDidFailToConnect;
//   cancelling a pending connect reports a failure; a connect while one is pending for the same
//   peripheral joins it (one report answers both);
// - calls on a peripheral that is not connected, or on characteristics of an earlier
//   connection, do nothing (a failed read reports an error value update);
// - callbacks are posted, never made from inside a call.
class BleCentral : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BleCentral() override = default;

    void setDelegate(BleCentralDelegate *delegate)
    {
        m_delegate = delegate;
        delegateChanged();
    }
    BleCentralDelegate *delegate() const { return m_delegate; }

    // Which backend this is, for the log ("simulated", "bluetooth").
    virtual QString backendName() const = 0;
    // The identifier under which state restoration runs; empty when not supported.
    virtual void setRestorationIdentifier(const QString &identifier) { m_restorationIdentifier = identifier; }
    QString restorationIdentifier() const { return m_restorationIdentifier; }

    virtual ManagerState state() const = 0;
    // services: nullopt scans for every device; allowDuplicates reports every advertisement.
    virtual void scanForPeripherals(const std::optional<QList<BleUuid>> &services, bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;

    virtual void connect(const PeripheralPtr &peripheral) = 0;
    virtual void cancelPeripheralConnection(const PeripheralPtr &peripheral) = 0;
    // Peripherals the system is connected to that this app may take over (by service).
    virtual QList<PeripheralPtr> retrieveConnectedPeripherals(const QList<BleUuid> &services) { Q_UNUSED(services); return {}; }

    virtual int maximumWriteValueLength(const PeripheralPtr &peripheral) const = 0;
    virtual void discoverServices(const PeripheralPtr &peripheral, const std::optional<QList<BleUuid>> &services) = 0;
    virtual void discoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                         const std::optional<QList<BleUuid>> &characteristics) = 0;
    virtual void readValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic) = 0;
    // Write with response; the response itself is not reported.
    virtual void writeValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic, const QByteArray &value) = 0;
    virtual void setNotifyValue(const PeripheralPtr &peripheral, bool enabled, const CharacteristicPtr &characteristic) = 0;
    virtual void readRssi(const PeripheralPtr &peripheral) = 0;

signals:
    // For logs and debug views only; the device session uses the delegate.
    void logLine(const QString &line);

protected:
    // Runs after every setDelegate. A backend posts its first state report from here, so that a
    // delegate set after construction still hears it (posted, never from inside setDelegate).
    virtual void delegateChanged() {}

private:
    BleCentralDelegate *m_delegate = nullptr;
    QString m_restorationIdentifier;
};

QString toString(ManagerState state);
QString toString(PeripheralState state);

} // namespace qv::ble
