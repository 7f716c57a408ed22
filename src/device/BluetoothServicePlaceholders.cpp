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

// ---- Live stream, signal store and rendering (BluetoothServiceStream.cpp) ----------------------

void BluetoothService::clearStreamData() {}
void BluetoothService::renderTick() {}

// ---- Stand-ins for the ingest concern ----------------------------------------------------------
// The value handler and the recording control call these until the stream ingest provides them.

bool BluetoothService::handleStreamNotification(const ble::BleUuid &, const QByteArray &) { return false; }

void BluetoothService::clearSignalStore() {}

// ---- Beat model --------------------------------------------------------------------------------

void BluetoothService::resetBeatModelDeviceHeartRate()
{
    // With the shared beat model: hasValidDeviceHR false, lastDisplayedHR, hrSource and
    // hrStatusText none, averageHeartRate "N/A".
}

} // namespace qv
