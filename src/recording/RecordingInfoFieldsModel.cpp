/*
 * A QML form model over a BluetoothService. Getters read the service's optional strings through
 * recordingFieldText, setters write back through fieldFromText, and the service's field signals
 * are forwarded as one changed signal. The open/closed state of the form lives in the service's
 * preferences through PreferenceWatch: without a service it reads as open and writes are dropped.
 * Session-number cleanup hangs on a SessionNrChanged subscription and runs only while the view
 * reports the field as shown.
 */
#include "RecordingInfoFieldsModel.h"

#include "PreferenceKeys.h"
#include "RecordInfoRules.h"

namespace qv {

using namespace recordinfo;

RecordingInfoFieldsModel::RecordingInfoFieldsModel(QObject *parent) : QObject(parent) {}

void RecordingInfoFieldsModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The old subscriptions are dropped before switching, so signals from a previous service no
    // longer reach this model.
    m_connections.clear();
    m_service = service;
    if (service) {
        const auto notify = [this] { emit changed(); };
        m_connections.onAny(service, {&BluetoothService::PP_IDChanged, &BluetoothService::SessionNrChanged,
                                      &BluetoothService::Study_IDChanged, &BluetoothService::ElectrodeDistanceChanged,
                                      &BluetoothService::remarkChanged, &BluetoothService::identityAnswersChanged,
                                      &BluetoothService::deviceCapabilitiesChanged},
                            this, notify);
        // This second subscription sits beside the generic notify one. Its cleanup writes back
        // through setSessionNr, which can raise SessionNrChanged again; a cleaned value maps to
        // itself on that round, e.g. "12a" to "12" to "12".
        m_connections.onAny(service, {&BluetoothService::SessionNrChanged}, this, [this] {
            if (m_sessionShown)
                sanitizeSessionNumber();
        });
        m_preferences.follow(this, &service->preferences(), [this](const QString &key) {
            if (prefkeys::recordingInfoSectionExpanded.is(key))
                emit isExpandedChanged();
        });
    } else {
        // Without a service the watch is released, so isExpanded falls back to true and
        // setExpanded does nothing.
        m_preferences.follow(this, nullptr, {});
    }
    // All three signals fire after the switch because every read depends on m_service.
    emit serviceChanged();
    emit changed();
    emit isExpandedChanged();
}

void RecordingInfoFieldsModel::setSessionFieldShown(bool shown)
{
    if (m_sessionShown == shown)
        return;
    m_sessionShown = shown;
    emit sessionFieldShownChanged();
}

bool RecordingInfoFieldsModel::isExpanded() const
{
    // No preference store reads as expanded.
    return !m_preferences || m_preferences->get(prefkeys::recordingInfoSectionExpanded);
}

void RecordingInfoFieldsModel::setExpanded(bool expanded)
{
    // The preference is written only when the value really differs.
    if (m_preferences && isExpanded() != expanded)
        m_preferences->set(prefkeys::recordingInfoSectionExpanded, expanded);
}

QString RecordingInfoFieldsModel::content() const
{
    // Without a service the form shows "detecting".
    const auto c = m_service ? fieldsContent(m_service->isDeviceIdentified(), m_service->isKaloDevice())
                             : FieldsContent::detecting;
    switch (c) {
    case FieldsContent::detecting:
        return QStringLiteral("detecting");
    case FieldsContent::unavailable:
        return QStringLiteral("unavailable");
    case FieldsContent::fields:
        break;
    }
    return QStringLiteral("fields");
}

bool RecordingInfoFieldsModel::studyEditable() const
{
    return m_service && m_service->isKaloDevice() && m_service->supportsStudyInfo();
}

QString RecordingInfoFieldsModel::participantId() const { return m_service ? recordingFieldText(m_service->PP_ID()) : QString(); }
QString RecordingInfoFieldsModel::sessionNumber() const { return m_service ? recordingFieldText(m_service->SessionNr()) : QString(); }
QString RecordingInfoFieldsModel::studyId() const { return m_service ? recordingFieldText(m_service->Study_ID()) : QString(); }
QString RecordingInfoFieldsModel::electrodeDistance() const
{
    return m_service ? recordingFieldText(m_service->ElectrodeDistance()) : QString();
}
QString RecordingInfoFieldsModel::remark() const { return m_service ? recordingFieldText(m_service->remark()) : QString(); }

void RecordingInfoFieldsModel::setParticipantId(const QString &text)
{
    if (!m_service)
        return;
    const auto value = fieldFromText(text);
    // The comparison uses the stored form. Retyping the same participant keeps the session, and
    // clearing an already absent ID (none equals none) does not reset it. Example: PP_ID "P1" with
    // session "4", typed "P2", gives session "1" and then PP_ID "P2".
    if (value != m_service->PP_ID())
        m_service->setSessionNr(QStringLiteral("1"));
    m_service->setPP_ID(value);
}

void RecordingInfoFieldsModel::setStudyId(const QString &text)
{
    if (!m_service)
        return;
    const auto value = fieldFromText(text);
    if (value != m_service->Study_ID())
        m_service->setSessionNr(QStringLiteral("1"));
    m_service->setStudy_ID(value);
}

void RecordingInfoFieldsModel::setSessionNumber(const QString &text)
{
    // No reset and no cleanup happen here; cleanup comes from the SessionNrChanged subscription,
    // and only while the field is shown.
    if (m_service)
        m_service->setSessionNr(fieldFromText(text));
}

void RecordingInfoFieldsModel::setElectrodeDistance(const QString &text)
{
    if (m_service)
        m_service->setElectrodeDistance(fieldFromText(text));
}

void RecordingInfoFieldsModel::setRemark(const QString &text)
{
    if (m_service)
        m_service->setRemark(fieldFromText(text));
}

void RecordingInfoFieldsModel::sanitizeSessionNumber()
{
    // An absent session number is left as it is.
    if (!m_service || !m_service->SessionNr())
        return;
    // "unknown" yields none and stays stored; any other value is replaced by its digits, even when
    // they are the same.
    if (const auto clean = sanitizedSessionNumber(*m_service->SessionNr()))
        m_service->setSessionNr(*clean);
}

} // namespace qv
