#pragma once

#include "BluetoothService.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

class RepeatingTimer;

// While the live pane stack is on screen, asks the recorder every 2 s for its signal strength
// and its run state, so that the status figures stay current. The answers reach the service's
// own callbacks.
class DeviceStatusPoller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    static constexpr double intervalSeconds = 2.0;

    explicit DeviceStatusPoller(QObject *parent = nullptr);
    ~DeviceStatusPoller() override;

    BluetoothService *service() const { return m_service; }
    // A new service ends a running timer; start it again for the new one.
    void setService(BluetoothService *service);
    bool active() const { return m_timerCancellable != nullptr; }

    // Starts the timer, first tick 2 s later; does nothing while one runs.
    Q_INVOKABLE void startDeviceStatusTimer();
    // Ends the timer; does nothing while none runs.
    Q_INVOKABLE void stopDeviceStatusTimer();
    // One poll: the RSSI of the device-information peripheral, then its run state when that
    // characteristic is known. Without a peripheral nothing is read.
    Q_INVOKABLE void deviceStatusTick();

signals:
    void serviceChanged();
    void activeChanged();

private:
    QPointer<BluetoothService> m_service;
    std::unique_ptr<RepeatingTimer> m_timerCancellable;
};

} // namespace qv
