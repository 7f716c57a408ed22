#include "StreamAdapter.h"

namespace qv {

// The adapters' subscription and decoding arrive with the stream ingest; until then they do
// nothing, so the device session can already hold and call them.

void LegacyQorAdapter::start(BluetoothService &) {}
void LegacyQorAdapter::stop(BluetoothService &) {}
void LegacyQorAdapter::ingest(const ble::BleUuid &, const QByteArray &, BluetoothService &) {}

void Qor7StreamAdapter::start(BluetoothService &) {}
void Qor7StreamAdapter::stop(BluetoothService &) {}
void Qor7StreamAdapter::ingest(const ble::BleUuid &, const QByteArray &, BluetoothService &) {}

} // namespace qv
