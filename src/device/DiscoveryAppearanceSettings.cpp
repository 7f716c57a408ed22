#include "DiscoveryAppearanceSettings.h"

#include "AppAppearance.h"
#include "Preferences.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace qv {

DiscoveryAppearanceSettings::DiscoveryAppearanceSettings(QObject *parent) : QObject(parent) {}

QObject *DiscoveryAppearanceSettings::preferenceStoreObject() const { return m_preferences.data(); }
void DiscoveryAppearanceSettings::setPreferenceStoreObject(QObject *preferences) { setPreferenceStore(qobject_cast<Preferences *>(preferences)); }

void DiscoveryAppearanceSettings::setPreferenceStore(Preferences *preferences)
{
    const bool changed = m_preferences.follow(this, preferences, [this](const QString &key) {
        if (key == QLatin1String(ShowAllKey))
            emit showAllDiscoveredDevicesChanged();
        else if (key == QLatin1String(appearance::PreferenceKey))
            emit appAppearanceRawChanged();
    });
    if (!changed)
        return;
    emit preferenceStoreChanged();
    emit showAllDiscoveredDevicesChanged();
    emit appAppearanceRawChanged();
}

void DiscoveryAppearanceSettings::setDeviceService(QObject *service)
{
    if (m_service == service)
        return;
    m_service = service;
    emit deviceServiceChanged();
}

void DiscoveryAppearanceSettings::setRestartReason(const QString &reason)
{
    if (m_restartReason == reason)
        return;
    m_restartReason = reason;
    emit restartReasonChanged();
}

bool DiscoveryAppearanceSettings::showAllDiscoveredDevices() const
{
    return m_preferences && m_preferences->boolValue(QLatin1String(ShowAllKey), false);
}

void DiscoveryAppearanceSettings::setShowAllDiscoveredDevices(bool value)
{
    if (!m_preferences || value == showAllDiscoveredDevices())
        return;
    m_preferences->setValue(QLatin1String(ShowAllKey), value);
    if (m_service && !QMetaObject::invokeMethod(m_service, "restartDiscovery", Q_ARG(QString, m_restartReason)))
        qWarning("DiscoveryAppearanceSettings: the device service has no restartDiscovery(QString)");
    emit discoveryRestartRequested(m_restartReason);
}

QString DiscoveryAppearanceSettings::appAppearanceRaw() const
{
    return m_preferences ? m_preferences->stringValue(QLatin1String(appearance::PreferenceKey), QStringLiteral("system"))
                         : QStringLiteral("system");
}

void DiscoveryAppearanceSettings::setAppAppearanceRaw(const QString &raw)
{
    if (!m_preferences || !appearance::fromRawValue(raw))
        return;
    m_preferences->setValue(QLatin1String(appearance::PreferenceKey), raw);
}

QVariantList DiscoveryAppearanceSettings::themeRows() { return appearance::rows(); }

} // namespace qv
