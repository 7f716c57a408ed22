#pragma once

#include "DeviceTypes.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::devicestatus {

// One row of the "Device status" block. The tint is named ("red", "orange", "green", "gray",
// "blue", "secondary"); QML maps it with Theme.tint.
struct Row
{
    QString value;
    QString tint;
    bool low = false;
    bool operator==(const Row &) const = default;
};

// Rates are positive; callers refuse anything else before asking.
Row batteryRow(int percent, bool isEdaDevice, int batteryUsePerHour);

struct StorageInput
{
    bool isEdaDevice = false;
    bool allowErrorMessages = false; // false during the hold after the section appears
    bool hasMemoryText = false;      // the recorder's memory report has been read
    std::optional<std::int64_t> diskSize;
    std::optional<std::int64_t> diskFree;
    int diskUsePerHour = 205;
};
Row storageRow(const StorageInput &input);

QString profileText(DeviceProfile profile, DeviceTransport transport);
QString linkText(bool isEdaDevice, bool hasSignalChar, double rssi);

} // namespace qv::devicestatus
