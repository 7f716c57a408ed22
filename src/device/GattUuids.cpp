/*
 * Defines one accessor per service and characteristic UUID. Each accessor returns a reference to a
 * function-local static that is built on its first call, so every UUID is parsed once and lazily.
 * Four-digit texts go through makeShortUUID and full texts through makeLongUUID. Both parse with
 * BleUuid::fromString, assert the shape in debug builds, and otherwise fall back to a
 * default-constructed BleUuid.
 */
#include "GattUuids.h"

namespace qv {

namespace {

// Every constant is written once, in the code; a malformed one would be a build-time mistake,
// so it stops the program in a debug build instead of comparing unequal to everything.
ble::BleUuid makeLongUUID(const char *text)
{
    const auto uuid = ble::BleUuid::fromString(QString::fromLatin1(text));
    // The length check requires the parsed UUID to print as 36 characters, as the hyphenated full
    // form does.
    Q_ASSERT(uuid && uuid->toString().size() == 36);
    // In a release build the assert is gone, so a malformed text yields a default-constructed
    // BleUuid instead of stopping the program.
    return uuid.value_or(ble::BleUuid());
}

} // namespace

// Exported, unlike makeLongUUID, so other code can build a short UUID from four hex digits; it
// returns a fresh value, not a cached reference.
ble::BleUuid makeShortUUID(const char *fourHexDigits)
{
    const QString text = QString::fromLatin1(fourHexDigits);
    // The text must be exactly four characters, and the parse below must also report a short UUID.
    Q_ASSERT(text.size() == 4);
    const auto uuid = ble::BleUuid::fromString(text);
    Q_ASSERT(uuid && uuid->isShort());
    return uuid.value_or(ble::BleUuid());
}

// Each expansion defines a named function whose static is initialised once, even under concurrent
// first calls, as C++ guarantees for function-local statics.
#define QV_SHORT_UUID(name, digits)                                                                \
    const ble::BleUuid &name()                                                                     \
    {                                                                                              \
        static const ble::BleUuid value = makeShortUUID(digits);                                   \
        return value;                                                                              \
    }
// The same accessor shape for full-length UUIDs.
#define QV_LONG_UUID(name, text)                                                                   \
    const ble::BleUuid &name()                                                                     \
    {                                                                                              \
        static const ble::BleUuid value = makeLongUUID(text);                                      \
        return value;                                                                              \
    }

// These names must match the declarations in GattUuids.h; the texts are checked only by the
// asserts above.
QV_SHORT_UUID(batteryServiceUUID, "180F")
QV_SHORT_UUID(currentTimeServiceUUID, "1805")
QV_SHORT_UUID(txPowerServiceUUID, "1804")
QV_SHORT_UUID(deviceInfoServiceUUID, "180A")
QV_SHORT_UUID(heartRateServiceUUID, "180D")
QV_LONG_UUID(legacyReadServiceUUID, "59462F12-9543-9999-12C8-58B459A2712D")
QV_LONG_UUID(legacyWriteServiceUUID, "60462F12-9543-9999-12C8-58B459A2712D")
QV_LONG_UUID(qor7ServiceUUID, "316B4A0E-9B21-0A9E-B649-C3646A7B894F")

QV_SHORT_UUID(batteryLevelCharUUID, "2A19")
QV_SHORT_UUID(currentTimeCharUUID, "2A2B")
QV_SHORT_UUID(txPowerLevelCharUUID, "2A07")
QV_SHORT_UUID(firmwareRevisionCharUUID, "2A26")
QV_SHORT_UUID(manufacturerNameCharUUID, "2A29")
QV_SHORT_UUID(modelNumberCharUUID, "2A24")
QV_SHORT_UUID(heartRateMeasurementCharUUID, "2A37")
QV_SHORT_UUID(bodySensorLocationCharUUID, "2A38")

QV_LONG_UUID(commandCharUUID, "5C3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(runningCharUUID, "5D3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(legacyDataCharUUID, "5F3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(looseElectrodeCharUUID, "6A3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(memoryCharUUID, "6B3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(respirationPhaseCharUUID, "6C3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(participantIdCharUUID, "6D3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(electrodeDistanceCharUUID, "6E3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(studyIdCharUUID, "6F3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(sessionNumberCharUUID, "703A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(remarkCharUUID, "713A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(blockSelectionCharUUID, "763A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(runningStatesCharUUID, "773A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(autoStopCharUUID, "783A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(qor7VitalsCharUUID, "793A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(qor7BeatCharUUID, "7A3A659E-897E-45E1-B016-007107C96DF7")
QV_LONG_UUID(qor7RawCharUUID, "326B4A0E-9B21-0A9E-B649-C3646A7B894F")
QV_LONG_UUID(qor7MetricsCharUUID, "336B4A0E-9B21-0A9E-B649-C3646A7B894F")
QV_LONG_UUID(qor7ControlCharUUID, "346B4A0E-9B21-0A9E-B649-C3646A7B894F")

#undef QV_SHORT_UUID
#undef QV_LONG_UUID

} // namespace qv
