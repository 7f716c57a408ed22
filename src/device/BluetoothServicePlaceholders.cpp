// Operations that other concerns of the device service fill in. They exist now so that the
// observers, the reset and the central's delegate are wired; each moves to its own file
// (discovery, peripheral, commands, recording, alarms, stream) and leaves this one.
#include "BluetoothService.h"

#include "Logging.h"

namespace qv {

// ---- Peripheral delegate (BluetoothServicePeripheral.cpp) --------------------------------------
// Until the GATT handling arrives these only drop the reports of a peripheral that is no longer
// the current one.

void BluetoothService::peripheralDidDiscoverServices(const ble::PeripheralPtr &peripheral, const std::optional<ble::BleError> &)
{
    if (!isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote() << QStringLiteral("Ignoring services for stale peripheral %1")
                                                  .arg(peripheral ? peripheral->identifier() : QString());
        return;
    }
}
void BluetoothService::peripheralDidDiscoverCharacteristics(const ble::PeripheralPtr &peripheral, const ble::ServicePtr &,
                                                            const std::optional<ble::BleError> &)
{
    if (!isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote() << QStringLiteral("Ignoring characteristics for stale peripheral %1")
                                                  .arg(peripheral ? peripheral->identifier() : QString());
        return;
    }
}
void BluetoothService::peripheralDidUpdateValue(const ble::PeripheralPtr &peripheral, const ble::CharacteristicPtr &,
                                                const QByteArray &, const std::optional<ble::BleError> &)
{
    if (!isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote() << QStringLiteral("Ignoring value update for stale peripheral %1")
                                                  .arg(peripheral ? peripheral->identifier() : QString());
        return;
    }
}
void BluetoothService::peripheralDidReadRssi(const ble::PeripheralPtr &peripheral, int rssi, const std::optional<ble::BleError> &)
{
    if (isCurrentPeripheral(peripheral))
        setRssi(rssi);
}

// ---- Command channel (BluetoothServiceCommands.cpp) --------------------------------------------

CommandRouteResult BluetoothService::sendCommand(const QString &text, const ble::CharacteristicPtr &characteristic)
{
    // One-character commands go out unframed; the full framing comes with the command channel.
    if (text.isEmpty())
        return CommandRouteResult::invalidInput;
    ble::CharacteristicPtr target = characteristic;
    if (!target)
        target = m_deviceTransport == DeviceTransport::qor7Stream ? (qor7ControlChar ? qor7ControlChar : sendCommandChar)
                                                                  : (sendCommandChar ? sendCommandChar : qor7ControlChar);
    return writeCommandData(text.toUtf8(), QOR_WritePeripheral, target);
}

// ---- Recording control (BluetoothServiceRecording.cpp) -----------------------------------------

void BluetoothService::resetOnDeviceChange() {}

// ---- Stream session (BluetoothServiceStreamIngest.cpp) -----------------------------------------

void BluetoothService::resetStreamSessionState() {}

// ---- Commands and block selection (BluetoothServiceCommands.cpp) -------------------------------

void BluetoothService::updateLegacyBlockRequests() {}
void BluetoothService::viewProcessedActiveWritten(bool) {}

// ---- Alarms (BluetoothServiceAlarms.cpp) -------------------------------------------------------

void BluetoothService::evaluateDeviceAlarms(bool) {}

// ---- Live stream, signal store and rendering (BluetoothServiceStream.cpp) ----------------------

void BluetoothService::startDataStream() {}
void BluetoothService::stopDataStream() {}
void BluetoothService::clearStreamData() {}
void BluetoothService::renderTick() {}

// ---- Beat model --------------------------------------------------------------------------------

void BluetoothService::resetBeatModelDeviceHeartRate()
{
    // With the shared beat model: hasValidDeviceHR false, lastDisplayedHR, hrSource and
    // hrStatusText none, averageHeartRate "N/A".
}

} // namespace qv
