/*
 * Exposes the device status block to QML. Each row getter recomputes its Row from the current
 * BluetoothService through the devicestatus rules, and the single changed signal makes QML re-read
 * them all. setService rewires the signal relays, the preference watch and two WorkItems on the
 * new service's scheduler. appear and disappear drive those items: one keeps card errors hidden
 * for SdErrorHoldSeconds, the other switches the clock notifications on after a delay. setService
 * replays appear when the block is already shown, so the service can be set before or after the
 * block comes on screen.
 */
#include "DeviceStatusModel.h"

#include "DeviceStatusRules.h"
#include "Logging.h"
#include "PreferenceKeys.h"

namespace qv {

using namespace devicestatus;

DeviceStatusModel::DeviceStatusModel(QObject *parent) : QObject(parent) {}

void DeviceStatusModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The previous service's relays and both WorkItems are dropped before the pointer moves, so
    // nothing wired to the old service stays attached to this model.
    m_connections.clear();
    m_sdHold.reset();
    m_clockNotifyOn.reset();
    m_service = service;
    if (service) {
        // The items are rebuilt on the new service's scheduler. appear and restartSdHold
        // dereference them whenever m_service is set, so they must exist before the appear call at
        // the end.
        m_sdHold = std::make_unique<WorkItem>(service->scheduler());
        m_clockNotifyOn = std::make_unique<WorkItem>(service->scheduler());
        const auto notify = [this] { emit changed(); };
        m_connections.onAny(service, {&BluetoothService::identityAnswersChanged,
                                      &BluetoothService::BatteryPercentValueChanged,
                                      &BluetoothService::MemoryAvailableOnCardChanged,
                                      &BluetoothService::diskSizeChanged, &BluetoothService::diskFreeChanged,
                                      &BluetoothService::deviceProfileChanged,
                                      &BluetoothService::deviceTransportChanged, &BluetoothService::rssiChanged},
                            this, notify);
        // A device switch while on screen restarts the hold, so the card row shows "Checking..."
        // again rather than an error carried over from the previous device.
        m_connections.onAny(service, {&BluetoothService::selectedDeviceNameChanged}, this, [this] {
            if (m_shown)
                restartSdHold();
        });
        // Only the expanded key matters here; every other preference change is ignored.
        m_preferences.follow(this, &service->preferences(), [this](const QString &key) {
            if (prefkeys::deviceStatusViewExpanded.is(key))
                emit isExpandedChanged();
        });
    } else {
        m_preferences.follow(this, nullptr, {});
    }
    // All three signals fire even when the new service is null, so bindings re-read the fallback
    // values.
    emit serviceChanged();
    emit changed();
    emit isExpandedChanged();
    // The block was already on screen: the hold and the clock delay start against the new service.
    if (m_shown && service)
        appear();
}

void DeviceStatusModel::setDiskUsePerHour(int rate)
{
    // A refused rate keeps the previous one, which also keeps the divisions in the rules away from
    // zero.
    if (rate <= 0) {
        qCWarning(lcPlatform) << "Device status: card use per hour must be above 0, got" << rate;
        return;
    }
    if (m_diskUsePerHour == rate)
        return;
    m_diskUsePerHour = rate;
    emit changed();
}

void DeviceStatusModel::setBatteryUsePerHour(int rate)
{
    if (rate <= 0) {
        qCWarning(lcPlatform) << "Device status: battery use per hour must be above 0, got" << rate;
        return;
    }
    if (m_batteryUsePerHour == rate)
        return;
    m_batteryUsePerHour = rate;
    emit changed();
}

bool DeviceStatusModel::isExpanded() const
{
    // With no preference store, the block reads as expanded.
    return !m_preferences || m_preferences->get(prefkeys::deviceStatusViewExpanded);
}

void DeviceStatusModel::setExpanded(bool expanded)
{
    // The write is skipped without a store or when nothing changes. isExpandedChanged then comes
    // back through the preference watch, not from this method.
    if (m_preferences && isExpanded() != expanded)
        m_preferences->set(prefkeys::deviceStatusViewExpanded, expanded);
}

namespace {

Row battery(const BluetoothService *s, int rate)
{
    // With no service, 200 is passed. It is above 100, so batteryRow returns "Checking..." in gray
    // with low false.
    return s ? batteryRow(s->BatteryPercentValue(), s->isEdaDevice(), rate) : batteryRow(200, false, rate);
}

Row storage(const BluetoothService *s, bool allow, int rate)
{
    // With no service, size and free stay empty and hasMemoryText stays false. storageRow then
    // shows "Checking..." during the hold and "Card data unavailable" after it.
    StorageInput in;
    in.allowErrorMessages = allow;
    in.diskUsePerHour = rate;
    if (s) {
        in.isEdaDevice = s->isEdaDevice();
        in.hasMemoryText = s->MemoryAvailableOnCard().has_value();
        in.diskSize = s->diskSize();
        in.diskFree = s->diskFree();
    }
    return storageRow(in);
}

} // namespace

// Each getter rebuilds the whole row from scratch, so the rows always match the service state at
// the moment of the read.
QString DeviceStatusModel::batteryValue() const { return battery(m_service, m_batteryUsePerHour).value; }
QString DeviceStatusModel::batteryTint() const { return battery(m_service, m_batteryUsePerHour).tint; }
bool DeviceStatusModel::batteryLow() const { return battery(m_service, m_batteryUsePerHour).low; }
QString DeviceStatusModel::storageValue() const { return storage(m_service, m_allowSdErrors, m_diskUsePerHour).value; }
QString DeviceStatusModel::storageTint() const { return storage(m_service, m_allowSdErrors, m_diskUsePerHour).tint; }
bool DeviceStatusModel::storageLow() const { return storage(m_service, m_allowSdErrors, m_diskUsePerHour).low; }

QString DeviceStatusModel::profileValue() const
{
    return m_service ? profileText(m_service->deviceProfile(), m_service->deviceTransport())
                     : profileText(DeviceProfile::unknown, DeviceTransport::unknown);
}

QString DeviceStatusModel::linkValue() const
{
    // Without a service, an rssi of 100 makes linkText return "Waiting...".
    return m_service ? linkText(m_service->isEdaDevice(), m_service->signalChar != nullptr, m_service->rssi())
                     : linkText(false, false, 100);
}

void DeviceStatusModel::appear()
{
    // m_shown is set even without a service, so a later setService can replay appear.
    m_shown = true;
    if (!m_service)
        return;
    restartSdHold();
    // The service waits its own 2 s before switching the notifications.
    m_clockNotifyOn->arm(ClockNotifyDelaySeconds, [this] {
        // The QPointer reads null if the service is destroyed before the delay ends.
        if (m_service)
            m_service->setCurrentTimeNotify(true);
    });
}

void DeviceStatusModel::disappear()
{
    // A repeated disappear is ignored. appear has no such guard, so calling it again restarts the
    // hold and re-arms the clock delay.
    if (!m_shown)
        return;
    m_shown = false;
    if (!m_service)
        return;
    m_sdHold->cancel();
    // Leaving before the "on" went out must not leave the notifications on.
    m_clockNotifyOn->cancel();
    // This is sent even when the delayed "on" never went out.
    m_service->setCurrentTimeNotify(false);
}

void DeviceStatusModel::restartSdHold()
{
    // One item: a restart replaces the running wait, and only a wait that ran its 3 s opens it.
    if (m_allowSdErrors) {
        // Closing the gate first makes the card row fall back to "Checking..." at once. The signal
        // fires only when the flag actually flips.
        m_allowSdErrors = false;
        emit changed();
    }
    // Example: appear at 0 s and a device switch at 2 s open the gate at 5 s.
    m_sdHold->arm(SdErrorHoldSeconds, [this] {
        m_allowSdErrors = true;
        emit changed();
    });
}

} // namespace qv
