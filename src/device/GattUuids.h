#pragma once

#include "BleUuid.h"

namespace qv {

// The recorders' GATT profile as this app knows it: one process-wide UUID per service and
// characteristic, built once on first use. The simulated recorder keeps its own table on
// purpose, so that a typo here cannot hide behind the same typo there.
//
// UUIDs compare by value: one UUID is one characteristic in whichever service it is found.

// A 16-bit UUID from its four hex digits ("180F"), on the Bluetooth base UUID.
ble::BleUuid makeShortUUID(const char *fourHexDigits);

// Services
const ble::BleUuid &batteryServiceUUID();     // 180F
const ble::BleUuid &currentTimeServiceUUID(); // 1805
const ble::BleUuid &txPowerServiceUUID();     // 1804
const ble::BleUuid &deviceInfoServiceUUID();  // 180A
const ble::BleUuid &heartRateServiceUUID();   // 180D
const ble::BleUuid &legacyReadServiceUUID();  // the recorder's read service
const ble::BleUuid &legacyWriteServiceUUID(); // the recorder's write service
const ble::BleUuid &qor7ServiceUUID();        // the QOR7 streaming service

// Standard characteristics
const ble::BleUuid &batteryLevelCharUUID();          // 2A19
const ble::BleUuid &currentTimeCharUUID();           // 2A2B
const ble::BleUuid &txPowerLevelCharUUID();          // 2A07
const ble::BleUuid &firmwareRevisionCharUUID();      // 2A26
const ble::BleUuid &manufacturerNameCharUUID();      // 2A29
const ble::BleUuid &modelNumberCharUUID();           // 2A24
const ble::BleUuid &heartRateMeasurementCharUUID();  // 2A37
const ble::BleUuid &bodySensorLocationCharUUID();    // 2A38

// The recorder's own characteristics
const ble::BleUuid &commandCharUUID();           // command and reply
const ble::BleUuid &runningCharUUID();           // recording on or off
const ble::BleUuid &legacyDataCharUUID();        // legacy block stream
const ble::BleUuid &looseElectrodeCharUUID();    // loose-electrode state
const ble::BleUuid &memoryCharUUID();            // SD-card memory text
const ble::BleUuid &respirationPhaseCharUUID();  // respiration phase
const ble::BleUuid &participantIdCharUUID();     // participant ID
const ble::BleUuid &electrodeDistanceCharUUID(); // electrode distance
const ble::BleUuid &studyIdCharUUID();           // study ID
const ble::BleUuid &sessionNumberCharUUID();     // session number
const ble::BleUuid &remarkCharUUID();            // remark
const ble::BleUuid &blockSelectionCharUUID();    // legacy block selection
const ble::BleUuid &runningStatesCharUUID();     // auto-start and auto-stop flags
const ble::BleUuid &autoStopCharUUID();          // auto-stop time
const ble::BleUuid &qor7VitalsCharUUID();        // QOR7 VITALS frames
const ble::BleUuid &qor7BeatCharUUID();          // QOR7 BEAT frames
const ble::BleUuid &qor7RawCharUUID();           // QOR7 RAW frames
const ble::BleUuid &qor7MetricsCharUUID();       // QOR7 METRICS frames
const ble::BleUuid &qor7ControlCharUUID();       // QOR7 control (commands)

} // namespace qv
