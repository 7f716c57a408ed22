// SIGTERM and SIGINT reach the main thread as one quit request each, logged once; a second one
// ends the process at once; the actions that were there before come back with the watch's end.
#include "LogCapture.h"
#include "QuitSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;
using qv::test::LogCapture;

namespace {
volatile std::sig_atomic_t s_caught = 0;
extern "C" void countSignal(int) { s_caught = s_caught + 1; }
} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void aSignalAsksOnceForTheQuit_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM (log-out, kill)") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << "SIGINT";
    }
    void aSignalAsksOnceForTheQuit()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        LogCapture log;
        QuitSignals signals_;
        QVERIFY(signals_.installed());
        QSignalSpy spy(&signals_, &QuitSignals::quitRequested);
        QVERIFY(::raise(number) == 0);
        // The handler ran (the process lives on); the request comes from the main thread's loop.
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), number);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(log.linesOf(QStringLiteral("platform")),
                 QStringList{QStringLiteral("other Quit: %1 received; quitting as when the window closes").arg(name)});
    }

    // Someone who sends the signal again does not wait for the quit: the process ends by the
    // signal's default action. (In a child, which shares the watch's socket: the first signal
    // reaches this process's loop as a request.)
    void aSecondSignalEndsTheProcessAtOnce()
    {
        QuitSignals signals_;
        QSignalSpy spy(&signals_, &QuitSignals::quitRequested);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit status %1").arg(status)));
        QCOMPARE(WTERMSIG(status), int(SIGTERM));
        QTRY_COMPARE(spy.count(), 1);
    }

    // The app's watch from the first line of main(), in a child (it is for the process's life):
    // a signal before the application object exists waits for the watch's instance and is taken
    // once; the first signal starts what must run whatever the main thread does, at once; a signal
    // after the instance went (the app already quitting) changes nothing; a second one ends the
    // process.
    void theWatchFromTheStart_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("killedBy");
        QTest::newRow("before the application object") << "early" << 0 << 0;
        QTest::newRow("main thread stuck") << "stuck" << 42 << 0;
        QTest::newRow("while the app quits") << "quitting" << 0 << 0;
        QTest::newRow("a second signal") << "second" << 0 << int(SIGTERM);
    }
    void theWatchFromTheStart()
    {
        QFETCH(QString, moment);
        QFETCH(int, exitCode);
        QFETCH(int, killedBy);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const bool stuck = moment == QLatin1String("stuck");
            // The first signal's own work: here it ends the child with 42 when the main thread is
            // stuck, as the quit's time limit does.
            if (!QuitSignals::watchFromStart([stuck] { if (stuck) ::_exit(42); }))
                ::_exit(3);
            if (stuck) {
                ::raise(SIGTERM);
                for (;;)
                    ::pause();
            }
            if (moment == QLatin1String("early")) {
                // (The test's application object stands for the app's, made after the signal.)
                ::raise(SIGTERM);
                QuitSignals signals_;
                QEventLoop loop;
                int requests = 0;
                QObject::connect(&signals_, &QuitSignals::quitRequested, &loop, [&](int number) {
                    if (number == SIGTERM)
                        ++requests;
                    loop.quit();
                });
                loop.exec();
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                ::_exit(requests == 1 ? 0 : 10 + requests);
            }
            {
                QuitSignals signals_;
            }
            ::raise(SIGTERM);
            if (moment == QLatin1String("second"))
                ::raise(SIGTERM);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (killedBy) {
            QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit status %1").arg(status)));
            QCOMPARE(WTERMSIG(status), killedBy);
        } else {
            QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("killed by signal %1").arg(WTERMSIG(status))));
            QCOMPARE(WEXITSTATUS(status), exitCode);
        }
    }

    // The actions that were there before come back; a second watch beside the first does nothing.
    void thePreviousActionsComeBack()
    {
        struct sigaction counting{};
        counting.sa_handler = countSignal;
        sigemptyset(&counting.sa_mask);
        struct sigaction before[2];
        QVERIFY(::sigaction(SIGTERM, &counting, &before[0]) == 0);
        QVERIFY(::sigaction(SIGINT, &counting, &before[1]) == 0);
        s_caught = 0;
        {
            QuitSignals signals_;
            QSignalSpy spy(&signals_, &QuitSignals::quitRequested);
            {
                LogCapture log;
                QuitSignals second;
                QVERIFY(!second.installed());
                QCOMPARE(log.linesOf(QStringLiteral("platform")).size(), 1);
            }
            ::raise(SIGINT);
            QTRY_COMPARE(spy.count(), 1);
            QCOMPARE(int(s_caught), 0);
        }
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QCOMPARE(int(s_caught), 2);
        ::sigaction(SIGTERM, &before[0], nullptr);
        ::sigaction(SIGINT, &before[1], nullptr);
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
