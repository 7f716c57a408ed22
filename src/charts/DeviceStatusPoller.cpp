/*
 * Polls the recorder on a repeating timer that runs on the service's scheduler. Start builds and
 * resumes the timer, and stop cancels and drops it. Each tick asks the service's BLE central for
 * the RSSI and, when known, the run-state characteristic. Changing the service stops the timer
 * first.
 */
#include "DeviceStatusPoller.h"

#include "BluetoothService.h"
#include "Scheduler.h"

namespace qv {

DeviceStatusPoller::DeviceStatusPoller(QObject *parent) : QObject(parent) {}

DeviceStatusPoller::~DeviceStatusPoller() = default;

void DeviceStatusPoller::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The timer lives on the old service's scheduler.
    stopDeviceStatusTimer();
    m_service = service;
    emit serviceChanged();
}

void DeviceStatusPoller::startDeviceStatusTimer()
{
    if (m_timerCancellable || !m_service)
        return;
    // A non-null pointer is what active() reports. The callback captures this, so the timer
    // belongs to this object.
    m_timerCancellable = std::make_unique<RepeatingTimer>(m_service->scheduler(), intervalSeconds,
                                                          [this] { deviceStatusTick(); });
    m_timerCancellable->resume();
    emit activeChanged();
}

void DeviceStatusPoller::stopDeviceStatusTimer()
{
    if (!m_timerCancellable)
        return;
    m_timerCancellable->cancel();
    m_timerCancellable.reset();
    emit activeChanged();
}

void DeviceStatusPoller::deviceStatusTick()
{
    // The QPointer becomes null once the service is destroyed, so a late tick then reads nothing.
    if (!m_service || !m_service->DevInfoPeripheral)
        return;
    ble::BleCentral *central = m_service->centralManager();
    if (!central)
        return;
    central->readRssi(m_service->DevInfoPeripheral);
    if (m_service->RunningChar)
        central->readValue(m_service->DevInfoPeripheral, m_service->RunningChar);
}

} // namespace qv
