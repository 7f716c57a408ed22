/*
 * Exposes the discovery filter and the colour theme to QML as properties read from and written to
 * a Preferences store held through a PreferenceWatch. Setting a store follows its key changes and
 * re-announces both values. Setting the filter also asks the device service, when one is set, to
 * restart discovery with the configured reason.
 */
#include "DiscoveryAppearanceSettings.h"

#include "AppAppearance.h"
#include "BluetoothService.h"
#include "Preferences.h"

namespace qv {

DiscoveryAppearanceSettings::DiscoveryAppearanceSettings(QObject *parent) : QObject(parent) {}


void DiscoveryAppearanceSettings::setPreferenceStore(Preferences *preferences)
{
    // The callback maps each changed key to the one property it affects; keys of other settings
    // are ignored.
    const bool changed = m_preferences.follow(this, preferences, [this](const QString &key) {
        if (prefkeys::showAllDiscoveredDevices.is(key))
            emit showAllDiscoveredDevicesChanged();
        else if (prefkeys::appAppearance.is(key))
            emit appAppearanceRawChanged();
    });
    if (!changed)
        return;
    // Both values now come from the new store, so each is announced even if it happens to be equal
    // to the old one.
    emit preferenceStoreChanged();
    emit showAllDiscoveredDevicesChanged();
    emit appAppearanceRawChanged();
}

void DiscoveryAppearanceSettings::setDeviceService(BluetoothService *service)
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
    // With no store the filter reads as false.
    return m_preferences && m_preferences->get(prefkeys::showAllDiscoveredDevices);
}

void DiscoveryAppearanceSettings::setShowAllDiscoveredDevices(bool value)
{
    if (!m_preferences || value == showAllDiscoveredDevices())
        return;
    m_preferences->set(prefkeys::showAllDiscoveredDevices, value);
    if (m_service)
        m_service->restartDiscovery(m_restartReason);
    emit discoveryRestartRequested(m_restartReason);
}

QString DiscoveryAppearanceSettings::appAppearanceRaw() const
{
    return m_preferences ? m_preferences->get(prefkeys::appAppearance)
                         : QString::fromLatin1(prefkeys::appAppearance.defaultValue);
}

void DiscoveryAppearanceSettings::setAppAppearanceRaw(const QString &raw)
{
    // A raw value that appearance::fromRawValue rejects is dropped, and so is any write made while
    // no store is set.
    if (!m_preferences || !appearance::fromRawValue(raw))
        return;
    m_preferences->set(prefkeys::appAppearance, raw);
}

QVariantList DiscoveryAppearanceSettings::themeRows() { return appearance::rows(); }

} // namespace qv
