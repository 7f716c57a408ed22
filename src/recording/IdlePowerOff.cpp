#include "IdlePowerOff.h"

#include "RecordInfoRules.h"

namespace qv {

using namespace recordinfo;

IdlePowerOff &IdlePowerOff::of(BluetoothService &service)
{
    if (auto *existing = service.findChild<IdlePowerOff *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new IdlePowerOff(service);
}

IdlePowerOff::IdlePowerOff(BluetoothService &service)
    : QObject(&service), m_service(service), m_item(service.scheduler())
{
}

void IdlePowerOff::arm(double seconds)
{
    m_target = deviceKey(m_service.selectedDeviceIdentifier(), m_service.selectedDeviceName());
    m_item.arm(seconds, [this] { fire(); });
    emit pendingChanged();
}

void IdlePowerOff::cancel()
{
    const bool was = isPending();
    m_item.cancel();
    m_target.reset();
    if (was)
        emit pendingChanged();
}

void IdlePowerOff::fire()
{
    const auto target = m_target;
    m_target.reset();
    emit pendingChanged();
    // Only the recorder whose recording ended, connected again and idle: a drop and reconnect
    // in between does not spare it, another recorder is never switched off.
    if (m_service.recording() || m_service.peripheralStatus() != ConnectionStatus::connected)
        return;
    if (deviceKey(m_service.selectedDeviceIdentifier(), m_service.selectedDeviceName()) != target)
        return;
    m_service.sendCommand(powerOffCommand(m_service.deviceTransport()));
}

} // namespace qv
