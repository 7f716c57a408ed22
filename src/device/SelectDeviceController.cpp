#include "SelectDeviceController.h"

#include "Logging.h"

#include <QMetaObject>
#include <QVariant>

namespace qv {

SelectDeviceController::SelectDeviceController(QObject *parent) : QObject(parent) {}

SelectDeviceController::~SelectDeviceController() { m_pruneTimer.reset(); }

void SelectDeviceController::setDeviceService(QObject *service)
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

QObject *SelectDeviceController::schedulerObject() const { return m_scheduler.data(); }
void SelectDeviceController::setSchedulerObject(QObject *scheduler) { setScheduler(qobject_cast<Scheduler *>(scheduler)); }

QString SelectDeviceController::appearReason() const
{
    return m_phone ? QStringLiteral("select-view-appear-phone") : QStringLiteral("select-view-appear-pad");
}

bool SelectDeviceController::call(const char *method)
{
    if (!m_service)
        return false;
    if (QMetaObject::invokeMethod(m_service, method))
        return true;
    qWarning("SelectDeviceController: the device service has no %s()", method);
    return false;
}

void SelectDeviceController::appear()
{
    if (!m_service)
        return;
    call("pruneDiscoveredPeripherals");
    if (!QMetaObject::invokeMethod(m_service, "startDiscovery", Q_ARG(QString, appearReason()), Q_ARG(bool, false)))
        qWarning("SelectDeviceController: the device service has no startDiscovery(QString, bool)");
    call("requestNotificationAuthorization");
    if (m_phone || m_pruneTimer)
        return;
    if (!m_scheduler && !m_ownScheduler)
        m_ownScheduler = std::make_unique<QtScheduler>();
    m_pruneTimer = std::make_unique<RepeatingTimer>(*scheduler(), PruneIntervalSeconds, [this] { pruneTick(); });
    m_pruneTimer->resume();
    emit pruneTimerActiveChanged();
}

void SelectDeviceController::pruneTick()
{
    if (m_service && m_service->property("peripheralStatus").toString() == QLatin1String("scanning"))
        call("pruneDiscoveredPeripherals");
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
        m_service->setProperty("MarkerViewActive", false);
}

void SelectDeviceController::selectDevice(const QString &name, const QString &identifier)
{
    if (!m_service)
        return;
    m_service->setProperty("selectedDeviceName", name);
    m_service->setProperty("selectedDeviceIdentifier", identifier);
    if (!QMetaObject::invokeMethod(m_service, "connectToDevice", Q_ARG(QString, identifier)))
        qWarning("SelectDeviceController: the device service has no connectToDevice(QString)");
}

void SelectDeviceController::toggleMarkers()
{
    if (!m_service)
        return;
    m_service->setProperty("MarkerViewActive", !m_service->property("MarkerViewActive").toBool());
}

} // namespace qv
