// The render loop on the manual clock: frame pacing, drops, statistics and suspension.
#include "EdaLiveSummary.h"
#include "IBI.h"
#include "LogCapture.h"
#include "ServiceRig.h"
#include "SnapshotBuilder.h"

#include <QSignalSpy>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace qv;

namespace {

constexpr double kTick = BluetoothService::renderTickSeconds;
constexpr double kTicksPerSecond = 1.0 / kTick;
// The render ticks in `seconds`.
int ticksIn(double seconds) { return int(std::lround(seconds / kTick)); }

struct RenderRig : test::ServiceRig
{
    BluetoothService &s = *service;

    void newData()
    {
        std::lock_guard lock(streamDataLock());
        s.streamDataVersion += 1;
    }
    void setLag(double ms)
    {
        std::lock_guard lock(streamDataLock());
        s.ingestQueueLagEMAms = ms;
    }
    // One timer period: the tick, then whatever build it queued and its publish.
    void frame()
    {
        scheduler.advance(kTick);
        s.snapshotQueue.drain();
        scheduler.runPending();
    }
    // `n` periods with new data before each.
    void liveFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            newData();
            frame();
        }
    }
};

// A recorder streaming ECG samples every 4 ms on the manual clock: a notification every
// `interval` seconds carries the samples taken up to 3 ms before it was sent.
struct EcgFeed
{
    RenderRig &rig;
    RepeatingTimer timer;
    double startedAt;
    std::uint32_t origin;
    std::uint32_t next;

    EcgFeed(RenderRig &r, double interval, std::uint32_t originMs = 10000)
        : rig(r), timer(r.scheduler, interval, [this] { notify(); }), startedAt(r.scheduler.monotonicSeconds()),
          origin(originMs), next(originMs)
    {
        timer.resume();
    }
    void notify()
    {
        const double sampledUpTo = origin + (rig.scheduler.monotonicSeconds() - startedAt) * 1000.0 - 3.0;
        std::lock_guard lock(streamDataLock());
        rig.s.editGraphDataA([&](std::deque<A_block> &list) {
            for (; next <= sampledUpTo; next += 4) {
                A_block a;
                a.time = next;
                a.filterdECG1 = double(next % 800);
                list.push_back(a);
            }
        });
        rig.s.streamDataVersion += 1;
    }
};

} // namespace

class TestRenderTimer : public QObject
{
    Q_OBJECT

private slots:
    void aSnapshotEveryTickWithoutLag()
    {
        RenderRig rig;
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        QSignalSpy summaries(&rig.s, &BluetoothService::edaLiveSummaryChanged);
        rig.s.setLivedata(true);
        rig.liveFrames(60);
        QCOMPARE(published.size(), 60);
        QCOMPARE(summaries.size(), 60);
        QCOMPARE(rig.s.droppedRenderFrames(), 0u);
        QVERIFY(qAbs(rig.s.renderFPS() - kTicksPerSecond) < 0.5);
        QVERIFY(kTicksPerSecond <= 30.0);
        QCOMPARE(rig.s.snapshotDropRate(), 0.0);
        QCOMPARE(rig.s.lastSnapshotDataVersion, rig.s.streamDataVersion);
        QCOMPARE(rig.s.chartSnapshot()->dataVersion, rig.s.streamDataVersion);
        QVERIFY(!rig.s.snapshotBuildInFlight);
        // QML reads the same published value through its handle.
        const auto handle = rig.s.property("chartSnapshotHandle").value<SnapshotHandle>();
        QCOMPARE(handle.snapshot(), rig.s.chartSnapshot());
    }

    void noNewDataPublishesNothing()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        rig.liveFrames(40);
        const double fps = rig.s.renderFPS();
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        for (int i = 0; i < 60; ++i)
            rig.frame();
        QCOMPARE(published.size(), 0);
        QCOMPARE(rig.s.droppedRenderFrames(), 0u);
        QCOMPARE(rig.s.renderFPS(), fps); // kept until the data version changes
    }

    // Snapshots of 60 ticks: every tick, every second (15 a second at most) or every third (10).
    void frameRateFollowsTheIngestLag_data()
    {
        QTest::addColumn<double>("lagMs");
        QTest::addColumn<int>("framesIn2s");
        QTest::newRow("no lag: every tick") << 0.0 << 60;
        QTest::newRow("20.01 ms: 15") << 20.01 << 30;
        QTest::newRow("40 ms: still 15") << 40.0 << 30;
        QTest::newRow("40.01 ms: 10") << 40.01 << 20;
        QTest::newRow("200 ms: 10") << 200.0 << 20;
    }
    void frameRateFollowsTheIngestLag()
    {
        QFETCH(double, lagMs);
        QFETCH(int, framesIn2s);
        RenderRig rig;
        rig.setLag(lagMs);
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        rig.s.setLivedata(true);
        rig.liveFrames(60);
        QCOMPARE(published.size(), framesIn2s);
        // Paced-out ticks count as drops.
        QCOMPARE(rig.s.droppedRenderFrames(), quint64(60 - framesIn2s));
    }

    void dropRateIsAShareOfOneSecond()
    {
        // At 10 frames a second at most two of every three ticks are paced out: the rate stays at
        // 2/3 however long the stream runs, instead of creeping towards 1.
        RenderRig rig;
        rig.setLag(50);
        rig.s.setLivedata(true);
        rig.liveFrames(30 * 20);
        QVERIFY2(qAbs(rig.s.snapshotDropRate() - 2.0 / 3.0) < 0.05, qPrintable(QString::number(rig.s.snapshotDropRate())));
        // (A one-second window holds seven or eight of them.)
        QVERIFY2(qAbs(rig.s.renderFPS() - kTicksPerSecond / 3.0) < 1.0, qPrintable(QString::number(rig.s.renderFPS())));
        QCOMPARE(rig.s.droppedRenderFrames(), 400u);
    }

    void buildInFlightDropsTheTick()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        rig.newData();
        rig.scheduler.advance(kTick); // queues a build; the queue is not run
        QVERIFY(rig.s.snapshotBuildInFlight);
        QCOMPARE(rig.s.snapshotQueue.queuedCount(), 1u);

        rig.newData();
        rig.scheduler.advance(kTick);
        QCOMPARE(rig.s.droppedRenderFrames(), 1u);
        QCOMPARE(rig.s.snapshotQueue.queuedCount(), 1u); // no second build

        rig.s.snapshotQueue.drain();
        rig.scheduler.runPending();
        QVERIFY(!rig.s.snapshotBuildInFlight);
        // The published build copied the store as it was when it ran.
        QCOMPARE(rig.s.chartSnapshot()->dataVersion, 2u);
        rig.frame(); // nothing newer since
        QCOMPARE(rig.s.snapshotQueue.queuedCount(), 0u);
        QCOMPARE(rig.s.droppedRenderFrames(), 1u);
    }

    void busyLockDropsTheTick()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        rig.liveFrames(3);
        const double dropRate = rig.s.snapshotDropRate();
        rig.newData();

        // An ingest on another thread holds the lock across the tick.
        std::mutex m;
        std::condition_variable cv;
        bool locked = false;
        bool release = false;
        std::thread ingest([&] {
            std::lock_guard data(streamDataLock());
            std::unique_lock lk(m);
            locked = true;
            cv.notify_all();
            cv.wait(lk, [&] { return release; });
        });
        {
            std::unique_lock lk(m);
            cv.wait(lk, [&] { return locked; });
        }
        rig.scheduler.advance(kTick);
        {
            std::lock_guard lk(m);
            release = true;
        }
        cv.notify_all();
        ingest.join();

        QCOMPARE(rig.s.droppedRenderFrames(), 1u);
        QCOMPARE(rig.s.snapshotQueue.queuedCount(), 0u);
        QVERIFY(!rig.s.snapshotBuildInFlight);
        QCOMPARE(rig.s.snapshotDropRate(), dropRate);
        // The next tick finds the lock free and draws.
        rig.frame();
        QCOMPARE(rig.s.chartSnapshot()->dataVersion, rig.s.streamDataVersion);
    }

    void suspendedWhileLiveDataIsOffOrTheAppInactive()
    {
        RenderRig rig;
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        QVERIFY(rig.s.renderTimer->isSuspended());
        rig.liveFrames(30);
        QCOMPARE(published.size(), 0);

        rig.s.setLivedata(true);
        QVERIFY(!rig.s.renderTimer->isSuspended());
        rig.liveFrames(3);
        QCOMPARE(published.size(), 3);

        emit rig.appState.resignedActive();
        QVERIFY(rig.s.renderTimer->isSuspended());
        QVERIFY(rig.s.renderTimerSuspended);
        rig.liveFrames(30);
        QCOMPARE(published.size(), 3);

        emit rig.appState.becameActive();
        QVERIFY(!rig.s.renderTimer->isSuspended());
        rig.liveFrames(3);
        QCOMPARE(published.size(), 6);

        // Live data switched off in the background: becoming active leaves the timer suspended.
        emit rig.appState.resignedActive();
        rig.s.setLivedata(false);
        emit rig.appState.becameActive();
        QVERIFY(rig.s.renderTimer->isSuspended());
        rig.liveFrames(30);
        QCOMPARE(published.size(), 6);
        // And live data on while inactive does not resume it either.
        emit rig.appState.resignedActive();
        rig.s.setLivedata(true);
        QVERIFY(rig.s.renderTimer->isSuspended());
    }

    void frameRateFallsToZeroWhileTheQuestionnaireIsOpen()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        rig.liveFrames(ticksIn(1.5));
        QVERIFY(rig.s.renderFPS() > kTicksPerSecond - 1.0);
        rig.s.setTimerViewActive(true);
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        rig.liveFrames(ticksIn(1.0) + 1);
        QCOMPARE(published.size(), 0);
        QCOMPARE(rig.s.renderFPS(), 0.0);
        rig.s.setTimerViewActive(false);
        rig.liveFrames(1);
        QCOMPARE(published.size(), 1);
    }

    void statisticsOfAPublish()
    {
        RenderRig rig;
        {
            std::lock_guard lock(streamDataLock());
            std::deque<B_block> b;
            for (std::uint32_t t = 0; t < 100; ++t)
                b.push_back(B_block{t * 10, 0, 3.9});
            rig.s.setGraphDataB(std::move(b));
            rig.s.setGraphDataQor7Metrics({Qor7MetricsPoint{500, 2.5}});
        }
        rig.s.setLivedata(true);
        rig.newData();
        rig.scheduler.advance(kTick);
        // The build waits on the queue for 30 ms; that wait is part of the build time.
        rig.scheduler.advance(0.030);
        rig.s.snapshotQueue.drain();
        rig.scheduler.runPending();
        QCOMPARE(rig.s.snapshotTotalPointCount(), 100 + 13);
        QCOMPARE(rig.s.chartSnapshot()->battery.size(), 100u);
        QCOMPARE(*rig.s.edaLiveSummary()->latestSclUs, 2.5);
        QVERIFY(qAbs(rig.s.snapshotBuildMsEMA() - 30.0) < 1e-6);
        // The moving average: the first value as it is, then 0.2 new + 0.8 old.
        rig.s.updateSnapshotStats(*rig.s.chartSnapshot(), 10.0);
        const double first = rig.s.snapshotBuildMsEMA();
        rig.s.updateSnapshotStats(*rig.s.chartSnapshot(), 20.0);
        QCOMPARE(rig.s.snapshotBuildMsEMA(), 0.2 * 20.0 + 0.8 * first);
    }

    void buildTimeLineWhileTheAverageIsHigh()
    {
        RenderRig rig;
        test::LogCapture log;
        rig.s.updateSnapshotStats(*ChartRenderSnapshot::empty(), 25.0);
        QCOMPARE(log.count(QStringLiteral("Snapshot build EMA high: 25.000000 ms"), QtCriticalMsg, QStringLiteral("ble.parser")), 1);
        rig.s.updateSnapshotStats(*ChartRenderSnapshot::empty(), 25.0);
        QCOMPARE(log.count(QStringLiteral("Snapshot build EMA high: 25.000000 ms"), QtCriticalMsg, QStringLiteral("ble.parser")), 2);
    }

    void pointCountLineDoesNotFloodTheLog()
    {
        RenderRig rig;
        {
            // 4000 A records feed nine series: 36,000 points.
            std::lock_guard lock(streamDataLock());
            std::deque<A_block> a(4000);
            for (std::uint32_t i = 0; i < a.size(); ++i)
                a[i].time = i * 4;
            rig.s.setGraphDataA(std::move(a));
        }
        test::LogCapture log;
        const QString line = QStringLiteral("Snapshot point count high: 36000");
        rig.s.setLivedata(true);
        rig.liveFrames(ticksIn(4.0)); // four seconds, a snapshot every tick
        QCOMPARE(rig.s.snapshotTotalPointCount(), 36000);
        QCOMPARE(log.count(line, QtCriticalMsg, QStringLiteral("ble.parser")), 1);
        rig.liveFrames(ticksIn(2.0));
        QCOMPARE(log.count(line, QtCriticalMsg, QStringLiteral("ble.parser")), 2);

        // Once the count is back down the next high count is logged at once.
        {
            std::lock_guard lock(streamDataLock());
            rig.s.setGraphDataA({});
        }
        rig.liveFrames(1);
        {
            std::lock_guard lock(streamDataLock());
            std::deque<A_block> a(4000);
            for (std::uint32_t i = 0; i < a.size(); ++i)
                a[i].time = i * 4;
            rig.s.setGraphDataA(std::move(a));
        }
        rig.liveFrames(1);
        QCOMPARE(log.count(line, QtCriticalMsg, QStringLiteral("ble.parser")), 3);
    }

    // Notifications at their own pace against the render tick: every tick draws a frame whose
    // display time moved on by exactly one tick, and what it shows has arrived.
    void everyTickMovesTheChartsOnByOneTick_data()
    {
        QTest::addColumn<double>("interval");
        QTest::newRow("25 notifications a second") << 0.04;
        QTest::newRow("20 a second") << 0.05;
        QTest::newRow("a 7.5 ms connection interval") << 0.0075;
    }
    void everyTickMovesTheChartsOnByOneTick()
    {
        QFETCH(double, interval);
        RenderRig rig;
        rig.s.setLivedata(true);
        EcgFeed feed(rig, interval);
        // Long enough for the freshest arrival to come round (ticks, notifications and samples
        // repeat their pattern within a few seconds).
        for (int i = 0; i < ticksIn(4.0); ++i)
            rig.frame();
        QSignalSpy frames(&rig.s, &BluetoothService::chartDisplayTimeChanged);
        double last = rig.s.chartDisplayTime();
        QVERIFY(last > 10000);
        for (int i = 0; i < ticksIn(5.0); ++i) {
            rig.frame();
            QCOMPARE(frames.size(), i + 1);
            const double shown = rig.s.chartDisplayTime();
            QVERIFY2(qAbs(shown - last - 1000.0 * kTick) < 0.01,
                     qPrintable(QStringLiteral("tick %1: %2 ms").arg(i).arg(shown - last)));
            const std::uint32_t arrived = rig.s.chartSnapshot()->latestStreamTime;
            QVERIFY2(shown <= arrived, qPrintable(QStringLiteral("tick %1: %2 > %3").arg(i).arg(shown).arg(arrived)));
            last = shown;
        }
        // A fixed delay behind the freshest sample: the notification's age and the delay.
        const double sent = 10000 + (rig.scheduler.monotonicSeconds() - feed.startedAt) * 1000.0;
        const double behind = sent - rig.s.chartDisplayTime();
        QVERIFY2(behind >= 100.0 && behind <= 100.0 + 3.0 + 1000.0 * kTick, qPrintable(QString::number(behind)));
    }

    // The tick that starts a build shows its display time with that build's snapshot, so one
    // frame shows both; a tick with nothing new moves the display time on by itself.
    void displayTimeComesWithTheSnapshotOfItsTick()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        EcgFeed feed(rig, 0.04);
        for (int i = 0; i < 30; ++i)
            rig.frame();
        feed.timer.suspend();
        rig.frame(); // builds what the last notification brought
        const double before = rig.s.chartDisplayTime();
        feed.notify();
        rig.scheduler.advance(kTick);
        QVERIFY(rig.s.snapshotBuildInFlight);
        QCOMPARE(rig.s.chartDisplayTime(), before);
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        QSignalSpy shown(&rig.s, &BluetoothService::chartDisplayTimeChanged);
        rig.s.snapshotQueue.drain();
        rig.scheduler.runPending();
        QCOMPARE(published.size(), 1);
        QCOMPARE(shown.size(), 1);
        QVERIFY(qAbs(rig.s.chartDisplayTime() - before - 1000.0 * kTick) < 0.01);

        // Nothing new: no build, and the frame still moves on.
        rig.scheduler.advance(kTick);
        QCOMPARE(rig.s.snapshotQueue.queuedCount(), 0u);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(published.size(), 1);
    }

    // Without new data the display time rests at the last sample (no frames); it moves on when
    // data comes back, and starts again with a stream whose times start over.
    void displayTimeRestsWithoutDataAndFollowsANewStream()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        {
            EcgFeed feed(rig, 0.04);
            for (int i = 0; i < 30; ++i)
                rig.frame();
        }
        for (int i = 0; i < 10; ++i)
            rig.frame();
        const std::uint32_t lastSample = rig.s.chartSnapshot()->latestStreamTime;
        QCOMPARE(rig.s.chartDisplayTime(), double(lastSample));
        QSignalSpy frames(&rig.s, &BluetoothService::chartDisplayTimeChanged);
        for (int i = 0; i < 30; ++i)
            rig.frame();
        QCOMPARE(frames.size(), 0);

        // A new recording: the store starts empty and its times start near zero again.
        {
            std::lock_guard lock(streamDataLock());
            rig.s.editGraphDataA([](std::deque<A_block> &list) { list.clear(); });
        }
        EcgFeed again(rig, 0.04, 500);
        for (int i = 0; i < 30; ++i)
            rig.frame();
        QVERIFY2(rig.s.chartDisplayTime() > 500 && rig.s.chartDisplayTime() < 2000,
                 qPrintable(QString::number(rig.s.chartDisplayTime())));
        QVERIFY(rig.s.chartDisplayTime() <= rig.s.chartSnapshot()->latestStreamTime);

        // A cleared store shows no display time: the charts follow their data.
        rig.s.publishEmptySnapshot();
        QCOMPARE(rig.s.chartDisplayTime(), -1.0);
    }

    // While frames come, the beat figures change in a frame of the charts, not between two;
    // while the display time rests, and once live data is off, they change at once.
    void beatFiguresChangeWithTheFrames()
    {
        RenderRig rig;
        IBI &ibi = sharedIbi();
        ibi.setNotBeat(true);
        QSignalSpy beat(&ibi, &IBI::notBeatChanged);
        QSignalSpy frames(&rig.s, &BluetoothService::chartDisplayTimeChanged);
        rig.s.setLivedata(true);
        auto feed = std::make_unique<EcgFeed>(rig, 0.04);
        for (int i = 0; i < 10; ++i)
            rig.frame();
        QVERIFY(ibi.holdsForFrames());

        // A beat between two ticks, then its end: each shows with the next frame.
        for (bool notBeat : {false, true}) {
            rig.scheduler.advance(kTick / 3);
            const int before = beat.size();
            ibi.setNotBeat(notBeat);
            QCOMPARE(ibi.notBeat(), notBeat);
            QCOMPARE(beat.size(), before);
            const int framesBefore = frames.size();
            while (frames.size() == framesBefore)
                rig.frame();
            QCOMPARE(beat.size(), before + 1);
        }

        // Data stops: once the display time rests, a change shows at once.
        feed.reset();
        for (int i = 0; i < 10; ++i)
            rig.frame();
        QVERIFY(!ibi.holdsForFrames());
        ibi.setNotBeat(false);
        QCOMPARE(beat.size(), 3);

        // Data again, then live data off: what waits is shown then.
        feed = std::make_unique<EcgFeed>(rig, 0.04, 20000);
        for (int i = 0; i < 10; ++i)
            rig.frame();
        QVERIFY(ibi.holdsForFrames());
        ibi.setNotBeat(true);
        QCOMPARE(beat.size(), 3);
        rig.s.setLivedata(false);
        rig.scheduler.advance(kTick);
        QVERIFY(!ibi.holdsForFrames());
        QCOMPARE(beat.size(), 4);
    }

    void buildOfAResetStreamIsNotShown()
    {
        RenderRig rig;
        rig.s.setLivedata(true);
        rig.newData();
        rig.scheduler.advance(kTick);
        {
            // The connection ends while the build waits: the stream state is reset.
            std::lock_guard lock(streamDataLock());
            rig.s.streamProcessingGeneration += 1;
        }
        rig.s.publishEmptySnapshot();
        rig.s.snapshotQueue.drain();
        rig.scheduler.runPending();
        QCOMPARE(rig.s.chartSnapshot(), ChartRenderSnapshot::empty());
        QCOMPARE(rig.s.edaLiveSummary(), EdaLiveSummary::empty());
        // The dropped build does not keep the loop waiting for it.
        QVERIFY(!rig.s.snapshotBuildInFlight);
        rig.liveFrames(1);
        QCOMPARE(rig.s.chartSnapshot()->dataVersion, rig.s.streamDataVersion);
    }
};

QTEST_GUILESS_MAIN(TestRenderTimer)
#include "tst_rendertimer.moc"
