/*
 * Hands out the stream's BLE UUIDs. Each is parsed once, on first call, into a function-local
 * static and returned by reference, so callers may keep the reference.
 */
#include "StreamAdapter.h"

namespace qv::streamuuids {

const ble::BleUuid &legacyData()
{
    static const ble::BleUuid uuid = ble::BleUuid::of("5F3A659E-897E-45E1-B016-007107C96DF7");
    return uuid;
}

const ble::BleUuid &qor7Raw()
{
    static const ble::BleUuid uuid = ble::BleUuid::of("326B4A0E-9B21-0A9E-B649-C3646A7B894F");
    return uuid;
}

const ble::BleUuid &qor7Metrics()
{
    static const ble::BleUuid uuid = ble::BleUuid::of("336B4A0E-9B21-0A9E-B649-C3646A7B894F");
    return uuid;
}

} // namespace qv::streamuuids
