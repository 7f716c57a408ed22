#include "BeatPulse.h"
#include "HeartBeatModel.h"
#include "IBI.h"
#include "Scheduler.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace qv;

// The beat pulse on the manual clock, the RMSSD text and the indicator's model.
class TestHeartBeat : public QObject
{
    Q_OBJECT

    struct World
    {
        ManualScheduler clock;
        IBI ibi;
        BeatPulse pulse{ibi};
        World() { pulse.setScheduler(&clock); }
        // A beat as the recorder reports one.
        void beat(std::uint32_t time = 1000) { ibi.addDeviceIBI(800, time); }
    };

private slots:
    void rmssdTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << 0.0 << false << "N/A";
        QTest::newRow("zero") << 0.0 << true << "0.0ms";
        QTest::newRow("42.34") << 42.34 << true << "42.3ms";
        QTest::newRow("99.94") << 99.94 << true << "99.9ms";
        // Just under the limit, rounding up: still shown.
        QTest::newRow("99.97") << 99.97 << true << "100.0ms";
        QTest::newRow("100") << 100.0 << true << "N/A";
        QTest::newRow("250") << 250.0 << true << "N/A";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true << "N/A";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true << "N/A";
    }
    void rmssdTexts()
    {
        QFETCH(double, value);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const auto rmssd = present ? std::optional<double>(value) : std::nullopt;
        QCOMPARE(rmssdText(rmssd), text);
        // A decimal point whatever the user's locale.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(rmssdText(rmssd), text);
        QLocale::setDefault(before);
    }

    void appearingRestsTheHeart()
    {
        World w;
        w.ibi.setNotBeat(false);
        w.pulse.viewAppeared();
        QVERIFY(w.ibi.notBeat());
        QCOMPARE(w.pulse.pendingResets(), std::size_t(0));
    }

    void aBeatDipsForOneFifthOfASecond()
    {
        World w;
        w.pulse.viewAppeared();
        QSignalSpy flag(&w.ibi, &IBI::notBeatChanged);
        w.beat();
        QVERIFY(!w.ibi.notBeat());
        w.clock.advance(0.19);
        QVERIFY(!w.ibi.notBeat());
        w.clock.advance(0.01);
        QVERIFY(w.ibi.notBeat());
        QCOMPARE(flag.count(), 2);
        QCOMPARE(w.pulse.pendingResets(), std::size_t(0));
    }

    void aSecondBeatInsideTheDipDoesNotExtendIt()
    {
        World w;
        w.pulse.viewAppeared();
        w.beat(1000);
        w.clock.advance(0.1);
        w.beat(1100);
        QCOMPARE(w.pulse.pendingResets(), std::size_t(1));
        w.clock.advance(0.1);
        QVERIFY(w.ibi.notBeat());
        // A beat after the reset pulses again.
        w.beat(1900);
        QVERIFY(!w.ibi.notBeat());
        w.clock.advance(0.2);
        QVERIFY(w.ibi.notBeat());
    }

    void aResetArmedBeforeTheViewLeavesStillRuns()
    {
        World w;
        w.pulse.viewAppeared();
        w.beat();
        w.pulse.viewLeft();
        w.clock.advance(0.2);
        QVERIFY(w.ibi.notBeat());
        // With no heart on screen a beat arms nothing; the next view puts the flag back.
        w.beat(2000);
        QCOMPARE(w.pulse.pendingResets(), std::size_t(0));
        w.clock.advance(1);
        QVERIFY(!w.ibi.notBeat());
        w.pulse.viewAppeared();
        QVERIFY(w.ibi.notBeat());
    }

    // The header and the indicator share the rule: two views on screen still reset once per beat.
    void twoViewsShareOneRule()
    {
        World w;
        w.pulse.viewAppeared();
        w.pulse.viewAppeared();
        w.beat();
        QCOMPARE(w.pulse.pendingResets(), std::size_t(1));
        w.pulse.viewLeft();
        QCOMPARE(w.pulse.viewsShown(), 1);
        w.clock.advance(0.2);
        QVERIFY(w.ibi.notBeat());
        w.pulse.viewLeft();
        w.pulse.viewLeft();
        QCOMPARE(w.pulse.viewsShown(), 0);
    }

    // A clock that goes before the pulse (a test's world) takes its pending resets with it.
    void schedulerGoingFirst()
    {
        IBI ibi;
        BeatPulse pulse(ibi);
        {
            ManualScheduler clock;
            pulse.setScheduler(&clock);
            pulse.viewAppeared();
            ibi.addDeviceIBI(800, 1000);
            QCOMPARE(pulse.pendingResets(), std::size_t(1));
        }
        QCOMPARE(pulse.pendingResets(), std::size_t(0));
        ManualScheduler next;
        pulse.setScheduler(&next);
        ibi.setNotBeat(true);
        ibi.addDeviceIBI(800, 2000);
        next.advance(0.2);
        QVERIFY(ibi.notBeat());
    }

    void noSchedulerNoReset()
    {
        IBI ibi;
        BeatPulse pulse(ibi);
        pulse.viewAppeared();
        ibi.addDeviceIBI(800, 1000);
        QVERIFY(!ibi.notBeat());
        QCOMPARE(pulse.pendingResets(), std::size_t(0));
    }

    // The indicator's model: its presence counts for the pulse, and its text follows the model.
    void indicatorModel()
    {
        World w;
        {
            HeartBeatModel model;
            model.setIbi(&w.ibi);
            model.setPulse(&w.pulse);
            QCOMPARE(model.rmssdText(), QStringLiteral("N/A"));
            w.ibi.setNotBeat(false);
            model.setShown(true);
            QVERIFY(w.ibi.notBeat());
            QCOMPARE(w.pulse.viewsShown(), 1);

            QSignalSpy text(&model, &HeartBeatModel::rmssdTextChanged);
            // Intervals of 800, 820 and 790 ms: successive differences 20 and -30.
            w.ibi.addDeviceIBI(800, 1000);
            w.ibi.addDeviceIBI(820, 1820);
            w.ibi.addDeviceIBI(790, 2610);
            w.ibi.computeStats(3000);
            QCOMPARE(model.rmssdText(), QString::number(std::sqrt((400.0 + 900.0) / 2.0), 'f', 1) + "ms");
            QCOMPARE(text.count(), 1);
        }
        // Gone with the view.
        QCOMPARE(w.pulse.viewsShown(), 0);
        w.clock.advance(0.2);
        QVERIFY(w.ibi.notBeat());
    }
};

QTEST_GUILESS_MAIN(TestHeartBeat)
#include "tst_heartbeat.moc"
