#pragma once

#include "AppOptions.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// Which Bluetooth central the app runs on.
enum class BleBackend { Simulated, Bluetooth };

namespace approutes {

// --ble=simulated and --ble=bluetooth are obeyed; without the option the real adapter is used
// when there is one, else the simulated recorders.
BleBackend chooseBleBackend(AppOptions::Ble option, bool hasAdapter);
// The log line that says which central was chosen and why.
QString bleBackendLogLine(AppOptions::Ble option, BleBackend backend);

// The recording screen is shown only while a remembered recorder is selected (a name other
// than "none") and connected; otherwise the device-selection screen.
bool showsRecordingScreen(const std::optional<QString> &selectedDeviceName, const QString &peripheralStatus);

} // namespace approutes

// The root view's decision for QML: AppRoutes.showsRecordingScreen(service.selectedDeviceName,
// service.peripheralStatus).
class AppRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AppRoutes(QObject *parent = nullptr) : QObject(parent) {}

    // selectedDeviceName as QML hands it over: undefined, null or a text.
    Q_INVOKABLE static bool showsRecordingScreen(const QVariant &selectedDeviceName, const QString &peripheralStatus);
};

} // namespace qv
