// The bound on the app's quit: a quit that does not end in time is ended with one log line; one
// that ends in time is left alone.
#include "QuitWatchdog.h"

#include <QtTest>

#include <atomic>
#include <future>

using namespace qv;

class TestQuitWatchdog : public QObject
{
    Q_OBJECT
private slots:
    // A quit still under way at its limit: the watchdog gives up once, with the line and the exit
    // code of the quit.
    void givesUpOnceAtItsLimit()
    {
        std::promise<std::pair<QString, int>> given;
        std::atomic<int> calls{0};
        {
            QuitWatchdog watchdog([&](const QString &line, int exitCode) {
                if (calls.fetch_add(1) == 0)
                    given.set_value({line, exitCode});
            });
            watchdog.start(0.0, 3);
            const auto [line, exitCode] = given.get_future().get();
            QCOMPARE(line, QStringLiteral("Quit: not done after 0 s; ending the process without waiting any longer"));
            QCOMPARE(exitCode, 3);
            // A second start neither starts another watch nor stops this one.
            watchdog.start(0.0, 4);
        }
        QCOMPARE(calls.load(), 1);
    }

    // A quit that ends long before the limit (the watchdog goes with it) ends the watch at once.
    void aQuitThatEndsInTimeIsLeftAlone()
    {
        std::atomic<int> calls{0};
        {
            QuitWatchdog watchdog([&](const QString &, int) { ++calls; });
            watchdog.start(3600.0, 0);
        }
        QCOMPARE(calls.load(), 0);
        // Never started: nothing to end.
        { QuitWatchdog idle([&](const QString &, int) { ++calls; }); }
        QCOMPARE(calls.load(), 0);
    }

    void lineNamesTheLimit()
    {
        QCOMPARE(QuitWatchdog::giveUpLine(20.0),
                 QStringLiteral("Quit: not done after 20 s; ending the process without waiting any longer"));
        // 20 s, but for a build under the address sanitizer.
        if constexpr (SanitizerSlowdown == 1.0)
            QCOMPARE(QuitWatchdog::QuitLimitSeconds, 20.0);
    }
};

QTEST_GUILESS_MAIN(TestQuitWatchdog)
#include "tst_quitwatchdog.moc"
