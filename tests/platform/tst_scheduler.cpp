/*
 * Tests the schedulers and the serial queue through their public calls. A manual scheduler, whose
 * time moves only when advanced, runs queued work by deadline. Work items and repeating timers
 * built on it arm, cancel and rearm. Work posted from a queue's worker thread waits until the main
 * thread runs it. The queue's modes and its shut-down are checked, and the Qt-backed scheduler is
 * checked once against real time.
 */
#include "Scheduler.h"
#include "SerialQueue.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace qv;

class TestScheduler : public QObject
{
    Q_OBJECT
private slots:
    // Items due at the same deadline run in the order they were scheduled: advancing 1.5 runs the
    // 0.0 item and both 1.0 items, and the 2.0 item waits for the next 0.5.
    void runsInDeadlineOrderFifoOnTies()
    {
        ManualScheduler s;
        QStringList order;
        s.schedule(2.0, [&] { order << "b"; });
        s.schedule(1.0, [&] { order << "a1"; });
        s.schedule(1.0, [&] { order << "a2"; });
        s.schedule(0.0, [&] { order << "now"; });
        QVERIFY(order.isEmpty()); // never from inside the call
        s.advance(1.5);
        QCOMPARE(order, (QStringList{"now", "a1", "a2"}));
        s.advance(0.5);
        QCOMPARE(order, (QStringList{"now", "a1", "a2", "b"}));
    }

    void itemsArmedByItemsRunWhenDue()
    {
        ManualScheduler s;
        QList<double> at;
        // Delays scheduled inside a running item count from that moment: at t0+1 the nested 1.0
        // item falls due at t0+2, inside the same advance of 3, while the 5.0 item, due at t0+6,
        // stays pending.
        s.schedule(1.0, [&] {
            at << s.monotonicSeconds();
            s.schedule(1.0, [&] { at << s.monotonicSeconds(); });
            s.schedule(5.0, [&] { at << s.monotonicSeconds(); });
        });
        const double t0 = s.monotonicSeconds();
        s.advance(3.0);
        QCOMPARE(at.size(), 2);
        QCOMPARE(at[0] - t0, 1.0);
        QCOMPARE(at[1] - t0, 2.0);
        QCOMPARE(s.monotonicSeconds() - t0, 3.0);
    }

    void workItemArmingCancelsThePrevious()
    {
        ManualScheduler s;
        int first = 0, second = 0;
        WorkItem w(s);
        w.arm(1.0, [&] { ++first; });
        // Arming again replaces the task, so only the second one runs, and once it has run the
        // item is no longer armed.
        w.arm(2.0, [&] { ++second; });
        s.advance(10);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QVERIFY(!w.isArmed());
    }

    void workItemCancelAndDestruction()
    {
        ManualScheduler s;
        int ran = 0;
        {
            WorkItem w(s);
            w.arm(1.0, [&] { ++ran; });
            QVERIFY(w.isArmed());
        }
        // The first item's scope ending drops its pending task as cancel does, so neither task
        // runs and nothing stays pending.
        WorkItem w2(s);
        w2.arm(1.0, [&] { ++ran; });
        w2.cancel();
        s.advance(5);
        QCOMPARE(ran, 0);
        QCOMPARE(s.pendingCount(), std::size_t(0));
    }

    void workItemCanRearmItselfFromItsTask()
    {
        ManualScheduler s;
        int ran = 0;
        WorkItem w(s);
        // step captures itself by reference, so rearming passes the same function; it runs at 0.5,
        // 1.0 and 1.5 and then stops.
        std::function<void()> step = [&] {
            if (++ran < 3)
                w.arm(0.5, step);
        };
        w.arm(0.5, step);
        s.advance(10);
        QCOMPARE(ran, 3);
    }

    void repeatingTimerStartsSuspendedAndResumes()
    {
        ManualScheduler s;
        int ticks = 0;
        RepeatingTimer t(s, 0.1, [&] { ++ticks; });
        QVERIFY(t.isSuspended());
        s.advance(1.0);
        QCOMPARE(ticks, 0);
        t.resume();
        // The extra 1e-9 keeps the tenth tick, due after ten sums of 0.1, inside the advance.
        s.advance(1.0 + 1e-9);
        QCOMPARE(ticks, 10);
        t.suspend();
        s.advance(1.0);
        QCOMPARE(ticks, 10);
        t.resume();
        // Ticks count again from the resume: 0.35 gives three more, at 0.1, 0.2 and 0.3.
        s.advance(0.35);
        QCOMPARE(ticks, 13);
        t.cancel();
        t.resume(); // a cancelled timer stays cancelled
        s.advance(1.0);
        QCOMPARE(ticks, 13);
        QVERIFY(t.isCancelled());
    }

    void postFromAnotherThreadRunsOnMain()
    {
        ManualScheduler s;
        SerialQueue q(QStringLiteral("test.worker"), SerialQueue::Mode::Thread);
        std::atomic<bool> onWorker{false};
        QThread *ranOn = nullptr;
        q.async([&] {
            onWorker = q.isCurrent();
            s.post([&] { ranOn = QThread::currentThread(); });
        });
        q.drain();
        QVERIFY(onWorker);
        // The posted task waits on the scheduler after the worker is done, until runPending runs
        // it on the main thread.
        QCOMPARE(ranOn, nullptr);
        s.runPending();
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void serialQueueModes()
    {
        SerialQueue inl(QStringLiteral("inline"), SerialQueue::Mode::Inline);
        int n = 0;
        inl.async([&] { ++n; });
        QCOMPARE(n, 1);

        SerialQueue manual(QStringLiteral("manual"), SerialQueue::Mode::Manual);
        QStringList order;
        manual.async([&] { order << "1"; });
        manual.async([&] { order << "2"; });
        // Manual mode holds tasks until runNext or drain; runNext is false once nothing is queued.
        QCOMPARE(manual.queuedCount(), std::size_t(2));
        QVERIFY(manual.runNext());
        QCOMPARE(order, QStringList{"1"});
        manual.drain();
        QCOMPARE(order, (QStringList{"1", "2"}));
        QVERIFY(!manual.runNext());
    }

    // An owner that goes drops the work not started yet: the task running finishes (its owner is
    // still whole), the rest never runs, and work queued afterwards is refused.
    void serialQueueShutDownDropsWhatHasNotStarted_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("worker thread") << int(SerialQueue::Mode::Thread);
        QTest::newRow("manual") << int(SerialQueue::Mode::Manual);
    }
    void serialQueueShutDownDropsWhatHasNotStarted()
    {
        QFETCH(int, mode);
        SerialQueue q(QStringLiteral("test.shutdown"), SerialQueue::Mode(mode));
        std::atomic<int> ran{0};
        std::promise<void> started;
        if (q.mode() == SerialQueue::Mode::Thread) {
            // The first task runs until the queue behind it has been emptied by the shut-down.
            q.async([&] {
                started.set_value();
                // This spin makes shutDown find exactly two tasks not started; manual mode has no
                // task running at the shut-down.
                while (q.queuedCount() != 0)
                    std::this_thread::yield();
                ++ran;
            });
        }
        q.async([&] { ++ran; });
        q.async([&] { ++ran; });
        if (q.mode() == SerialQueue::Mode::Thread)
            started.get_future().wait();
        // shutDown returns how many tasks it dropped; after it, async queues nothing and a second
        // call returns zero.
        QCOMPARE(q.shutDown(), std::size_t(2));
        QCOMPARE(ran.load(), q.mode() == SerialQueue::Mode::Thread ? 1 : 0);
        q.async([&] { ++ran; });
        QCOMPARE(q.queuedCount(), std::size_t(0));
        q.drain();
        QVERIFY(!q.runNext());
        QCOMPARE(q.shutDown(), std::size_t(0));
        QCOMPARE(ran.load(), q.mode() == SerialQueue::Mode::Thread ? 1 : 0);
    }

    void wallClockFollowsManualTime()
    {
        ManualScheduler s;
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        s.setWallClock(start);
        s.advance(90.5);
        // 90.5 s of manual time adds 90500 ms to the wall clock that was set.
        QCOMPARE(s.now(), start.addMSecs(90500));
    }

    void qtSchedulerRunsDueItems()
    {
        QtScheduler s;
        bool ran = false;
        s.schedule(0.0, [&] { ran = true; });
        // QtScheduler runs on the real event loop, so the test waits up to 5000 ms instead of
        // advancing time.
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
