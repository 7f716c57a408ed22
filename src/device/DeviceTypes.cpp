/*
 * Converts the device enums to and from their text forms through small constant lookup tables.
 * Each convertible enum has a table of value-name pairs: toText scans it for a value, and
 * fromTable scans it for an exact, case-sensitive name. DiscoveryScanMode has no table; its log
 * text is chosen directly, with an overload for a missing mode.
 */
#include "DeviceTypes.h"

#include <array>
#include <utility>

namespace qv {

namespace {

// The scan is linear and returns the first match. Text that matches no name, including a name in
// different case, gives nullopt.
template<typename E, std::size_t N>
std::optional<E> fromTable(const std::array<std::pair<E, const char *>, N> &table, const QString &text)
{
    for (const auto &[value, name] : table) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// A value missing from its table gives an empty string.
template<typename E, std::size_t N>
QString toText(const std::array<std::pair<E, const char *>, N> &table, E value)
{
    for (const auto &[v, name] : table) {
        if (v == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The names are spelled exactly as the enum cases, so rawValue and the parse functions undo each
// other.
constexpr std::array<std::pair<ConnectionStatus, const char *>, 5> kConnectionStatus{{
    {ConnectionStatus::connected, "connected"},
    {ConnectionStatus::disconnected, "disconnected"},
    {ConnectionStatus::scanning, "scanning"},
    {ConnectionStatus::connecting, "connecting"},
    {ConnectionStatus::error, "error"},
}};

constexpr std::array<std::pair<DeviceProfile, const char *>, 3> kDeviceProfile{{
    {DeviceProfile::kalo, "kalo"},
    {DeviceProfile::edaVorn, "edaVorn"},
    {DeviceProfile::unknown, "unknown"},
}};

constexpr std::array<std::pair<DeviceTransport, const char *>, 3> kDeviceTransport{{
    {DeviceTransport::legacyQor, "legacyQor"},
    {DeviceTransport::qor7Stream, "qor7Stream"},
    {DeviceTransport::unknown, "unknown"},
}};

// This table has no parse counterpart; it only serves caseName.
constexpr std::array<std::pair<CommandRouteResult, const char *>, 5> kCommandRouteResult{{
    {CommandRouteResult::sent, "sent"},
    {CommandRouteResult::unsupportedCapability, "unsupportedCapability"},
    {CommandRouteResult::missingCharacteristic, "missingCharacteristic"},
    {CommandRouteResult::missingPeripheral, "missingPeripheral"},
    {CommandRouteResult::invalidInput, "invalidInput"},
}};

} // namespace

QString rawValue(ConnectionStatus status) { return toText(kConnectionStatus, status); }
std::optional<ConnectionStatus> connectionStatusFromRawValue(const QString &text) { return fromTable(kConnectionStatus, text); }

QString logText(DiscoveryScanMode mode)
{
    // Any mode other than broad is logged as qor7Only.
    return mode == DiscoveryScanMode::broad ? QStringLiteral("broad") : QStringLiteral("qor7Only");
}

QString logText(const std::optional<DiscoveryScanMode> &mode)
{
    // A missing mode is logged as "unknown".
    return mode ? logText(*mode) : QStringLiteral("unknown");
}

QString rawValue(DeviceProfile profile) { return toText(kDeviceProfile, profile); }
std::optional<DeviceProfile> deviceProfileFromRawValue(const QString &text) { return fromTable(kDeviceProfile, text); }

QString rawValue(DeviceTransport transport) { return toText(kDeviceTransport, transport); }
std::optional<DeviceTransport> deviceTransportFromRawValue(const QString &text) { return fromTable(kDeviceTransport, text); }

QString caseName(CommandRouteResult result) { return toText(kCommandRouteResult, result); }

} // namespace qv
