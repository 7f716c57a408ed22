#pragma once

#include "Preferences.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace qv {

// Keeps the remembered recorder across launches: "SelectedDeviceName" (default "none") and
// "SelectedDeviceIdentifier" (default empty). The device service never touches these keys; the
// app shell loads them into it once and stores its changes.
namespace remembereddevice {

// Stored text to the service's value: trimmed, and "none" / absent when nothing is left.
QString loadedName(const QString &stored);
std::optional<QString> loadedIdentifier(const QString &stored);
// The service's value to the stored text: "none" / empty for an absent value.
QString storedName(const std::optional<QString> &name);
QString storedIdentifier(const std::optional<QString> &identifier);

} // namespace remembereddevice

class BluetoothService;

namespace remembereddevice {
// Sets the service's name and identifier from the stored texts (the stored values are the source
// whenever the content view appears).
void loadInto(BluetoothService &service, const Preferences &preferences);
} // namespace remembereddevice

// Binds the two preferences to the device service's selectedDeviceName and
// selectedDeviceIdentifier.
class RememberedDeviceStore : public QObject
{
    Q_OBJECT
public:
    explicit RememberedDeviceStore(Preferences &preferences, QObject *parent = nullptr);

    // Loads the stored device into the service, then stores every change the service makes.
    // Returns false without a service.
    bool attach(BluetoothService *service);

private:
    void storeName();
    void storeIdentifier();

    Preferences &m_preferences;
    QPointer<BluetoothService> m_service;
};

} // namespace qv
