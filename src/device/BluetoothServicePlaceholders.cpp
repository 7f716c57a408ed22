// Operations that other concerns of the device service fill in. They exist now so that the
// observers, the reset and the central's delegate are wired; each moves to its own file
// (discovery, peripheral, commands, recording, alarms, stream) and leaves this one.
#include "BluetoothService.h"

#include "Logging.h"

namespace qv {

// ---- Stream session (BluetoothServiceStreamIngest.cpp) -----------------------------------------

void BluetoothService::resetStreamSessionState() {}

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
