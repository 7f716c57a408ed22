// The peripheral side of the GATT profile: which characteristics each service is asked for,
// which reference keeps each service's peripheral and each characteristic, what is read and
// subscribed to at discovery, and the stale-peripheral check every peripheral callback shares.
#include "BluetoothService.h"

#include "GattUuids.h"
#include "Logging.h"

namespace qv {

namespace {

constexpr double kBlockRequestDelay = 0.2; // after the block-selection characteristic is found
constexpr double kHwSclProbeDelay = 3.0;   // after characteristic discovery

} // namespace

QString BluetoothService::formatPeripheralIdentifier(const ble::PeripheralPtr &peripheral)
{
    return peripheral ? peripheral->identifier() : QString();
}

QString BluetoothService::formatCharacteristicUUID(const ble::CharacteristicPtr &characteristic)
{
    return characteristic ? characteristic->uuid.toString() : QString();
}

void BluetoothService::peripheralDidDiscoverServices(const ble::PeripheralPtr &peripheral,
                                                     const std::optional<ble::BleError> &)
{
    handleDiscoveredServices(peripheral);
}

void BluetoothService::peripheralDidDiscoverCharacteristics(const ble::PeripheralPtr &peripheral,
                                                            const ble::ServicePtr &service,
                                                            const std::optional<ble::BleError> &)
{
    handleDiscoveredCharacteristics(peripheral, service);
}

void BluetoothService::peripheralDidReadRssi(const ble::PeripheralPtr &peripheral, int rssi,
                                             const std::optional<ble::BleError> &)
{
    // Polled every two seconds by the live view: a stale answer is dropped without a log line.
    if (isCurrentPeripheral(peripheral))
        setRssi(rssi);
}

void BluetoothService::handleDiscoveredServices(const ble::PeripheralPtr &p)
{
    if (!isCurrentPeripheral(p)) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Ignoring services for stale peripheral %1").arg(formatPeripheralIdentifier(p));
        return;
    }

    auto ask = [this, &p](const ble::ServicePtr &service, std::optional<QList<ble::BleUuid>> characteristics) {
        if (m_centralManager)
            m_centralManager->discoverCharacteristics(p, service, characteristics);
    };

    // The tests run in this order; the first match wins.
    for (const ble::ServicePtr &service : p->services) {
        if (!service)
            continue;
        const ble::BleUuid &uuid = service->uuid;
        discoveredServiceUUIDs.insert(uuid);
        if (uuid == batteryServiceUUID()) {
            ask(service, QList<ble::BleUuid>{batteryLevelCharUUID()});
            BatteryPeripheral = p;
        } else if (uuid == currentTimeServiceUUID()) {
            ask(service, QList<ble::BleUuid>{currentTimeCharUUID()});
            TimePeripheral = p;
        } else if (uuid == txPowerServiceUUID()) {
            ask(service, QList<ble::BleUuid>{txPowerLevelCharUUID()});
            SignalPeripheral = p;
        } else if (uuid == deviceInfoServiceUUID()) {
            ask(service, QList<ble::BleUuid>{firmwareRevisionCharUUID(), manufacturerNameCharUUID(),
                                             modelNumberCharUUID()});
            DevInfoPeripheral = p;
        } else if (uuid == legacyReadServiceUUID()) {
            ask(service, QList<ble::BleUuid>{runningCharUUID(), respirationPhaseCharUUID(), legacyDataCharUUID(),
                                             memoryCharUUID(), looseElectrodeCharUUID(), participantIdCharUUID(),
                                             electrodeDistanceCharUUID(), studyIdCharUUID(), sessionNumberCharUUID(),
                                             remarkCharUUID(), qor7VitalsCharUUID(), qor7BeatCharUUID()});
            QOR_ReadPeripheral = p;
        } else if (uuid == legacyWriteServiceUUID()) {
            // Later firmware adds characteristics here; every one is read and logged.
            ask(service, std::nullopt);
            QOR_WritePeripheral = p;
        } else if (uuid == qor7ServiceUUID()) {
            ask(service, QList<ble::BleUuid>{qor7RawCharUUID(), qor7MetricsCharUUID(), qor7ControlCharUUID(),
                                             commandCharUUID(), runningCharUUID(), participantIdCharUUID(),
                                             studyIdCharUUID(), sessionNumberCharUUID(), remarkCharUUID()});
            QOR_ReadPeripheral = p;
            QOR_WritePeripheral = p;
        } else if (uuid == heartRateServiceUUID()) {
            // Never asked for, but handled when the platform reports it.
            ask(service, QList<ble::BleUuid>{heartRateMeasurementCharUUID(), bodySensorLocationCharUUID()});
        } else {
            qCDebug(lcBleConnection).noquote() << QStringLiteral("Unhandled service %1").arg(uuid.toString());
        }
    }

    refreshDeviceIdentity();

    // A recorder found recording (after a reconnect) streams again at once.
    if (recording()) {
        if (!dataStreamActive)
            startDataStream();
    } else if (livedata() && !dataStreamActive) {
        startDataStream();
    }
}

void BluetoothService::handleDiscoveredCharacteristics(const ble::PeripheralPtr &p, const ble::ServicePtr &service)
{
    if (!isCurrentPeripheral(p)) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Ignoring characteristics for stale peripheral %1").arg(formatPeripheralIdentifier(p));
        return;
    }

    ble::BleCentral *central = m_centralManager;
    auto subscribe = [central, &p](const ble::CharacteristicPtr &c) {
        if (central)
            central->setNotifyValue(p, true, c);
    };

    const QList<ble::CharacteristicPtr> characteristics = service ? service->characteristics
                                                                   : QList<ble::CharacteristicPtr>{};
    for (const ble::CharacteristicPtr &c : characteristics) {
        if (!c)
            continue;
        const ble::BleUuid &uuid = c->uuid;
        discoveredCharacteristicUUIDs.insert(uuid);
        // Every characteristic is read once, known or not.
        if (central)
            central->readValue(p, c);

        if (uuid == batteryLevelCharUUID()) {
            batterySensorChar = c;
            subscribe(c);
        } else if (uuid == modelNumberCharUUID()) {
            modelNumberStringChar = c;
        } else if (uuid == manufacturerNameCharUUID()) {
            manufactureNameStringChar = c;
        } else if (uuid == firmwareRevisionCharUUID()) {
            firmwareRevisionStringChar = c;
        } else if (uuid == bodySensorLocationCharUUID()) {
            bodySensorLocationChar = c;
        } else if (uuid == heartRateMeasurementCharUUID()) {
            heartRateMeasurmentChar = c;
            subscribe(c);
        } else if (uuid == memoryCharUUID()) {
            MemoryAvailableOnCardChar = c;
            subscribe(c);
        } else if (uuid == runningCharUUID()) {
            RunningChar = c;
            subscribe(c);
        } else if (uuid == participantIdCharUUID()) {
            PP_IDChar = c;
        } else if (uuid == electrodeDistanceCharUUID()) {
            ElectrodeDistanceChar = c;
        } else if (uuid == studyIdCharUUID()) {
            StudyIDChar = c;
        } else if (uuid == sessionNumberCharUUID()) {
            SessionNrChar = c;
        } else if (uuid == legacyDataCharUUID()) {
            // The legacy stream adapter subscribes when the stream starts.
            DataChar = c;
        } else if (uuid == respirationPhaseCharUUID()) {
            PP_Phase = c;
        } else if (uuid == commandCharUUID()) {
            sendCommandChar = c;
            // Replies come as notifications or indications where the firmware offers them.
            if (c->properties & (ble::PropNotify | ble::PropIndicate)) {
                subscribe(c);
                qCDebug(lcBleCommand).noquote() << QStringLiteral("Enabled notifications for sendCommandChar");
            }
        } else if (uuid == blockSelectionCharUUID()) {
            sendBlockChar = c;
            if (recording() || livedata())
                m_blockRequestWorkItem.arm(kBlockRequestDelay, [this] { updateLegacyBlockRequests(); });
        } else if (uuid == runningStatesCharUUID()) {
            runningStatesChar = c;
        } else if (uuid == autoStopCharUUID()) {
            autostopChar = c;
        } else if (uuid == currentTimeCharUUID()) {
            // Its notifications are switched with the stream.
            currentTimeChar = c;
        } else if (uuid == remarkCharUUID()) {
            remarkChar = c;
        } else if (uuid == looseElectrodeCharUUID()) {
            // Notifications follow the recording state.
            setLooseElectrodeDetectionChar(c);
        } else if (uuid == qor7RawCharUUID()) {
            qor7RawChar = c;
        } else if (uuid == qor7MetricsCharUUID()) {
            qor7MetricsChar = c;
        } else if (uuid == qor7ControlCharUUID()) {
            qor7ControlChar = c;
        } else if (uuid == qor7VitalsCharUUID()) {
            qor7VitalsChar = c;
            subscribe(c);
        } else if (uuid == qor7BeatCharUUID()) {
            qor7BeatChar = c;
            subscribe(c);
        } else if (uuid == txPowerLevelCharUUID()) {
            signalChar = c;
            subscribe(c);
        } else {
            qCDebug(lcBleConnection).noquote() << QStringLiteral("Unhandled characteristic %1 for service %2")
                                                      .arg(formatCharacteristicUUID(c),
                                                           service ? service->uuid.toString() : QString());
        }
    }

    refreshDeviceIdentity();
    if (hardwareSclRemembered()) {
        setSclRecieved(true);
        refreshDeviceIdentity();
    }

    // Ask an older recorder whether it carries the skin-conductance circuit. This runs after
    // every service's characteristics; the first run that knows the command characteristic arms
    // the probe, and it is armed again only after the probe cleared its flag.
    if (!sclRecieved() && !didProbeHwSclThisConnection && sendCommandChar
        && deviceTransport() != DeviceTransport::qor7Stream) {
        didProbeHwSclThisConnection = true;
        m_hwSclProbeWorkItem.arm(kHwSclProbeDelay, [this] { hwSclProbeFirstStep(); });
    }
}

} // namespace qv
