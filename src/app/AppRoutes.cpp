#include "AppRoutes.h"

namespace qv {

namespace approutes {

BleBackend chooseBleBackend(AppOptions::Ble option, bool hasAdapter)
{
    switch (option) {
    case AppOptions::Ble::Simulated:
        return BleBackend::Simulated;
    case AppOptions::Ble::Bluetooth:
        return BleBackend::Bluetooth;
    case AppOptions::Ble::Automatic:
        break;
    }
    return hasAdapter ? BleBackend::Bluetooth : BleBackend::Simulated;
}

QString bleBackendLogLine(AppOptions::Ble option, BleBackend backend)
{
    if (backend == BleBackend::Bluetooth)
        return QStringLiteral("Using Bluetooth adapter");
    if (option == AppOptions::Ble::Simulated)
        return QStringLiteral("Using the simulated recorders (--ble=simulated)");
    return QStringLiteral("Using the simulated recorders (no Bluetooth adapter)");
}

bool showsRecordingScreen(const std::optional<QString> &selectedDeviceName, const QString &peripheralStatus)
{
    if (!selectedDeviceName || *selectedDeviceName == QLatin1String("none"))
        return false;
    return peripheralStatus == QLatin1String("connected");
}

} // namespace approutes

bool AppRoutes::showsRecordingScreen(const QVariant &selectedDeviceName, const QString &peripheralStatus)
{
    std::optional<QString> name;
    if (selectedDeviceName.isValid() && !selectedDeviceName.isNull())
        name = selectedDeviceName.toString();
    return approutes::showsRecordingScreen(name, peripheralStatus);
}

} // namespace qv
