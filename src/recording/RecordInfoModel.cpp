/*
 * Backs the record-info panel. Getters read the current BluetoothService through the recordinfo
 * rules, and the changed signal refreshes them. setService rewires the relays, a connection to the
 * service's shared IdlePowerOff, the preference watch and two WorkItems. appear runs a
 * device-alarm check, shows the connecting line for ConnectionLineSeconds and fetches metadata
 * whenever the device and recording key changes. A recording that stops arms the idle power-off
 * and one that starts cancels it; the timer view flag is claimed on the service and released on
 * close, service switch and destruction.
 */
#include "RecordInfoModel.h"

#include "IdlePowerOff.h"

#include "PreferenceKeys.h"
#include "RecordInfoRules.h"
#include "UserRole.h"

namespace qv {

using namespace recordinfo;

RecordInfoModel::RecordInfoModel(QObject *parent) : QObject(parent) {}

RecordInfoModel::~RecordInfoModel()
{
    // Releases this panel's claim on the service's timer view so it does not stay active after the
    // panel is gone.
    releaseTimerView();
}

void RecordInfoModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The timer claim is released against the old service before the pointer moves.
    releaseTimerView();
    m_connections.clear();
    // The power-off connection is held apart from m_connections, so it is disconnected on its own.
    disconnect(m_powerOffConnection);
    m_alarmCheck.reset();
    m_connectionLine.reset();
    // Forgetting the key makes the next metadata run fetch for the new service.
    m_lastMetadataKey.reset();
    m_service = service;
    if (service) {
        Scheduler &scheduler = service->scheduler();
        m_alarmCheck = std::make_unique<WorkItem>(scheduler);
        m_connectionLine = std::make_unique<WorkItem>(scheduler);
        // This baseline makes recordingWritten react only to real transitions, not to the first
        // signal after wiring.
        m_lastRecording = service->recording();
        const auto notify = [this] { emit changed(); };
        m_connections.onAny(service, {&BluetoothService::selectedDeviceNameChanged,
                                      &BluetoothService::selectedDeviceIdentifierChanged,
                                      &BluetoothService::identityAnswersChanged,
                                      &BluetoothService::deviceProfileChanged,
                                      &BluetoothService::deviceTransportChanged,
                                      &BluetoothService::BatteryPercentValueChanged,
                                      &BluetoothService::diskFreeChanged, &BluetoothService::diskSizeChanged,
                                      &BluetoothService::isStartingRecordingChanged,
                                      &BluetoothService::recordingChanged},
                            this, notify);
        m_connections.onAny(service, {&BluetoothService::recordingChanged}, this, &RecordInfoModel::recordingWritten);
        m_powerOffConnection = connect(&IdlePowerOff::of(*service), &IdlePowerOff::pendingChanged, this,
                                       &RecordInfoModel::idlePowerOffPendingChanged);
        // A key comparison inside runMetadataTask filters out triggers that change nothing.
        m_connections.onAny(service, {&BluetoothService::selectedDeviceNameChanged,
                                      &BluetoothService::selectedDeviceIdentifierChanged,
                                      &BluetoothService::identityAnswersChanged, &BluetoothService::recordingChanged},
                            this, &RecordInfoModel::runMetadataTask);
        m_preferences.follow(this, &service->preferences(), [this](const QString &key) {
            if (prefkeys::userRole.is(key))
                emit changed();
        });
    } else {
        m_preferences.follow(this, nullptr, {});
    }
    emit serviceChanged();
    emit changed();
    // The pending state now belongs to a different service's IdlePowerOff, or to none.
    emit idlePowerOffPendingChanged();
    if (m_shown && service)
        appear();
}

void RecordInfoModel::setPhoneLayout(bool phone)
{
    if (m_phone == phone)
        return;
    m_phone = phone;
    emit phoneLayoutChanged();
    emit changed();
}

QString RecordInfoModel::deviceName() const
{
    // A missing service or a missing name both read as "Device lost".
    if (!m_service || !m_service->selectedDeviceName())
        return QStringLiteral("Device lost");
    return *m_service->selectedDeviceName();
}

QString RecordInfoModel::profileBadge() const
{
    const auto badge = m_service ? recordinfo::profileBadge(m_service->isDeviceIdentified(), m_service->isKaloDevice())
                                 : ProfileBadge::loading;
    switch (badge) {
    case ProfileBadge::loading:
        return QStringLiteral("loading");
    case ProfileBadge::edaVorn:
        return QStringLiteral("edaVorn");
    case ProfileBadge::kalo:
        break;
    }
    return QStringLiteral("kalo");
}

QString RecordInfoModel::profileBadgeText() const
{
    return recordinfo::profileBadgeText(
        m_service ? recordinfo::profileBadge(m_service->isDeviceIdentified(), m_service->isKaloDevice())
                  : ProfileBadge::loading);
}

QString RecordInfoModel::connectionLabelText() const
{
    if (!m_service)
        return recordinfo::connectionLabelText(DeviceTransport::unknown, DeviceProfile::unknown);
    return recordinfo::connectionLabelText(m_service->deviceTransport(), m_service->deviceProfile());
}

namespace {

Label battery(const BluetoothService *s)
{
    return s ? batteryLabel(s->BatteryPercentValue(), s->isEdaDevice()) : batteryLabel(200, false);
}

Label storage(const BluetoothService *s)
{
    if (!s)
        return storageLabel(std::nullopt, std::nullopt, false);
    return storageLabel(s->diskSize(), s->diskFree(), s->isEdaDevice());
}

} // namespace

QString RecordInfoModel::batteryText() const { return battery(m_service).text; }
QString RecordInfoModel::batterySymbol() const { return battery(m_service).symbol; }
bool RecordInfoModel::batteryLow() const { return battery(m_service).low; }
QString RecordInfoModel::storageText() const { return storage(m_service).text; }
bool RecordInfoModel::isStorageLow() const { return storage(m_service).low; }

bool RecordInfoModel::fieldsEnabled() const
{
    // With no service, the fields stay enabled.
    return !m_service || !(m_service->recording() || m_service->isStartingRecording());
}

bool RecordInfoModel::supportsMarkers() const { return m_service && m_service->supportsMarkers(); }

bool RecordInfoModel::showLiveDataButton() const
{
    if (!m_service)
        return false;
    // Only the live-data button depends on the user role; the switch-off check below always passes
    // false for it.
    const bool participant = currentUserRole(m_service->preferences()) == UserRole::participant;
    return actionButtons(m_service->recording(), participant, m_phone).showLiveData;
}

bool RecordInfoModel::showSwitchOffButton() const
{
    return m_service && actionButtons(m_service->recording(), false, m_phone).switchOff;
}

// IdlePowerOff::of creates the service's instance on first read if none exists yet.
bool RecordInfoModel::idlePowerOffPending() const { return m_service && IdlePowerOff::of(*m_service).isPending(); }

void RecordInfoModel::appear()
{
    m_shown = true;
    if (!m_service)
        return;
    // At the next turn, whether or not a recording runs.
    m_alarmCheck->arm(0, [this] {
        if (m_service)
            m_service->evaluateDeviceAlarms(false);
    });
    setShowConnectingToLabel(true);
    m_connectionLine->arm(ConnectionLineSeconds, [this] { setShowConnectingToLabel(false); });
    // Forgetting the key means every appear fetches metadata again for a Kalo device.
    m_lastMetadataKey.reset();
    runMetadataTask();
}

void RecordInfoModel::disappear()
{
    // There is no shown guard, so the marker view is switched off on every call.
    m_shown = false;
    if (m_service)
        m_service->setMarkerViewActive(false);
}

void RecordInfoModel::setShowConnectingToLabel(bool show)
{
    if (m_showConnectingToLabel == show)
        return;
    m_showConnectingToLabel = show;
    emit showConnectingToLabelChanged();
}

void RecordInfoModel::runMetadataTask()
{
    if (!m_shown || !m_service)
        return;
    const QString key = metadataKey(m_service->selectedDeviceIdentifier(), m_service->selectedDeviceName(),
                                    m_service->isKaloDevice(), m_service->recording());
    if (m_lastMetadataKey == key)
        return;
    m_lastMetadataKey = key;
    // The key is recorded even for a non-Kalo device, so repeated triggers with the same key do
    // nothing.
    if (m_service->isKaloDevice())
        m_service->fetchRecordMetadata();
}

void RecordInfoModel::recordingWritten()
{
    // Repeated signals with the same value are ignored. Example: true to false arms the power-off,
    // and a second false does nothing.
    if (!m_service || m_service->recording() == m_lastRecording)
        return;
    m_lastRecording = m_service->recording();
    scheduleIdlePowerOff();
}

void RecordInfoModel::scheduleIdlePowerOff()
{
    // Armed for the recorder selected now; the panel going away (a drop takes the screen) leaves
    // it pending.
    IdlePowerOff &powerOff = IdlePowerOff::of(*m_service);
    if (m_service->recording())
        powerOff.cancel();
    else
        powerOff.arm(IdlePowerOffSeconds);
}

void RecordInfoModel::openTimer()
{
    // One timed measurement at a time, whichever host shows it.
    if (!m_service || m_timerViewShown || m_service->TimerViewActive())
        return;
    m_timerViewShown = true;
    m_service->setTimerViewActive(true);
    emit timerViewShownChanged();
}

void RecordInfoModel::closeTimer()
{
    if (!m_timerViewShown)
        return;
    // Release does the work, and the signal is emitted here only; the destructor and setService
    // release without emitting.
    releaseTimerView();
    emit timerViewShownChanged();
}

void RecordInfoModel::releaseTimerView()
{
    if (!m_timerViewShown)
        return;
    m_timerViewShown = false;
    if (m_service)
        m_service->setTimerViewActive(false);
}

void RecordInfoModel::toggleSettings()
{
    if (m_service)
        m_service->setRunningViewActive(!m_service->RunningViewActive());
}

void RecordInfoModel::toggleMarkers()
{
    if (m_service)
        m_service->setMarkerViewActive(!m_service->MarkerViewActive());
}

void RecordInfoModel::showLiveData()
{
    if (!m_service)
        return;
    // The device state is reset before live data is switched on.
    m_service->resetOnDeviceChange();
    m_service->setLivedata(true);
}

void RecordInfoModel::powerOffDevice()
{
    // Powers off immediately, independent of any pending idle power-off.
    if (m_service)
        m_service->sendCommand(powerOffCommand(m_service->deviceTransport()));
}

void RecordInfoModel::disconnectDevice()
{
    if (m_service)
        m_service->disconnectDevice();
}

} // namespace qv
