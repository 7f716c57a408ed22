// The chart snapshot drawn from the store: which record field feeds which series, the beat
// series, the merged phase markers and the newest stream time.
#include "ChartSnapshotSource.h"
#include "Decimation.h"
#include "EdaLiveSummary.h"
#include "ServiceRig.h"
#include "SnapshotBuilder.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace qv;

namespace {

// Every field but the raw leads is offset by k, so the record at k = 1 gives each series its first
// value plus one; ECG1, ECG2 and filterdZ0 hold 88888, 99999 and 7777, which appear in no expected
// row, so a series wired to one of them fails its comparison.
A_block aRecord(std::uint32_t t, int k)
{
    A_block a;
    a.time = t;
    a.Z0 = 1000 + k;
    a.ECG2 = 99999; // raw lead: must not reach the chart
    a.V_source = 2000 + k;
    a.ECG1 = 88888;
    a.Temperature = 36.5 + k;
    a.filterdZ0 = 7777;
    a.filterdZ0_dZ = 3.25 + k;
    a.filterdZ0_Resp = 4.5 + k;
    a.filterdECG2 = 11.5 + k;
    a.filterdECG1 = 10.5 + k;
    a.tickDiff = 8 + k;
    a.scl = 5.75 + k;
    return a;
}

// Negative fields fall and positive ones rise with k (ax -100 then -101, ay 101 then 102), so a
// swapped axis or a flipped sign shows up as a wrong pair.
M_block mRecord(std::uint32_t t, int k)
{
    M_block m;
    m.time = t;
    m.ax = std::int16_t(-100 - k);
    m.ay = std::int16_t(101 + k);
    m.az = std::int16_t(102 + k);
    m.phix = std::int16_t(-200 - k);
    m.phiy = std::int16_t(201 + k);
    m.phiz = std::int16_t(202 + k);
    m.temperature = 30.25 + k;
    return m;
}

// Each field has its own base from 1 to 13 plus k, so at k = 0 and 1 every EDA series gets a
// distinct pair, for example quality 12, 13 and freqHz 13, 14.
Qor7MetricsPoint metrics(std::uint32_t t, int k)
{
    Qor7MetricsPoint p;
    p.timeMs = t;
    p.sclUs = 1 + k;
    p.conductanceUs = 2 + k;
    p.conductanceRealUs = 3 + k;
    p.conductanceImagUs = 4 + k;
    p.lockinMag = 5 + k;
    p.lockinPhasic = 6 + k;
    p.gamma2 = 7 + k;
    p.gInphase = 8 + k;
    p.phiDeg = 9 + k;
    p.gFastUs = 10 + k;
    p.conductanceRatio = 11 + k;
    p.quality = 12 + k;
    p.freqHz = 13 + k;
    return p;
}

// Fields are given in the order time, marker text, phase index.
I_block marker(std::uint32_t t, const char *text, int phase)
{
    return I_block{t, QString::fromUtf8(text), phase};
}

} // namespace

// Each `_data` slot fills a table whose rows QFETCH reads by column name in the slot of the same
// name, so that slot runs once per row.
class TestSnapshotContents : public QObject
{
    Q_OBJECT

private slots:
    // A row holds the series id (as an int, cast back to SeriesId in the test), the time of its
    // first point and the values its two source records should give.
    void seriesComeFromTheirFields_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<quint32>("time");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        // The series name is the row tag, so a failure names the series.
        auto row = [](SeriesId id, quint32 t, double a, double b) {
            QTest::newRow(qPrintable(seriesName(id))) << int(id) << t << a << b;
        };
        // A records at 100 and 104 ms: the filtered leads, dZ as the filtered impedance.
        row(SeriesId::ecg1, 100, 10.5, 11.5);
        row(SeriesId::ecg2, 100, 11.5, 12.5);
        row(SeriesId::z0, 100, 1000, 1001);
        // The z0Filtered values 3.25 and 4.25 come from filterdZ0_dZ; filterdZ0's 7777 must not
        // appear.
        row(SeriesId::z0Filtered, 100, 3.25, 4.25);
        row(SeriesId::respiration, 100, 4.5, 5.5);
        row(SeriesId::vSource, 100, 2000, 2001);
        row(SeriesId::sclFast, 100, 5.75, 6.75);
        row(SeriesId::tAdc, 100, 36.5, 37.5);
        row(SeriesId::tickDiff, 100, 8, 9);
        // M records at 200 ms.
        row(SeriesId::ax, 200, -100, -101);
        row(SeriesId::ay, 200, 101, 102);
        row(SeriesId::az, 200, 102, 103);
        row(SeriesId::phix, 200, -200, -201);
        row(SeriesId::phiy, 200, 201, 202);
        row(SeriesId::phiz, 200, 202, 203);
        row(SeriesId::tMotility, 200, 30.25, 31.25);
        // G, D, B records.
        row(SeriesId::gx, 300, -7, 17);
        row(SeriesId::gy, 300, 8, 18);
        row(SeriesId::gz, 300, 9, 19);
        // The D record fields run time, two values (1, 2) that no row here expects, pressure,
        // temperature and elevation.
        row(SeriesId::pAir, 400, 101325.5, 101300);
        row(SeriesId::elevation, 400, 12.5, 14);
        row(SeriesId::tPressure, 400, 21.5, 22);
        // Battery comes from the last B field (3.96, 3.5), not the middle one (2, 1).
        row(SeriesId::battery, 500, 3.96, 3.5);
        // Slow respiration is shown divided by 200; slow skin conductance as it is.
        row(SeriesId::respSlow, 600, 5, -1.5);
        // The stored values 1000 and 3.25 pass through unchanged.
        row(SeriesId::sclSlow, 700, 1000, 3.25);
        // QOR7 metrics at 800 ms.
        row(SeriesId::edaScl, 800, 1, 2);
        row(SeriesId::edaConductanceTotal, 800, 2, 3);
        row(SeriesId::edaConductanceReal, 800, 3, 4);
        row(SeriesId::edaConductanceImag, 800, 4, 5);
        row(SeriesId::edaQuality, 800, 12, 13);
        row(SeriesId::edaFreqHz, 800, 13, 14);
        row(SeriesId::edaLockinMag, 800, 5, 6);
        row(SeriesId::edaLockinPhasic, 800, 6, 7);
        row(SeriesId::edaGamma2, 800, 7, 8);
        row(SeriesId::edaGInphase, 800, 8, 9);
        row(SeriesId::edaPhiDeg, 800, 9, 10);
        row(SeriesId::edaGFastUs, 800, 10, 11);
        row(SeriesId::edaConductanceRatio, 800, 11, 12);
    }
    // The lists are written into a ServiceRig's service and the snapshot is built through the
    // service, so the path from the windowed store into the snapshot is what is tested, not
    // buildChartSnapshot on a hand-made source.
    void seriesComeFromTheirFields()
    {
        QFETCH(int, series);
        QFETCH(quint32, time);
        QFETCH(double, first);
        QFETCH(double, second);

        test::ServiceRig rig;
        BluetoothService &s = *rig.service;
        {
            // Writes to the service's lists happen under streamDataLock(); the block closes the
            // lock before buildChartSnapshot is called.
            std::lock_guard lock(streamDataLock());
            s.setGraphDataA({aRecord(100, 0), aRecord(104, 1)});
            s.setGraphDataM({mRecord(200, 0), mRecord(210, 1)});
            s.setGraphDataG({G_block{300, -7, 8, 9}, G_block{310, 17, 18, 19}});
            s.setGraphDataD({D_block{400, 1, 2, 101325.5, 21.5, 12.5}, D_block{410, 1, 2, 101300, 22, 14}});
            s.setGraphDataB({B_block{500, 2, 3.96}, B_block{510, 1, 3.5}});
            s.setGraphDataResp({SlowDataBlock{600, 1000}, SlowDataBlock{610, -300}});
            s.setGrapDataSCL({SlowDataBlock{700, 1000}, SlowDataBlock{710, 3.25}});
            s.setGraphDataQor7Metrics({metrics(800, 0), metrics(900, 1)});
            // A distinct version lets the test check that the snapshot copies it.
            s.streamDataVersion = 17;
        }
        const auto snap = s.buildChartSnapshot();
        const auto &list = snap->series(static_cast<SeriesId>(series));
        // Two records per list are far below the point limit, so both reach the series with
        // nothing dropped.
        QCOMPARE(list.size(), std::size_t(2));
        QCOMPARE(list[0].time, time);
        QCOMPARE(list[0].data, first);
        QCOMPARE(list[1].data, second);
        QCOMPARE(snap->dataVersion, quint64(17));
        // 38 record series of two points each; no beats were stored.
        QCOMPARE(snapshotPointCount(*snap), 38L * 2);
    }

    // 50000 A records 2 ms apart span 0 to 99998 ms; every checked series must equal the
    // standalone decimate function for its field, so a pass that fills many series at once must
    // give the same points as one field alone.
    void recordSeriesAreBoundedAndKeepTheirEnds()
    {
        ChartSnapshotSource source;
        for (int i = 0; i < 50000; ++i)
            source.aData.push_back(aRecord(std::uint32_t(i * 2), i % 97));
        // Gaps and spikes the decimation must treat as it does for a single field.
        source.aData[777].filterdECG1 = std::numeric_limits<double>::quiet_NaN();
        // The infinity sits in the field behind z0Filtered, checked against decimateZ0Filtered
        // below.
        source.aData[30001].filterdZ0_dZ = std::numeric_limits<double>::infinity();
        // Record 42000 is at 84000 ms; the spike must survive decimation as the point {84000,
        // 1e9}.
        source.aData[42000].filterdECG1 = 1e9;
        // 20000 QOR7 metrics 50 ms apart, so the EDA series are decimated too.
        for (int i = 0; i < 20000; ++i)
            source.qor7Metrics.push_back(metrics(std::uint32_t(i * 50), i % 13));
        // A NaN in the sixth metrics record checks gamma2 against decimateEdaGamma2 with a gap.
        source.qor7Metrics[5].gamma2 = std::numeric_limits<double>::quiet_NaN();
        const auto snap = buildChartSnapshot(source, QDateTime::currentDateTimeUtc());
        QCOMPARE(snap.ecg1, decimateEcg1(source.aData));
        QCOMPARE(snap.z0Filtered, decimateZ0Filtered(source.aData));
        QCOMPARE(snap.tickDiff, decimateTickDiff(source.aData));
        QCOMPARE(snap.edaGamma2, decimateEdaGamma2(source.qor7Metrics));
        QCOMPARE(snap.edaConductanceRatio, decimateEdaConductanceRatio(source.qor7Metrics));
        QVERIFY(std::find(snap.ecg1.begin(), snap.ecg1.end(), DataBlock{84000, 1e9}) != snap.ecg1.end());
        // The decimated length stays within (kSnapshotMaxPoints / 2, kSnapshotMaxPoints].
        QVERIFY(snap.ecg1.size() <= std::size_t(kSnapshotMaxPoints));
        QVERIFY(snap.ecg1.size() > std::size_t(kSnapshotMaxPoints / 2));
        // The first and last records are kept: 0 and 49999 * 2 = 99998 ms.
        QCOMPARE(snap.ecg1.front().time, 0u);
        QCOMPARE(snap.ecg1.back().time, 99998u);
        // The newest stream time is the last A record's time.
        QCOMPARE(snap.latestStreamTime, 99998u);
    }

    // fillBeatLists turns each interval entry into an ibiIntervals point (time, interval) and an
    // rPeakHeights point (time, valueTop); peaks stay as IBII entries, and heart rate is 60000 /
    // interval, so 800 ms gives 75 and 400 ms gives 150 before the limit on each step.
    void beatSeriesAreTakenWhole()
    {
        IBI::Graphs graphs;
        graphs.peaks = {IBII{1000, 0, 123.5}, IBII{1800, 800, 140.25}};
        graphs.intervals = {IBII{1800, 800, 140.25}, IBII{2200, 400, 90.0}, IBII{3000, 800, 130.0}};
        graphs.hrv = {HRVPoint{3000, 28.5}};
        ChartSnapshotSource source;
        fillBeatLists(source, graphs);
        const auto snap = buildChartSnapshot(source, QDateTime::currentDateTimeUtc());

        QCOMPARE(snap.ibiIntervals, (std::vector<DataBlock>{{1800, 800}, {2200, 400}, {3000, 800}}));
        QCOMPARE(snap.rPeakHeights, (std::vector<DataBlock>{{1800, 140.25}, {2200, 90.0}, {3000, 130.0}}));
        QCOMPARE(snap.hrv, (std::vector<DataBlock>{{3000, 28.5}}));
        QCOMPARE(snap.graphDataPeaks, (std::vector<IBII>(graphs.peaks.cbegin(), graphs.peaks.cend())));
        // 75 per minute, then a jump to 150 moves only 5, and 75 is within 10 of 80.
        QCOMPARE(snap.heartRate, (std::vector<DataBlock>{{1800, 75}, {2200, 80}, {3000, 75}}));
        // Intervals, peak heights and heart rate give 3 each, hrv gives 1; the two graphDataPeaks
        // entries are not counted.
        QCOMPARE(snapshotPointCount(snap), 3L + 3 + 3 + 1);
        // Beat intervals alone still give the newest stream time.
        QCOMPARE(snap.latestStreamTime, 3000u);
        // Beat series alone leave hasAnyData false.
        QVERIFY(!snap.hasAnyData());
    }

    // The limits are inclusive: 200 and 3000 ms give a rate, while 199.9, 150 and 3500 ms and NaN
    // give none.
    void heartRateSkipsImplausibleIntervals_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("kept");
        QTest::newRow("150 ms") << 150.0 << false;
        QTest::newRow("199.9 ms") << 199.9 << false;
        QTest::newRow("200 ms") << 200.0 << true;
        QTest::newRow("3000 ms") << 3000.0 << true;
        QTest::newRow("3500 ms") << 3500.0 << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    // A single interval yields one heart-rate point or none.
    void heartRateSkipsImplausibleIntervals()
    {
        QFETCH(double, interval);
        QFETCH(bool, kept);
        const std::vector<DataBlock> ibis{{100, interval}};
        QCOMPARE(heartRateSeries(ibis).size(), kept ? 1u : 0u);
        // A skipped interval does not start the slew from its rate.
        if (!kept) {
            // After a skipped interval the 800 ms one gives 75 directly, so the skipped interval
            // left no rate for the slew to start from.
            const std::vector<DataBlock> two{{100, interval}, {900, 800}};
            QCOMPARE(heartRateSeries(two), (std::vector<DataBlock>{{900, 75}}));
        }
    }

    // The slow markers and the open phase openers are merged by time; an opener already among the
    // markers (Rest at 500) is not added twice, one that has scrolled out (Task at 50) goes first,
    // and one sharing a time with markers (Cycle at 700) goes after them.
    void openPhaseMarkersAreMerged()
    {
        test::ServiceRig rig;
        BluetoothService &s = *rig.service;
        {
            std::lock_guard lock(streamDataLock());
            s.setGraphDataIFast({marker(900, "fast", 0), marker(100, "unsorted", 0)});
            s.setGraphDataISlow({marker(500, "Rest", 2), marker(700, "Note", 0), marker(700, "Walk", 2)});
            // One opener still in the window, one that has scrolled out of it, one sharing a time.
            s.activePhaseOpeners.insert(QStringLiteral("Rest"), marker(500, "Rest", 2));
            s.activePhaseOpeners.insert(QStringLiteral("Task"), marker(50, "Task", 4));
            s.activePhaseOpeners.insert(QStringLiteral("Cycle"), marker(700, "Cycle", 6));
        }
        const auto snap = s.buildChartSnapshot();
        QStringList slow;
        for (const I_block &m : snap->markersSlow)
            slow << QStringLiteral("%1 %2 %3").arg(m.time).arg(m.MarkerText).arg(m.phaseIndex);
        // Equal times keep the stored markers' order, Note before Walk, and the added opener
        // follows them.
        QCOMPARE(slow, (QStringList{"50 Task 4", "500 Rest 2", "700 Note 0", "700 Walk 2", "700 Cycle 6"}));
        // The fast markers are taken as they are.
        QCOMPARE(snap->markersFast.size(), 2u);
        // The fast list is not sorted: the 900 ms marker stays ahead of the 100 ms one.
        QCOMPARE(snap->markersFast[0].time, 900u);
    }

    // The list order is A, QOR7 metrics, respiration, beat intervals, skin conductance, M, G, D,
    // B; each row drops the first letter, so the next list's time (10, 20, ... 90) must win.
    void newestStreamTimeFollowsTheListOrder_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<quint32>("expected");
        // Each list ends at its own time; the first non-empty one in order wins.
        QTest::newRow("A before all") << "AQRISMGDB" << 10u;
        QTest::newRow("QOR7 metrics without A") << "QRISMGDB" << 20u;
        QTest::newRow("respiration") << "RISMGDB" << 30u;
        QTest::newRow("beat intervals") << "ISMGDB" << 40u;
        QTest::newRow("skin conductance") << "SMGDB" << 50u;
        QTest::newRow("M") << "MGDB" << 60u;
        QTest::newRow("G") << "GDB" << 70u;
        QTest::newRow("D") << "DB" << 80u;
        QTest::newRow("B") << "B" << 90u;
        QTest::newRow("nothing: the recording start") << "" << 1234u;
    }
    // The newest time is the last element of the first non-empty list; with every list empty it
    // falls back to recordingStartTime.
    void newestStreamTimeFollowsTheListOrder()
    {
        QFETCH(QString, present);
        QFETCH(quint32, expected);
        ChartSnapshotSource s;
        s.recordingStartTime = 1234;
        if (present.contains('A'))
            s.aData = {aRecord(1, 0), aRecord(10, 0)};
        if (present.contains('Q'))
            s.qor7Metrics = {metrics(20, 0)};
        if (present.contains('R'))
            s.respData = {SlowDataBlock{30, 0}};
        if (present.contains('I'))
            s.ibiIntervals = {DataBlock{40, 800}};
        if (present.contains('S'))
            s.sclData = {SlowDataBlock{50, 0}};
        if (present.contains('M'))
            s.mData = {mRecord(60, 0)};
        if (present.contains('G'))
            s.gData = {G_block{70, 0, 0, 0}};
        if (present.contains('D'))
            s.dData = {D_block{80, 0, 0, 0, 0, 0}};
        if (present.contains('B'))
            s.bData = {B_block{90, 0, 0}};
        QCOMPARE(latestBlockTimestamp(s), expected);
    }

    // With nothing stored, the version is still copied, times and point count are zero, and the
    // build timestamp is still set.
    void emptyStoreGivesTheEmptyShape()
    {
        test::ServiceRig rig;
        BluetoothService &s = *rig.service;
        {
            std::lock_guard lock(streamDataLock());
            s.streamDataVersion = 3;
        }
        const auto snap = s.buildChartSnapshot();
        QCOMPARE(snap->dataVersion, quint64(3));
        QCOMPARE(snap->recordingStartTime, 0u);
        QCOMPARE(snap->latestStreamTime, 0u);
        QCOMPARE(snapshotPointCount(*snap), 0L);
        QVERIFY(snap->markersFast.empty() && snap->markersSlow.empty() && snap->graphDataPeaks.empty());
        QVERIFY(snap->timestamp.isValid());
    }

    // The start time comes from the complete lists, and A comes before QOR7 metrics, which come
    // before M: 5000 wins over M's earlier 4000, and once A is stored its 6000 wins over 5000; the
    // newest time still comes from the window list (9000).
    void recordingStartComesFromTheCompleteLists()
    {
        // A QOR7 recorder: no A records; the windows have moved on, the complete list has not.
        test::ServiceRig rig;
        BluetoothService &s = *rig.service;
        {
            std::lock_guard lock(streamDataLock());
            s.totalQor7Metrics = {metrics(5000, 0), metrics(9000, 0)};
            s.totalMdata = {mRecord(4000, 0)};
            s.setGraphDataQor7Metrics({metrics(9000, 0)});
        }
        const auto snap = s.buildChartSnapshot();
        QCOMPARE(snap->recordingStartTime, 5000u);
        QCOMPARE(snap->latestStreamTime, 9000u);

        {
            std::lock_guard lock(streamDataLock());
            s.totalAdata = {aRecord(6000, 0)};
        }
        // The service's own recordingStartTimeStamp follows the same order without a new snapshot.
        QCOMPARE(s.recordingStartTimeStamp(), 6000u);
    }

    // A QOR7 metrics point alone leaves hasAnyData false; one battery record makes it true.
    void hasAnyDataLooksAtTheRawLegacySeries()
    {
        ChartSnapshotSource eda;
        eda.qor7Metrics = {metrics(1, 0)};
        QVERIFY(!buildChartSnapshot(eda, {}).hasAnyData());
        ChartSnapshotSource battery;
        battery.bData = {B_block{1, 0, 3.9}};
        QVERIFY(buildChartSnapshot(battery, {}).hasAnyData());
    }
};

// Runs the slots under a QCoreApplication, with no GUI application needed.
QTEST_GUILESS_MAIN(TestSnapshotContents)
#include "tst_snapshotcontents.moc"
