/*
 * Runs the device-selection screen's side of discovery against a BluetoothService that it holds
 * weakly. appear starts discovery and, in the split layout only, a repeating prune timer on either
 * an injected Scheduler or one the controller creates on demand. disappear and a scheduler change
 * stop that timer, and pruneTimerActiveChanged follows each start and stop.
 */
#include "SelectDeviceController.h"

#include "BluetoothService.h"
#include "Logging.h"

namespace qv {

SelectDeviceController::SelectDeviceController(QObject *parent) : QObject(parent) {}

// Drops the timer before the scheduler members go, without emitting.
SelectDeviceController::~SelectDeviceController() { m_pruneTimer.reset(); }

void SelectDeviceController::setDeviceService(BluetoothService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    emit deviceServiceChanged();
}

void SelectDeviceController::setPhoneLayout(bool phone)
{
    if (m_phone == phone)
        return;
    m_phone = phone;
    emit phoneLayoutChanged();
}

Scheduler *SelectDeviceController::scheduler() const { return m_scheduler ? m_scheduler.data() : m_ownScheduler.get(); }

void SelectDeviceController::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    // The running timer was built on the old scheduler, so it is dropped before the switch; the
    // next appear builds a new one.
    stopPruneTimer();
    m_scheduler = scheduler;
    if (scheduler) {
        // The timer must not outlive its scheduler: drop it without touching a dead scheduler.
        connect(scheduler, &QObject::destroyed, this, [this] {
            if (m_pruneTimer) {
                (void)m_pruneTimer.release();
                emit pruneTimerActiveChanged();
            }
        });
    }
    emit schedulerChanged();
}


QString SelectDeviceController::appearReason() const
{
    return m_phone ? QStringLiteral("select-view-appear-phone") : QStringLiteral("select-view-appear-pad");
}

void SelectDeviceController::appear()
{
    if (!m_service)
        return;
    m_service->pruneDiscoveredPeripherals();
    m_service->startDiscovery(appearReason(), false);
    m_service->requestNotificationAuthorization();
    // The phone layout never prunes on a timer, and a second appear while a timer exists keeps the
    // first one.
    if (m_phone || m_pruneTimer)
        return;
    if (!m_scheduler && !m_ownScheduler)
        m_ownScheduler = std::make_unique<QtScheduler>();
    // Uses the injected scheduler when one is set, else the controller's own; the timer ticks
    // every PruneIntervalSeconds (3 s).
    m_pruneTimer = std::make_unique<RepeatingTimer>(*scheduler(), PruneIntervalSeconds, [this] { pruneTick(); });
    m_pruneTimer->resume();
    emit pruneTimerActiveChanged();
}

void SelectDeviceController::pruneTick()
{
    // Ticks outside the scanning state do nothing, so the list is pruned only while discovery
    // runs.
    if (m_service && m_service->peripheralStatus() == ConnectionStatus::scanning)
        m_service->pruneDiscoveredPeripherals();
}

void SelectDeviceController::stopPruneTimer()
{
    if (!m_pruneTimer)
        return;
    m_pruneTimer.reset();
    emit pruneTimerActiveChanged();
}

void SelectDeviceController::disappear()
{
    if (m_phone)
        return;
    consoleLine(QStringLiteral("bye SelectDeviceUIView"));
    stopPruneTimer();
    if (m_service)
        m_service->setMarkerViewActive(false);
}

void SelectDeviceController::selectDevice(const QString &name, const QString &identifier)
{
    if (!m_service)
        return;
    // Name and identifier are stored before connecting, so the service already holds them when the
    // connection begins.
    m_service->setSelectedDeviceName(name);
    m_service->setSelectedDeviceIdentifier(identifier);
    m_service->connectToDevice(identifier);
}

void SelectDeviceController::toggleMarkers()
{
    if (!m_service)
        return;
    m_service->setMarkerViewActive(!m_service->MarkerViewActive());
}

} // namespace qv
