#pragma once

#include "BluetoothService.h"
#include "KeepAwake.h"
#include "PreferenceKeys.h"
#include "Questionnaire.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

// The screen the timed measurement shows, with the number it carries: the countdown's 3, 2, 1 and
// the measurement's seconds left, 120 down to 0.
struct TimerPhase
{
    enum class Kind { prepare, countdown, counting, ready, questions, done };
    Kind kind = Kind::prepare;
    int value = 0;

    static TimerPhase prepare() { return {Kind::prepare, 0}; }
    static TimerPhase countdown(int number) { return {Kind::countdown, number}; }
    static TimerPhase counting(int secondsLeft) { return {Kind::counting, secondsLeft}; }
    static TimerPhase ready() { return {Kind::ready, 0}; }
    static TimerPhase questions() { return {Kind::questions, 0}; }
    static TimerPhase done() { return {Kind::done, 0}; }

    bool operator==(const TimerPhase &) const = default;
    QString name() const;
};

namespace timedmeasurement {

inline constexpr int CountdownFrom = 3;
inline constexpr int MeasurementSeconds = 120;
inline constexpr int TickSound = 1054;
inline constexpr int StartSound = 1309;
inline constexpr int EndSound = 1331;

// The marker the close button sends in a phase: "questionnaire unfinished" on the ready and
// question screens, "measurement cancelled" while the measurement runs, none otherwise.
std::optional<QString> closeMarker(TimerPhase phase, bool measurementInProgress);

// Whether the close button throws work away in a phase: a run that has begun (its countdown
// included) or the questionnaire it leads to.
bool closeDiscards(TimerPhase phase);

} // namespace timedmeasurement

// The timed resting measurement: a countdown of three seconds, 120 seconds of rest marked on the
// recorder at both ends, then the questionnaire. Steps run on the whole seconds of the service's
// scheduler; the screen is kept awake from "Start" until the cover goes, and the charts pause
// (TimerViewActive) while it is shown. However the cover goes, the run ends with it: an early end
// is marked on the recorder and nothing sounds or is sent afterwards. One per showing.
class TimedMeasurement : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::KeepAwake *keepAwake READ keepAwake WRITE setKeepAwake NOTIFY keepAwakeChanged)
    Q_PROPERTY(qv::Questionnaire *questionnaire READ questionnaire CONSTANT)
    // "prepare", "countdown", "counting", "ready", "questions" or "done".
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    // The countdown's number or the seconds left; 0 in the other phases.
    Q_PROPERTY(int phaseNumber READ phaseNumber NOTIFY phaseChanged)
    // The share of the ring still drawn: seconds left / 120.
    Q_PROPERTY(double ringFraction READ ringFraction NOTIFY phaseChanged)
    Q_PROPERTY(bool measurementInProgress READ measurementInProgress NOTIFY measurementInProgressChanged)
    // The action button: its title ("" while there is none) and whether it can be pressed.
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY phaseChanged)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY actionEnabledChanged)
    // The close button would throw work away now: the focus never goes to it unasked.
    Q_PROPERTY(bool closeDiscards READ closeDiscards NOTIFY phaseChanged)

public:
    static QString awakeHolder() { return QStringLiteral("timedMeasurement"); }

    explicit TimedMeasurement(QObject *parent = nullptr);
    ~TimedMeasurement() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    KeepAwake *keepAwake() const { return m_keepAwake; }
    void setKeepAwake(KeepAwake *keepAwake);
    Questionnaire *questionnaire() { return &m_questionnaire; }

    TimerPhase phase() const { return m_phase; }
    QString phaseName() const { return m_phase.name(); }
    int phaseNumber() const { return m_phase.value; }
    double ringFraction() const;
    bool measurementInProgress() const { return m_measurementInProgress; }
    QString actionTitle() const;
    bool actionEnabled() const;
    bool closeDiscards() const { return timedmeasurement::closeDiscards(m_phase); }
    // The cover was closed (close button, "Done") or removed: nothing more happens.
    bool isFinished() const { return m_finished; }

    // The cover is on screen: the charts pause.
    Q_INVOKABLE void appear();
    // "Start" on the preparation screen: the countdown begins at once (only from there, so a
    // double click leaves one run).
    Q_INVOKABLE void startMeasurement();
    Q_INVOKABLE void skipToQuestionnaire();
    // "Start" on the ready screen.
    Q_INVOKABLE void beginQuestionnaire();
    // "Next" on a question.
    Q_INVOKABLE void submitAnswer();
    // The action button of the phase on screen.
    Q_INVOKABLE void triggerAction();
    // The close button: marks what was left unfinished and closes.
    Q_INVOKABLE void closeTimerView();
    // "Done" on the closing screen.
    Q_INVOKABLE void finishTimerView();
    // The cover was removed by its host, whatever the reason: ends the run as the close button
    // would (marker included) unless it was closed already.
    Q_INVOKABLE void disappear();

signals:
    void serviceChanged();
    void keepAwakeChanged();
    void phaseChanged();
    void measurementInProgressChanged();
    void actionEnabledChanged();
    // The host removes the cover.
    void closed();

private:
    void step();
    // Whole seconds on the monotonic clock since the countdown or the measurement began.
    int wholeSecondsSincePhaseStart() const;
    void armNextSecond(int secondsDone);
    void setPhase(TimerPhase phase);
    void setMeasurementInProgress(bool on);
    // A marker goes silent unless its sound preference is on.
    bool audible(const PreferenceKey<bool> &key) const;
    void sendMarker(const QString &text, bool audible);
    void play(int soundId);
    void setAwake(bool held);
    void end(bool sendCloseMarker);

    QPointer<BluetoothService> m_service;
    QPointer<KeepAwake> m_keepAwake;
    Questionnaire m_questionnaire;
    std::unique_ptr<WorkItem> m_step;
    TimerPhase m_phase;
    double m_phaseStartedAt = 0.0;
    bool m_measurementInProgress = false;
    bool m_shown = false;
    bool m_finished = false;
};

} // namespace qv
