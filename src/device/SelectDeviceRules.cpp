/*
 * Implements the device-selection screen's pure rules in selectdevice and wraps them as static
 * methods of the QML singleton SelectDeviceRules. The wrappers turn QVariant inputs into optionals
 * through optionalText. They turn absent results into empty strings or NoSwipe, so QML never
 * receives an optional.
 */
#include "SelectDeviceRules.h"

#include <cmath>

namespace qv {

namespace selectdevice {

EdgeSwipe edgeSwipe(bool sidebarHidden, double startX, double dx, double dy)
{
    constexpr double edgeWidth = 28.0;
    constexpr double sidebarReach = 320.0;
    constexpr double swipeDistance = 70.0;
    // Dominance is checked first: dx 80 with dy 80 gives None whatever the start point.
    if (std::abs(dy) >= std::abs(dx))
        return EdgeSwipe::None;
    // A hidden sidebar, start x 10 and dx 90 give ShowSidebar; a dx of exactly 70 does not,
    // because the comparisons are strict.
    if (sidebarHidden && startX <= edgeWidth && dx > swipeDistance)
        return EdgeSwipe::ShowSidebar;
    // A shown sidebar, start x 300 and dx -80 give HideSidebar; a start x of 330 gives None.
    if (!sidebarHidden && startX <= sidebarReach && dx < -swipeDistance)
        return EdgeSwipe::HideSidebar;
    return EdgeSwipe::None;
}

QString recoveryReasonText(const std::optional<QString> &reason)
{
    if (!reason)
        return QStringLiteral("n/a");
    QString text = *reason;
    text.replace(QLatin1Char('-'), QLatin1Char(' '));
    return text.trimmed();
}

std::optional<QString> discoveryStatusLine(bool scanning, int scanRecoveryCount, const std::optional<QString> &reason)
{
    if (!scanning)
        return std::nullopt;
    // Count 2 with reason "no-hits" gives "Auto-retry: 2 • no hits"; an absent reason shows "n/a".
    if (scanRecoveryCount > 0)
        return QStringLiteral("Auto-retry: ") + QString::number(scanRecoveryCount) + QStringLiteral(" \u2022 ") + recoveryReasonText(reason);
    return QStringLiteral("Still scanning\u2026");
}

QString defaultDeviceLine(const std::optional<QString> &selectedDeviceName)
{
    return QStringLiteral("Default Device: ") + selectedDeviceName.value_or(QStringLiteral("none"));
}

QString signalStrengthText(const QVariant &signalStrength)
{
    if (!signalStrength.isValid() || signalStrength.isNull())
        return QString();
    bool ok = false;
    const double value = signalStrength.toDouble(&ok);
    // A value that does not convert to a number is shown as its own text.
    if (!ok)
        return signalStrength.toString();
    // Whole numbers as integers; anything else with the digits it needs.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace selectdevice

// An exact, case-sensitive match of the status text.
bool SelectDeviceRules::isScanning(const QString &peripheralStatus) { return peripheralStatus == QLatin1String("scanning"); }

QString SelectDeviceRules::statusLine(const QString &peripheralStatus, int scanRecoveryCount, const QVariant &lastScanRecoveryReason)
{
    return selectdevice::discoveryStatusLine(isScanning(peripheralStatus), scanRecoveryCount,
                                             selectdevice::optionalText(lastScanRecoveryReason))
        .value_or(QString());
}

QString SelectDeviceRules::defaultDeviceLine(const QVariant &selectedDeviceName)
{
    return selectdevice::defaultDeviceLine(selectdevice::optionalText(selectedDeviceName));
}

QString SelectDeviceRules::signalStrengthText(const QVariant &signalStrength) { return selectdevice::signalStrengthText(signalStrength); }

QString SelectDeviceRules::optionalText(const QVariant &value) { return selectdevice::optionalText(value).value_or(QString()); }

int SelectDeviceRules::edgeSwipe(bool sidebarHidden, double startX, double dx, double dy)
{
    // Maps the internal enum onto the Q_ENUM values that QML compares against.
    switch (selectdevice::edgeSwipe(sidebarHidden, startX, dx, dy)) {
    case selectdevice::EdgeSwipe::ShowSidebar:
        return ShowSidebar;
    case selectdevice::EdgeSwipe::HideSidebar:
        return HideSidebar;
    case selectdevice::EdgeSwipe::None:
        break;
    }
    return NoSwipe;
}

} // namespace qv
