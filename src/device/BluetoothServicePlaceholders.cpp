// Operations that other concerns of the device service fill in. They exist now so that the
// observers, the reset and the central's delegate are wired; each moves to its own file
// (discovery, peripheral, commands, recording, alarms, stream) and leaves this one.
#include "BluetoothService.h"

namespace qv {

// ---- Discovery and connection (BluetoothServiceDiscovery.cpp) ----------------------------------

void BluetoothService::centralDidUpdateState(ble::ManagerState) {}
void BluetoothService::centralWillRestoreState(const QList<ble::PeripheralPtr> &, const QList<ble::BleUuid> &) {}
void BluetoothService::centralDidDiscover(const ble::PeripheralPtr &, const ble::Advertisement &, int) {}
void BluetoothService::centralDidConnect(const ble::PeripheralPtr &) {}
void BluetoothService::centralDidFailToConnect(const ble::PeripheralPtr &, const std::optional<ble::BleError> &) {}
void BluetoothService::centralDidDisconnect(const ble::PeripheralPtr &, const std::optional<ble::BleError> &) {}

// ---- Peripheral delegate (BluetoothServicePeripheral.cpp) --------------------------------------

void BluetoothService::peripheralDidDiscoverServices(const ble::PeripheralPtr &, const std::optional<ble::BleError> &) {}
void BluetoothService::peripheralDidDiscoverCharacteristics(const ble::PeripheralPtr &, const ble::ServicePtr &,
                                                            const std::optional<ble::BleError> &)
{
}
void BluetoothService::peripheralDidReadRssi(const ble::PeripheralPtr &, int, const std::optional<ble::BleError> &) {}

// ---- Commands and block selection (BluetoothServiceCommands.cpp) -------------------------------

void BluetoothService::updateLegacyBlockRequests() {}
void BluetoothService::viewProcessedActiveWritten(bool) {}

// ---- Live stream, signal store and rendering (BluetoothServiceStream.cpp) ----------------------

void BluetoothService::clearStreamData() {}
void BluetoothService::renderTick() {}

// ---- Stand-ins for the identity, command and ingest concerns -----------------------------------
// The recording and stream control call these; each is replaced by its own concern's version.

CommandRouteResult BluetoothService::sendCommand(const QString &text, const ble::CharacteristicPtr &characteristic)
{
    if (text.isEmpty())
        return CommandRouteResult::invalidInput;
    QString framed = text;
    if (m_deviceTransport != DeviceTransport::qor7Stream && text.size() > 1 && !text.at(0).isDigit()
        && !text.startsWith(QLatin1Char('!')))
        framed = QLatin1Char('!') + text + QLatin1Char(';');
    return writeCommandData(framed.toUtf8(), QOR_WritePeripheral, characteristic ? characteristic : commandCharacteristic());
}

ble::CharacteristicPtr BluetoothService::commandCharacteristic() const
{
    if (m_deviceTransport == DeviceTransport::qor7Stream)
        return qor7ControlChar ? qor7ControlChar : sendCommandChar;
    return sendCommandChar ? sendCommandChar : qor7ControlChar;
}

void BluetoothService::refreshDeviceIdentity() {}

void BluetoothService::handleHwSclReply(const QString &) {}

StreamAdapter &BluetoothService::activeStreamAdapter()
{
    switch (m_deviceTransport) {
    case DeviceTransport::legacyQor:
        return legacyStreamAdapter;
    case DeviceTransport::qor7Stream:
        return qor7StreamAdapter;
    case DeviceTransport::unknown:
        break;
    }
    if (m_deviceCapabilities.supportsQor7Streaming)
        return qor7StreamAdapter;
    return legacyStreamAdapter;
}

bool BluetoothService::isKaloDevice() const
{
    if (m_deviceTransport == DeviceTransport::legacyQor || m_deviceProfile == DeviceProfile::kalo)
        return true;
    if (m_deviceTransport == DeviceTransport::qor7Stream || m_deviceProfile == DeviceProfile::edaVorn)
        return false;
    return DataChar || sendBlockChar;
}

bool BluetoothService::handleStreamNotification(const ble::BleUuid &, const QByteArray &) { return false; }

void BluetoothService::clearSignalStore() {}

// ---- Beat model --------------------------------------------------------------------------------

void BluetoothService::resetBeatModelDeviceHeartRate()
{
    // With the shared beat model: hasValidDeviceHR false, lastDisplayedHR, hrSource and
    // hrStatusText none, averageHeartRate "N/A".
}

} // namespace qv
