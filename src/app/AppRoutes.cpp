/*
 * Holds the plain decisions made at start and on screen changes: which BLE backend, which root
 * screen, whether the recording screen shows, and the log texts about them. It also has the
 * readers of the two test environment variables and the EDA layout reset. Most functions take
 * plain values, so they run without the app; only the two readers look at the process environment.
 */
#include "AppRoutes.h"

#include "EdaViewSettings.h"
#include "Preferences.h"

namespace qv {

namespace approutes {

BleBackend chooseBleBackend(AppOptions::Ble option, bool hasAdapter)
{
    switch (option) {
    case AppOptions::Ble::Simulated:
        return BleBackend::Simulated;
    case AppOptions::Ble::Bluetooth:
        return BleBackend::Bluetooth;
    // Automatic falls through to the adapter check below.
    case AppOptions::Ble::Automatic:
        break;
    }
    return hasAdapter ? BleBackend::Bluetooth : BleBackend::Simulated;
}

QString bleBackendLogLine(AppOptions::Ble option, BleBackend backend)
{
    if (backend == BleBackend::Bluetooth)
        return QStringLiteral("Using Bluetooth adapter");
    // Reached only for the simulated backend. The line names the option when it forced the choice,
    // else the missing adapter.
    if (option == AppOptions::Ble::Simulated)
        return QStringLiteral("Using the simulated recorders (--ble=simulated)");
    return QStringLiteral("Using the simulated recorders (no Bluetooth adapter)");
}

bool showsRecordingScreen(const std::optional<QString> &selectedDeviceName, const QString &peripheralStatus)
{
    // Compared exactly, so "None" or "none " counts as a chosen recorder.
    if (selectedDeviceName && *selectedDeviceName == QLatin1String("none"))
        return false;
    return peripheralStatus == QLatin1String("connected");
}

QString deviceSelectionLine(const QString &peripheralStatus, const std::optional<QString> &selectedDeviceName)
{
    const bool connected = peripheralStatus == QLatin1String("connected");
    // A present name is quoted even when empty (""), so it never reads like an absent one.
    const QString name = selectedDeviceName ? QLatin1Char('"') + *selectedDeviceName + QLatin1Char('"') : QStringLiteral("absent");
    return QStringLiteral("connection status: %1; device name: %2").arg(connected ? QStringLiteral("true") : QStringLiteral("false"), name);
}

bool edaViewRequested(const std::optional<QString> &variableValue)
{
    return variableValue && *variableValue == QLatin1String("1");
}

std::optional<QString> showEdaViewVariable()
{
    // Presence is checked first because qEnvironmentVariable gives an empty string both when unset
    // and when set empty. Set-but-empty yields an empty value, not nullopt.
    if (!qEnvironmentVariableIsSet(ShowEdaViewVariable))
        return std::nullopt;
    return qEnvironmentVariable(ShowEdaViewVariable);
}

LiveView liveViewRequested(const std::optional<QString> &variableValue)
{
    // An unset variable compares unequal and gives Default; the match is exact and case-sensitive.
    if (variableValue == QStringLiteral("raw"))
        return LiveView::Raw;
    if (variableValue == QStringLiteral("raw-every-pane"))
        return LiveView::RawEveryPane;
    return LiveView::Default;
}

std::optional<QString> liveViewVariable()
{
    if (!qEnvironmentVariableIsSet(LiveViewVariable))
        return std::nullopt;
    return qEnvironmentVariable(LiveViewVariable);
}

AppRoot chooseRoot(bool edaView, bool onboardingCompleted)
{
    if (edaView)
        return AppRoot::EdaCharts;
    return onboardingCompleted ? AppRoot::Content : AppRoot::Onboarding;
}

QString rootName(AppRoot root)
{
    // Content, and any value outside the enum, falls through to "content".
    switch (root) {
    case AppRoot::EdaCharts:
        return QStringLiteral("edaCharts");
    case AppRoot::Onboarding:
        return QStringLiteral("onboarding");
    case AppRoot::Content:
        break;
    }
    return QStringLiteral("content");
}

void resetEdaLayout(Preferences &preferences)
{
    // Only these keys are removed; every other preference stays.
    for (const QString &key : EdaViewSettings::layoutResetKeys())
        preferences.remove(key);
}

QStringList notificationAuthorizationLines(bool granted, const QString &error)
{
    QStringList lines;
    // The error line comes before the refusal line. Granted with no error gives an empty list.
    if (!error.isEmpty())
        lines << QStringLiteral("Notification auth error: ") + error;
    if (!granted)
        lines << QStringLiteral("User denied notifications.");
    return lines;
}

} // namespace approutes

} // namespace qv
