/*
 * The free helpers turn the service's optional PP_ID into header texts, and turn an edit draft
 * back into one. The model keeps its service and IBI connections current and drives the name edit.
 * beginParticipantNameEdit fills the draft, sets editing and posts a focus request.
 * commitParticipantName is reached from submit, focus loss, hiding or destruction; it stores the
 * draft and ends editing.
 */
#include "ParticipantHeaderModel.h"

namespace qv {

// For example, "  Unknown " gives empty and "  P12 " gives "P12"; a missing identifier also gives
// empty.
QString normalizedParticipantID(const std::optional<QString> &ppId)
{
    if (!ppId)
        return {};
    const QString trimmed = ppId->trimmed();
    if (trimmed.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return {};
    return trimmed;
}

QString participantDisplayName(const std::optional<QString> &ppId)
{
    const QString id = normalizedParticipantID(ppId);
    return id.isEmpty() ? QStringLiteral("Participant") : id;
}

QString participantNameAccessibilityLabel(const QString &displayName)
{
    return QStringLiteral("Participant name, ") + displayName;
}

QString heartRateAccessibilityValue(const QString &averageHeartRate)
{
    // Only the exact text "N/A" maps to "Unavailable"; any other value, even an empty one, gets
    // the unit appended.
    if (averageHeartRate == QLatin1String("N/A"))
        return QStringLiteral("Unavailable");
    return averageHeartRate + QStringLiteral(" beats per minute");
}

// For example, "  " gives none and " P7 " gives "P7". Unlike normalizedParticipantID, this keeps
// "unknown" as typed.
std::optional<QString> committedParticipantID(const QString &draft)
{
    const QString trimmed = draft.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

ParticipantHeaderModel::ParticipantHeaderModel(QObject *parent) : QObject(parent) {}

ParticipantHeaderModel::~ParticipantHeaderModel()
{
    // The header going away while editing ends the edit as leaving it does.
    commitParticipantName();
}

void ParticipantHeaderModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The old connection is dropped first, so a previous service's PP_ID changes no longer reach
    // this header. Both signals then fire, so bound texts reread from the new service.
    disconnect(m_serviceConnection);
    m_service = service;
    if (service)
        m_serviceConnection = connect(service, &BluetoothService::PP_IDChanged, this, &ParticipantHeaderModel::participantChanged);
    emit serviceChanged();
    emit participantChanged();
}

void ParticipantHeaderModel::setIbi(IBI *ibi)
{
    if (m_ibi == ibi)
        return;
    disconnect(m_ibiConnection);
    m_ibi = ibi;
    // As with the service, only the current IBI's rate changes reach heartRateChanged.
    if (ibi)
        m_ibiConnection = connect(ibi, &IBI::averageHeartRateChanged, this, &ParticipantHeaderModel::heartRateChanged);
    emit ibiChanged();
    emit heartRateChanged();
}

void ParticipantHeaderModel::setPulse(BeatPulse *pulse)
{
    if (m_pulse == pulse)
        return;
    m_pulse = pulse;
    // The viewer gets the pulse. It also holds the shown state, which setShown passes on to it.
    m_viewer.setPulse(pulse);
    emit pulseChanged();
}

void ParticipantHeaderModel::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    m_scheduler = scheduler;
    emit schedulerChanged();
}

void ParticipantHeaderModel::setShown(bool shown)
{
    if (m_viewer.shown() == shown)
        return;
    // Hiding commits any open edit before the viewer learns of the change.
    if (!shown)
        commitParticipantName();
    m_viewer.setShown(shown);
    emit shownChanged();
}

QString ParticipantHeaderModel::normalizedParticipantIDText() const
{
    // Without a service the identifier counts as absent, so the name reads "Participant".
    return normalizedParticipantID(m_service ? m_service->PP_ID() : std::nullopt);
}

QString ParticipantHeaderModel::displayName() const
{
    return participantDisplayName(m_service ? m_service->PP_ID() : std::nullopt);
}

QString ParticipantHeaderModel::heartRateText() const
{
    // Without an IBI the text is "N/A", which the accessibility value turns into "Unavailable".
    return m_ibi ? m_ibi->averageHeartRate() : QStringLiteral("N/A");
}

void ParticipantHeaderModel::setShowRunPictureCamera(bool show)
{
    if (m_showCamera == show)
        return;
    m_showCamera = show;
    emit showRunPictureCameraChanged();
}

void ParticipantHeaderModel::setParticipantNameDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit participantNameDraftChanged();
}

void ParticipantHeaderModel::setParticipantNameFieldFocused(bool focused)
{
    if (m_focused == focused)
        return;
    // The focus is recorded before the commit. A true-to-false change while editing stores the
    // draft, and a focus loss arriving after commit has already cleared m_focused stops at the
    // equality check.
    m_focused = focused;
    emit participantNameFieldFocusedChanged();
    if (!focused)
        commitParticipantName();
}

void ParticipantHeaderModel::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit isEditingParticipantNameChanged();
}

void ParticipantHeaderModel::beginParticipantNameEdit()
{
    setParticipantNameDraft(normalizedParticipantIDText());
    setEditing(true);
    // Each start bumps the generation. The lambda holds a QPointer and compares generations, so a
    // request that runs after the model is gone, after the edit ended, or after a newer edit began
    // does nothing.
    const int generation = ++m_editGeneration;
    auto focus = [self = QPointer<ParticipantHeaderModel>(this), generation] {
        if (self && self->m_editing && self->m_editGeneration == generation)
            self->setParticipantNameFieldFocused(true);
    };
    // The focus is deferred one turn, through the scheduler when one is set and otherwise through
    // a queued call on this object.
    if (m_scheduler)
        m_scheduler->post(std::move(focus));
    else
        QMetaObject::invokeMethod(this, std::move(focus), Qt::QueuedConnection);
}

void ParticipantHeaderModel::commitParticipantName()
{
    // This guard makes the store happen once per edit, even when submit, focus loss and hiding
    // follow one another.
    if (!m_editing)
        return;
    // Without a service the draft is dropped, but editing still ends.
    if (m_service)
        m_service->setPP_ID(committedParticipantID(m_draft));
    setEditing(false);
    // Clearing the focus here makes the focus loss that follows find editing over.
    if (m_focused) {
        m_focused = false;
        emit participantNameFieldFocusedChanged();
    }
}

} // namespace qv
