#include "RememberedDevice.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QVariant>

namespace qv {

namespace remembereddevice {

QString loadedName(const QString &stored)
{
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

QString storedName(const std::optional<QString> &name) { return name.value_or(QStringLiteral("none")); }

QString storedIdentifier(const std::optional<QString> &identifier) { return identifier.value_or(QString()); }

} // namespace remembereddevice

namespace {

std::optional<QString> optionalText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

} // namespace

RememberedDeviceStore::RememberedDeviceStore(Preferences &preferences, QObject *parent) : QObject(parent), m_preferences(preferences) {}

bool RememberedDeviceStore::attach(QObject *service)
{
    if (!service)
        return false;
    const QMetaObject *meta = service->metaObject();
    const int nameIndex = meta->indexOfProperty("selectedDeviceName");
    const int idIndex = meta->indexOfProperty("selectedDeviceIdentifier");
    if (nameIndex < 0 || idIndex < 0)
        return false;
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;

    using namespace remembereddevice;
    service->setProperty("selectedDeviceName", loadedName(m_preferences.stringValue(QLatin1String(NameKey), QStringLiteral("none"))));
    const std::optional<QString> id = loadedIdentifier(m_preferences.stringValue(QLatin1String(IdentifierKey), QString()));
    service->setProperty("selectedDeviceIdentifier", id ? QVariant(*id) : QVariant());

    const QMetaProperty nameProperty = meta->property(nameIndex);
    const QMetaProperty idProperty = meta->property(idIndex);
    if (nameProperty.hasNotifySignal())
        connect(service, nameProperty.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("storeName()")));
    if (idProperty.hasNotifySignal())
        connect(service, idProperty.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("storeIdentifier()")));
    return true;
}

void RememberedDeviceStore::storeName()
{
    if (!m_service)
        return;
    m_preferences.setValue(QLatin1String(remembereddevice::NameKey),
                           remembereddevice::storedName(optionalText(m_service->property("selectedDeviceName"))));
}

void RememberedDeviceStore::storeIdentifier()
{
    if (!m_service)
        return;
    m_preferences.setValue(QLatin1String(remembereddevice::IdentifierKey),
                           remembereddevice::storedIdentifier(optionalText(m_service->property("selectedDeviceIdentifier"))));
}

} // namespace qv
