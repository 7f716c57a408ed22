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
void BluetoothService::peripheralDidUpdateValue(const ble::PeripheralPtr &, const ble::CharacteristicPtr &,
                                                const QByteArray &, const std::optional<ble::BleError> &)
{
}
void BluetoothService::peripheralDidReadRssi(const ble::PeripheralPtr &, int, const std::optional<ble::BleError> &) {}

// ---- Commands and block selection (BluetoothServiceCommands.cpp) -------------------------------

void BluetoothService::updateLegacyBlockRequests() {}
void BluetoothService::viewProcessedActiveWritten(bool) {}

// ---- Alarms (BluetoothServiceAlarms.cpp) -------------------------------------------------------

void BluetoothService::evaluateDeviceAlarms(bool) {}

// ---- Live stream, signal store and rendering (BluetoothServiceStream.cpp) ----------------------

void BluetoothService::startDataStream() {}
void BluetoothService::stopDataStream() {}
void BluetoothService::renderTick() {}

// ---- Beat model --------------------------------------------------------------------------------

void BluetoothService::resetBeatModelDeviceHeartRate()
{
    // With the shared beat model: hasValidDeviceHR false, lastDisplayedHR, hrSource and
    // hrStatusText none, averageHeartRate "N/A".
}

} // namespace qv
