#pragma once

#include "BluetoothService.h"
#include "PreferenceWatch.h"
#include "Scheduler.h"
#include "ServiceSubscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

// The "Device status" block: battery with hours left, SD card with hours left, profile and link.
// For 3 s after it appears and after every change of device, the card row shows "Checking..."
// rather than an error. While it is on screen the recorder's clock notifications are on.
class DeviceStatusModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    // Estimate rates; values of 0 or less are refused (the previous rate stays).
    Q_PROPERTY(int diskUsePerHour READ diskUsePerHour WRITE setDiskUsePerHour NOTIFY changed)
    Q_PROPERTY(int batteryUsePerHour READ batteryUsePerHour WRITE setBatteryUsePerHour NOTIFY changed)

    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(bool allowSdErrorMessages READ allowSdErrorMessages NOTIFY changed)
    Q_PROPERTY(QString batteryValue READ batteryValue NOTIFY changed)
    Q_PROPERTY(QString batteryTint READ batteryTint NOTIFY changed)
    Q_PROPERTY(bool batteryLow READ batteryLow NOTIFY changed)
    Q_PROPERTY(QString storageValue READ storageValue NOTIFY changed)
    Q_PROPERTY(QString storageTint READ storageTint NOTIFY changed)
    Q_PROPERTY(bool storageLow READ storageLow NOTIFY changed)
    Q_PROPERTY(QString profileValue READ profileValue NOTIFY changed)
    Q_PROPERTY(QString linkValue READ linkValue NOTIFY changed)

public:
    static constexpr double SdErrorHoldSeconds = 3.0;
    static constexpr double ClockNotifyDelaySeconds = 2.0;

    explicit DeviceStatusModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    int diskUsePerHour() const { return m_diskUsePerHour; }
    void setDiskUsePerHour(int rate);
    int batteryUsePerHour() const { return m_batteryUsePerHour; }
    void setBatteryUsePerHour(int rate);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    Q_INVOKABLE void toggleExpanded() { setExpanded(!isExpanded()); }

    bool allowSdErrorMessages() const { return m_allowSdErrors; }
    QString batteryValue() const;
    QString batteryTint() const;
    bool batteryLow() const;
    QString storageValue() const;
    QString storageTint() const;
    bool storageLow() const;
    QString profileValue() const;
    QString linkValue() const;

    // The section came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    bool clockNotifyPending() const { return m_clockNotifyOn && m_clockNotifyOn->isArmed(); }

signals:
    void serviceChanged();
    void isExpandedChanged();
    void changed();

private:
    void restartSdHold();

    QPointer<BluetoothService> m_service;
    ServiceSubscription m_connections;
    PreferenceWatch m_preferences;
    int m_diskUsePerHour = 205;
    int m_batteryUsePerHour = 4;
    bool m_shown = false;
    bool m_allowSdErrors = false;
    std::unique_ptr<WorkItem> m_sdHold;
    std::unique_ptr<WorkItem> m_clockNotifyOn;
};

} // namespace qv
