/*
 * Turns raw recorder readings into the text, tint name and low flag of each device status row,
 * plus the profile and link strings. The functions are pure: DeviceStatusModel calls them on every
 * property read, and equal inputs give equal rows.
 */
#include "DeviceStatusRules.h"

#include "RecordInfoRules.h"

#include <algorithm>
#include <cmath>

namespace qv::devicestatus {

Row batteryRow(int percent, bool isEdaDevice, int batteryUsePerHour)
{
    Row row;
    // The alarm looks at the figure alone, whatever the device.
    row.low = percent >= 0 && percent <= 11;
    if (isEdaDevice) {
        row.value = QStringLiteral("Not available on EDA Vorn");
        row.tint = QStringLiteral("gray");
        return row;
    }
    // Any figure outside 0..100, such as 200 or -1, reads as not yet known.
    if (percent < 0 || percent > 100) {
        row.value = QStringLiteral("Checking...");
        row.tint = QStringLiteral("gray");
        return row;
    }
    // Integer division floors the estimate: 37% at 4 per hour gives 9h.
    const int hours = batteryUsePerHour > 0 ? std::max(percent / batteryUsePerHour, 0) : 0;
    row.value = QString::number(percent) + QStringLiteral("%  \u2022  est. ") + QString::number(hours)
        + QStringLiteral("h left");
    // Boundaries: 20 and below is red, 21 to 40 is orange, 41 and up is green.
    row.tint = percent <= 20 ? QStringLiteral("red") : percent <= 40 ? QStringLiteral("orange") : QStringLiteral("green");
    return row;
}

Row storageRow(const StorageInput &in)
{
    Row row;
    if (in.isEdaDevice) {
        row.value = QStringLiteral("Not exposed on EDA Vorn firmware yet");
        row.tint = QStringLiteral("gray");
        return row;
    }
    // A size below 1 counts as unknown. A free value of 0 counts as known, meaning the card is
    // full.
    const bool sizeKnown = in.diskSize && *in.diskSize >= 1;
    const bool freeKnown = in.diskFree && *in.diskFree >= 0;
    const auto freePercent = recordinfo::freePercentFloor(in.diskSize, in.diskFree);
    // low is true only when a free percentage can be computed and is below 10.
    row.low = freePercent && *freePercent < 10;

    if (sizeKnown && freeKnown) {
        const double used = *recordinfo::usedShare(in.diskSize, in.diskFree);
        const auto usedWhole = std::int64_t(used);
        // The used share is truncated to a whole number: 89.9 counts as 89 and is orange. 90 and
        // up, or no free space at all, is red; below 75 is green.
        row.tint = (*in.diskFree == 0 || usedWhole >= 90) ? QStringLiteral("red")
            : usedWhole < 75                               ? QStringLiteral("green")
                                                           : QStringLiteral("orange");
    } else {
        // With size or free unknown, the tint is gray during the hold and red once errors may
        // show.
        row.tint = in.allowErrorMessages ? QStringLiteral("red") : QStringLiteral("gray");
    }

    // Message precedence: the hold wins first, then a missing memory report, then an unknown size,
    // then an unknown free value.
    if (!in.hasMemoryText || !sizeKnown || !freeKnown) {
        if (!in.allowErrorMessages)
            row.value = QStringLiteral("Checking...");
        else if (!in.hasMemoryText)
            row.value = QStringLiteral("Card data unavailable");
        else if (!sizeKnown)
            row.value = QStringLiteral("No SD card detected");
        else
            row.value = QStringLiteral("Card read error");
        return row;
    }
    if (*in.diskFree == 0) {
        row.value = QStringLiteral("SD card is full");
        return row;
    }
    const double used = *recordinfo::usedShare(in.diskSize, in.diskFree);
    // The shown free figure is 100 minus the truncated used share, so 12.7 used shows 88. Hours
    // use integer division: 4100 free at 205 per hour gives 20h.
    const auto shown = 100 - std::min<std::int64_t>(100, std::int64_t(used));
    const auto hours = in.diskUsePerHour > 0 ? std::max<std::int64_t>(*in.diskFree / in.diskUsePerHour, 0) : 0;
    row.value = QString::number(shown) + QStringLiteral("% \u2022 est. ") + QString::number(hours) + QStringLiteral("h left");
    return row;
}

QString profileText(DeviceProfile profile, DeviceTransport transport)
{
    QString name;
    switch (profile) {
    case DeviceProfile::kalo:
        name = QStringLiteral("Kalo");
        break;
    case DeviceProfile::edaVorn:
        name = QStringLiteral("EDA Vorn");
        break;
    case DeviceProfile::unknown:
        name = QStringLiteral("Unknown");
        break;
    }
    QString transportName;
    switch (transport) {
    case DeviceTransport::legacyQor:
        transportName = QStringLiteral("Legacy QOR");
        break;
    case DeviceTransport::qor7Stream:
        transportName = QStringLiteral("QOR7 Stream");
        break;
    case DeviceTransport::unknown:
        transportName = QStringLiteral("Unknown");
        break;
    }
    return name + QStringLiteral(" \u2022 ") + transportName;
}

QString linkText(bool isEdaDevice, bool hasSignalChar, double rssi)
{
    // An EDA device that has a signal characteristic falls through and shows its number.
    if (isEdaDevice && !hasSignalChar)
        return QStringLiteral("Not available on EDA Vorn");
    const auto whole = std::int64_t(rssi);
    // A reading of 100 is shown as waiting rather than as 100 dBm. Fractions truncate toward zero,
    // so -67.8 shows -67.
    if (whole == 100)
        return QStringLiteral("Waiting...");
    return QString::number(whole) + QStringLiteral(" dBm");
}

} // namespace qv::devicestatus
