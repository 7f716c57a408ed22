/*
 * Backs the start/stop button. Label, busy flag and missing-fields text are recomputed from the
 * BluetoothService on every read rather than cached, and the service's own signals are forwarded
 * as the single changed signal. A tap while recording raises the stopping flag and asks the
 * service to stop. Otherwise the start checks run and either raise one alert or start. Both alert
 * actions end in beginStart, which sets the starting flag before asking the service to start, so
 * enabled reads false while that flag stays set.
 */
#include "StartStopRecordingModel.h"

#include "PreferenceKeys.h"
#include "Preferences.h"
#include "RecordInfoRules.h"

namespace qv {

using namespace recordinfo;

namespace {

// Copies the service's current answers and the last recording's values into the plain struct the
// recordinfo rules take; it is rebuilt on each call, so every result follows the live service.
ParticipantFields fieldsOf(const BluetoothService &s)
{
    ParticipantFields f;
    f.ppId = s.PP_ID();
    f.sessionNr = s.SessionNr();
    f.electrodeDistance = s.ElectrodeDistance();
    f.studyId = s.Study_ID();
    f.lastPpId = s.lastPP_ID();
    f.lastElectrodeDistance = s.lastElectrodeDistance();
    f.lastStudyId = s.lastStudy_ID();
    f.isKaloDevice = s.isKaloDevice();
    f.supportsStudyInfo = s.supportsStudyInfo();
    return f;
}

// No answer and an empty answer both count as unfilled; any non-empty value, even whitespace,
// counts as filled.
bool absentOrEmpty(const std::optional<QString> &v) { return !v || v->isEmpty(); }

} // namespace

StartStopRecordingModel::StartStopRecordingModel(QObject *parent) : QObject(parent) {}

void StartStopRecordingModel::setService(BluetoothService *service)
{
    // Setting the same service again keeps the subscriptions and sends no signals.
    if (m_service == service)
        return;
    // Old subscriptions go before the switch, so a previous service can no longer trigger changed
    // through this model.
    m_connections.clear();
    m_service = service;
    if (service) {
        const auto notify = [this] { emit changed(); };
        // Every listed service signal maps to the one changed signal, because each derived
        // property reads the service on demand.
        m_connections.onAny(service, {&BluetoothService::recordingChanged,
                                      &BluetoothService::isStartingRecordingChanged,
                                      &BluetoothService::isStoppingRecordingChanged,
                                      &BluetoothService::identityAnswersChanged,
                                      &BluetoothService::deviceCapabilitiesChanged,
                                      &BluetoothService::lastPP_IDChanged,
                                      &BluetoothService::lastElectrodeDistanceChanged,
                                      &BluetoothService::lastStudy_IDChanged},
                            this, notify);
    }
    // Both signals fire even when the service becomes null, so bound properties fall back to their
    // no-service values.
    emit serviceChanged();
    emit changed();
}

QString StartStopRecordingModel::labelText() const
{
    // Without a service the label is the one for not recording, not stopping and not starting.
    if (!m_service)
        return startStopLabel(false, false, false).text;
    return startStopLabel(m_service->recording(), m_service->isStoppingRecording(), m_service->isStartingRecording()).text;
}

bool StartStopRecordingModel::busy() const
{
    return m_service
        && startStopLabel(m_service->recording(), m_service->isStoppingRecording(), m_service->isStartingRecording()).busy;
}

bool StartStopRecordingModel::recording() const { return m_service && m_service->recording(); }

bool StartStopRecordingModel::enabled() const
{
    // False without a service and while either flag is set; startStopTapped checks this, so a
    // second tap during a pending start or stop does nothing.
    return m_service && !m_service->isStartingRecording() && !m_service->isStoppingRecording();
}

void StartStopRecordingModel::setShowMissingFieldsAlert(bool show)
{
    // Each alert setter emits only on a real change, so dismissAlerts emits nothing when no alert
    // was shown.
    if (m_missingFields == show)
        return;
    m_missingFields = show;
    emit alertsChanged();
}

void StartStopRecordingModel::setShowLowBatteryAlert(bool show)
{
    if (m_lowBattery == show)
        return;
    m_lowBattery = show;
    emit alertsChanged();
}

void StartStopRecordingModel::setShowLowStorageAlert(bool show)
{
    if (m_lowStorage == show)
        return;
    m_lowStorage = show;
    emit alertsChanged();
}

QString StartStopRecordingModel::missingFieldsMessage() const
{
    // Without a service the message assumes no previous values and no required study field.
    if (!m_service)
        return recordinfo::missingFieldsMessage(false, false);
    const auto f = fieldsOf(*m_service);
    return recordinfo::missingFieldsMessage(recordinfo::hasPreviousRecordingValues(f), f.studyRequired());
}

bool StartStopRecordingModel::hasMissingRequiredFields() const
{
    return m_service && recordinfo::hasMissingRequiredFields(fieldsOf(*m_service));
}

bool StartStopRecordingModel::hasPreviousRecordingValues() const
{
    return m_service && recordinfo::hasPreviousRecordingValues(fieldsOf(*m_service));
}

void StartStopRecordingModel::startStopTapped()
{
    if (!m_service || !enabled())
        return;
    // The flags are set before stopRecording is called, so enabled already reads false when the
    // request goes out.
    if (m_service->recording()) {
        m_service->setIsStartingRecording(false);
        m_service->setIsStoppingRecording(true);
        m_service->stopRecording();
        return;
    }
    // Only the first failing check is reported, so at most one alert is raised per tap; with the
    // fields filled, a later tap may still stop at battery or storage.
    switch (firstFailedCheck(fieldsOf(*m_service), m_service->BatteryPercentValue(), m_service->diskSize(),
                             m_service->diskFree())) {
    case StartCheck::missingFields:
        // The fields open behind the alert.
        m_service->preferences().set(prefkeys::recordingInfoSectionExpanded, true);
        setShowMissingFieldsAlert(true);
        return;
    case StartCheck::lowBattery:
        setShowLowBatteryAlert(true);
        return;
    case StartCheck::lowStorage:
        setShowLowStorageAlert(true);
        return;
    case StartCheck::pass:
        beginStart();
        return;
    }
}

void StartStopRecordingModel::startRecordingAnyway()
{
    // Any open alert closes first; the checks are not run again, so a low battery or storage that
    // would follow goes unreported.
    dismissAlerts();
    beginStart();
}

void StartStopRecordingModel::usePreviousValues()
{
    dismissAlerts();
    if (!m_service)
        return;
    // Only absent or empty fields take the previous value; blanks and "unknown" stay.
    if (absentOrEmpty(m_service->PP_ID()))
        m_service->setPP_ID(m_service->lastPP_ID());
    if (absentOrEmpty(m_service->ElectrodeDistance()))
        m_service->setElectrodeDistance(m_service->lastElectrodeDistance());
    // The study ID is carried over only when the device is a Kalo device that supports study info;
    // otherwise it is left as it is.
    if (m_service->isKaloDevice() && m_service->supportsStudyInfo() && absentOrEmpty(m_service->Study_ID()))
        m_service->setStudy_ID(m_service->lastStudy_ID());
    // Starts even if some required field is still empty, because the checks are not run again.
    beginStart();
}

void StartStopRecordingModel::dismissAlerts()
{
    setShowMissingFieldsAlert(false);
    setShowLowBatteryAlert(false);
    setShowLowStorageAlert(false);
}

void StartStopRecordingModel::beginStart()
{
    // The QPointer reads null once the service is destroyed, which makes this a no-op.
    if (!m_service)
        return;
    // The plot selection is matched to the device's capabilities before the starting flag is set
    // and the start is requested.
    m_service->applyCapabilitiesToPlotSelection();
    m_service->setIsStartingRecording(true);
    m_service->startRecording();
}

} // namespace qv
