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
