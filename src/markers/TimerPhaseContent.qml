import QtQuick
import QorView

// The middle of the timed measurement: the content of the phase on screen, cross-fading into the
// next one.
Item {
    id: content

    required property TimedMeasurement measurement
    readonly property string phase: measurement.phase

    implicitHeight: Math.max(prepare.shownHeight, countdown.shownHeight, counting.shownHeight, ready.shownHeight,
                             questions.shownHeight, done.shownHeight)

    TimerPrepareContent {
        id: prepare
        width: content.width
        shown: content.phase === "prepare"
    }
    TimerCountdownContent {
        id: countdown
        width: content.width
        shown: content.phase === "countdown"
        number: content.phase === "countdown" ? content.measurement.phaseNumber : 3
    }
    TimerCountingContent {
        id: counting
        width: content.width
        shown: content.phase === "counting"
        // Full before the measurement and empty after it, so the ring never sweeps while it fades.
        secondsLeft: content.phase === "counting" ? content.measurement.phaseNumber
                                                  : (content.phase === "prepare" || content.phase === "countdown" ? 120 : 0)
    }
    TimerReadyContent {
        id: ready
        width: content.width
        shown: content.phase === "ready"
    }
    QuestionView {
        id: questions
        width: content.width
        shown: content.phase === "questions"
        questionnaire: content.measurement.questionnaire
    }
    TimerDoneContent {
        id: done
        width: content.width
        shown: content.phase === "done"
    }
}
