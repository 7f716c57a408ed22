// Local notifications for the conditions that can cost a recording while nobody looks at the
// screen: a low battery, a nearly full card and a loose electrode.
#include "BluetoothService.h"

#include "DeviceValueDecoding.h"
#include "Notifier.h"

namespace qv {

void BluetoothService::postAlarm(const QString &identifier, const QString &title, const QString &body)
{
    NotificationRequest request;
    request.identifier = identifier;
    request.title = title;
    request.body = body;
    request.triggerSeconds = 1.0;
    request.sound = true;
    // A second alarm of the same kind within the second replaces the first.
    m_notifier.removePendingRequests({identifier});
    m_notifier.add(request);
}

void BluetoothService::postLowBatteryNotification(int percent)
{
    postAlarm(lowBatteryAlarmIdentifier(), QStringLiteral("QOR Device \u2014 Low Battery"),
              QStringLiteral("Battery is at %1%. Please charge the device to avoid losing data.").arg(percent));
}

void BluetoothService::postLowStorageNotification(int percent)
{
    postAlarm(lowStorageAlarmIdentifier(), QStringLiteral("QOR Device \u2014 Low Storage"),
              QStringLiteral("Only %1% storage remaining on the SD card. Recording may stop soon.").arg(percent));
}

void BluetoothService::postLooseElectrodeNotification()
{
    postAlarm(electrodeAlarmIdentifier(), QStringLiteral("Loose electrode detected"),
              QStringLiteral("Check the electrodes on your back  and replace stickers if necessary"));
}

void BluetoothService::removePendingNotifications(const QStringList &identifiers)
{
    m_notifier.removePendingRequests(identifiers);
}

void BluetoothService::requestNotificationAuthorization()
{
    // Ask once while the answer is still open; a refusal only means nothing is shown.
    if (m_notifier.isAuthorized() || m_notificationAuthorizationAsked)
        return;
    m_notificationAuthorizationAsked = true;
    m_notifier.requestAuthorization([](bool) {});
}

void BluetoothService::evaluateDeviceAlarms(bool onlyWhileRecording)
{
    const bool mayFire = !onlyWhileRecording || m_recording || m_isStartingRecording;
    const QDateTime now = m_scheduler.now();
    const qint64 cooldownMs = qint64(lowLevelNotificationCooldown * 1000.0);

    // 200 means no reading yet and never alarms.
    if (m_BatteryPercentValue <= 10 && mayFire && lastLowBatteryNotificationDate.msecsTo(now) >= cooldownMs) {
        lastLowBatteryNotificationDate = now;
        postLowBatteryNotification(m_BatteryPercentValue);
    }

    if (!m_diskFree || !m_diskSize)
        return;
    const std::optional<std::int64_t> percent = storagePercent(*m_diskFree, *m_diskSize);
    if (!percent)
        return;
    if (*percent <= 10 && mayFire && lastLowStorageNotificationDate.msecsTo(now) >= cooldownMs) {
        lastLowStorageNotificationDate = now;
        postLowStorageNotification(int(*percent));
    }
}

void BluetoothService::enableLooseElectrodeNotify(bool on)
{
    if (!m_deviceCapabilities.supportsLooseElectrode || !m_LooseElectrodeDetectionChar)
        return;
    if (!QOR_ReadPeripheral || !m_centralManager)
        return;
    m_centralManager->setNotifyValue(QOR_ReadPeripheral, on, m_LooseElectrodeDetectionChar);
}

void BluetoothService::looseElectrodeRecheck()
{
    if (!m_deviceCapabilities.supportsLooseElectrode || !m_LooseElectrodeDetectionChar)
        return;
    if (!QOR_ReadPeripheral || !m_centralManager)
        return;
    m_centralManager->readValue(QOR_ReadPeripheral, m_LooseElectrodeDetectionChar);
}

} // namespace qv
