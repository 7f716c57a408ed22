#include "IBI.h"
#include "PlotScaleSettings.h"
#include "Scheduler.h"
#include "SignalStore.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <thread>
#include <vector>

using namespace qv;

namespace {

// A beat model with its own chart windows (fast 5 s, slow 60 s) and a captured console.
struct Model
{
    PlotScaleSettings fast{PlotScaleSettings::fastChoices(), 5};
    PlotScaleSettings slow{PlotScaleSettings::slowChoices(), 60};
    IBI ibi;
    QStringList lines;

    Model()
    {
        ibi.setPlotScales(&fast, &slow);
        ibi.setLogSink([this](const QString &line) { lines.append(line); });
    }

    // A detected beat at t; the A-record store ends `lead` ms after it.
    void beat(std::uint32_t t, double value = 1000.0, std::uint32_t lead = 30)
    {
        std::vector<A_block> store(1);
        store.back().time = t + lead;
        ibi.addPeak(t, store, value);
    }

    // Detected beats at `start` and then after each interval.
    void beats(std::uint32_t start, const std::vector<std::uint32_t> &intervals)
    {
        std::uint32_t t = start;
        beat(t);
        for (std::uint32_t i : intervals)
            beat(t += i);
    }

    QList<std::uint32_t> intervals() const
    {
        QList<std::uint32_t> out;
        for (const IBII &b : ibi.ibis())
            out.append(b.interval);
        return out;
    }
};

QList<std::uint32_t> timesOf(const QList<IBII> &list)
{
    QList<std::uint32_t> out;
    for (const IBII &b : list)
        out.append(b.time);
    return out;
}

} // namespace

class TestIbi : public QObject
{
    Q_OBJECT

private slots:
    void sharedModelMadeOnAWorker();
    void initialValues();
    void acceptanceBand_data();
    void acceptanceBand();
    void thirdRejectionIsTaken();
    void gapRestartsTheReference();
    void firstBeatFormsNoInterval();
    void beatNotLaterFormsNoInterval();
    void storedTimeNeverBelowZero();
    void heartRateIsTheMeanOfRates();
    void heartRateAndRmssdOfDetectedBeats();
    void oneUsableIntervalGivesNoRmssd();
    void statsWindowAndLimits();
    void deviceHeartRateHasPriority();
    void displaySlew_data();
    void displaySlew();
    void rmssdValues_data();
    void rmssdValues();
    void deviceIntervals_data();
    void deviceIntervals();
    void deviceBeatAtTheWindowEndIsLeftOut();
    void peakWindow();
    void intervalChartLimits();
    void refreshWindowsRebuildsAll();
    void windowsAfterTheClockWentBack();
    void beatSequences_data();
    void beatSequences();
    void deviceBeatsAloneStayBounded_data();
    void deviceBeatsAloneStayBounded();
    void detectedBeatsStayBoundedUnderAStuckClock_data();
    void detectedBeatsStayBoundedUnderAStuckClock();
    void storeMaintenance();
    void resetDeviceHeartRate();
    void resetBeatTrackingForgetsTheLastBeat_data();
    void resetBeatTrackingForgetsTheLastBeat();
    void notifiesOnlyOnChange();
    void workerChangesArePostedToTheMainThread();
    void workerChangesWithoutSchedulerAreQueued();
    void heldChangesWaitForTheFrame_data();
    void heldChangesWaitForTheFrame();
};

void TestIbi::sharedModelMadeOnAWorker()
{
    // First use on a worker: the instance still belongs to the main thread, where views observe it.
    IBI *fromWorker = nullptr;
    std::thread worker([&] { fromWorker = &sharedIbi(); });
    worker.join();
    QCOMPARE(fromWorker, &sharedIbi());
    QCOMPARE(sharedIbi().thread(), QCoreApplication::instance()->thread());
    QCOMPARE(sharedIbi().averageHeartRate(), QStringLiteral("N/A"));
    QCOMPARE(sharedIbi().previousIBI(), 800.0);
}

void TestIbi::initialValues()
{
    IBI ibi;
    QCOMPARE(ibi.previousIBI(), 800.0);
    QCOMPARE(ibi.previousBeatTime(), 0u);
    QVERIFY(!ibi.lastIBI());
    QCOMPARE(ibi.averageHeartRate(), QStringLiteral("N/A"));
    QVERIFY(!ibi.heartRateVariability());
    QVERIFY(ibi.allPeaks().isEmpty() && ibi.ibis().isEmpty() && ibi.graphDataIBI().isEmpty());
    QVERIFY(ibi.graphDataPeaks().isEmpty() && ibi.hrvHistory().isEmpty() && ibi.graphDataHRV().isEmpty());
    QVERIFY(ibi.notBeat());
    QVERIFY(!ibi.soundActive());
    QCOMPARE(ibi.consecutiveRejects(), 0);
    QVERIFY(!ibi.hrStatusText() && !ibi.hrSource() && !ibi.lastDisplayedHR());
    QVERIFY(!ibi.hasValidDeviceHR());
    QVERIFY(!ibi.property("heartRateVariability").isValid());
    QCOMPARE(ibi.property("averageHeartRate").toString(), QStringLiteral("N/A"));
}

void TestIbi::acceptanceBand_data()
{
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("0.7 x 800 = 560") << 560u << "accepted";
    QTest::newRow("1.7 x 800 = 1360") << 1360u << "accepted";
    QTest::newRow("800") << 800u << "accepted";
    QTest::newRow("559") << 559u << "rejected";
    QTest::newRow("1361") << 1361u << "rejected";
    QTest::newRow("3000 is no gap") << 3000u << "rejected";
    QTest::newRow("3001 is a gap") << 3001u << "gap";
}

void TestIbi::acceptanceBand()
{
    QFETCH(quint32, interval);
    QFETCH(QString, outcome);
    Model m;
    m.beat(10000, 100.0);
    m.beat(10000 + interval, 200.0);

    QCOMPARE(m.lines, QStringList{QStringLiteral("new ibi time: %1").arg(interval)});
    QCOMPARE(m.ibi.previousBeatTime(), 10000 + interval);
    if (outcome == QLatin1String("accepted")) {
        QCOMPARE(m.ibi.ibis(), (QList<IBII>{{10000 + interval - 40, interval, 200.0}}));
        QCOMPARE(m.ibi.previousIBI(), double(interval));
        QCOMPARE(m.ibi.lastIBI(), std::optional<int>(int(interval)));
        QCOMPARE(m.ibi.consecutiveRejects(), 0);
    } else if (outcome == QLatin1String("rejected")) {
        QVERIFY(m.ibi.ibis().isEmpty());
        QCOMPARE(m.ibi.previousIBI(), 800.0);
        QVERIFY(!m.ibi.lastIBI());
        QCOMPARE(m.ibi.consecutiveRejects(), 1);
    } else {
        QCOMPARE(m.ibi.ibis(), (QList<IBII>{{10000 + interval - 40, 0u, 200.0}}));
        QCOMPARE(m.ibi.previousIBI(), 800.0);
        QVERIFY(!m.ibi.lastIBI());
        QCOMPARE(m.ibi.consecutiveRejects(), 0);
    }
}

void TestIbi::thirdRejectionIsTaken()
{
    Model m;
    m.beats(10000, {400, 400});
    QVERIFY(m.ibi.ibis().isEmpty());
    QCOMPARE(m.ibi.consecutiveRejects(), 2);
    m.beat(10000 + 1200);
    QCOMPARE(m.intervals(), QList<std::uint32_t>{400});
    QCOMPARE(m.ibi.previousIBI(), 400.0);
    QCOMPARE(m.ibi.consecutiveRejects(), 0);
    // The new reference accepts the rhythm from now on.
    m.beat(10000 + 1600);
    QCOMPARE(m.intervals(), (QList<std::uint32_t>{400, 400}));

    // An accepted interval between two rejections starts the count again.
    Model n;
    n.beats(10000, {400, 800, 400, 400});
    QCOMPARE(n.intervals(), QList<std::uint32_t>{800});
    QCOMPARE(n.ibi.consecutiveRejects(), 2);
}

void TestIbi::gapRestartsTheReference()
{
    Model m;
    m.beats(10000, {1000, 400});
    QCOMPARE(m.ibi.previousIBI(), 1000.0);
    QCOMPARE(m.ibi.consecutiveRejects(), 1);
    m.beat(10000 + 1400 + 3500);
    QCOMPARE(m.intervals(), (QList<std::uint32_t>{1000, 0}));
    QCOMPARE(m.ibi.previousIBI(), 800.0);
    QCOMPARE(m.ibi.consecutiveRejects(), 0);
    QCOMPARE(m.ibi.lastIBI(), std::optional<int>(1000));
    // The gap marker stays in the interval chart.
    QCOMPARE(m.ibi.graphDataIBI().back().interval, 0u);
}

void TestIbi::firstBeatFormsNoInterval()
{
    Model m;
    QSignalSpy graph(&m.ibi, &IBI::graphDataIBIChanged);
    m.beat(10000, 1234.0);
    QVERIFY(!m.ibi.notBeat());
    QCOMPARE(m.ibi.allPeaks(), (QList<IBII>{{9960, 0, 1234.0}}));
    QVERIFY(m.ibi.graphDataPeaks().isEmpty()); // a single peak in the window
    QVERIFY(m.ibi.ibis().isEmpty());
    QCOMPARE(graph.count(), 0);
    QCOMPARE(m.ibi.previousBeatTime(), 10000u);
    QVERIFY(m.lines.isEmpty());
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("N/A"));
}

void TestIbi::beatNotLaterFormsNoInterval()
{
    Model m;
    m.beat(10000);
    m.beat(10000);
    m.beat(9000);
    QVERIFY(m.ibi.ibis().isEmpty());
    // A step back of a second is no new clock: every peak stays, in time order.
    QCOMPARE(timesOf(m.ibi.allPeaks()), (QList<std::uint32_t>{8960, 9960, 9960}));
    QCOMPARE(m.ibi.previousBeatTime(), 9000u);
    m.beat(9800);
    QCOMPARE(m.intervals(), QList<std::uint32_t>{800});
}

void TestIbi::storedTimeNeverBelowZero()
{
    Model m;
    m.beat(30, 1.0, 0);
    m.beat(39, 1.0, 0);
    m.beat(40, 1.0, 0);
    QCOMPARE(timesOf(m.ibi.allPeaks()), (QList<std::uint32_t>{0, 0, 0}));
    m.beat(1000, 1.0, 0);
    QCOMPARE(m.ibi.ibis().back().time, 960u);
}

void TestIbi::heartRateIsTheMeanOfRates()
{
    Model m;
    m.ibi.addDeviceIBI(1000, 5000);
    m.ibi.addDeviceIBI(500, 5500);
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("N/A")); // device beats compute nothing
    m.ibi.computeStats(6000);
    // The mean of 60 and 120 beats per minute, not 60000 / 750 = 80.
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("90"));
    QCOMPARE(m.ibi.lastDisplayedHR(), std::optional<int>(90));
    QCOMPARE(m.ibi.heartRateVariability(), std::optional<double>(500.0));
    QCOMPARE(m.ibi.hrvHistory(), (QList<HRVPoint>{{6000, 500.0}}));
    QVERIFY(m.ibi.graphDataHRV().isEmpty()); // the newest point lies at the window's end
    QCOMPARE(m.ibi.hrSource(), std::optional<HRSource>(HRSource::computed));
    QCOMPARE(m.ibi.property("hrSource").toString(), QStringLiteral("computed"));

    m.ibi.computeStats(7000);
    QCOMPARE(m.ibi.graphDataHRV(), (QList<HRVPoint>{{6000, 500.0}}));
}

void TestIbi::heartRateAndRmssdOfDetectedBeats()
{
    Model m;
    m.beats(10000, {800, 820, 780});
    // 60000 x mean(1/800, 1/820, 1/780) = 75.03; RMSSD = sqrt((20^2 + 40^2) / 2).
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("75"));
    QVERIFY(std::fabs(*m.ibi.heartRateVariability() - std::sqrt(1000.0)) < 1e-12);
    QCOMPARE(m.ibi.hrvHistory().size(), 2); // one per computation with two or more intervals
    QCOMPARE(m.ibi.hrvHistory().back().time, 10000u + 2400u);
}

void TestIbi::oneUsableIntervalGivesNoRmssd()
{
    Model m;
    m.beats(10000, {750});
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("80"));
    QVERIFY(!m.ibi.heartRateVariability());
    QVERIFY(m.ibi.hrvHistory().isEmpty());
}

void TestIbi::statsWindowAndLimits()
{
    {
        // An interval exactly ten seconds old is out; one millisecond younger is in.
        Model m;
        m.ibi.addDeviceIBI(1000, 5000);
        m.ibi.computeStats(15000);
        QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("N/A"));
        QVERIFY(!m.ibi.lastDisplayedHR());
        m.ibi.computeStats(14999);
        QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("60"));
    }
    {
        // Only 250 to 1300 ms count.
        Model m;
        m.ibi.addDeviceIBI(249, 5000);
        m.ibi.addDeviceIBI(1301, 6000);
        m.ibi.setDisplayedHR(70);
        m.ibi.computeStats(7000);
        QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("N/A"));
        QVERIFY(!m.ibi.lastDisplayedHR());
        QVERIFY(!m.ibi.hrSource()); // untouched when nothing counts
        m.ibi.addDeviceIBI(250, 7500);
        m.ibi.addDeviceIBI(1300, 8800);
        m.ibi.computeStats(9000);
        QCOMPARE(m.ibi.averageHeartRate(), QString::number(int(60000.0 * ((1.0 / 250 + 1.0 / 1300) / 2))));
    }
    {
        // Near the clock's start the window begins at 0.
        Model m;
        m.ibi.addDeviceIBI(800, 1);
        m.ibi.computeStats(5000);
        QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("75"));
    }
}

void TestIbi::deviceHeartRateHasPriority()
{
    Model m;
    m.ibi.setHasValidDeviceHR(true);
    m.ibi.setDisplayedHR(60);
    m.beats(10000, {800, 800, 800});
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("60"));
    QCOMPARE(m.ibi.allPeaks().size(), 4);
    QCOMPARE(m.ibi.ibis().size(), 3);
    QVERIFY(m.ibi.hrvHistory().isEmpty());
    QVERIFY(!m.ibi.hrSource());
}

void TestIbi::displaySlew_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("up 25") << 70 << 95 << QList<int>{75, 80, 85, 95};
    QTest::newRow("down 35") << 95 << 60 << QList<int>{90, 85, 80, 75, 70, 60};
    QTest::newRow("10 at once") << 70 << 80 << QList<int>{80};
    QTest::newRow("11 slews") << 70 << 81 << QList<int>{75, 81};
    QTest::newRow("down 11") << 70 << 59 << QList<int>{65, 59};
}

void TestIbi::displaySlew()
{
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(QList<int>, shown);
    IBI ibi;
    ibi.setDisplayedHR(start); // nothing shown before: taken at once
    QCOMPARE(ibi.averageHeartRate(), QString::number(start));
    for (int expected : shown) {
        ibi.setDisplayedHR(target);
        QCOMPARE(ibi.averageHeartRate(), QString::number(expected));
        QCOMPARE(ibi.lastDisplayedHR(), std::optional<int>(expected));
    }
}

void TestIbi::rmssdValues_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("expected"); // negative: absent
    QTest::newRow("none") << QList<double>{} << -1.0;
    QTest::newRow("one") << QList<double>{800} << -1.0;
    QTest::newRow("two") << QList<double>{1000, 500} << 500.0;
    QTest::newRow("three") << QList<double>{800, 850, 820} << std::sqrt(1700.0);
    QTest::newRow("steady") << QList<double>{900, 900, 900, 900} << 0.0;
}

void TestIbi::rmssdValues()
{
    QFETCH(QList<double>, values);
    QFETCH(double, expected);
    const std::optional<double> r = rmssd(std::span<const double>(values.constData(), values.size()));
    if (expected < 0) {
        QVERIFY(!r);
    } else {
        QVERIFY(r);
        QVERIFY(std::fabs(*r - expected) < 1e-12);
    }
}

void TestIbi::deviceIntervals_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("taken");
    QTest::newRow("199") << 199 << false;
    QTest::newRow("200") << 200 << true;
    QTest::newRow("3000") << 3000 << true;
    QTest::newRow("3001") << 3001 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("65535") << 65535 << false;
}

void TestIbi::deviceIntervals()
{
    QFETCH(int, interval);
    QFETCH(bool, taken);
    Model m;
    QSignalSpy ibis(&m.ibi, &IBI::ibisChanged);
    m.ibi.addDeviceIBI(std::uint16_t(interval), 20000);
    if (taken) {
        QVERIFY(!m.ibi.notBeat());
        QCOMPARE(m.ibi.lastIBI(), std::optional<int>(interval));
        QCOMPARE(m.ibi.ibis(), (QList<IBII>{{20000, std::uint32_t(interval), 0.0}}));
        QCOMPARE(ibis.count(), 1);
    } else {
        QVERIFY(m.ibi.notBeat());
        QVERIFY(!m.ibi.lastIBI());
        QVERIFY(m.ibi.ibis().isEmpty());
        QCOMPARE(ibis.count(), 0);
    }
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("N/A"));
}

void TestIbi::deviceBeatAtTheWindowEndIsLeftOut()
{
    Model m;
    m.ibi.addDeviceIBI(800, 5000);
    QVERIFY(m.ibi.graphDataIBI().isEmpty());
    m.ibi.addDeviceIBI(900, 5900);
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), QList<std::uint32_t>{5000});
    // The slow window (60 s) ending at 66000 starts at 6000: both beats are older.
    m.ibi.addDeviceIBI(1000, 66000);
    QVERIFY(m.ibi.graphDataIBI().isEmpty());
}

void TestIbi::peakWindow()
{
    Model m;
    // Beats every second from 10 s to 16 s; the store runs 30 ms ahead of each.
    for (std::uint32_t t = 10000; t <= 16000; t += 1000)
        m.beat(t);
    // The 5 s window and the store's 1 s lead end at 16030 and start at 10030: stored peaks
    // 10960 ... 15960, less the oldest.
    QCOMPARE(timesOf(m.ibi.graphDataPeaks()), (QList<std::uint32_t>{11960, 12960, 13960, 14960, 15960}));

    // A wider fast window takes effect with the next beat.
    m.fast.setSelectedInterval(10);
    m.beat(17000);
    QCOMPARE(timesOf(m.ibi.graphDataPeaks()),
             (QList<std::uint32_t>{10960, 11960, 12960, 13960, 14960, 15960, 16960}));
}

void TestIbi::intervalChartLimits()
{
    Model m;
    // 400 three times makes 400 the reference; then 300, 220 and 160 are each within the band,
    // but 160 is below what the interval chart draws.
    m.beats(10000, {400, 400, 400, 300, 220, 160});
    QCOMPARE(m.intervals(), (QList<std::uint32_t>{400, 300, 220, 160}));
    QList<std::uint32_t> charted;
    for (const IBII &b : m.ibi.graphDataIBI())
        charted.append(b.interval);
    QCOMPARE(charted, (QList<std::uint32_t>{400, 300, 220}));
}

void TestIbi::refreshWindowsRebuildsAll()
{
    Model m;
    m.beats(10000, {800, 800, 800, 800});
    QSignalSpy peaks(&m.ibi, &IBI::graphDataPeaksChanged);
    QSignalSpy ibis(&m.ibi, &IBI::graphDataIBIChanged);
    QSignalSpy hrv(&m.ibi, &IBI::graphDataHRVChanged);

    // Stored peaks: 9960, 10760, 11560, 12360, 13160; intervals at the last four; RMSSD points
    // at 11600, 12400 and 13200.
    m.ibi.refreshWindows(10760, 11560, 13200);
    QCOMPARE(timesOf(m.ibi.graphDataPeaks()), (QList<std::uint32_t>{12360, 13160}));
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), (QList<std::uint32_t>{12360, 13160}));
    QList<std::uint32_t> hrvTimes;
    for (const HRVPoint &p : m.ibi.graphDataHRV())
        hrvTimes.append(p.time);
    QCOMPARE(hrvTimes, (QList<std::uint32_t>{11600, 12400}));

    m.ibi.refreshWindows(10760, 11560, 13200);
    QCOMPARE(peaks.count(), 2); // written, and notified, on every call
    QCOMPARE(ibis.count(), 2);
    QCOMPARE(hrv.count(), 2);

    m.ibi.refreshWindows(0, 0, 0);
    QVERIFY(m.ibi.graphDataPeaks().isEmpty() && m.ibi.graphDataIBI().isEmpty() && m.ibi.graphDataHRV().isEmpty());
}

void TestIbi::windowsAfterTheClockWentBack()
{
    // A recorder whose clock restarted: each list keeps only the new run, so no chart and no
    // figure mixes the beats of two clock runs.
    Model m;
    m.ibi.addDeviceIBI(800, 50000);
    m.ibi.addDeviceIBI(800, 20000);
    m.ibi.addDeviceIBI(900, 30000);
    QCOMPARE(timesOf(m.ibi.ibis()), (QList<std::uint32_t>{20000, 30000}));
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), QList<std::uint32_t>{20000});
    m.ibi.addDeviceIBI(1000, 55000);
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), (QList<std::uint32_t>{20000, 30000}));
    m.ibi.computeStats(31000);
    QCOMPARE(m.ibi.averageHeartRate(), QString::number(int(60000.0 * ((1.0 / 900 + 1.0 / 1000) / 2))));

    m.beat(90000, 1.0, 0);
    m.beat(8000, 1.0, 0);
    m.beat(8500, 1.0, 0);
    m.beat(8800, 1.0, 0);
    QCOMPARE(timesOf(m.ibi.allPeaks()), (QList<std::uint32_t>{7960, 8460, 8760}));
    // Window (3800, 8800): stored peaks 7960, 8460 and 8760, less the first found.
    QCOMPARE(timesOf(m.ibi.graphDataPeaks()), (QList<std::uint32_t>{8460, 8760}));
    m.ibi.refreshWindows(0, 25000, 60000);
    QCOMPARE(timesOf(m.ibi.graphDataPeaks()), (QList<std::uint32_t>{8460, 8760}));
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), (QList<std::uint32_t>{30000, 55000}));

    // A trim after a restart cuts the new run.
    m.ibi.clearIbis();
    for (std::uint32_t t : {60000u, 61000u, 500u, 600u, 700u})
        m.ibi.addDeviceIBI(800, t);
    m.ibi.trimIbis(550);
    QCOMPARE(timesOf(m.ibi.ibis()), (QList<std::uint32_t>{600, 700}));
    m.ibi.refreshWindows(0, 550, 5000);
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), (QList<std::uint32_t>{600, 700}));

    // After a clear the lists start in order again.
    m.ibi.clearIbis();
    m.ibi.addDeviceIBI(800, 1000);
    m.ibi.addDeviceIBI(800, 2000);
    m.ibi.addDeviceIBI(800, 3000);
    QCOMPARE(timesOf(m.ibi.graphDataIBI()), (QList<std::uint32_t>{1000, 2000}));
}

namespace {

// A beat as it reaches the model: detected at detector time `time`, or reported by the
// recorder at device time `time` with its interval.
struct BeatEvent
{
    bool device = false;
    std::uint32_t time = 0;
    std::uint16_t interval = 0;
};
BeatEvent detected(std::uint32_t time) { return {false, time, 0}; }
BeatEvent reported(std::uint32_t time, std::uint16_t interval = 800) { return {true, time, interval}; }

} // namespace

Q_DECLARE_METATYPE(QList<BeatEvent>)

void TestIbi::beatSequences_data()
{
    QTest::addColumn<QList<BeatEvent>>("events"); // in arrival order
    QTest::addColumn<QList<std::uint32_t>>("peaks");
    QTest::addColumn<QList<std::uint32_t>>("intervals");
    // The recorder reports a beat a few hundred ms after its QRS, stamped with its own time,
    // while detected beats are stored 40 ms before the detector's time. The first detected
    // interval arrives before the recorder's first beat; from then on the intervals are the
    // recorder's (each beat once), and the peaks are all detected ones.
    QTest::newRow("detected and reported beats interleaved, 40-300 ms out of order")
        << QList<BeatEvent>{detected(10000), detected(10800), reported(10500), detected(11600), reported(11560),
                            detected(12400), reported(12300), reported(13160), detected(13200), detected(14000),
                            reported(13940)}
        << QList<std::uint32_t>{9960, 10760, 11560, 12360, 13160, 13960}
        << QList<std::uint32_t>{10500, 10760, 11560, 12300, 13160, 13940};
    QTest::newRow("a beat at the time of the previous one")
        << QList<BeatEvent>{detected(10000), detected(10000), detected(10800), reported(20000), reported(20000),
                            reported(20800)}
        << QList<std::uint32_t>{9960, 9960, 10760} << QList<std::uint32_t>{10760, 20000, 20000, 20800};
    QTest::newRow("a detected beat at time 0 first")
        << QList<BeatEvent>{detected(0), detected(800), detected(1600), detected(2400)}
        << QList<std::uint32_t>{0, 760, 1560, 2360} << QList<std::uint32_t>{1560, 2360};
    QTest::newRow("a reported beat at time 0 first")
        << QList<BeatEvent>{reported(0), reported(800), reported(1600)} << QList<std::uint32_t>{}
        << QList<std::uint32_t>{0, 800, 1600};
    // A new run of the recorder's clock, minutes back: each list begins again with its first
    // beat of the new run.
    QTest::newRow("the recorder's clock starts again")
        << QList<BeatEvent>{detected(300000), detected(300800), detected(301600), detected(1000), detected(1800),
                            detected(2600)}
        << QList<std::uint32_t>{960, 1760, 2560} << QList<std::uint32_t>{1760, 2560};
    QTest::newRow("the recorder's clock starts again, reported beats")
        << QList<BeatEvent>{reported(300000), reported(300800), reported(301600), reported(1000), reported(1800)}
        << QList<std::uint32_t>{} << QList<std::uint32_t>{1000, 1800};
}

void TestIbi::beatSequences()
{
    QFETCH(QList<BeatEvent>, events);
    QFETCH(QList<std::uint32_t>, peaks);
    QFETCH(QList<std::uint32_t>, intervals);
    Model m;
    for (const BeatEvent &e : events) {
        if (e.device)
            m.ibi.addDeviceIBI(e.interval, e.time);
        else
            m.beat(e.time);
    }
    QCOMPARE(timesOf(m.ibi.allPeaks()), peaks);
    QCOMPARE(timesOf(m.ibi.ibis()), intervals);
    // The chart lists are cut from them in time order.
    const QList<IBII> chart = m.ibi.graphDataIBI();
    QVERIFY(std::is_sorted(chart.begin(), chart.end(), [](const IBII &a, const IBII &b) { return a.time < b.time; }));
}

void TestIbi::deviceBeatsAloneStayBounded_data()
{
    QTest::addColumn<std::uint32_t>("spacing"); // ms between the device times of two beats
    QTest::addColumn<qsizetype>("most");        // intervals the model may hold
    QTest::addColumn<qsizetype>("charted");     // intervals on the one-minute chart at the end
    // 70 a minute: the longest window (20 minutes) holds 1400 beats; the chart shows one
    // minute of the newest clock run.
    QTest::newRow("70 a minute") << 857u << qsizetype(1'200'000 / 857 + 1) << qsizetype(70);
    // A clock that stands still: the count cap, twice 300 beats a minute for 20 minutes. The
    // chart window ends at the beats' own time and leaves them all out.
    QTest::newRow("clock stands still") << 0u << qsizetype(12'000) << qsizetype(0);
}

void TestIbi::deviceBeatsAloneStayBounded()
{
    QFETCH(std::uint32_t, spacing);
    QFETCH(qsizetype, most);
    QFETCH(qsizetype, charted);
    Model m;
    m.slow.setSelectedInterval(60);
    // Three hours of beats the recorder reports without any legacy record; its clock starts
    // again at the first and at the second hour.
    qsizetype held = 0;
    std::uint32_t t = 0;
    for (int run = 0; run < 3; ++run) {
        t = 5000;
        for (int i = 0; i < 4200; ++i) {
            t += spacing;
            m.ibi.addDeviceIBI(857, t);
            held = std::max(held, m.ibi.ibis().size());
        }
    }
    QCOMPARE(held, most);
    const QList<IBII> ibis = m.ibi.ibis();
    QVERIFY(std::is_sorted(ibis.begin(), ibis.end(), [](const IBII &a, const IBII &b) { return a.time < b.time; }));
    QCOMPARE(ibis.back().time, t);
    const QList<IBII> chart = m.ibi.graphDataIBI();
    QCOMPARE(chart.size(), charted);
    for (const IBII &b : chart)
        QVERIFY(b.time < t && t - b.time < 60'000);
}

void TestIbi::detectedBeatsStayBoundedUnderAStuckClock_data()
{
    QTest::addColumn<std::uint32_t>("spacing"); // ms between the detector times of two beats
    // Every beat at one time: all of them fall inside every chart window.
    QTest::newRow("clock stands still") << 0u;
    // A clock that crawls, a millisecond a beat: the beats' intervals are kept too.
    QTest::newRow("clock crawls") << 1u;
}

// The beat lists keep the store's count caps: twice the beats the fastest heart (300 a minute)
// fills the longest window with, the chart of the R-peaks the longest fast window.
void TestIbi::detectedBeatsStayBoundedUnderAStuckClock()
{
    QFETCH(std::uint32_t, spacing);
    Model m;
    m.fast.setIntervalChoices({5, 10});
    m.slow.setIntervalChoices({30, 60, 120});
    const auto cap = qsizetype(store::countCap(120, store::beatsPerSecond));
    const auto chartCap = qsizetype(store::countCap(10, store::beatsPerSecond));
    std::uint32_t t = 5'000'000;
    for (int i = 0; i < 3 * int(cap); ++i)
        m.beat(t += spacing);
    QCOMPARE(m.ibi.allPeaks().size(), cap);
    QCOMPARE(m.ibi.graphDataPeaks().size(), chartCap);
    QCOMPARE(m.ibi.graphDataPeaks().back().time, t - 40);
    QVERIFY(m.ibi.ibis().size() <= cap);
    QVERIFY(m.ibi.hrvHistory().size() <= cap);
    QVERIFY(m.ibi.graphDataIBI().size() <= cap);
    QVERIFY(m.ibi.graphDataHRV().size() <= cap);
}

void TestIbi::storeMaintenance()
{
    Model m;
    m.beats(10000, {800, 800, 800});
    QCOMPARE(timesOf(m.ibi.ibis()), (QList<std::uint32_t>{10760, 11560, 12360}));
    QSignalSpy ibis(&m.ibi, &IBI::ibisChanged);
    m.ibi.trimIbis(11000);
    QCOMPARE(timesOf(m.ibi.ibis()), (QList<std::uint32_t>{11560, 12360}));
    m.ibi.trimIbis(11560); // a beat exactly at the cut-off stays
    QCOMPARE(m.ibi.ibis().size(), 2);
    m.ibi.trimIbis(20000);
    QVERIFY(m.ibi.ibis().isEmpty());
    QCOMPARE(ibis.count(), 3);
    m.ibi.trimIbis(0); // an empty list is left alone
    QCOMPARE(ibis.count(), 3);

    QSignalSpy peaks(&m.ibi, &IBI::allPeaksChanged);
    m.ibi.clearAllPeaks();
    m.ibi.clearIbis();
    QVERIFY(m.ibi.allPeaks().isEmpty());
    QCOMPARE(peaks.count(), 1);
    QCOMPARE(ibis.count(), 4);
    // The reference and the last beat time carry over a clear.
    QCOMPARE(m.ibi.previousIBI(), 800.0);
    QCOMPARE(m.ibi.previousBeatTime(), 12400u);
}

void TestIbi::resetDeviceHeartRate()
{
    IBI ibi;
    ibi.setHasValidDeviceHR(true);
    ibi.setDisplayedHR(72);
    ibi.setHrSource(HRSource::device);
    ibi.setHrStatusText(QStringLiteral("Held"));
    QCOMPARE(ibi.property("hrStatusText").toString(), QStringLiteral("Held"));
    ibi.resetDeviceHeartRate();
    QVERIFY(!ibi.hasValidDeviceHR());
    QVERIFY(!ibi.lastDisplayedHR());
    QVERIFY(!ibi.hrSource());
    QVERIFY(!ibi.hrStatusText());
    QCOMPARE(ibi.averageHeartRate(), QStringLiteral("N/A"));
    QVERIFY(!ibi.property("hrStatusText").isValid());
}

void TestIbi::resetBeatTrackingForgetsTheLastBeat_data()
{
    // Where the last beat before the reset lay, relative to the first beat after it (device ms);
    // the rhythm before it: its intervals, the last three of them rejected or not.
    QTest::addColumn<std::int64_t>("lastBeatBefore");
    QTest::addColumn<bool>("rejecting");
    QTest::newRow("an interval's length before") << std::int64_t(800) << false;
    QTest::newRow("half a second before") << std::int64_t(500) << false;
    QTest::newRow("just within the gap") << std::int64_t(3000) << false;
    QTest::newRow("beyond the gap") << std::int64_t(3500) << false;
    QTest::newRow("at the same time") << std::int64_t(0) << false;
    QTest::newRow("later (the clock went back)") << std::int64_t(-600) << false;
    QTest::newRow("after two rejections") << std::int64_t(900) << true;
}

void TestIbi::resetBeatTrackingForgetsTheLastBeat()
{
    QFETCH(std::int64_t, lastBeatBefore);
    QFETCH(bool, rejecting);
    const std::uint32_t first = 500'000;
    const auto last = std::uint32_t(std::int64_t(first) - lastBeatBefore);
    Model m;
    // A rhythm of 400 ms (the reference moves there), or one whose last two intervals were
    // rejected against 800 ms, ending at `last`.
    const std::vector<std::uint32_t> intervals = rejecting ? std::vector<std::uint32_t>{800, 800, 300, 300}
                                                           : std::vector<std::uint32_t>{400, 400, 400, 400};
    std::uint32_t start = last;
    for (std::uint32_t i : intervals)
        start -= i;
    m.beats(start, intervals);
    QCOMPARE(m.ibi.previousBeatTime(), last);
    QCOMPARE(m.ibi.consecutiveRejects(), rejecting ? 2 : 0);
    QVERIFY(m.ibi.lastIBI());

    QSignalSpy beatTime(&m.ibi, &IBI::previousBeatTimeChanged);
    QSignalSpy lastIbi(&m.ibi, &IBI::lastIBIChanged);
    m.ibi.clearAllPeaks();
    m.ibi.clearIbis();
    m.ibi.resetBeatTracking();
    QCOMPARE(m.ibi.previousBeatTime(), 0u);
    QCOMPARE(m.ibi.previousIBI(), IBI::initialPreviousIBI);
    QCOMPARE(m.ibi.consecutiveRejects(), 0);
    QVERIFY(!m.ibi.lastIBI());
    QCOMPARE(beatTime.count(), 1);
    QCOMPARE(lastIbi.count(), 1);

    // The first beat after it forms no interval; the next is judged against the initial 800 ms
    // (a 300 ms interval is rejected, not the third rejection in a row), a 760 ms one taken.
    m.lines.clear();
    m.beat(first);
    QVERIFY(m.ibi.ibis().isEmpty());
    QVERIFY(m.lines.isEmpty());
    QCOMPARE(m.ibi.previousBeatTime(), first);
    m.beat(first + 300);
    QVERIFY(m.ibi.ibis().isEmpty());
    QCOMPARE(m.ibi.consecutiveRejects(), 1);
    m.beat(first + 300 + 760);
    QCOMPARE(m.intervals(), (QList<std::uint32_t>{760}));
    QCOMPARE(m.ibi.lastIBI(), std::optional<int>(760));
}

void TestIbi::notifiesOnlyOnChange()
{
    IBI ibi;
    QSignalSpy notBeat(&ibi, &IBI::notBeatChanged);
    QSignalSpy rate(&ibi, &IBI::averageHeartRateChanged);
    QSignalSpy sound(&ibi, &IBI::soundActiveChanged);
    ibi.setNotBeat(true);
    QCOMPARE(notBeat.count(), 0);
    ibi.setNotBeat(false);
    ibi.setNotBeat(false);
    QCOMPARE(notBeat.count(), 1);
    ibi.setDisplayedHR(70);
    ibi.setDisplayedHR(70);
    ibi.setAverageHeartRate(QStringLiteral("70"));
    QCOMPARE(rate.count(), 1);
    QVERIFY(ibi.setProperty("soundActive", true));
    QVERIFY(ibi.soundActive());
    ibi.setSoundActive(true);
    QCOMPARE(sound.count(), 1);
}

void TestIbi::workerChangesArePostedToTheMainThread()
{
    ManualScheduler scheduler;
    Model m;
    m.ibi.setScheduler(&scheduler);
    QSignalSpy notBeat(&m.ibi, &IBI::notBeatChanged);
    QSignalSpy rate(&m.ibi, &IBI::averageHeartRateChanged);
    QSignalSpy peaks(&m.ibi, &IBI::graphDataPeaksChanged);
    QThread *emittedOn = nullptr;
    connect(&m.ibi, &IBI::averageHeartRateChanged, this, [&] { emittedOn = QThread::currentThread(); },
            Qt::DirectConnection);

    std::thread parser([&] { m.beats(10000, {800, 800}); });
    parser.join();

    // The values are there already, read under the lock; nobody has been told on the worker.
    QVERIFY(!m.ibi.notBeat());
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("75"));
    QCOMPARE(notBeat.count(), 0);
    QCOMPARE(rate.count(), 0);

    scheduler.runPending();
    QCOMPARE(notBeat.count(), 1);
    QCOMPARE(rate.count(), 1); // three beats' changes arrive as one delivery
    QCOMPARE(peaks.count(), 1);
    QCOMPARE(emittedOn, QThread::currentThread());

    scheduler.runPending();
    QCOMPARE(rate.count(), 1);
}

void TestIbi::workerChangesWithoutSchedulerAreQueued()
{
    Model m;
    QSignalSpy notBeat(&m.ibi, &IBI::notBeatChanged);
    std::thread parser([&] { m.beat(10000); });
    parser.join();
    QCOMPARE(notBeat.count(), 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(notBeat.count(), 1);
}

QTEST_GUILESS_MAIN(TestIbi)
// While frames are drawn, change notifications from the worker and from the main thread wait
// for the frame; the values do not.
void TestIbi::heldChangesWaitForTheFrame_data()
{
    QTest::addColumn<bool>("fromWorker");
    // How the wait ends: 0 a frame delivers it, 1 the hold ends, 2 the hold ends before the
    // worker's change and the change goes out as without a hold.
    QTest::addColumn<int>("ending");
    QTest::newRow("worker, frame") << true << 0;
    QTest::newRow("worker, hold ends") << true << 1;
    QTest::newRow("worker, after the hold") << true << 2;
    QTest::newRow("main thread, frame") << false << 0;
    QTest::newRow("main thread, hold ends") << false << 1;
    QTest::newRow("main thread, after the hold") << false << 2;
}

void TestIbi::heldChangesWaitForTheFrame()
{
    QFETCH(bool, fromWorker);
    QFETCH(int, ending);
    ManualScheduler scheduler;
    Model m;
    m.ibi.setScheduler(&scheduler);
    QSignalSpy notBeat(&m.ibi, &IBI::notBeatChanged);
    QSignalSpy rate(&m.ibi, &IBI::averageHeartRateChanged);
    auto beats = [&] {
        if (fromWorker) {
            std::thread parser([&] { m.beats(10000, {800, 800}); });
            parser.join();
        } else {
            m.beats(10000, {800, 800});
        }
    };

    m.ibi.setHoldForFrames(true);
    QVERIFY(m.ibi.holdsForFrames());
    if (ending == 2)
        m.ibi.setHoldForFrames(false);
    beats();
    QVERIFY(!m.ibi.notBeat());
    QCOMPARE(m.ibi.averageHeartRate(), QStringLiteral("75"));
    if (ending == 2) {
        scheduler.runPending();
        QCOMPARE(notBeat.count(), 1);
        QCOMPARE(rate.count(), 1);
        return;
    }
    // Nothing is posted meanwhile: the main queue's turns say nothing.
    scheduler.runPending();
    QCOMPARE(notBeat.count(), 0);
    QCOMPARE(rate.count(), 0);

    if (ending == 0)
        m.ibi.deliverHeld();
    else
        m.ibi.setHoldForFrames(false);
    QCOMPARE(notBeat.count(), 1);
    QCOMPARE(rate.count(), 1);
    // Delivered once only.
    m.ibi.deliverHeld();
    scheduler.runPending();
    QCOMPARE(notBeat.count(), 1);
    QCOMPARE(rate.count(), 1);

    // Still held after a frame: the main thread's next change waits for the next one.
    m.ibi.setNotBeat(true);
    QCOMPARE(notBeat.count(), ending == 0 ? 1 : 2);
    m.ibi.deliverHeld();
    QCOMPARE(notBeat.count(), 2);
    m.ibi.setHoldForFrames(false);
}

#include "tst_ibi.moc"
