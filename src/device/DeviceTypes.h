#pragma once

#include "BleCentral.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qv {

// Text forms are named rawValue/caseName/logText rather than toString, so that QtTest's
// toString (found by argument-dependent lookup in QCOMPARE) stays usable for these enums.

// State of the link as the screens show it. Raw values are the case names.
enum class ConnectionStatus { connected, disconnected, scanning, connecting, error };
QString rawValue(ConnectionStatus status);
// Exact, case-sensitive: "Connected" is not a status.
std::optional<ConnectionStatus> connectionStatusFromRawValue(const QString &text);

// The kind of scan running: broad (no service filter) or filtered on the QOR7 service.
enum class DiscoveryScanMode { broad, qor7Only };
// For log lines: "broad", "qor7Only", and "unknown" for no scan.
QString logText(DiscoveryScanMode mode);
QString logText(const std::optional<DiscoveryScanMode> &mode);

enum class DeviceProfile { kalo, edaVorn, unknown };
QString rawValue(DeviceProfile profile);
std::optional<DeviceProfile> deviceProfileFromRawValue(const QString &text);

enum class DeviceTransport { legacyQor, qor7Stream, unknown };
QString rawValue(DeviceTransport transport);
std::optional<DeviceTransport> deviceTransportFromRawValue(const QString &text);

// What the connected device offers; all false until the device is identified.
struct DeviceCapabilities
{
    bool hasSCL = false;
    bool hasVSource = false;
    bool supportsStudyInfo = false;
    bool supportsLooseElectrode = false;
    bool supportsRespPhaseWrite = false;
    bool supportsRunningStates = false;
    bool supportsLegacyBlockStreaming = false;
    bool supportsQor7Streaming = false;
    friend bool operator==(const DeviceCapabilities &a, const DeviceCapabilities &b) = default;
};

// The outcome of every command and marker sent to the device.
enum class CommandRouteResult { sent, unsupportedCapability, missingCharacteristic, missingPeripheral, invalidInput };
// The case name ("missingPeripheral"), as the log lines print it.
QString caseName(CommandRouteResult result);

// One discovered recorder of the device list.
struct PeripheralsNamesEntry
{
    QString name;
    int signalStrength = 0; // dBm, as delivered with the latest advertisement
    QDateTime lastSeen;
    ble::PeripheralPtr peripheral; // its identifier keys the entry
};

} // namespace qv
