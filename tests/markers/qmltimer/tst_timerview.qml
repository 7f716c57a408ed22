import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The timed measurement from the connected screen's timer button, against the device service and
// a simulated Kalo on the manual clock of `rig`; then the tappable slider alone.
Item {
    id: top
    width: 1180
    height: 820

    // The record-info panel as the connected screen holds it: there while the chosen recorder is
    // connected, torn down (with any cover it shows) when the link goes.
    Component {
        id: content
        Item {
            anchors.fill: parent
            Repeater {
                model: rig.service.peripheralStatus === "connected" && rig.service.selectedDeviceName !== "none" ? 1 : 0
                RecordInfoView {
                    objectName: "recordInfoView"
                    width: 340
                    height: top.height
                    service: rig.service
                    keepAwake: rig.keepAwake
                }
            }
        }
    }

    Component {
        id: sliderComponent
        TappableSlider {
            width: 300
            from: 0
            to: 100
            property var events: []
            onValueWritten: (v) => { value = v; events.push("value " + v) }
            onChange: events.push("change")
        }
    }

    TestCase {
        name: "TimerView"
        when: windowShown

        function openScreen(hour) {
            rig.restart(hour)
            const view = createTemporaryObject(content, top)
            verify(view)
            verify(rig.connectKalo())
            tryVerify(() => findChild(view, "timerButton") !== null)
            verify(rig.startRecording(), "the recording runs")
            return view
        }

        // The child of that name, laid out, anywhere in the window (covers sit on its overlay).
        function find(name) {
            const child = findChild(top.Window.contentItem, name)
            verify(child, name)
            tryVerify(function () {
                for (let p = child; p; p = p.parent)
                    if (isPolishScheduled(p))
                        return false
                return true
            })
            return child
        }
        function timerView() {
            return findChild(top.Window.contentItem, "timerView")
        }

        function openTimer(view) {
            mouseClick(find("timerButton"))
            tryVerify(() => timerView() !== null && timerView().visible && timerView().width === top.width)
            verify(rig.service.TimerViewActive)
            return timerView().measurement
        }

        function pressAction() {
            const button = find("timerActionButton")
            verify(button.enabled, "the action button can be pressed")
            mouseClick(button)
        }

        function answerAt(fraction) {
            const slider = find("answerSlider")
            tryVerify(() => slider.width > 200 && slider.visible, 1000, "the slider is laid out")
            mouseClick(slider, Math.min(slider.width * fraction, slider.width - 1), slider.height / 2)
            return slider
        }

        function test_morningRun() {
            const view = openScreen(8)
            const m = openTimer(view)
            compare(m.phase, "prepare")
            compare(find("timerActionButton").text, "Start")
            verify(find("skipButton").visible)
            pressAction()
            compare(m.phase, "countdown")
            compare(m.phaseNumber, 3)
            verify(rig.keepAwake.isHeld("timedMeasurement"))
            rig.advance(3)
            compare(m.phase, "counting")
            compare(m.phaseNumber, 120)
            rig.advance(0.1)
            compare(rig.recorderMarkers(), ["Measurement started"])
            // No chart snapshot is built while the cover is up, though the recording streams.
            rig.resetSnapshots()
            rig.advance(119.4)
            compare(rig.snapshots, 0)
            compare(m.phaseNumber, 1)
            compare(rig.recorderMarkers(), ["Measurement started"])
            rig.advance(0.6)
            compare(m.phase, "ready")
            compare(rig.recorderMarkers(), ["Measurement started", "Measurement ended"])
            compare(rig.played(), [1054, 1054, 1054, 1309, 1331])

            pressAction()
            compare(m.phase, "questions")
            compare(find("questionCounter").text, "Question 1 of 7")
            verify(!find("timerActionButton").enabled)
            const expected = ["Measurement started", "Measurement ended"]
            const fractions = [0.5, 0, 1, 0.25, 0.75, 0.1, 0.9]
            for (let i = 0; i < 7; ++i) {
                compare(find("questionCounter").text, "Question " + (i + 1) + " of 7")
                const slider = answerAt(fractions[i])
                const value = SliderRules.valueForLocation(Math.min(slider.width * fractions[i], slider.width - 1),
                                                           slider.width, 28, 0, 100, 1)
                compare(find("answerText").text, String(value))
                verify(find("answerText").opacity > 0)
                pressAction()
                expected.push("QM" + (i + 1) + " " + value)
            }
            rig.advance(0.5)
            compare(rig.recorderMarkers(), expected)
            compare(m.phase, "done")
            verify(rig.keepAwake.isHeld("timedMeasurement"))
            compare(find("timerActionButton").text, "Done")
            pressAction()
            tryVerify(() => timerView() === null)
            verify(!rig.keepAwake.isHeld("timedMeasurement"))
            verify(!rig.service.TimerViewActive)
            rig.advance(0.5)
            compare(rig.recorderMarkers(), expected)

            // A second run closed while counting is marked as cancelled, and ends there.
            const again = openTimer(view)
            compare(again.phase, "prepare")
            pressAction()
            rig.advance(10)
            mouseClick(find("timerCloseButton"))
            tryVerify(() => timerView() === null)
            rig.advance(0.5)
            compare(rig.recorderMarkers(), expected.concat(["Measurement started", "measurement cancelled"]))
            rig.clearSounds()
            rig.advance(200)
            compare(rig.played(), [])
            verify(!rig.keepAwake.isHeld("timedMeasurement"))
            verify(!rig.service.TimerViewActive)
        }

        function test_disconnectWhileCounting() {
            const view = openScreen(8)
            const m = openTimer(view)
            pressAction()
            rig.advance(20)
            compare(m.phase, "counting")
            compare(rig.recorderMarkers(), ["Measurement started"])
            rig.clearSounds()
            rig.service.disconnectDevice()
            rig.advance(1)
            tryVerify(() => timerView() === null)
            verify(findChild(view, "recordInfoView") === null)
            rig.advance(200)
            // The recorder is gone: the cancel marker is refused, and nothing else follows.
            compare(rig.recorderMarkers(), ["Measurement started"])
            compare(rig.played(), [])
            verify(!rig.keepAwake.isHeld("timedMeasurement"))
            verify(!rig.service.TimerViewActive)
        }

        // The skip button, the slider and "Next" from the keyboard alone: the slider's first key
        // is the first touch, so "Next" enables and the answer goes to the recorder.
        function test_questionByKeyboard() {
            const view = openScreen(9)
            const m = openTimer(view)
            const skip = find("skipButton")
            for (let i = 0; i < 20 && !skip.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(skip.activeFocus, "the skip button is a Tab stop")
            keyClick(Qt.Key_Return)
            compare(m.phase, "questions")
            const slider = find("answerSlider")
            const next = find("timerActionButton")
            verify(!m.questionnaire.answered)
            for (let i = 0; i < 20 && !slider.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(slider.activeFocus, "the slider is a Tab stop at once")
            const before = m.questionnaire.answerValue
            keyClick(Qt.Key_Right)
            verify(m.questionnaire.answered)
            compare(m.questionnaire.answerValue, Math.min(before + 1, m.questionnaire.rangeHigh))
            keyClick(Qt.Key_Home)
            compare(m.questionnaire.answerValue, m.questionnaire.rangeLow)
            keyClick(Qt.Key_PageUp)
            compare(m.questionnaire.answerValue, Math.min(m.questionnaire.rangeLow + 10, m.questionnaire.rangeHigh))
            keyClick(Qt.Key_End)
            compare(m.questionnaire.answerValue, m.questionnaire.rangeHigh)
            keyClick(Qt.Key_Left)
            const answer = m.questionnaire.answerValue
            compare(answer, m.questionnaire.rangeHigh - 1)
            verify(next.enabled)
            for (let i = 0; i < 20 && !next.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(next.activeFocus)
            const sent = rig.recorderMarkers().length
            keyClick(Qt.Key_Return)
            rig.advance(0.5)
            const markers = rig.recorderMarkers()
            compare(markers.length, sent + 1)
            verify(markers[markers.length - 1].endsWith(" " + answer), markers)
        }

        // The underlined phrase is a Tab stop with the ring where the question has one; Return and
        // Space open its explanation, as the information button does. A question without one has
        // no such stop.
        function test_infoPhraseByKeyboard_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Space", key: Qt.Key_Space },
            ]
        }
        function test_infoPhraseByKeyboard(data) {
            const view = openScreen(20)
            const m = openTimer(view)
            mouseClick(find("skipButton"))
            compare(m.phase, "questions")
            const phrase = find("infoPhrase")
            verify(!phrase.activeFocusOnTab, "no phrase on the first question")
            for (let i = 0; i < 11; ++i) {
                answerAt(0)
                pressAction()
            }
            compare(find("questionCounter").text, "Question 12 of 16")
            verify(phrase.activeFocusOnTab)
            // A press beside the link opens nothing: the pointer keeps to the link.
            mouseClick(phrase, 1, 1)
            verify(!m.questionnaire.showInfoPopup)
            for (let i = 0; i < 20 && !phrase.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(phrase.activeFocus, "the phrase is a Tab stop")
            verify(KeyboardFocus.rings(phrase))
            keyClick(data.key)
            const alert = timerView().infoAlert
            tryVerify(() => alert.opened)
            compare(alert.title, "standard alcoholic drinks")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            verify(!m.questionnaire.showInfoPopup)
        }

        function test_eveningQuestionsAndTheExplanation() {
            const view = openScreen(20)
            const m = openTimer(view)
            mouseClick(find("skipButton"))
            compare(m.phase, "questions")
            verify(!rig.keepAwake.isHeld("timedMeasurement"))
            compare(find("questionCounter").text, "Question 1 of 16")
            verify(!find("infoButton").visible)
            // Next does nothing before the slider is touched.
            mouseClick(find("timerActionButton"))
            compare(find("questionCounter").text, "Question 1 of 16")
            rig.advance(0.5)
            compare(rig.recorderMarkers(), [])
            for (let i = 0; i < 11; ++i) {
                answerAt(0)
                pressAction()
            }
            compare(find("questionCounter").text, "Question 12 of 16")
            compare(find("highLabel").text, "20")
            verify(find("infoButton").visible)
            const text = find("questionText")
            verify(text.text.indexOf("href=\"info://question/11\"") >= 0)
            text.linkActivated("info://question/11")
            const alert = timerView().infoAlert
            tryVerify(() => alert.opened)
            compare(alert.title, "standard alcoholic drinks")
            compare(alert.message.split("\n").length, 4)
            mouseClick(findChild(alert.footer, "alertReject"))
            tryVerify(() => !alert.visible)
            verify(!m.questionnaire.showInfoPopup)
            mouseClick(find("infoButton"))
            tryVerify(() => alert.opened)
            mouseClick(findChild(alert.footer, "alertReject"))
            tryVerify(() => !alert.visible)
            // QE12 reaches 40 although its label says 20.
            answerAt(1)
            compare(find("answerText").text, "40")
            pressAction()
            answerAt(0)
            pressAction()
            // QE14 in minutes.
            const slider = answerAt(0.5)
            compare(find("answerText").text, SliderRules.valueForLocation(slider.width * 0.5, slider.width, 28, 0, 180, 1) + " min")
            pressAction()
            rig.advance(0.5)
            const markers = rig.recorderMarkers()
            compare(markers[11], "QE12 40")
            compare(markers[13], "QE14 90")
            mouseClick(find("timerCloseButton"))
            tryVerify(() => timerView() === null)
            rig.advance(0.5)
            compare(rig.recorderMarkers().slice(-1), ["questionnaire unfinished"])
        }
    }

    TestCase {
        name: "TappableSlider"
        when: windowShown

        function test_aTapSetsTheValueThenReportsOnce() {
            const slider = createTemporaryObject(sliderComponent, top)
            mouseClick(slider, 150, 14)
            compare(slider.events, ["value 50", "change"])
            compare(slider.value, 50)
            mouseClick(slider, 0, 14)
            compare(slider.events.slice(2), ["value 0", "change"])
        }

        function test_aDragOnOneValueReportsEveryMove() {
            const slider = createTemporaryObject(sliderComponent, top)
            mousePress(slider, 286, 14)
            mouseMove(slider, 290, 14, -1, Qt.LeftButton)
            mouseMove(slider, 295, 14, -1, Qt.LeftButton)
            mouseMove(slider, 299, 14, -1, Qt.LeftButton)
            mouseRelease(slider, 299, 14)
            compare(slider.events, ["value 100", "change", "value 100", "change", "value 100", "change",
                                    "value 100", "change"])
        }

        function test_theThumbSitsOnTheValue() {
            const slider = createTemporaryObject(sliderComponent, top)
            compare(findChild(slider, "sliderThumb").x, 0)
            slider.value = 100
            compare(findChild(slider, "sliderThumb").x, 300 - 28)
            compare(findChild(slider, "sliderFill").width, 286)
        }
    }
}
