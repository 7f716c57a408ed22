/*
 * Exercises the interval settings objects and the time helpers the stream code builds on. Each
 * accessor for the two shared plot scales and the shared line-width settings hands back one
 * object, and that object reports the application's main thread even when a worker reaches it
 * first. A selection write bumps changeCount and emits its two signals only when the value
 * differs, while choice lists notify on a real change without counting. The free helpers are
 * checked on 32-bit millisecond clocks at zero, at the top of the range and across wraps.
 */
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <thread>

using namespace qv;

class TestPlotScaleSettings : public QObject
{
    Q_OBJECT

private slots:
    void sharedInstancesMadeOnAWorker();
    void defaults();
    void sameSelectionChangesNothing();
    void everyChangeCounts();
    void choicesNotifyOnlyOnChange();
    void lineWidthNotifiesOnlyOnChange();
    void windowStartArithmetic_data();
    void windowStartArithmetic();
    void windowOfTheSettings();
    void largestInterval();
    void deviceTimeDeltaNeverOverflows_data();
    void deviceTimeDeltaNeverOverflows();
    void readsFromAWorkerSeeWrites();
};

// Declared first, so Qt Test runs it first and each accessor's first call may happen on the
// worker; the objects must still report the main thread's affinity.
void TestPlotScaleSettings::sharedInstancesMadeOnAWorker()
{
    PlotScaleSettings *fast = nullptr;
    PlotScaleSettings *slow = nullptr;
    LineWidthSettings *width = nullptr;
    std::thread worker([&] {
        fast = &fastPlotScale();
        slow = &slowPlotScale();
        width = &sharedLineWidthSettings();
    });
    worker.join();
    QCOMPARE(fast, &fastPlotScale());
    QCOMPARE(slow, &slowPlotScale());
    QCOMPARE(width, &sharedLineWidthSettings());
    QVERIFY(fast != slow);
    // Observed on the main thread, whoever made them.
    QCOMPARE(fast->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(slow->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(width->thread(), QCoreApplication::instance()->thread());
}

// Relies on no earlier slot having written the shared objects, so a count of 0 shows that reaching
// them from a worker changed nothing. The line-width selection 1.0 is not among its choices, so a
// selection need not be a listed choice.
void TestPlotScaleSettings::defaults()
{
    QCOMPARE(fastPlotScale().intervalChoices(), (QList<int>{5, 10, 30, 60, 120}));
    QCOMPARE(fastPlotScale().selectedInterval(), 5);
    QCOMPARE(fastPlotScale().changeCount(), quint64(0));
    QCOMPARE(slowPlotScale().intervalChoices(), (QList<int>{30, 60, 180, 240, 300, 600, 1200}));
    QCOMPARE(slowPlotScale().selectedInterval(), 60);
    QCOMPARE(slowPlotScale().changeCount(), quint64(0));
    QCOMPARE(sharedLineWidthSettings().intervalChoices(), (QList<double>{0.5, 2.0, 4.0}));
    QCOMPARE(sharedLineWidthSettings().selectedInterval(), 1.0);
    QCOMPARE(fastPlotScale().property("selectedInterval").toInt(), 5);
}

void TestPlotScaleSettings::sameSelectionChangesNothing()
{
    // The constructor takes the choice list and the starting selection; writing that same
    // selection back must leave the counter and both signals untouched.
    PlotScaleSettings s(PlotScaleSettings::fastChoices(), 5);
    QSignalSpy selected(&s, &PlotScaleSettings::selectedIntervalChanged);
    QSignalSpy count(&s, &PlotScaleSettings::changeCountChanged);
    s.setSelectedInterval(5);
    QCOMPARE(s.changeCount(), quint64(0));
    QCOMPARE(selected.count(), 0);
    QCOMPARE(count.count(), 0);
}

void TestPlotScaleSettings::everyChangeCounts()
{
    PlotScaleSettings s(PlotScaleSettings::fastChoices(), 5);
    QSignalSpy selected(&s, &PlotScaleSettings::selectedIntervalChanged);
    QSignalSpy count(&s, &PlotScaleSettings::changeCountChanged);
    s.setSelectedInterval(10);
    // Going back to the first value still counts: writes that change the value are counted, not
    // distinct values, so 5 → 10 → 5 gives 2.
    s.setSelectedInterval(5);
    QCOMPARE(s.changeCount(), quint64(2));
    QCOMPARE(selected.count(), 2);
    QCOMPARE(count.count(), 2);
    // Through the property system as a picker would write it.
    QVERIFY(s.setProperty("selectedInterval", 30));
    QCOMPARE(s.changeCount(), quint64(3));
    QCOMPARE(s.selectedInterval(), 30);
}

void TestPlotScaleSettings::choicesNotifyOnlyOnChange()
{
    PlotScaleSettings s(PlotScaleSettings::slowChoices(), 60);
    QSignalSpy choices(&s, &PlotScaleSettings::intervalChoicesChanged);
    // An equal list emits nothing, {30, 60} differs and emits once, and changeCount stays 0
    // throughout.
    s.setIntervalChoices(PlotScaleSettings::slowChoices());
    QCOMPARE(choices.count(), 0);
    s.setIntervalChoices({30, 60});
    QCOMPARE(choices.count(), 1);
    QCOMPARE(s.changeCount(), quint64(0)); // only the selection counts
}

void TestPlotScaleSettings::lineWidthNotifiesOnlyOnChange()
{
    // Starts at the default 1.0, so writing 1.0 is no change; of the two writes of 2.0 only the
    // first notifies.
    LineWidthSettings w;
    QSignalSpy width(&w, &LineWidthSettings::selectedIntervalChanged);
    w.setSelectedInterval(1.0);
    QCOMPARE(width.count(), 0);
    w.setSelectedInterval(2.0);
    w.setSelectedInterval(2.0);
    QCOMPARE(width.count(), 1);
    QCOMPARE(w.selectedInterval(), 2.0);
    QSignalSpy choices(&w, &LineWidthSettings::intervalChoicesChanged);
    w.setIntervalChoices({0.5, 2.0, 4.0});
    QCOMPARE(choices.count(), 0);
}

// Each row expects start = end − seconds × 1000 ms, floored at zero: 70000 − 60000 = 10000;
// 4294967295 − 1200000 = 4293767295; 4.75 s is 4750 ms, so 10000 − 4750 = 5250; 5e6 s is 5e9 ms,
// beyond the 32-bit clock, so 0. A window of zero or below leaves end as it is.
void TestPlotScaleSettings::windowStartArithmetic_data()
{
    QTest::addColumn<quint32>("end");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<quint32>("start");
    QTest::newRow("slow 60 s at 45000") << 45000u << 60.0 << 0u;
    QTest::newRow("slow 60 s at 70000") << 70000u << 60.0 << 10000u;
    QTest::newRow("at 0") << 0u << 5.0 << 0u;
    QTest::newRow("end equal to the window") << 5000u << 5.0 << 0u;
    QTest::newRow("one past the window") << 5001u << 5.0 << 1u;
    QTest::newRow("ten seconds") << 10000u << 10.0 << 0u;
    QTest::newRow("near the start") << 1u << 1200.0 << 0u;
    QTest::newRow("the clock's end") << 4294967295u << 1200.0 << 4293767295u;
    QTest::newRow("window of 4.75 s") << 10000u << 4.75 << 5250u;
    QTest::newRow("no window") << 1234u << 0.0 << 1234u;
    QTest::newRow("negative window") << 1234u << -5.0 << 1234u;
    QTest::newRow("longer than the clock") << 4294967295u << 5e6 << 0u;
}

void TestPlotScaleSettings::windowStartArithmetic()
{
    QFETCH(quint32, end);
    QFETCH(double, seconds);
    QFETCH(quint32, start);
    QCOMPARE(windowStart(end, seconds), start);
    // Only whole, non-negative second counts also go to the millisecond variant; converting a
    // negative double to an unsigned type is undefined behaviour.
    if (seconds >= 0 && seconds == std::floor(seconds))
        QCOMPARE(windowStartMs(end, std::uint64_t(seconds * 1000)), start);
}

void TestPlotScaleSettings::windowOfTheSettings()
{
    PlotScaleSettings s(PlotScaleSettings::slowChoices(), 60);
    // windowMs is the selected interval times 1000, and the member windowStart applies the same
    // floor-at-zero arithmetic to it.
    QCOMPARE(s.windowMs(), std::uint64_t(60000));
    QCOMPARE(s.windowStart(45000), 0u);
    QCOMPARE(s.windowStart(70000), 10000u);
    s.setSelectedInterval(1200);
    QCOMPARE(s.windowStart(4294967295u), 4293767295u);
}

void TestPlotScaleSettings::largestInterval()
{
    PlotScaleSettings s(PlotScaleSettings::slowChoices(), 60);
    // largestInterval is the larger of the biggest choice and the selection: 1200 from the list,
    // then 1500 once selected though not listed, and 45 when there are no choices.
    QCOMPARE(s.largestInterval(), 1200);
    s.setSelectedInterval(1500);
    QCOMPARE(s.largestInterval(), 1500);
    PlotScaleSettings none({}, 45);
    QCOMPARE(none.largestInterval(), 45);
}

void TestPlotScaleSettings::deviceTimeDeltaNeverOverflows_data()
{
    QTest::addColumn<quint32>("a");
    QTest::addColumn<quint32>("b");
    QTest::addColumn<qint32>("delta");
    // deviceTimeDelta(a, b) is a − b modulo 2^32 read as signed 32-bit: 0x80000005 − 0x7FFFFFFB =
    // 10 across 2^31, 3 − 0xFFFFFFFD = 6 across the wrap, and a gap of exactly 2^31 reads as the
    // most negative qint32.
    QTest::newRow("forward") << 1010u << 1000u << 10;
    QTest::newRow("first record after a reset") << 1234u << 0u << 1234;
    QTest::newRow("clock went back") << 1000u << 1010u << -10;
    QTest::newRow("across 2^31") << 0x80000005u << 0x7FFFFFFBu << 10;
    QTest::newRow("across the wrap") << 3u << 0xFFFFFFFDu << 6;
    QTest::newRow("half the clock") << 0x80000000u << 0u << std::numeric_limits<qint32>::min();
}

void TestPlotScaleSettings::deviceTimeDeltaNeverOverflows()
{
    QFETCH(quint32, a);
    QFETCH(quint32, b);
    QFETCH(qint32, delta);
    QCOMPARE(deviceTimeDelta(a, b), delta);
}

void TestPlotScaleSettings::readsFromAWorkerSeeWrites()
{
    PlotScaleSettings s(PlotScaleSettings::fastChoices(), 5);
    s.setSelectedInterval(30);
    quint64 count = 0;
    std::uint64_t window = 0;
    // The write happens before the thread starts and the reads finish before join returns, both of
    // which order memory between the threads.
    std::thread worker([&] {
        count = s.changeCount();
        window = s.windowMs();
    });
    worker.join();
    QCOMPARE(count, quint64(1));
    QCOMPARE(window, std::uint64_t(30000));
}

// QTEST_GUILESS_MAIN builds the QCoreApplication whose thread the first slot compares against; the
// moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestPlotScaleSettings)
#include "tst_plotscalesettings.moc"
