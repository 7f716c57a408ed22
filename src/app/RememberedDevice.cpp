/*
 * Converts the two stored device preferences to and from the device service's name and optional
 * identifier, and keeps them in step. attach loads the stored texts into the service before it
 * connects the service's change signals, so change signals raised by the load itself never reach
 * the store slots. After that, each change the service announces is written back by reading the
 * service's current value, not the signal's arguments.
 */
#include "RememberedDevice.h"

#include "BluetoothService.h"

namespace qv {

namespace remembereddevice {

QString loadedName(const QString &stored)
{
    // Surrounding blanks are dropped, so "  Rec1 " loads as "Rec1", and a text of blanks alone
    // falls back to "none".
    const QString t = stored.trimmed();
    return t.isEmpty() ? QStringLiteral("none") : t;
}

std::optional<QString> loadedIdentifier(const QString &stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// An absent name is written as "none", which loadedName reads back as the text "none".
QString storedName(const std::optional<QString> &name) { return name.value_or(QStringLiteral("none")); }

// An absent identifier is written as empty text, which loadedIdentifier reads back as absent, so
// the round trip holds.
QString storedIdentifier(const std::optional<QString> &identifier) { return identifier.value_or(QString()); }

void loadInto(BluetoothService &service, const Preferences &preferences)
{
    service.setSelectedDeviceName(loadedName(preferences.get(prefkeys::selectedDeviceName)));
    service.setSelectedDeviceIdentifier(loadedIdentifier(preferences.get(prefkeys::selectedDeviceIdentifier)));
}

} // namespace remembereddevice

RememberedDeviceStore::RememberedDeviceStore(Preferences &preferences, QObject *parent) : QObject(parent), m_preferences(preferences) {}

bool RememberedDeviceStore::attach(BluetoothService *service)
{
    if (!service)
        return false;
    // A second attach drops every connection from the earlier service to this store, so only the
    // newest service's changes are stored.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;

    remembereddevice::loadInto(*service, m_preferences);
    connect(service, &BluetoothService::selectedDeviceNameChanged, this, &RememberedDeviceStore::storeName);
    connect(service, &BluetoothService::selectedDeviceIdentifierChanged, this, &RememberedDeviceStore::storeIdentifier);
    return true;
}

void RememberedDeviceStore::storeName()
{
    // m_service is a QPointer and reads null once the service is destroyed; nothing is stored
    // then.
    if (m_service)
        m_preferences.set(prefkeys::selectedDeviceName, remembereddevice::storedName(m_service->selectedDeviceName()));
}

void RememberedDeviceStore::storeIdentifier()
{
    if (m_service)
        m_preferences.set(prefkeys::selectedDeviceIdentifier,
                          remembereddevice::storedIdentifier(m_service->selectedDeviceIdentifier()));
}

} // namespace qv
