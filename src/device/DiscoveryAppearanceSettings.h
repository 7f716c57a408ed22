#pragma once

#include "PreferenceWatch.h"

#include "Preferences.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("BluetoothService.h")

namespace qv {

class BluetoothService;

// The two display settings that the device-selection screen offers: the colour theme and whether
// discovery lists every device. Both live in stored preferences and take effect at once. Changing
// the discovery filter restarts discovery on the device service (its restartDiscovery(reason)),
// so the list is rebuilt under the new filter.
class DiscoveryAppearanceSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    Q_PROPERTY(qv::BluetoothService *deviceService READ deviceService WRITE setDeviceService NOTIFY deviceServiceChanged)
    Q_PROPERTY(QString restartReason READ restartReason WRITE setRestartReason NOTIFY restartReasonChanged)
    Q_PROPERTY(bool showAllDiscoveredDevices READ showAllDiscoveredDevices WRITE setShowAllDiscoveredDevices NOTIFY showAllDiscoveredDevicesChanged)
    Q_PROPERTY(QString appAppearanceRaw READ appAppearanceRaw WRITE setAppAppearanceRaw NOTIFY appAppearanceRawChanged)
    Q_PROPERTY(QVariantList themeRows READ themeRows CONSTANT)

public:
    static constexpr const char *DefaultRestartReason = "select-device-filter-toggle";

    explicit DiscoveryAppearanceSettings(QObject *parent = nullptr);

    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);

    BluetoothService *deviceService() const { return m_service; }
    void setDeviceService(BluetoothService *service);

    QString restartReason() const { return m_restartReason; }
    void setRestartReason(const QString &reason);

    bool showAllDiscoveredDevices() const;
    // Stores a new value and restarts discovery; the value already stored does nothing.
    void setShowAllDiscoveredDevices(bool value);

    QString appAppearanceRaw() const;
    // Stores the theme's text under "appAppearance" at once.
    void setAppAppearanceRaw(const QString &raw);

    static QVariantList themeRows();

signals:
    void preferenceStoreChanged();
    void deviceServiceChanged();
    void restartReasonChanged();
    void showAllDiscoveredDevicesChanged();
    void appAppearanceRawChanged();
    // Emitted after the new filter is stored (the device service is asked too, when set).
    void discoveryRestartRequested(const QString &reason);

private:
    PreferenceWatch m_preferences;
    QPointer<BluetoothService> m_service;
    QString m_restartReason = QString::fromLatin1(DefaultRestartReason);
};

} // namespace qv
