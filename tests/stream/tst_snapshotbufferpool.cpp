// Reuse of snapshot buffers: a released snapshot's buffers go to the next build, a snapshot that
// anyone still holds is never touched, and the pool stays small.
#include "Decimation.h"
#include "SnapshotBufferPool.h"
#include "SnapshotBuilder.h"

#include <QtTest>

#include <set>

using namespace qv;

namespace {

// A source long enough that the A series are decimated, with beats.
ChartSnapshotSource makeSource(std::uint32_t shift)
{
    ChartSnapshotSource s = SnapshotBufferPool::shared().takeSource();
    for (std::uint32_t i = 0; i < 20'000; ++i) {
        A_block a;
        a.time = shift + 10 * i;
        a.filterdECG1 = double((i * 7919u + shift) % 1000);
        a.Z0 = std::int32_t(i % 333);
        s.aData.push_back(a);
    }
    for (std::uint32_t i = 0; i < 300; ++i) {
        Qor7MetricsPoint p;
        p.timeMs = shift + 200 * i;
        p.sclUs = 4.0 + i;
        s.qor7Metrics.push_back(p);
        s.ibiIntervals.push_back(DataBlock{shift + 800 * i, 800.0 + i % 7});
        s.rPeakHeights.push_back(DataBlock{shift + 800 * i, 25000.0});
        s.hrv.push_back(DataBlock{shift + 800 * i, 30.0});
    }
    return s;
}

std::shared_ptr<const ChartRenderSnapshot> build(std::uint32_t shift)
{
    return shareSnapshot(buildChartSnapshot(makeSource(shift), QDateTime()));
}

} // namespace

class TestSnapshotBufferPool : public QObject
{
    Q_OBJECT

private slots:
    // Steady state of the render loop: one published snapshot, the next one built while it is
    // shown, then the old one let go. From the third frame on, every series buffer and record
    // list is one that was used before.
    void releasedBuffersAreReused()
    {
        auto published = build(0);
        published = build(1000);
        std::set<const void *> seen;
        auto remember = [&seen](const ChartRenderSnapshot &s) {
            for (int i = 0; i < kSnapshotSeriesCount; ++i)
                if (s.series(static_cast<SeriesId>(i)).capacity() > 0)
                    seen.insert(s.series(static_cast<SeriesId>(i)).data());
        };
        remember(*published);
        auto next = build(2000);
        remember(*next);
        published = std::move(next); // the first of the two goes back to the pool
        for (std::uint32_t frame = 3; frame < 8; ++frame) {
            next = build(frame * 1000);
            for (int i = 0; i < kSnapshotSeriesCount; ++i) {
                const auto &series = next->series(static_cast<SeriesId>(i));
                if (series.capacity() > 0)
                    QVERIFY2(seen.count(series.data()), qPrintable(seriesName(static_cast<SeriesId>(i))));
            }
            published = std::move(next);
        }
        const ChartSnapshotSource source = SnapshotBufferPool::shared().takeSource();
        QVERIFY(source.aData.empty());
        QVERIFY(source.aData.capacity() >= 20'000);
        QVERIFY(source.qor7Metrics.capacity() >= 300);
        QVERIFY(source.ibiIntervals.capacity() >= 300);
    }

    // A snapshot held by two readers keeps its buffers and contents through later builds until
    // the last reader lets go.
    void heldSnapshotStaysAsItIs()
    {
        auto first = build(0);
        auto reader = first;
        const ChartRenderSnapshot copy = *first;
        QVERIFY(!copy.ecg1.empty());
        QVERIFY(copy.ecg1.size() <= std::size_t(kSnapshotMaxPoints));
        first.reset();
        for (std::uint32_t frame = 1; frame < 6; ++frame)
            build(frame * 777);
        for (int i = 0; i < kSnapshotSeriesCount; ++i) {
            const auto id = static_cast<SeriesId>(i);
            QVERIFY2(reader->series(id) == copy.series(id), qPrintable(seriesName(id)));
        }
        QCOMPARE(reader->graphDataPeaks, copy.graphDataPeaks);

        // Once the last reader lets go, its buffers are the pool's (two held builds empty the
        // pool first).
        const auto holdA = build(11), holdB = build(12);
        const void *ecg1 = reader->ecg1.data();
        reader.reset();
        auto again = build(99);
        QCOMPARE(static_cast<const void *>(again->ecg1.data()), ecg1);
    }

    // A decimated series is written over a released buffer's old points: after larger builds, a
    // build holds its own points only, whether its lists are decimated, short enough to be kept
    // whole, or empty.
    void reusedBuffersHoldOnlyTheirBuild_data()
    {
        QTest::addColumn<int>("aRecords");
        QTest::addColumn<int>("metrics");
        QTest::newRow("decimated, less room than before") << 15'000 << 200;
        QTest::newRow("kept whole") << 5'000 << 40;
        QTest::newRow("empty") << 0 << 0;
    }
    void reusedBuffersHoldOnlyTheirBuild()
    {
        QFETCH(int, aRecords);
        QFETCH(int, metrics);
        for (std::uint32_t frame = 0; frame < 4; ++frame)
            build(frame * 100); // released at once: the pool holds their full buffers

        ChartSnapshotSource source = SnapshotBufferPool::shared().takeSource();
        for (int i = 0; i < aRecords; ++i) {
            A_block a;
            a.time = 50'000 + 7 * std::uint32_t(i);
            a.filterdECG1 = double((i * 31) % 997);
            a.filterdZ0_Resp = -double(i % 13);
            a.tickDiff = i % 5;
            source.aData.push_back(a);
        }
        for (int i = 0; i < metrics; ++i) {
            Qor7MetricsPoint p;
            p.timeMs = 60'000 + 50 * std::uint32_t(i);
            p.sclUs = 2.0 + i % 9;
            p.freqHz = 128;
            source.qor7Metrics.push_back(p);
        }
        const std::vector<A_block> aData = source.aData;
        const std::vector<Qor7MetricsPoint> metricsData = source.qor7Metrics;
        const ChartRenderSnapshot s = buildChartSnapshot(std::move(source), QDateTime());

        QCOMPARE(s.ecg1, decimateEcg1(aData));
        QCOMPARE(s.respiration, decimateRespiration(aData));
        QCOMPARE(s.tickDiff, decimateTickDiff(aData));
        QCOMPARE(s.z0, decimateZ0(aData));
        QCOMPARE(s.edaScl, decimateEdaScl(metricsData));
        QCOMPARE(s.edaFreqHz, decimateEdaFreqHz(metricsData));
        for (const SeriesId id : {SeriesId::ax, SeriesId::gz, SeriesId::pAir, SeriesId::battery, SeriesId::respSlow,
                                  SeriesId::sclSlow, SeriesId::heartRate, SeriesId::ibiIntervals})
            QVERIFY2(s.series(id).empty(), qPrintable(seriesName(id)));
    }

    // However many snapshots are let go at once, the pool keeps a few buffers of each series.
    void poolStaysSmall()
    {
        std::vector<std::shared_ptr<const ChartRenderSnapshot>> many;
        for (std::uint32_t k = 0; k < 10; ++k)
            many.push_back(build(k * 100));
        many.clear();
        QVERIFY(SnapshotBufferPool::shared().heldSeriesBuffers()
                <= SnapshotBufferPool::keptPerKind * std::size_t(kSnapshotSeriesCount));
    }
};

QTEST_GUILESS_MAIN(TestSnapshotBufferPool)
#include "tst_snapshotbufferpool.moc"
