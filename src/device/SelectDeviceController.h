#pragma once

#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("BluetoothService.h")

namespace qv {

class BluetoothService;

// What the device-selection screen does when it appears, disappears and is tapped, kept out of
// QML.
class SelectDeviceController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *deviceService READ deviceService WRITE setDeviceService NOTIFY deviceServiceChanged)
    // The phone layout (a navigation stack) rather than the split layout.
    Q_PROPERTY(bool phoneLayout READ phoneLayout WRITE setPhoneLayout NOTIFY phoneLayoutChanged)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    Q_PROPERTY(bool pruneTimerActive READ pruneTimerActive NOTIFY pruneTimerActiveChanged)

public:
    static constexpr double PruneIntervalSeconds = 3.0;

    explicit SelectDeviceController(QObject *parent = nullptr);
    ~SelectDeviceController() override;

    BluetoothService *deviceService() const { return m_service; }
    void setDeviceService(BluetoothService *service);
    bool phoneLayout() const { return m_phone; }
    void setPhoneLayout(bool phone);

    // The scheduler of the prune timer; without one the controller keeps its own.
    Scheduler *scheduler() const;
    void setScheduler(Scheduler *scheduler);

    bool pruneTimerActive() const { return m_pruneTimer != nullptr; }

    // The discovery reason of this layout's appearance.
    QString appearReason() const;

    // The screen is shown: prune, start discovery, ask for notification permission and, in the
    // split layout, keep pruning every 3 s while scanning (one timer at most).
    Q_INVOKABLE void appear();
    // The screen goes away. The split layout stops its timer and closes the marker pop-up; the
    // phone layout does nothing.
    Q_INVOKABLE void disappear();
    // A device row was tapped: remember it, then connect.
    Q_INVOKABLE void selectDevice(const QString &name, const QString &identifier);
    // "Edit Markers": shows or hides the marker pop-up.
    Q_INVOKABLE void toggleMarkers();

signals:
    void deviceServiceChanged();
    void phoneLayoutChanged();
    void schedulerChanged();
    void pruneTimerActiveChanged();

private:
    void pruneTick();
    void stopPruneTimer();

    QPointer<BluetoothService> m_service;
    bool m_phone = false;
    QPointer<Scheduler> m_scheduler;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    std::unique_ptr<RepeatingTimer> m_pruneTimer;
};

} // namespace qv
