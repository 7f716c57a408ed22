// Operations that other concerns of the device service fill in. They exist now so that the
// observers, the reset and the central's delegate are wired; each moves to its own file
// (discovery, peripheral, commands, recording, alarms, stream) and leaves this one.
#include "BluetoothService.h"

#include "Logging.h"

namespace qv {

// ---- Peripheral delegate (BluetoothServicePeripheral.cpp) --------------------------------------
// Until the GATT handling arrives these only drop the reports of a peripheral that is no longer
// the current one.

void BluetoothService::peripheralDidUpdateValue(const ble::PeripheralPtr &peripheral, const ble::CharacteristicPtr &,
                                                const QByteArray &, const std::optional<ble::BleError> &)
{
    if (!isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote() << QStringLiteral("Ignoring value update for stale peripheral %1")
                                                  .arg(peripheral ? peripheral->identifier() : QString());
        return;
    }
}

// ---- Recording control (BluetoothServiceRecording.cpp) -----------------------------------------

void BluetoothService::resetOnDeviceChange() {}

// ---- Stream session (BluetoothServiceStreamIngest.cpp) -----------------------------------------

void BluetoothService::resetStreamSessionState() {}

// ---- Alarms (BluetoothServiceAlarms.cpp) -------------------------------------------------------

void BluetoothService::evaluateDeviceAlarms(bool) {}

// ---- Live stream, signal store and rendering (BluetoothServiceStream.cpp) ----------------------

void BluetoothService::startDataStream() {}
void BluetoothService::stopDataStream() {}
void BluetoothService::clearStreamData() {}

// ---- Beat model --------------------------------------------------------------------------------

void BluetoothService::resetBeatModelDeviceHeartRate()
{
    // With the shared beat model: hasValidDeviceHR false, lastDisplayedHR, hrSource and
    // hrStatusText none, averageHeartRate "N/A".
}

} // namespace qv
