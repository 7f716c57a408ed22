// The render loop on the manual clock: frame pacing, drops, statistics and suspension.
#include "EdaLiveSummary.h"
#include "LogCapture.h"
#include "ServiceRig.h"
#include "SnapshotBuilder.h"

#include <QSignalSpy>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qv;

namespace {

constexpr double kTick = 1.0 / 30.0;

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

} // namespace

class TestRenderTimer : public QObject
{
    Q_OBJECT

private slots:
    void thirtyFramesPerSecondWithoutLag()
    {
        RenderRig rig;
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        QSignalSpy summaries(&rig.s, &BluetoothService::edaLiveSummaryChanged);
        rig.s.setLivedata(true);
        rig.liveFrames(60);
        QCOMPARE(published.size(), 60);
        QCOMPARE(summaries.size(), 60);
        QCOMPARE(rig.s.droppedRenderFrames(), 0u);
        QVERIFY(qAbs(rig.s.renderFPS() - 30.0) < 0.5);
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

    void frameRateFollowsTheIngestLag_data()
    {
        QTest::addColumn<double>("lagMs");
        QTest::addColumn<int>("framesIn2s");
        QTest::newRow("no lag: 30") << 0.0 << 60;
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
        // At 10 frames a second two of every three ticks are paced out: the rate stays at 2/3
        // however long the stream runs, instead of creeping towards 1.
        RenderRig rig;
        rig.setLag(50);
        rig.s.setLivedata(true);
        rig.liveFrames(30 * 20);
        QVERIFY2(qAbs(rig.s.snapshotDropRate() - 2.0 / 3.0) < 0.05, qPrintable(QString::number(rig.s.snapshotDropRate())));
        QVERIFY(qAbs(rig.s.renderFPS() - 10.0) < 0.5);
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
        rig.liveFrames(45);
        QVERIFY(rig.s.renderFPS() > 25);
        rig.s.setTimerViewActive(true);
        QSignalSpy published(&rig.s, &BluetoothService::chartSnapshotChanged);
        rig.liveFrames(31);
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
        rig.liveFrames(30 * 4); // four seconds at 30 frames a second
        QCOMPARE(rig.s.snapshotTotalPointCount(), 36000);
        QCOMPARE(log.count(line, QtCriticalMsg, QStringLiteral("ble.parser")), 1);
        rig.liveFrames(30 * 2);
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
