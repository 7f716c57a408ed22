#pragma once

#include "BluetoothService.h"
#include "Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

namespace qv {

// The record-info panel's idle power-off, one per device service. It lives beside the service
// rather than in the panel: a dropped link takes the recording screen (and its panel) away, yet a
// pending power-off acts on the service as it is when it falls due. A panel showing later re-arms
// or cancels the same one, so there is never more than one pending.
class IdlePowerOff : public QObject
{
    Q_OBJECT
public:
    // The one of `service`, made on first use and gone with the service.
    static IdlePowerOff &of(BluetoothService &service);

    // Arms it `seconds` from now for the recorder selected now (cancelling the one pending).
    void arm(double seconds);
    void cancel();
    bool isPending() const { return m_item.isArmed(); }

signals:
    void pendingChanged();

private:
    explicit IdlePowerOff(BluetoothService &service);
    void fire();

    BluetoothService &m_service;
    WorkItem m_item;
    // The recorder it was armed for: another one, or none, is never switched off.
    std::optional<QString> m_target;
};

} // namespace qv
