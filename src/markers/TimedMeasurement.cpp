/*
 * Drives the timed measurement view as a series of phases: prepare, countdown, counting, ready,
 * questions and done. Each second is one WorkItem step, aimed at the scheduler's monotonic clock
 * from the start of the phase, and the value shown is recomputed from elapsed time rather than
 * counted. Markers record the start and end of the measurement and, on a close, what was left
 * unfinished. The keep-awake hold runs from the countdown until end(). Once end() sets m_finished,
 * every further action is ignored, so one instance serves one showing of the view.
 */
#include "TimedMeasurement.h"

#include "PreferenceKeys.h"
#include "Preferences.h"
#include "SystemSounds.h"

#include <algorithm>
#include <cmath>

namespace qv {

using namespace timedmeasurement;

QString TimerPhase::name() const
{
    switch (kind) {
    case Kind::prepare:
        return QStringLiteral("prepare");
    case Kind::countdown:
        return QStringLiteral("countdown");
    case Kind::counting:
        return QStringLiteral("counting");
    case Kind::ready:
        return QStringLiteral("ready");
    case Kind::questions:
        return QStringLiteral("questions");
    case Kind::done:
        return QStringLiteral("done");
    }
    return {};
}

namespace timedmeasurement {

std::optional<QString> closeMarker(TimerPhase phase, bool measurementInProgress)
{
    // Ready and questions come after the measurement, so closing there reports the questionnaire.
    // During countdown, measurementInProgress is still false, so closing sends no marker.
    if (phase.kind == TimerPhase::Kind::ready || phase.kind == TimerPhase::Kind::questions)
        return QStringLiteral("questionnaire unfinished");
    if (measurementInProgress)
        return QStringLiteral("measurement cancelled");
    return std::nullopt;
}

bool closeDiscards(TimerPhase phase)
{
    // Only prepare, where nothing has been recorded, and done, where everything has, are not
    // discarded.
    return phase.kind != TimerPhase::Kind::prepare && phase.kind != TimerPhase::Kind::done;
}

} // namespace timedmeasurement

TimedMeasurement::TimedMeasurement(QObject *parent) : QObject(parent)
{
    // In the questions phase actionEnabled reads answered(), so every answer change re-notifies
    // the button.
    connect(&m_questionnaire, &Questionnaire::answerChanged, this, &TimedMeasurement::actionEnabledChanged);
}

TimedMeasurement::~TimedMeasurement()
{
    // Destruction ends the run like a disappearance: any close marker is sent and the awake hold
    // is released.
    disappear();
}

void TimedMeasurement::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // A run belongs to its recorder's service: a new one starts nothing half done.
    m_step.reset();
    // The old service is told the view is gone before the switch, so the flag does not stay set on
    // it.
    if (m_service && m_shown)
        m_service->setTimerViewActive(false);
    m_service = service;
    m_questionnaire.setService(service);
    // A finished run does not reactivate the view on the new service.
    if (m_service && m_shown && !m_finished)
        m_service->setTimerViewActive(true);
    emit serviceChanged();
}

void TimedMeasurement::setKeepAwake(KeepAwake *keepAwake)
{
    if (m_keepAwake == keepAwake)
        return;
    // The hold moves across: it is released on the old KeepAwake and taken on the new one only if
    // it was held before.
    const bool held = m_keepAwake && m_keepAwake->isHeld(awakeHolder());
    setAwake(false);
    m_keepAwake = keepAwake;
    setAwake(held);
    emit keepAwakeChanged();
}

double TimedMeasurement::ringFraction() const
{
    // Outside counting the ring is empty; while counting it shows the seconds left as a share of
    // MeasurementSeconds.
    return m_phase.kind == TimerPhase::Kind::counting ? double(m_phase.value) / MeasurementSeconds : 0.0;
}

QString TimedMeasurement::actionTitle() const
{
    switch (m_phase.kind) {
    case TimerPhase::Kind::prepare:
    case TimerPhase::Kind::ready:
        return QStringLiteral("Start");
    case TimerPhase::Kind::questions:
        return QStringLiteral("Next");
    case TimerPhase::Kind::done:
        return QStringLiteral("Done");
    case TimerPhase::Kind::countdown:
    case TimerPhase::Kind::counting:
        break;
    }
    // Countdown and counting have no action, which makes actionEnabled false there.
    return {};
}

bool TimedMeasurement::actionEnabled() const
{
    if (m_phase.kind == TimerPhase::Kind::questions)
        return m_questionnaire.answered();
    return !actionTitle().isEmpty();
}

void TimedMeasurement::appear()
{
    // A finished instance cannot be shown again.
    if (m_finished)
        return;
    m_shown = true;
    setMeasurementInProgress(false);
    if (m_service)
        m_service->setTimerViewActive(true);
}

void TimedMeasurement::startMeasurement()
{
    // Starting works only from prepare with a service, so a second tap or a tap after closing does
    // nothing.
    if (m_finished || m_phase.kind != TimerPhase::Kind::prepare || !m_service)
        return;
    // A new WorkItem is made for each run, bound to this service's scheduler; setService drops it.
    m_step = std::make_unique<WorkItem>(m_service->scheduler());
    setAwake(true);
    m_phaseStartedAt = m_service->scheduler().monotonicSeconds();
    setPhase(TimerPhase::countdown(CountdownFrom));
    // The first step falls one second after the phase starts, the same target armNextSecond(0)
    // would set.
    m_step->arm(1.0, [this] { step(); });
}

int TimedMeasurement::wholeSecondsSincePhaseStart() const
{
    // A hair of slack so that a step aimed at a whole second never reads just under it.
    const double elapsed = m_service->scheduler().monotonicSeconds() - m_phaseStartedAt;
    // Example: an elapsed time of 2.9999995 reads as 3, not 2.
    return int(std::floor(elapsed + 1e-6));
}

void TimedMeasurement::armNextSecond(int secondsDone)
{
    // Aimed at the clock, not counted in ticks: a late step shortens the wait for the next one, so
    // lateness never adds up.
    const double due = m_phaseStartedAt + secondsDone + 1;
    // Example: a phase that started at 100.0 and reads 2 done at 102.3 aims the next step at
    // 103.0, a wait of 0.7.
    m_step->arm(std::max(0.0, due - m_service->scheduler().monotonicSeconds()), [this] { step(); });
}

void TimedMeasurement::step()
{
    if (m_finished || !m_service)
        return;
    const int done = wholeSecondsSincePhaseStart();
    if (m_phase.kind == TimerPhase::Kind::countdown) {
        play(TickSound);
        // Every countdown step ticks, including the one that reaches zero and starts the
        // measurement.
        if (done < CountdownFrom) {
            setPhase(TimerPhase::countdown(CountdownFrom - done));
            armNextSecond(done);
            return;
        }
        sendMarker(QStringLiteral("Measurement started"), audible(prefkeys::markerSoundTimer));
        // The measurement's seconds count from the start marker as it was sent.
        m_phaseStartedAt = m_service->scheduler().monotonicSeconds();
        // This is set only after the start marker, so a close during counting reports "measurement
        // cancelled" and a close during countdown does not.
        setMeasurementInProgress(true);
        play(StartSound);
        setPhase(TimerPhase::counting(MeasurementSeconds));
        armNextSecond(0);
        return;
    }
    // A step that arrives once the phase has moved past counting does nothing.
    if (m_phase.kind != TimerPhase::Kind::counting)
        return;
    if (done < MeasurementSeconds) {
        setPhase(TimerPhase::counting(MeasurementSeconds - done));
        armNextSecond(done);
        return;
    }
    // The display reaches 0 before the end marker is sent, so the ring empties at the end.
    setPhase(TimerPhase::counting(0));
    sendMarker(QStringLiteral("Measurement ended"), audible(prefkeys::markerSoundTimer));
    setMeasurementInProgress(false);
    play(EndSound);
    // No step is armed after this, so the stepping stops.
    setPhase(TimerPhase::ready());
}

void TimedMeasurement::skipToQuestionnaire()
{
    if (m_finished || m_phase.kind != TimerPhase::Kind::prepare)
        return;
    // Skipping the measurement freezes the list for the hour at which the user skipped.
    m_questionnaire.begin();
    setPhase(TimerPhase::questions());
}

void TimedMeasurement::beginQuestionnaire()
{
    if (m_finished || m_phase.kind != TimerPhase::Kind::ready)
        return;
    m_questionnaire.begin();
    setPhase(TimerPhase::questions());
}

void TimedMeasurement::submitAnswer()
{
    if (m_finished || m_phase.kind != TimerPhase::Kind::questions)
        return;
    if (m_questionnaire.submitAnswer() == Questionnaire::Submitted::finished)
        setPhase(TimerPhase::done());
}

void TimedMeasurement::triggerAction()
{
    switch (m_phase.kind) {
    case TimerPhase::Kind::prepare:
        startMeasurement();
        break;
    case TimerPhase::Kind::ready:
        beginQuestionnaire();
        break;
    case TimerPhase::Kind::questions:
        submitAnswer();
        break;
    case TimerPhase::Kind::done:
        // In done the action finishes the view without a close marker.
        finishTimerView();
        break;
    case TimerPhase::Kind::countdown:
    case TimerPhase::Kind::counting:
        break;
    }
}

void TimedMeasurement::closeTimerView()
{
    if (m_finished)
        return;
    // A user close sends the marker for the current phase, then emits closed.
    end(true);
    emit closed();
}

void TimedMeasurement::finishTimerView()
{
    if (m_finished || m_phase.kind != TimerPhase::Kind::done)
        return;
    // Finishing from done sends no close marker, since nothing is left unfinished.
    end(false);
    emit closed();
}

void TimedMeasurement::disappear()
{
    if (m_finished)
        return;
    // A disappearance ends the run like a close but does not emit closed.
    end(true);
}

void TimedMeasurement::end(bool sendCloseMarker)
{
    // The pending step is dropped first; step() also checks m_finished.
    m_step.reset();
    if (sendCloseMarker) {
        // closeMarker reads m_measurementInProgress before it is cleared below, which is why the
        // marker comes first.
        if (const auto marker = closeMarker(m_phase, m_measurementInProgress))
            sendMarker(*marker, audible(prefkeys::markerSoundOther));
    }
    m_finished = true;
    setMeasurementInProgress(false);
    setAwake(false);
    if (m_service && m_shown)
        m_service->setTimerViewActive(false);
    m_shown = false;
}

void TimedMeasurement::setPhase(TimerPhase phase)
{
    if (m_phase == phase)
        return;
    // actionEnabled depends on the phase, so it is read before and after the change and signalled
    // only when it differs.
    const bool enabled = actionEnabled();
    m_phase = phase;
    emit phaseChanged();
    if (enabled != actionEnabled())
        emit actionEnabledChanged();
}

void TimedMeasurement::setMeasurementInProgress(bool on)
{
    if (m_measurementInProgress == on)
        return;
    m_measurementInProgress = on;
    emit measurementInProgressChanged();
}

void TimedMeasurement::sendMarker(const QString &text, bool audible)
{
    // The sound flag is negated before it is passed, as Questionnaire also does.
    if (m_service)
        m_service->sendMarker(text, !audible);
}

bool TimedMeasurement::audible(const PreferenceKey<bool> &key) const
{
    // Without a service, every marker is silent.
    return m_service && m_service->preferences().get(key);
}

void TimedMeasurement::play(int soundId)
{
    if (m_service)
        m_service->sounds().play(soundId);
}

void TimedMeasurement::setAwake(bool held)
{
    // Without a KeepAwake the request is dropped.
    if (m_keepAwake)
        m_keepAwake->setHeld(awakeHolder(), held);
}

} // namespace qv
