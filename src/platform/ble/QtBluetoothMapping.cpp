/*
 * Stateless translations between QtBluetooth's types and the BLE interface: UUIDs in both
 * directions, host modes and scan errors to adapter states, controller and service errors to
 * BleError, and controller states to peripheral states. They also cover the GATT details the
 * backend needs: property bits, client configuration values, write lengths, scan filtering, device
 * identity and advertised services. No function keeps state, so they can be called in any order.
 */
#include "QtBluetoothMapping.h"

#include <algorithm>

namespace qv::ble {

// A string that does not parse falls back to a default-constructed BleUuid instead of failing, so
// callers that care must screen the result, as advertisedServices does.
BleUuid fromQtUuid(const QBluetoothUuid &uuid)
{
    // QUuid's text form is "{xxxxxxxx-...}"; our parser takes the bare 36 characters.
    return BleUuid::fromString(uuid.toString(QUuid::WithoutBraces)).value_or(BleUuid{});
}

QBluetoothUuid toQtUuid(const BleUuid &uuid)
{
    // The stored bytes are handed over as they are, and QUuid::fromRfc4122 reads them in RFC 4122
    // (big-endian) order.
    const auto &b = uuid.bytes();
    const QByteArray rfc4122(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
    return QBluetoothUuid(QUuid::fromRfc4122(rfc4122));
}

ManagerState managerStateFor(bool localDeviceValid, QBluetoothLocalDevice::HostMode mode)
{
    // An invalid local device wins over any host mode: the mode is not consulted at all.
    if (!localDeviceValid)
        return ManagerState::Unsupported;
    // Every mode except HostPoweredOff counts as powered on, whether connectable or discoverable.
    return mode == QBluetoothLocalDevice::HostPoweredOff ? ManagerState::PoweredOff : ManagerState::PoweredOn;
}

std::optional<ManagerState> managerStateForScanError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    using E = QBluetoothDeviceDiscoveryAgent;
    // Every enumerator is listed with no default, so a new one added to the enum shows up as a
    // switch warning instead of being silently mapped.
    switch (error) {
    case E::PoweredOffError:
        return ManagerState::PoweredOff;
    case E::InvalidBluetoothAdapterError:
    case E::UnsupportedPlatformError:
    case E::UnsupportedDiscoveryMethod:
        return ManagerState::Unsupported;
    case E::MissingPermissionsError:
    case E::LocationServiceTurnedOffError: // Android will not scan without location services
        return ManagerState::Unauthorized;
    // These say nothing lasting about the adapter and fall through to nullopt.
    case E::NoError:
    case E::InputOutputError:
    case E::UnknownError:
        break;
    }
    return std::nullopt;
}

std::optional<BleError> bleErrorForController(QLowEnergyController::Error error, bool wasConnected, const QString &text)
{
    using E = QLowEnergyController;
    if (error == E::NoError)
        return std::nullopt;
    BleError out;
    out.message = text;
    // Before the link existed the code is ignored: even AuthorizationError or
    // MissingPermissionsError becomes ConnectionFailed.
    if (!wasConnected) {
        out.code = BleError::Code::ConnectionFailed;
    } else {
        switch (error) {
        case E::RemoteHostClosedError:
        case E::ConnectionError:
        case E::NetworkError:
        case E::InvalidBluetoothAdapterError:
        case E::UnknownRemoteDeviceError:
            out.code = BleError::Code::PeripheralDisconnected;
            break;
        // Errors that do not name a loss of the link are reported as Unknown rather than as a
        // disconnect.
        case E::AuthorizationError:
        case E::MissingPermissionsError:
        case E::AdvertisingError:
        case E::UnknownError:
        case E::NoError:
            out.code = BleError::Code::Unknown;
            break;
        }
    }
    // The platform's text is kept when present; otherwise the numeric error code goes into the
    // message.
    if (out.message.isEmpty())
        out.message = QStringLiteral("Bluetooth error %1").arg(int(error));
    return out;
}

std::optional<BleError> bleErrorForService(QLowEnergyService::ServiceError error, const QString &text)
{
    using E = QLowEnergyService;
    BleError out;
    // NoError returns before any field is set; every other value picks a code here and gets a
    // message below.
    switch (error) {
    case E::NoError:
        return std::nullopt;
    case E::OperationError:
        out.code = BleError::Code::OperationFailed;
        break;
    case E::CharacteristicReadError:
        out.code = BleError::Code::ReadNotPermitted;
        break;
    case E::CharacteristicWriteError:
        out.code = BleError::Code::WriteNotPermitted;
        break;
    case E::DescriptorWriteError:
        // The only descriptor we write is the client configuration.
        out.code = BleError::Code::NotifyNotSupported;
        break;
    // A failed descriptor read has no code of its own and is reported like a general operation
    // failure.
    case E::DescriptorReadError:
        out.code = BleError::Code::OperationFailed;
        break;
    case E::UnknownError:
        out.code = BleError::Code::Unknown;
        break;
    }
    // Same fallback as for the controller: the platform's text if any, else a generic message
    // carrying the numeric code.
    out.message = text.isEmpty() ? QStringLiteral("GATT operation failed (%1)").arg(int(error)) : text;
    return out;
}

PeripheralState peripheralStateFor(QLowEnergyController::ControllerState state)
{
    using S = QLowEnergyController;
    // Discovery runs over a live link, so the discovering and discovered states count as connected
    // too; the unconnected and advertising states fall through to Disconnected.
    switch (state) {
    case S::ConnectingState:
        return PeripheralState::Connecting;
    case S::ConnectedState:
    case S::DiscoveringState:
    case S::DiscoveredState:
        return PeripheralState::Connected;
    case S::ClosingState:
        return PeripheralState::Disconnecting;
    case S::UnconnectedState:
    case S::AdvertisingState:
        break;
    }
    return PeripheralState::Disconnected;
}

unsigned characteristicPropertiesFromQt(QLowEnergyCharacteristic::PropertyTypes types)
{
    // Both follow the GATT property bits; keep only the ones the interface names.
    constexpr unsigned known = PropRead | PropWriteWithoutResponse | PropWrite | PropNotify | PropIndicate;
    // Any other flag Qt reports is dropped by the mask.
    return unsigned(types.toInt()) & known;
}

std::optional<QByteArray> clientConfigurationValue(bool enabled, unsigned properties)
{
    // Turning off always writes 00 00, even for a characteristic that offers neither notify nor
    // indicate.
    if (!enabled)
        return QByteArray("\x00\x00", 2);
    // Notify is preferred when a characteristic offers both; each value is the two-byte
    // little-endian configuration field.
    if (properties & PropNotify)
        return QByteArray("\x01\x00", 2);
    if (properties & PropIndicate)
        return QByteArray("\x02\x00", 2);
    return std::nullopt;
}

int maximumWriteLengthForMtu(int mtu)
{
    constexpr int defaultMtu = 23;
    constexpr int attHeader = 3;
    constexpr int maxAttributeValue = 512;
    // Example: an MTU of 0 or 23 gives 20, 185 gives 182, and 517 gives 514, which the cap cuts to
    // 512.
    if (mtu <= defaultMtu)
        return defaultMtu - attHeader;
    return std::min(mtu - attHeader, maxAttributeValue);
}

bool passesServiceFilter(const std::optional<QList<BleUuid>> &filter, const QList<BleUuid> &advertised)
{
    if (!filter || filter->isEmpty())
        return true;
    // Example: a filter of {A, B} passes a device advertising {B, C}, but not one advertising
    // nothing.
    return std::any_of(filter->begin(), filter->end(), [&](const BleUuid &u) { return advertised.contains(u); });
}

QString peripheralIdentifierFor(const QBluetoothDeviceInfo &info)
{
    const QBluetoothAddress address = info.address();
    // Both branches upper-case the text, so one device gives the same identifier whatever case the
    // platform prints.
    if (!address.isNull())
        return address.toString().toUpper();
    return info.deviceUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isLowEnergyDevice(const QBluetoothDeviceInfo &info)
{
    // Dual-mode devices, which carry the classic configuration as well, pass this bit test too.
    return info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration;
}

QList<BleUuid> advertisedServices(const QBluetoothDeviceInfo &info)
{
    QList<BleUuid> out;
    for (const QBluetoothUuid &u : info.serviceUuids()) {
        const BleUuid b = fromQtUuid(u);
        // UUIDs that failed to parse and repeats are skipped; the platform's order of first
        // appearance is kept.
        if (!b.isNull() && !out.contains(b))
            out.append(b);
    }
    return out;
}

} // namespace qv::ble
