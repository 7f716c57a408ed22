// The timed measurement on the manual clock: the whole run (phases, markers, sounds), closing or
// removing the cover in every phase, the silent flags, skip, "Done", the keep-awake holders and
// the chart pause while the cover is shown.
#include "SimulatedServiceRig.h"
#include "TimerRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace qv;
using namespace qv::test;
using namespace qv::timedmeasurement;

namespace {

// Drives the timed measurement on a manual clock and checks what each step leaves: the phase name
// and number, the markers written, the sounds played, the keep-awake holder and the service's
// timer-view flag. A run goes from prepare through a 3-second countdown and 120 seconds of
// counting between the start and end markers to ready, the questions and done; skip jumps straight
// to the questions. bringTo puts a fresh rig into any phase, so the closing tests can end the run
// from each one by the close button, by the cover disappearing or by destroying the model.
// Preferences decide, for each marker group, whether markers take the audible form.
QString silent(const char *text)
{
    // The silent form of a marker, as the rig records it.
    return QStringLiteral("!MARKER=%1;").arg(QString::fromUtf8(text));
}
QString audible(const char *text)
{
    // The audible form, which a marker takes when its group's sound preference is on.
    return QStringLiteral("!MARKERA=%1;").arg(QString::fromUtf8(text));
}

// Brings a fresh run to a phase: "prepare", "countdown", "counting", "ready", "questions" (after a
// measurement), "skipped" (questions without one) or "done".
void bringTo(TimerRig &rig, const QString &phase)
{
    // prepare is the phase a fresh rig starts in, so nothing needs doing.
    if (phase == QLatin1String("prepare"))
        return;
    if (phase == QLatin1String("skipped") || phase == QLatin1String("done")) {
        // skipped and done reach the questions without a measurement. done then asks for eight
        // answers, one past the seven morning questions.
        rig.timer.skipToQuestionnaire();
        if (phase == QLatin1String("done"))
            rig.answerUpTo(int(morningQuestions().size()) + 1);
        return;
    }
    // Times count from Start: the countdown runs from 0 to 3 s and counting from 3 to 123 s. So
    // 1.5 s is mid-countdown, 10 s is mid-counting, and 124 s is past the end marker, in ready.
    rig.timer.startMeasurement();
    if (phase == QLatin1String("countdown"))
        rig.scheduler.advance(1.5);
    else if (phase == QLatin1String("counting"))
        rig.scheduler.advance(10);
    else
        rig.scheduler.advance(124);
    // Only questions goes on from ready into the questionnaire; ready stays where it is.
    if (phase == QLatin1String("questions"))
        rig.timer.beginQuestionnaire();
}

} // namespace

class TestTimedMeasurement : public QObject
{
    Q_OBJECT

private slots:
    // Each row advances from Start by its seconds. A tick sounds at 1, 2 and 3 s as the countdown
    // drops from 3; the start sound and start marker at 3 s begin counting at 120, which drops
    // once each whole second; at 123 s the end sound and end marker lead to ready 0. The rows at
    // 0.999 and 122.999 s pin the moments just before a change.
    void wholeRun_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<QVector<int>>("sounds");
        QTest::addColumn<bool>("inProgress");
        const QStringList started{silent("Measurement started")};
        const QStringList both{silent("Measurement started"), silent("Measurement ended")};
        const QVector<int> atStart{TickSound, TickSound, TickSound, StartSound};
        QTest::newRow("at once") << 0.0 << "countdown" << 3 << QStringList{} << QVector<int>{} << false;
        QTest::newRow("0.999 s") << 0.999 << "countdown" << 3 << QStringList{} << QVector<int>{} << false;
        QTest::newRow("1 s") << 1.0 << "countdown" << 2 << QStringList{} << QVector<int>{TickSound} << false;
        QTest::newRow("2 s") << 2.0 << "countdown" << 1 << QStringList{} << QVector<int>{TickSound, TickSound}
                             << false;
        QTest::newRow("3 s") << 3.0 << "counting" << 120 << started << atStart << true;
        QTest::newRow("4 s") << 4.0 << "counting" << 119 << started << atStart << true;
        QTest::newRow("63 s") << 63.0 << "counting" << 60 << started << atStart << true;
        QTest::newRow("122 s") << 122.0 << "counting" << 1 << started << atStart << true;
        QTest::newRow("122.999 s") << 122.999 << "counting" << 1 << started << atStart << true;
        QTest::newRow("123 s") << 123.0 << "ready" << 0 << both << (atStart + QVector<int>{EndSound}) << false;
        QTest::newRow("an hour") << 3600.0 << "ready" << 0 << both << (atStart + QVector<int>{EndSound}) << false;
    }
    void wholeRun()
    {
        QFETCH(double, seconds);
        QFETCH(QString, phase);
        QFETCH(int, number);
        QFETCH(QStringList, markers);
        QFETCH(QVector<int>, sounds);
        QFETCH(bool, inProgress);
        TimerRig rig;
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("prepare"));
        QCOMPARE(rig.timer.actionTitle(), QStringLiteral("Start"));
        rig.timer.startMeasurement();
        rig.scheduler.advance(seconds);
        QCOMPARE(rig.timer.phaseName(), phase);
        QCOMPARE(rig.timer.phaseNumber(), number);
        QCOMPARE(rig.written(), markers);
        QCOMPARE(rig.sounds.played(), sounds);
        QCOMPARE(rig.timer.measurementInProgress(), inProgress);
        // The keep-awake hold and the timer-view flag are on in every row, from the countdown
        // through to ready.
        QVERIFY(rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        QVERIFY(rig.service->TimerViewActive());
    }

    void everySecondIsShownAndTheMarkersAre120SecondsApart()
    {
        TimerRig rig;
        QStringList seen;
        QList<double> markerTimes;
        // phaseChanged must fire once for each number shown: countdown 3 to 1, counting 120 down
        // to 0, then ready 0, which is 125 emissions in all.
        connect(&rig.timer, &TimedMeasurement::phaseChanged, [&] {
            seen << QStringLiteral("%1 %2").arg(rig.timer.phaseName()).arg(rig.timer.phaseNumber());
        });
        // measurementInProgressChanged fires at the start and the end marker, so its two times
        // must be exactly 120 s apart on the manual clock.
        connect(&rig.timer, &TimedMeasurement::measurementInProgressChanged,
                [&] { markerTimes << rig.scheduler.monotonicSeconds(); });
        rig.timer.startMeasurement();
        rig.scheduler.advance(200);
        QStringList expected{"countdown 3", "countdown 2", "countdown 1"};
        for (int s = 120; s >= 0; --s)
            expected << QStringLiteral("counting %1").arg(s);
        expected << "ready 0";
        QCOMPARE(seen, expected);
        QCOMPARE(markerTimes.size(), 2);
        QCOMPARE(markerTimes[1] - markerTimes[0], 120.0);
        // After ready the button reads Start again, and no scheduled step is left pending.
        QCOMPARE(rig.timer.actionTitle(), QStringLiteral("Start"));
        QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0));
    }

    // A busy main thread runs every step late; the seconds shown and the end marker still follow
    // the clock from the start marker, and the lateness of one step never adds to the next.
    void lateStepsKeepTheMeasurementAt120Seconds_data()
    {
        QTest::addColumn<double>("lateBy");
        QTest::newRow("30 ms each") << 0.03;
        QTest::newRow("400 ms each") << 0.4;
        QTest::newRow("1.5 s each: numbers skipped") << 1.5;
    }
    void lateStepsKeepTheMeasurementAt120Seconds()
    {
        QFETCH(double, lateBy);
        TimerRig rig;
        // Every scheduled step is made to fire lateBy seconds after it is due.
        rig.scheduler.setRunLateBy(lateBy);
        QList<double> markerTimes;
        QStringList behind;
        connect(&rig.timer, &TimedMeasurement::measurementInProgressChanged,
                [&] { markerTimes << rig.scheduler.monotonicSeconds(); });
        connect(&rig.timer, &TimedMeasurement::phaseChanged, [&] {
            if (rig.timer.phaseName() != QLatin1String("counting") || markerTimes.isEmpty())
                return;
            // The number due at a moment is MeasurementSeconds minus the whole seconds since the
            // start marker: 1.5 s after the start it is 119. The 1e-9 stops a step landing exactly
            // on a second from flooring one lower.
            const double elapsed = rig.scheduler.monotonicSeconds() - markerTimes.first();
            const int expected = std::max(0, MeasurementSeconds - int(std::floor(elapsed + 1e-9)));
            if (rig.timer.phaseNumber() != expected)
                behind << QStringLiteral("%1 shown at %2 s").arg(rig.timer.phaseNumber()).arg(elapsed);
        });
        rig.timer.startMeasurement();
        rig.scheduler.advance(300);
        QCOMPARE(rig.written(), (QStringList{silent("Measurement started"), silent("Measurement ended")}));
        QCOMPARE(markerTimes.size(), 2);
        const double apart = markerTimes[1] - markerTimes[0];
        // The end marker may be late by one step's lateness at most, never by lateness added up
        // over 120 steps.
        QVERIFY2(apart >= 120.0 && apart <= 120.0 + lateBy + 1e-9, qPrintable(QString::number(apart)));
        QCOMPARE(behind, QStringList{});
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("ready"));
    }

    void aDoubleClickOnStartLeavesOneRun()
    {
        TimerRig rig;
        // Start, then the action button 0.2 s into the countdown, then Start again must still give
        // a single run: three ticks, one start sound, one start marker and one end marker.
        rig.timer.startMeasurement();
        rig.scheduler.advance(0.2);
        rig.timer.triggerAction();
        rig.timer.startMeasurement();
        rig.scheduler.advance(123);
        QCOMPARE(rig.written(), (QStringList{silent("Measurement started"), silent("Measurement ended")}));
        QCOMPARE(rig.sounds.played(), (QVector<int>{TickSound, TickSound, TickSound, StartSound, EndSound}));
    }

    void closeMarkerRule_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<QString>("marker");
        // closeMarker maps a phase and the in-progress flag to the marker a close writes, or to
        // none. Counting cancels the measurement; ready and questions leave the questionnaire
        // unfinished; prepare, countdown and done write nothing.
        QTest::newRow("prepare") << int(TimerPhase::Kind::prepare) << false << "";
        QTest::newRow("countdown") << int(TimerPhase::Kind::countdown) << false << "";
        QTest::newRow("counting") << int(TimerPhase::Kind::counting) << true << "measurement cancelled";
        QTest::newRow("ready") << int(TimerPhase::Kind::ready) << false << "questionnaire unfinished";
        QTest::newRow("questions") << int(TimerPhase::Kind::questions) << false << "questionnaire unfinished";
        QTest::newRow("done") << int(TimerPhase::Kind::done) << false << "";
    }
    void closeMarkerRule()
    {
        QFETCH(int, kind);
        QFETCH(bool, inProgress);
        QFETCH(QString, marker);
        const auto got = closeMarker({TimerPhase::Kind(kind), 0}, inProgress);
        // value_or turns "no marker" into an empty string, to match the empty rows.
        QCOMPARE(got.value_or(QString()), marker);
    }

    // The close button and the cover going away without it (a host torn down, say) end the run
    // alike: the marker of the phase, nothing afterwards, the holder released, the charts back.
    void closingInEachPhase_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("byCloseButton");
        QTest::addColumn<QString>("marker");
        const QList<std::pair<const char *, const char *>> phases{
            {"prepare", ""},
            {"countdown", ""},
            {"counting", "measurement cancelled"},
            {"ready", "questionnaire unfinished"},
            {"questions", "questionnaire unfinished"},
            {"skipped", "questionnaire unfinished"},
            {"done", ""},
        };
        // Each phase gets two rows with the same expected marker, one for each way of closing.
        // skipped, the questions reached without a measurement, also counts as unfinished.
        for (const auto &[phase, marker] : phases) {
            QTest::addRow("%s, close button", phase) << phase << true << marker;
            QTest::addRow("%s, cover removed", phase) << phase << false << marker;
        }
    }
    void closingInEachPhase()
    {
        QFETCH(QString, phase);
        QFETCH(bool, byCloseButton);
        QFETCH(QString, marker);
        auto rig = std::make_unique<TimerRig>();
        bringTo(*rig, phase);
        // Markers written before the close become the baseline and the sounds are cleared, so only
        // what the close adds is compared.
        const QStringList before = rig->written();
        rig->sounds.clear();
        QSignalSpy closed(&rig->timer, &TimedMeasurement::closed);
        if (byCloseButton)
            rig->timer.closeTimerView();
        else
            rig->timer.disappear();
        // Only the close button emits closed; the cover disappearing does not.
        QCOMPARE(closed.count(), byCloseButton ? 1 : 0);
        QStringList expected = before;
        if (!marker.isEmpty())
            expected << silent(marker.toUtf8().constData());
        QCOMPARE(rig->written(), expected);
        QVERIFY(!rig->keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        QVERIFY(!rig->service->TimerViewActive());
        QVERIFY(!rig->timer.measurementInProgress());
        QVERIFY(rig->timer.isFinished());

        // Nothing follows: no step, sound or marker, and no button or second close acts.
        rig->scheduler.advance(300);
        rig->timer.triggerAction();
        rig->timer.closeTimerView();
        rig->timer.disappear();
        QCOMPARE(rig->written(), expected);
        QVERIFY(rig->sounds.played().isEmpty());
        QCOMPARE(closed.count(), byCloseButton ? 1 : 0);
        QVERIFY(!rig->keepAwake.isHeld(TimedMeasurement::awakeHolder()));
    }

    void destroyingTheModelEndsTheRun()
    {
        TimerRig rig;
        // A second TimedMeasurement is wired to the rig's service and keep-awake and started; at
        // 50 s it is counting.
        auto timer = std::make_unique<TimedMeasurement>();
        timer->setService(rig.service.get());
        timer->setKeepAwake(&rig.keepAwake);
        timer->appear();
        timer->startMeasurement();
        rig.scheduler.advance(50);
        QVERIFY(rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        // Destroying it mid-count writes measurement cancelled through the shared service and
        // releases both the hold and the timer-view flag, with no sound over the next 100 s.
        timer.reset();
        rig.sounds.clear();
        rig.scheduler.advance(100);
        QCOMPARE(rig.written(), (QStringList{silent("Measurement started"), silent("measurement cancelled")}));
        QVERIFY(rig.sounds.played().isEmpty());
        QVERIFY(!rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        QVERIFY(!rig.service->TimerViewActive());
    }

    void silentFlags_data()
    {
        // Each flag makes one group of markers audible: timer for the start and end markers,
        // questionnaire for answers, other for the unfinished marker.
        QTest::addColumn<bool>("timerSound");
        QTest::addColumn<bool>("questionnaireSound");
        QTest::addColumn<bool>("otherSound");
        QTest::addColumn<QStringList>("markers");
        QTest::newRow("all off") << false << false << false
                                 << QStringList{silent("Measurement started"), silent("Measurement ended"),
                                                silent("QM1 0"), silent("questionnaire unfinished")};
        QTest::newRow("timer") << true << false << false
                               << QStringList{audible("Measurement started"), audible("Measurement ended"),
                                              silent("QM1 0"), silent("questionnaire unfinished")};
        QTest::newRow("questionnaire") << false << true << false
                                       << QStringList{silent("Measurement started"), silent("Measurement ended"),
                                                      audible("QM1 0"), silent("questionnaire unfinished")};
        QTest::newRow("other") << false << false << true
                               << QStringList{silent("Measurement started"), silent("Measurement ended"),
                                              silent("QM1 0"), audible("questionnaire unfinished")};
    }
    void silentFlags()
    {
        QFETCH(bool, timerSound);
        QFETCH(bool, questionnaireSound);
        QFETCH(bool, otherSound);
        QFETCH(QStringList, markers);
        TimerRig rig;
        rig.preferences.set(prefkeys::markerSoundTimer, timerSound);
        rig.preferences.set(prefkeys::markerSoundQuestionnaire, questionnaireSound);
        rig.preferences.set(prefkeys::markerSoundOther, otherSound);
        // The run goes 123 s to ready, uses the button to enter the questions, answers QM1 with 0
        // and submits it, then closes while QM2 is on screen, which writes questionnaire
        // unfinished.
        rig.timer.startMeasurement();
        rig.scheduler.advance(123);
        rig.timer.triggerAction();
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("questions"));
        rig.timer.questionnaire()->setAnswer(0);
        rig.timer.questionnaire()->markTouched();
        rig.timer.triggerAction();
        rig.timer.closeTimerView();
        QCOMPARE(rig.written(), markers);
    }

    void cancelledWhileCountingIsAlsoMarkedAloudWhenAsked()
    {
        TimerRig rig;
        // measurement cancelled belongs to the other group, so that flag alone makes it audible
        // while the start marker stays silent.
        rig.preferences.set(prefkeys::markerSoundOther, true);
        rig.timer.startMeasurement();
        rig.scheduler.advance(30);
        rig.timer.closeTimerView();
        QCOMPARE(rig.written(), (QStringList{silent("Measurement started"), audible("measurement cancelled")}));
    }

    void skipShowsTheFirstQuestionAtOnceAndTakesNoHold()
    {
        TimerRig rig;
        // Skip opens question 1 of 7 at once, with the list frozen and Next disabled, and takes no
        // hold, schedules nothing and writes nothing.
        rig.timer.skipToQuestionnaire();
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("questions"));
        QCOMPARE(rig.timer.questionnaire()->counterText(), QStringLiteral("Question 1 of 7"));
        QVERIFY(rig.timer.questionnaire()->isFrozen());
        QCOMPARE(rig.timer.actionTitle(), QStringLiteral("Next"));
        QVERIFY(!rig.timer.actionEnabled());
        QVERIFY(!rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0));
        QVERIFY(rig.written().isEmpty());
        // Start no longer applies.
        rig.timer.startMeasurement();
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("questions"));
        QVERIFY(!rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
    }

    void nextIsEnabledOnceTheSliderIsTouched()
    {
        TimerRig rig;
        rig.timer.skipToQuestionnaire();
        QSignalSpy enabled(&rig.timer, &TimedMeasurement::actionEnabledChanged);
        // Next does nothing until markTouched. After it, Next is enabled, writes QM1 12 and
        // disables itself again for the next, untouched question.
        rig.timer.triggerAction();
        QVERIFY(rig.written().isEmpty());
        QCOMPARE(rig.timer.questionnaire()->currentIndex(), 0);
        rig.timer.questionnaire()->setAnswer(12);
        rig.timer.questionnaire()->markTouched();
        QVERIFY(rig.timer.actionEnabled());
        QVERIFY(enabled.count() >= 1);
        rig.timer.triggerAction();
        QCOMPARE(rig.written(), QStringList{silent("QM1 12")});
        QVERIFY(!rig.timer.actionEnabled());
    }

    void doneReleasesTheHoldAndSendsNothing()
    {
        TimerRig rig;
        rig.timer.startMeasurement();
        rig.scheduler.advance(123);
        // The hold taken at Start lasts through all seven answers and into done.
        rig.timer.beginQuestionnaire();
        QVERIFY(rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        rig.answerUpTo(7);
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("done"));
        QCOMPARE(rig.timer.actionTitle(), QStringLiteral("Done"));
        QVERIFY(rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        const QStringList sent = rig.written();
        // Two timer markers plus seven answers; the last is QM7 6 because answerUpTo answers each
        // question with its own index.
        QCOMPARE(sent.size(), 2 + 7);
        QCOMPARE(sent.last(), silent("QM7 6"));
        QSignalSpy closed(&rig.timer, &TimedMeasurement::closed);
        // Done emits closed once, releases the hold, clears the timer-view flag and writes
        // nothing, and a later disappear adds no close marker.
        rig.timer.triggerAction();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(rig.written(), sent);
        QVERIFY(!rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
        QVERIFY(!rig.service->TimerViewActive());
        rig.timer.disappear();
        QCOMPARE(rig.written(), sent);
    }

    void closingNeverReleasesTheLiveDataHold()
    {
        TimerRig rig;
        rig.keepAwake.setHeld(BluetoothService::liveDataAwakeHolder(), true);
        rig.timer.startMeasurement();
        // The live-data holder is separate from the timer's, so closing at 5 s, while counting,
        // leaves it held and the device awake.
        rig.scheduler.advance(5);
        rig.timer.closeTimerView();
        QVERIFY(rig.keepAwake.isHeld(BluetoothService::liveDataAwakeHolder()));
        QVERIFY(rig.keepAwake.isAwake());
    }

    // A recorder that went away: the close marker is refused by sendMarker, nothing else happens.
    void removedAfterTheRecorderWentAway()
    {
        TimerRig rig;
        rig.timer.startMeasurement();
        rig.scheduler.advance(40);
        // The rig's write peripheral is reset and the link marked unknown and disconnected before
        // the cover goes away at 40 s, while counting.
        rig.service->QOR_WritePeripheral.reset();
        rig.service->setDeviceTransport(DeviceTransport::unknown);
        rig.service->setPeripheralStatus(ConnectionStatus::disconnected);
        rig.sounds.clear();
        rig.timer.disappear();
        // Over the next 200 s no further marker or sound appears, yet the timer's hold is still
        // released.
        rig.scheduler.advance(200);
        QCOMPARE(rig.written(), QStringList{silent("Measurement started")});
        QVERIFY(rig.sounds.played().isEmpty());
        QVERIFY(!rig.keepAwake.isHeld(TimedMeasurement::awakeHolder()));
    }

    // The render timer builds no chart snapshot while the cover is shown, and starts again after.
    void chartsPauseWhileShown()
    {
        // A simulated central with one recorder streams live data, and chart snapshots arrive
        // within 2 s, before any timer exists.
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417"),
                                                              QStringLiteral("V2-0417")));
        rig.start(SerialQueue::Mode::Inline);
        QVERIFY(rig.connectAndStream(QStringLiteral("V2-0417")));
        QSignalSpy snapshots(rig.service.get(), &BluetoothService::chartSnapshotChanged);
        rig.scheduler.advance(2);
        QVERIFY(snapshots.count() > 0);

        auto timer = std::make_unique<TimedMeasurement>();
        timer->setService(rig.service.get());
        timer->setKeepAwake(&rig.keepAwake);
        // appear sets the service's timer-view flag. Over 10 s of the run no snapshot is built,
        // while live data stays on.
        timer->appear();
        QVERIFY(rig.service->TimerViewActive());
        timer->startMeasurement();
        snapshots.clear();
        rig.scheduler.advance(10);
        QCOMPARE(snapshots.count(), 0);
        QVERIFY(rig.service->livedata());

        // Destroying the model clears the flag, and snapshots are built again within 2 s.
        timer.reset();
        QVERIFY(!rig.service->TimerViewActive());
        rig.scheduler.advance(2);
        QVERIFY(snapshots.count() > 0);
    }
};

// A core application without a GUI is enough, as nothing here draws.
QTEST_GUILESS_MAIN(TestTimedMeasurement)
#include "tst_timedmeasurement.moc"
