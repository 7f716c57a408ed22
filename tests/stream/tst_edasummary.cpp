// The live EDA card's summary: the minute of device time before the newest EDA point, latest
// finite values, deltas and means.
#include "EdaLiveSummary.h"

#include <QtTest>

#include <limits>

using namespace qv;

namespace {

// Marks series points that the summary must leave out.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Points from `from` to `to` inclusive every `step` ms, with value base + t/1000. For example,
// ramp(0, 60000, 1000, 2.0) ends at 62.0 at time 60000.
std::vector<DataBlock> ramp(std::uint32_t from, std::uint32_t to, std::uint32_t step, double base)
{
    std::vector<DataBlock> out;
    for (std::uint32_t t = from; t <= to; t += step)
        out.push_back({t, base + t / 1000.0});
    return out;
}

} // namespace

class TestEdaSummary : public QObject
{
    Q_OBJECT

private slots:
    // A snapshot with no EDA series takes `now` as its timestamp. Every optional is absent and
    // every trend is empty.
    void legacySnapshotGivesTheEmptyShape()
    {
        ChartRenderSnapshot s;
        s.ecg1 = {{100, 1.0}};
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        const EdaLiveSummary e = buildEdaLiveSummary(s, now);
        QCOMPARE(e.timestamp, now);
        QVERIFY(!e.latestSclUs && !e.latestConductanceUs && !e.latestQuality && !e.latestGamma2 && !e.latestFreqHz);
        QVERIFY(e.sclTrend.empty() && e.conductanceTrend.empty() && e.qualityTrend.empty() && e.gamma2Trend.empty()
                && e.freqTrend.empty());
        QVERIFY(!e.sclDelta60s && !e.conductanceDelta60s && !e.qualityMean60s && !e.gamma2Mean60s && !e.freqMean60s);
    }

    void emptyValueIsSharedAndEmpty()
    {
        const auto a = EdaLiveSummary::empty();
        // Two calls compare equal as handles, so they return one shared value.
        QCOMPARE(a, EdaLiveSummary::empty());
        QVERIFY(a->timestamp.isValid());
        QVERIFY(!a->latestSclUs && a->sclTrend.empty() && !a->freqMean60s);
    }

    void cutoffFollowsTheNewestPoint_data()
    {
        QTest::addColumn<quint32>("newest");
        QTest::addColumn<quint32>("firstKept");
        // Points every 1000 ms from 0; the newest one sets the cut-off.
        QTest::newRow("50000: whole series") << 50000u << 0u;
        QTest::newRow("60000: still whole") << 60000u << 0u;
        // The cut-off is newest − 60000, and points at or after it are kept. At 60000 the cut-off
        // is 0 and keeps the point at 0. At 60001 it is 1, so the first kept point is 1000. At
        // 90500 it is 30500, which keeps 31000 onward.
        QTest::newRow("60001: from 1 ms") << 60001u << 1000u;
        QTest::newRow("61000: from 1000 ms") << 61000u << 1000u;
        QTest::newRow("90500: from 30500 ms") << 90500u << 31000u;
    }
    void cutoffFollowsTheNewestPoint()
    {
        QFETCH(quint32, newest);
        QFETCH(quint32, firstKept);
        ChartRenderSnapshot s;
        s.edaScl = ramp(0, 60000, 1000, 2.0);          // ends at 60000
        s.edaFreqHz = ramp(0, 40000, 1000, 100.0);     // ends earlier
        // The quality ramp stops at newest rounded down to whole seconds. The extra point at
        // `newest` makes quality the newest EDA series.
        s.edaQuality = ramp(0, newest - newest % 1000, 1000, 0.5);
        s.edaQuality.push_back({newest, 0.9});         // the newest EDA point of all
        const EdaLiveSummary e = buildEdaLiveSummary(s, QDateTime::currentDateTimeUtc());
        // One cut-off for all five trends.
        QCOMPARE(e.sclTrend.front().time, std::min(firstKept, 60000u));
        QCOMPARE(e.sclTrend.back().time, 60000u);
        QCOMPARE(e.qualityTrend.front().time, firstKept);
        // The frequency series ends at 40000, so a cut-off later than that leaves its trend empty.
        if (firstKept <= 40000)
            QCOMPARE(e.freqTrend.front().time, firstKept);
        else
            QVERIFY(e.freqTrend.empty());
        QCOMPARE(*e.latestSclUs, 62.0);
        // The delta is the last value minus the first value in the window: 62 − (2 +
        // firstKept/1000). For firstKept = 31000 that is 29.
        QCOMPARE(*e.sclDelta60s, 60.0 - firstKept / 1000.0);
        QCOMPARE(*e.latestQuality, 0.9);
    }

    void nonFinitePointsAreLeftOut()
    {
        ChartRenderSnapshot s;
        // The NaN values at 4000 and 5000 are dropped, so the latest value is 6.5. Three points
        // remain, and the delta is 6.5 − 4.0 = 2.5.
        s.edaScl = {{1000, 4.0}, {2000, 5.0}, {3000, 6.5}, {4000, NaN}, {5000, NaN}};
        s.edaConductanceTotal = {{1000, NaN}, {2000, 7.0}, {3000, std::numeric_limits<double>::infinity()}};
        s.edaGamma2 = {{1000, 0.25}, {2000, NaN}, {3000, 0.75}};
        s.edaQuality = {{1000, NaN}};
        const EdaLiveSummary e = buildEdaLiveSummary(s, QDateTime::currentDateTimeUtc());
        QCOMPARE(*e.latestSclUs, 6.5);
        QCOMPARE(e.sclTrend.size(), 3u);
        QCOMPARE(*e.sclDelta60s, 2.5);
        // One finite point: a delta of 0.
        QCOMPARE(*e.latestConductanceUs, 7.0);
        QCOMPARE(*e.conductanceDelta60s, 0.0);
        // Only 0.25 and 0.75 are finite, so the mean is 0.5.
        QCOMPARE(*e.gamma2Mean60s, 0.5);
        QCOMPARE(*e.latestGamma2, 0.75);
        // Nothing finite: absent, not NaN.
        QVERIFY(!e.latestQuality);
        QVERIFY(e.qualityTrend.empty());
        QVERIFY(!e.qualityMean60s);
        QVERIFY(!e.freqMean60s);
    }

    void onePointTrend()
    {
        ChartRenderSnapshot s;
        s.edaFreqHz = {{70000, 31.25}};
        s.edaQuality = {{70000, 0.8}};
        const EdaLiveSummary e = buildEdaLiveSummary(s, QDateTime::currentDateTimeUtc());
        // With one point, both the mean and the latest value equal that point.
        QCOMPARE(*e.freqMean60s, 31.25);
        QCOMPARE(*e.qualityMean60s, 0.8);
        QCOMPARE(*e.latestFreqHz, 31.25);
    }

    void latestComesFromTheWholeSeries()
    {
        // Latest values are read from the whole series even when the window holds none of them.
        ChartRenderSnapshot s;
        // The newest point, at 100000, puts the cut-off at 40000. The gamma2 points lie before it,
        // so its trend and mean are empty. Its latest value still skips the trailing NaN and reads
        // 0.4.
        s.edaGamma2 = {{1000, 0.4}, {2000, NaN}};
        s.edaScl = {{100000, 3.0}};
        const EdaLiveSummary e = buildEdaLiveSummary(s, QDateTime::currentDateTimeUtc());
        QVERIFY(e.gamma2Trend.empty());
        QCOMPARE(*e.latestGamma2, 0.4);
        QVERIFY(!e.gamma2Mean60s);
    }
};

QTEST_GUILESS_MAIN(TestEdaSummary)
#include "tst_edasummary.moc"
