#include "BackgroundQueue.h"
#include "Scheduler.h"

#include <QThread>
#include <QtTest>

#include <memory>

using namespace qv;

// Work runs on the queue, its result comes back on the main thread at the scheduler's next turn,
// and a result for a receiver that is gone is dropped.
class TestBackgroundQueue : public QObject
{
    Q_OBJECT
private slots:
    void workOnTheWorkerResultOnMain()
    {
        ManualScheduler scheduler;
        BackgroundQueue background(scheduler, SerialQueue::Mode::Thread);
        QObject receiver;
        QThread *workedOn = nullptr;
        QThread *answeredOn = nullptr;
        int answer = 0;
        background.run(
            &receiver,
            [&workedOn] {
                workedOn = QThread::currentThread();
                return 42;
            },
            [&](int result) {
                answeredOn = QThread::currentThread();
                answer = result;
            });
        background.queue().drain();
        QVERIFY(workedOn != nullptr);
        QVERIFY(workedOn != QThread::currentThread());
        QCOMPARE(answer, 0);
        scheduler.runPending();
        QCOMPARE(answeredOn, QThread::currentThread());
        QCOMPARE(answer, 42);
    }

    // Even inline, the answer never comes from inside run().
    void answerAtTheNextTurn()
    {
        ManualScheduler scheduler;
        BackgroundQueue background(scheduler, SerialQueue::Mode::Inline);
        QObject receiver;
        QStringList order;
        background.run(
            &receiver, [&order] { order << "work"; return QStringLiteral("done"); },
            [&order](const QString &result) { order << result; });
        order << "returned";
        scheduler.runPending();
        QCOMPARE(order, (QStringList{"work", "returned", "done"}));
    }

    // The receiver went away before the work ran, or while its answer was on the way.
    void goneReceiverGetsNothing_data()
    {
        QTest::addColumn<bool>("beforeTheWork");
        QTest::newRow("before the work") << true;
        QTest::newRow("before the answer") << false;
    }
    void goneReceiverGetsNothing()
    {
        QFETCH(bool, beforeTheWork);
        ManualScheduler scheduler;
        BackgroundQueue background(scheduler, SerialQueue::Mode::Manual);
        auto receiver = std::make_unique<QObject>();
        bool worked = false;
        bool answered = false;
        background.run(
            receiver.get(), [&worked] { worked = true; return true; }, [&answered](bool) { answered = true; });
        if (beforeTheWork)
            receiver.reset();
        background.queue().drain();
        receiver.reset();
        scheduler.runPending();
        QVERIFY(worked);
        QVERIFY(!answered);
    }

    // Destroying the queue waits for the work under way; its answer still arrives if the receiver
    // lives.
    void destroyingWaitsForTheWork()
    {
        ManualScheduler scheduler;
        QObject receiver;
        int answer = 0;
        {
            BackgroundQueue background(scheduler, SerialQueue::Mode::Thread);
            background.run(&receiver, [] { return 7; }, [&answer](int result) { answer = result; });
        }
        scheduler.runPending();
        QCOMPARE(answer, 7);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundQueue)
#include "tst_backgroundqueue.moc"
