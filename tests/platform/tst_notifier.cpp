/*
 * Tests Notifier against a ManualScheduler whose time moves only when the test calls advance or
 * runPending, so each delivery can be timed exactly. A Notifier starts unauthorised, and
 * requestAuthorization answers on a later turn of that clock. add records each request; when
 * authorised, it schedules a delivery one second on, keyed by identifier. Requests, deliveries,
 * refusals and removals are kept in records bounded by recordLength. Withdrawing requests or
 * destroying the Notifier takes their scheduled work out of the clock.
 */
#include "Notifier.h"
#include "Scheduler.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace qv;

namespace {
// Builds a request with a fixed body; only the identifier and, when given, the title vary between
// tests.
NotificationRequest request(const QString &id, const QString &title = QStringLiteral("Battery low"))
{
    NotificationRequest r;
    r.identifier = id;
    r.title = title;
    r.body = QStringLiteral("Battery at 9 %");
    return r;
}
} // namespace

class TestNotifier : public QObject
{
    Q_OBJECT
private slots:
    // The callback and isAuthorized both change only when runPending runs the queued answer, and
    // in this setup that answer is a grant.
    void authorisationAnswersLater()
    {
        ManualScheduler clock;
        Notifier n(clock);
        QVERIFY(!n.isAuthorized());
        int answers = 0;
        bool granted = false;
        n.requestAuthorization([&](bool g) {
            ++answers;
            granted = g;
        });
        QCOMPARE(answers, 0); // never from inside the call
        clock.runPending();
        QCOMPARE(answers, 1);
        QVERIFY(granted);
        QVERIFY(n.isAuthorized());
    }

    // Without requestAuthorization, add still records the request but lists it as refused and
    // schedules nothing; the info line it logs must match ignoreMessage, or the test fails.
    void withoutPermissionNothingIsScheduled()
    {
        ManualScheduler clock;
        Notifier n(clock);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("not authorised"));
        n.add(request(QStringLiteral("Low Battery Alarm")));
        QCOMPARE(n.requests().size(), 1);
        QCOMPARE(n.refusedIdentifiers(), QStringList{QStringLiteral("Low Battery Alarm")});
        QVERIFY(!n.isPending(QStringLiteral("Low Battery Alarm")));
        clock.advance(5);
        QVERIFY(n.delivered().isEmpty());
    }

    // Times traced: the request is added at 0, is not due at 0.999, and is delivered when the
    // clock reaches 1.0. The spy sees exactly one deliveredNotification, emitted at that moment.
    void deliveredOneSecondLater()
    {
        ManualScheduler clock;
        Notifier n(clock);
        n.requestAuthorization({});
        QSignalSpy delivered(&n, &Notifier::deliveredNotification);
        n.add(request(QStringLiteral("Low Battery Alarm")));
        QVERIFY(n.isPending(QStringLiteral("Low Battery Alarm")));
        // 0.999 s in, one millisecond short of the trigger.
        clock.advance(0.999);
        QVERIFY(n.delivered().isEmpty());
        QCOMPARE(delivered.count(), 0);
        clock.advance(0.001);
        QCOMPARE(n.delivered().size(), 1);
        QCOMPARE(n.delivered().first().title, QStringLiteral("Battery low"));
        QCOMPARE(delivered.count(), 1);
        QVERIFY(!n.isPending(QStringLiteral("Low Battery Alarm")));
    }

    // Withdrawing pending requests stops only those not yet delivered, and only the named ones.
    void removingPendingRequests()
    {
        // Times traced: Low Battery is added at 0 and delivered at 1.0. The other two are added at
        // 1.0 and are due at 2.0. At 1.5 the withdrawal reaches only Electrode, since Low Battery
        // is already delivered. Low Storage fires on the advance to 2.5.
        ManualScheduler clock;
        Notifier n(clock);
        n.requestAuthorization({});
        n.add(request(QStringLiteral("Low Battery Alarm")));
        clock.advance(1.0);
        n.add(request(QStringLiteral("Low Storage Alarm")));
        n.add(request(QStringLiteral("Electrode Alarm")));
        clock.advance(0.5);
        // Naming an identifier that was already delivered leaves the delivered record untouched.
        n.removePendingRequests({QStringLiteral("Electrode Alarm"), QStringLiteral("Low Battery Alarm")});
        QCOMPARE(n.pendingIdentifiers(), QStringList{QStringLiteral("Low Storage Alarm")});
        clock.advance(1.0);
        QCOMPARE(n.delivered().size(), 2);
        QCOMPARE(n.delivered().at(0).identifier, QStringLiteral("Low Battery Alarm")); // already delivered: stays
        QCOMPARE(n.delivered().at(1).identifier, QStringLiteral("Low Storage Alarm"));
        // Only withdrawn pending identifiers enter removedIdentifiers.
        QVERIFY(n.removedIdentifiers().contains(QStringLiteral("Electrode Alarm")));
    }

    void removingAllPendingRequests()
    {
        ManualScheduler clock;
        Notifier n(clock);
        n.requestAuthorization({});
        n.add(request(QStringLiteral("Low Battery Alarm")));
        n.add(request(QStringLiteral("Electrode Alarm")));
        n.removeAllPendingRequests();
        QVERIFY(n.pendingIdentifiers().isEmpty());
        clock.advance(2);
        QVERIFY(n.delivered().isEmpty());
        // Withdrawn deliveries are taken out of the clock itself, not merely skipped when they
        // come due.
        QCOMPARE(clock.pendingCount(), std::size_t(0));
    }

    // A repeat of a pending identifier replaces it: one delivery, the new text, a second later.
    void sameIdentifierReplacesPending()
    {
        // Times traced: the first request is added at 0 and replaced at 0.6. At 1.2 the first
        // trigger has passed with no delivery. At 1.6 the second is delivered, one second after it
        // was added. Both adds stay in requests.
        ManualScheduler clock;
        Notifier n(clock);
        n.requestAuthorization({});
        n.add(request(QStringLiteral("Electrode Alarm"), QStringLiteral("first")));
        clock.advance(0.6);
        n.add(request(QStringLiteral("Electrode Alarm"), QStringLiteral("second")));
        clock.advance(0.6);
        QVERIFY(n.delivered().isEmpty());
        clock.advance(0.4);
        QCOMPARE(n.delivered().size(), 1);
        QCOMPARE(n.delivered().first().title, QStringLiteral("second"));
        QCOMPARE(n.requests().size(), 2);
    }

    // 10,000 adds give 1,000 deliveries and 9,000 withdrawals. Because the delivered record still
    // holds exactly recordLength entries, recordLength is at most 1,000, and each record keeps
    // only its newest entries.
    void recordStaysBoundedUnderATogglingAlarm()
    {
        ManualScheduler clock;
        Notifier n(clock);
        n.requestAuthorization({});
        // Lets the queued authorisation answer run before the loop starts.
        clock.runPending();
        // A loose electrode that comes and goes many times a second: every request is withdrawn
        // before its trigger, and every tenth one is delivered.
        const QString id = QStringLiteral("Electrode Alarm");
        for (int i = 0; i < 10'000; ++i) {
            NotificationRequest r = request(id, QString::number(i));
            n.add(r);
            // i % 10 == 9 picks i = 9, 19, …, 9999; the one-second advance delivers that request,
            // and each of the other nine in every ten is withdrawn right after it is added.
            if (i % 10 == 9)
                clock.advance(1.0);
            else
                n.removePendingRequests({id});
        }
        n.add(request(QStringLiteral("Low Battery Alarm"), QStringLiteral("last")));
        // The records keep the newest entries: the last request and the delivery for i = 9999.
        QCOMPARE(n.requests().size(), Notifier::recordLength);
        QCOMPARE(n.requests().back().title, QStringLiteral("last"));
        QCOMPARE(n.delivered().size(), Notifier::recordLength);
        QCOMPARE(n.delivered().back().title, QStringLiteral("9999"));
        QCOMPARE(n.removedIdentifiers().size(), Notifier::recordLength);
        // What is pending is all kept.
        QCOMPARE(n.pendingIdentifiers(), QStringList{QStringLiteral("Low Battery Alarm")});
        // The trimming left the pending request in place, and it is delivered a second later.
        clock.advance(1.0);
        QCOMPARE(n.delivered().back().title, QStringLiteral("last"));
    }

    void destroyedNotifierDeliversNothing()
    {
        ManualScheduler clock;
        {
            Notifier n(clock);
            n.requestAuthorization({});
            n.add(request(QStringLiteral("Low Battery Alarm")));
        }
        // Leaving the scope destroys the Notifier, which must have removed its pending delivery
        // from the clock.
        QCOMPARE(clock.pendingCount(), std::size_t(0));
        clock.advance(2); // nothing left to run into freed memory
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
