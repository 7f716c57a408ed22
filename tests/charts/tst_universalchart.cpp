/*
 * Checks the chart update pass, in which configureSurface and updateChart turn a
 * UniversalChartModel into axes, line and scatter series and marker annotations on a
 * ChartSurfaceModel. A UniversalChartCoordinator carries state from one pass to the next: the
 * smoothed and target y ranges, the clock epoch and formatter, and the last line thickness. The
 * Harness runs each pass inside an UpdateSuspender, reconfigures only when needsConfigure asks for
 * it, and passes a fixed wall clock. Times in the models are milliseconds; x values on the surface
 * are seconds, taken modulo the window in sweep mode.
 */
#include "Decimation.h"
#include "SnapshotBuilder.h"
#include "UniversalChart.h"
#include "UniversalChartModel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <deque>
#include <limits>
#include <random>

using namespace qv;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the (time in ms, value) pairs in the given order, without sorting.
std::vector<DataBlock> samples(std::initializer_list<std::pair<std::uint32_t, double>> points)
{
    std::vector<DataBlock> out;
    for (const auto &[t, v] : points)
        out.push_back(DataBlock{t, v});
    return out;
}

// Evenly spaced samples from..to (inclusive) every step ms, all with one value.
std::vector<DataBlock> ramp(std::uint32_t from, std::uint32_t to, std::uint32_t step, double value)
{
    // Both ends are included: ramp(1000, 1100, 10, v) gives 11 samples, and ramp(0, 12000, 100, v)
    // gives 121.
    std::vector<DataBlock> out;
    for (std::uint32_t t = from; t <= to; t += step)
        out.push_back(DataBlock{t, value});
    return out;
}

// A chart value with one series and the panes' smoothing arguments.
UniversalChartModel chartOf(const QString &graph, bool moving, std::uint32_t xscale, std::uint32_t total,
                            const std::vector<std::vector<DataBlock>> &series)
{
    UniversalChartModel m;
    m.graphID = graph;
    m.movingGraphWindow = moving;
    m.xscale = xscale;
    m.totalTime = total;
    // The model holds views: keep the samples for the whole run.
    static std::deque<std::vector<DataBlock>> kept;
    for (const auto &s : series) {
        // A std::deque does not move its elements when it grows at the end, so views made from
        // earlier calls stay valid.
        kept.push_back(s);
        m.data.emplace_back(kept.back());
    }
    return m;
}

// One surface and its coordinator, driven like the item drives them.
struct Harness
{
    ChartSurfaceModel surface;
    UniversalChartCoordinator coordinator;
    // The wall clock in seconds given to updateChart; the clock tests move it to see the epoch
    // follow.
    double now = 1'700'000'000.0;

    void pass(const UniversalChartModel &m, const ChartMarkerStyleLookup &lookup = chartMarkerStyleLookup())
    {
        // The suspender spans configure and update together, so one pass asks for exactly one
        // redraw (onePassIsOneRedraw).
        UpdateSuspender batch(surface);
        if (needsConfigure(surface, coordinator, m))
            configureSurface(surface, coordinator, m, ChartPalette{});
        updateChart(surface, coordinator, m, now, lookup);
    }
    // On an ECG chart the R-peak scatter series follows the lines, so with one line it is data(1)
    // and with two lines data(2).
    const XyDataSeries &data(std::size_t i) const { return *surface.renderableSeries[i]->dataSeries; }
    DoubleRange yRange(std::size_t i) const { return surface.yAxes[i]->visibleRange; }
    const FastLineRenderableSeries *line(std::size_t i) const
    {
        // Null when the series at i is not a line, e.g. the ECG scatter series.
        return dynamic_cast<const FastLineRenderableSeries *>(surface.renderableSeries[i]);
    }
};

// Two NaNs count as equal, so expected gaps can be compared; otherwise the values must be within
// 1e-9 of each other.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9; }

bool sameRange(DoubleRange a, DoubleRange b, double tol = 1e-9)
{
    return std::abs(a.min - b.min) < tol && std::abs(a.max - b.max) < tol;
}

QString show(const std::vector<double> &v)
{
    QStringList parts;
    for (double d : v)
        parts << QString::number(d);
    return parts.join(QLatin1Char(' '));
}


// A stream at the recorder's rate: A records every 10 ms from an odd start, both leads showing an
// R spike with a single top sample every 780 .. 880 ms over hum and noise (the raw lead in raw
// units), and the beats as the detector reports them: 30 ms after the top, with the fitted height.
struct SpikeStream
{
    std::vector<A_block> records;
    std::vector<IBII> peaks;
    std::vector<std::size_t> tops; // the record of each spike's top, one per peak
};

SpikeStream spikeStream(std::size_t count)
{
    constexpr double rawPerUnit = 1000;
    SpikeStream s;
    // The fixed seed gives every run the same records, beat gaps and heights.
    std::mt19937 rng(66);
    std::uniform_int_distribution<std::size_t> beatGap(78, 88);
    std::uniform_real_distribution<double> noise(-1.5, 1.5), height(45, 60);
    s.records.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Record i is at 3 000 003 + 10·i ms, e.g. record 50 at 3 000 503 ms.
        s.records[i].time = std::uint32_t(3'000'003 + 10 * i);
        // Mains hum sampled at 100 per second alternates from sample to sample.
        s.records[i].filterdECG1 = (i % 2 ? 0.8 : -0.8) + noise(rng);
    }
    const double around[] = {8, 25, 0, 20, -8, -4}; // two samples before the top to three after
    // The first top is record 50, and later tops follow 78 to 88 records (780 to 880 ms) apart.
    // top + 4 < count keeps all six samples from top − 2 to top + 3 inside the vector.
    for (std::size_t top = 50; top + 4 < count; top += beatGap(rng)) {
        const double h = height(rng);
        for (std::size_t k = 0; k < 6; ++k)
            s.records[top - 2 + k].filterdECG1 = k == 2 ? h : around[k] + noise(rng);
        // The beat is stamped 30 ms after the top with height h + 0.4, so neither its time nor its
        // value matches the top sample.
        s.peaks.push_back(IBII{s.records[top].time + 30, 800, h + 0.4});
        s.tops.push_back(top);
    }
    for (A_block &r : s.records)
        r.filterdECG2 = r.filterdECG1 * rawPerUnit;
    return s;
}
} // namespace

class TestUniversalChart : public QObject
{
    Q_OBJECT
private slots:
    // --- windows, gaps and value rules -----------------------------------------------------

    void movingWindowKeepsBackfillAndFrontfill()
    {
        Harness h;
        // The window spans 100000 to 130000 ms. The pass keeps only the nearest sample before it
        // (98750, not 98740) and the nearest after it (130250, not 130260), so the line reaches
        // both edges with 3 points.
        const auto s = samples({{98740, 1}, {98750, 2}, {110000, 3}, {130250, 4}, {130260, 5}});
        auto m = chartOf("Z0", true, 100000, 30000, {s});
        h.pass(m);
        const auto &x = h.data(0).xValues();
        QCOMPARE(x.size(), std::size_t(3));
        QCOMPARE(x.front(), 98.75);
        QCOMPARE(x.back(), 130.25);
        QCOMPARE(h.surface.xAxes[0]->visibleRange, DoubleRange(100, 130));
    }

    void gapBreaking_data()
    {
        QTest::addColumn<QString>("graph");
        QTest::addColumn<bool>("gap");
        // ECG and Breathing break the 200 ms hole; battery never breaks, and the other graphs'
        // larger threshold lets this hole pass.
        QTest::newRow("ECG breaks at 0.2 s") << "ECG" << true;
        QTest::newRow("Breathing breaks at 0.2 s") << "Breathing" << true;
        QTest::newRow("battery does not") << "battery" << false;
        QTest::newRow("other graphs at 0.5 s: no") << "Z0" << false;
    }
    void gapBreaking()
    {
        QFETCH(QString, graph);
        QFETCH(bool, gap);
        // Samples every 10 ms with one 200 ms hole between 1100 and 1300.
        auto s = ramp(1000, 1100, 10, 1.0);
        const auto after = ramp(1300, 1400, 10, 1.0);
        s.insert(s.end(), after.begin(), after.end());
        Harness h;
        h.pass(chartOf(graph, true, 0, 5000, {s}));
        const auto &y = h.data(0).yValues();
        QCOMPARE(y.size(), s.size());
        // Indices 0 to 10 hold 1000 to 1100 ms, so index 11 is the sample at 1300. A break turns
        // its y into NaN without inserting a point, so the count matches the input and both
        // neighbours keep their values.
        const std::size_t firstAfter = 11;
        QCOMPARE(std::isnan(y[firstAfter]), gap);
        QVERIFY(!std::isnan(y[firstAfter + 1]));
        QVERIFY(!std::isnan(y[firstAfter - 1]));
    }

    void sweepWrapsAtTheWindowLength()
    {
        Harness h;
        // In sweep mode x is the time modulo the window: 4990 ms → 4.99 s and 5010 ms → 0.01 s.
        // The first sample after the wrap gets NaN so no line runs back across the chart, and the
        // axis stays fixed at 0 to 5 s.
        h.pass(chartOf("Z0", false, 0, 5000, {samples({{4980, 1}, {4990, 2}, {5010, 3}, {5020, 4}})}));
        const auto &x = h.data(0).xValues();
        const auto &y = h.data(0).yValues();
        QVERIFY2(same(x[1], 4.99) && same(x[2], 0.01), qPrintable(show(x)));
        QVERIFY(!std::isnan(y[1]));
        QVERIFY(std::isnan(y[2])); // the sweep wrapped
        QVERIFY(!std::isnan(y[3]));
        QCOMPARE(h.surface.xAxes[0]->visibleRange, DoubleRange(0, 5));
    }

    void sweepKeepsTheLastWindow()
    {
        Harness h;
        h.pass(chartOf("Z0", false, 0, 5000, {ramp(0, 12000, 100, 1.0)}));
        const auto &x = h.data(0).xValues();
        // Of the 121 samples only those within 5000 ms of the newest (12000) remain: 50 steps plus
        // both ends.
        QCOMPARE(x.size(), std::size_t(51)); // 7000 ms .. 12000 ms
    }

    // The store keeps more than a window before the newest sample. The sweep draws the window
    // alone: its previous lap starts at the head, and a marker or R peak of the lead before it does
    // not land on the current lap (here in its hole at 2.4..2.6 s).
    void sweepDrawsNothingOfTheLeadBeforeItsWindow()
    {
        Harness h;
        std::vector<DataBlock> ecg = ramp(7000, 12390, 10, 10.0);
        const std::vector<DataBlock> after = ramp(12610, 13000, 10, 10.0);
        ecg.insert(ecg.end(), after.begin(), after.end());
        auto m = chartOf("ECG", false, 0, 5000, {ecg});
        // The peak at 7500 and the marker at 7600 fall before the window start of 8000 and are
        // dropped. 9000 and 9100 fall inside and map to 4.0 s and 4.1 s, both in the lead's hole
        // on the current lap.
        const std::vector<IBII> peaks{IBII{7500, 800, 12}, IBII{9000, 800, 12}};
        m.rPeaks = peaks;
        const std::vector<I_block> markers{I_block{7600, QStringLiteral("lead"), 0}, I_block{9100, QStringLiteral("lap"), 0}};
        m.graphDataI = markers;
        h.pass(m);
        const auto &x = h.data(0).xValues();
        // 8000 ms .. 13000 ms: the previous lap begins where the head stands (3.0 s).
        QVERIFY2(same(x.front(), 3.0) && same(x.back(), 3.0), qPrintable(show(x)));
        // data(1) is the R-peak scatter series: it must hold exactly one dot, at 4.0 s.
        QVERIFY2(same(h.data(1).xValues().size() == 1 ? h.data(1).xValues()[0] : -1, 4.0),
                 qPrintable(show(h.data(1).xValues())));
        std::vector<double> lines;
        // Markers are drawn as VerticalLineAnnotation objects whose x1 holds their sweep position.
        for (const auto &a : h.surface.annotations) {
            if (const auto *line = dynamic_cast<const VerticalLineAnnotation *>(a.get()))
                lines.push_back(line->x1);
        }
        QVERIFY2(lines.size() == 1 && same(lines[0], 4.1), qPrintable(show(lines)));
    }

    // A frame's display time ends the sweep: later samples, R peaks and markers wait for a later
    // frame.
    void sweepEndsAtTheDisplayTime()
    {
        Harness h;
        auto m = chartOf("ECG", false, 0, 5000, {ramp(0, 12000, 100, 10.0)});
        const std::vector<IBII> peaks{IBII{10400, 800, 10}, IBII{10800, 800, 10}};
        m.rPeaks = peaks;
        const std::vector<I_block> markers{I_block{10300, QStringLiteral("walk"), 0}, I_block{10700, QStringLiteral("sit"), 0}};
        m.graphDataI = markers;
        // displayTime 10550 ends the data at 10500, the last sample not after it. The window is
        // then 5500 to 10500 ms, 51 samples, and the last x is 10500 % 5000 = 0.5. Peak 10400
        // (0.4) and marker 10300 (0.3) are shown, while 10800 and 10700 wait.
        m.displayTime = 10550;
        h.pass(m);
        const auto &x = h.data(0).xValues();
        QCOMPARE(x.size(), std::size_t(51)); // 5500 ms .. 10500 ms
        QVERIFY2(same(x.back(), 0.5), qPrintable(show(x)));
        QCOMPARE(h.data(1).count(), std::size_t(1));
        QVERIFY(same(h.data(1).xValues()[0], 0.4));
        std::vector<double> lines;
        for (const auto &a : h.surface.annotations) {
            if (const auto *line = dynamic_cast<const VerticalLineAnnotation *>(a.get()))
                lines.push_back(line->x1);
        }
        QVERIFY2(lines.size() == 1 && same(lines[0], 0.3), qPrintable(show(lines)));

        // The next frame shows more of the same data.
        m.displayTime = 10583;
        // 10583 adds no sample because the next one is at 10600; 10650 adds it, so the last x
        // becomes 0.6.
        h.pass(m);
        QVERIFY(same(h.data(0).xValues().back(), 0.5));
        m.displayTime = 10650;
        h.pass(m);
        QVERIFY(same(h.data(0).xValues().back(), 0.6));
    }

    // A moving window draws nothing after the display time either.
    void movingWindowEndsAtTheDisplayTime()
    {
        Harness h;
        // The axis spans xscale to xscale + totalTime (5.55 to 10.55 s), while the newest drawn
        // sample is 10500 ms, the last not after displayTime; the sample at 10600 is withheld.
        auto m = chartOf("Z0", true, 5550, 5000, {ramp(0, 12000, 100, 1.0)});
        m.displayTime = 10550;
        h.pass(m);
        QVERIFY(same(h.data(0).xValues().back(), 10.5));
        QCOMPARE(h.surface.xAxes[0]->visibleRange, DoubleRange(5.55, 10.55));
    }

    void firstSampleAtTimeZeroIsNotBroken()
    {
        Harness h;
        // All three samples keep their values: a sample at 0 ms in sweep mode is not taken for a
        // wrap or a gap.
        h.pass(chartOf("Z0", false, 0, 5000, {samples({{0, 1}, {10, 2}, {20, 3}})}));
        const auto &y = h.data(0).yValues();
        QVERIFY2(!std::isnan(y[0]) && !std::isnan(y[1]) && !std::isnan(y[2]), qPrintable(show(y)));
    }

    void ecgValueLimits()
    {
        Harness h;
        // Values outside the ECG limits become gaps: 120 and −40 turn into NaN while 100 and −30
        // are drawn, so each limit lies between these pairs.
        h.pass(chartOf("ECG", true, 0, 5000, {samples({{1000, 120}, {1010, -40}, {1020, 100}, {1030, -30}, {1040, 5}})}));
        const auto &y = h.data(0).yValues();
        QVERIFY2(std::isnan(y[0]) && std::isnan(y[1]), qPrintable(show(y)));
        QCOMPARE(y[2], 100.0);
        QCOMPARE(y[3], -30.0);
    }

    void ibiZerosAreGapsInMovingWindows()
    {
        const auto s = samples({{1000, 800}, {2000, 0}, {3000, 850}});
        Harness moving;
        // A zero inter-beat interval becomes a gap in a moving window, but sweep mode draws it as
        // 0.
        moving.pass(chartOf("IBI", true, 0, 60000, {s}));
        const auto &y = moving.data(0).yValues();
        QVERIFY2(same(y[0], 800) && std::isnan(y[1]) && same(y[2], 850), qPrintable(show(y)));
        Harness sweep;
        sweep.pass(chartOf("IBI", false, 0, 60000, {s}));
        QCOMPARE(sweep.data(0).yValues()[1], 0.0);
    }

    void relativeGraphs_data()
    {
        QTest::addColumn<QString>("graph");
        QTest::addColumn<bool>("relative");
        QTest::newRow("Elevation") << "Elevation" << true;
        QTest::newRow("elevation") << "elevation" << true;
        QTest::newRow("Relative Altitude") << "Relative Altitude" << true;
        QTest::newRow("P_Air") << "P_Air" << false;
    }
    void relativeGraphs()
    {
        QFETCH(QString, graph);
        QFETCH(bool, relative);
        Harness h;
        // Elevation (in either case) and Relative Altitude are drawn relative to the first finite
        // value: 12, 13 and 11 become 0, 1 and −1, and the leading NaN is not used as the
        // reference. P_Air keeps its raw values.
        h.pass(chartOf(graph, true, 0, 60000, {samples({{1000, NaN}, {1100, 12}, {1200, 13}, {1300, 11}})}));
        const auto &y = h.data(0).yValues();
        if (relative)
            QVERIFY2(same(y[1], 0) && same(y[2], 1) && same(y[3], -1), qPrintable(show(y)));
        else
            QVERIFY2(same(y[1], 12) && same(y[2], 13) && same(y[3], 11), qPrintable(show(y)));
    }

    void nonFiniteTransformDrawsTheRawValueInMovingMode()
    {
        auto m = chartOf("Z0", true, 0, 5000, {samples({{1000, 0}, {1010, 2}})});
        // 1/0 is infinite: the moving window draws the raw 0 in its place, while sweep mode leaves
        // the non-finite result; 1/2 = 0.5 is drawn in both.
        m.yValueCalculation = [](double v) { return 1.0 / v; };
        Harness h;
        h.pass(m);
        QCOMPARE(h.data(0).yValues()[0], 0.0);
        QCOMPARE(h.data(0).yValues()[1], 0.5);
        m.movingGraphWindow = false;
        h.pass(m);
        QVERIFY(std::isinf(h.data(0).yValues()[0]) || std::isnan(h.data(0).yValues()[0]));
    }

    // --- y-range smoothing --------------------------------------------------------------

    void yRangeSmoothingAcrossPasses_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<DoubleRange>("expected");
        // The first range is 0..10 padded by 40% of its span: (−4, 14). For 0..20 the target is
        // (−8, 28), and each outward bound moves halfway: (−6, 21). For 1..9 the target is (−2.2,
        // 12.2), and each bound moves 5%: −4 + 0.05·1.8 = −3.91. Targets far away or much wider
        // are taken at once.
        QTest::newRow("expands: blend with 0.5 outwards") << 0.0 << 20.0 << DoubleRange(-6, 21);
        QTest::newRow("shrinks: blend with 0.05 inwards") << 1.0 << 9.0 << DoubleRange(-3.91, 13.91);
        QTest::newRow("far away: jumps") << 1000.0 << 1010.0 << DoubleRange(996, 1014);
        QTest::newRow("much wider: jumps") << 0.0 << 100.0 << DoubleRange(-40, 140);
    }
    void yRangeSmoothingAcrossPasses()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(DoubleRange, expected);
        Harness h;
        const auto first = samples({{1000, 0}, {1100, 10}});
        h.pass(chartOf("Z0", true, 0, 5000, {first}));
        // The first pass is a reset pass: the axis shows the padded data range at once.
        QCOMPARE(h.yRange(0), DoubleRange(-4, 14));
        const auto second = samples({{1000, lo}, {1100, hi}});
        h.pass(chartOf("Z0", true, 0, 5000, {second}));
        QVERIFY2(sameRange(h.yRange(0), expected, 1e-9), qPrintable(QStringLiteral("%1 %2").arg(h.yRange(0).min).arg(h.yRange(0).max)));
    }

    void shrinkingSnapsToTheTargetAtLast()
    {
        Harness h;
        h.pass(chartOf("Z0", true, 0, 5000, {samples({{1000, 0}, {1100, 10}})}));
        const auto narrow = samples({{1000, 1}, {1100, 9}});
        const DoubleRange target(-2.2, 12.2);
        int passes = 0;
        // Each pass closes 5% of the remaining gap towards (−2.2, 12.2) until the snap makes it
        // exact; the pass count stays between 10 and 200. The coordinator keeps the target under
        // axis id "0".
        while (!sameRange(h.yRange(0), target, 1e-12) && passes < 1000) {
            h.pass(chartOf("Z0", true, 0, 5000, {narrow}));
            ++passes;
        }
        QVERIFY(passes > 10 && passes < 200);
        QCOMPARE(h.coordinator.yTargetRanges.at("0"), target);
    }

    void resetTokenMakesTheAxisJump()
    {
        Harness h;
        h.pass(chartOf("Z0", true, 0, 5000, {samples({{1000, 0}, {1100, 10}})}));
        auto m = chartOf("Z0", true, 0, 5000, {samples({{1000, 0}, {1100, 20}})});
        // viewportResetToken 1 makes this a reset pass, so the target (−8, 28) for 0..20 is
        // applied without blending.
        m.viewportResetToken = 1;
        h.pass(m);
        QCOMPARE(h.yRange(0), DoubleRange(-8, 28));
        // A new graph id resets as well.
        auto other = chartOf("Breathing", true, 0, 5000, {samples({{1000, 0}, {1100, 10}})});
        // The token is still 1, so this reset comes from the graph id changing from Z0 to
        // Breathing, with 0..10 padded straight to (−4, 14).
        other.viewportResetToken = 1;
        h.pass(other);
        QCOMPARE(h.yRange(0), DoubleRange(-4, 14));
    }

    void flatSeriesKeepsTheAxisRange()
    {
        Harness h;
        // A flat series has a span of zero, and the axis gets the range (0, 200) while all three
        // points are drawn.
        h.pass(chartOf("Z0", true, 0, 5000, {samples({{1000, 5}, {1100, 5}, {1200, 5}})}));
        QCOMPARE(h.yRange(0), DoubleRange(0, 200));
        QCOMPARE(h.data(0).count(), std::size_t(3));
    }

    void rangesOfVanishedAxesAreDropped()
    {
        Harness h;
        const auto a = samples({{1000, 0}, {1100, 10}});
        // Two series give two y axes and two smoothed ranges; with one series the second axis and
        // its stored range both go.
        h.pass(chartOf("Z0", true, 0, 5000, {a, a}));
        QCOMPARE(h.coordinator.yDisplayRanges.size(), std::size_t(2));
        h.pass(chartOf("Z0", true, 0, 5000, {a}));
        QCOMPARE(h.coordinator.yDisplayRanges.size(), std::size_t(1));
        QCOMPARE(h.surface.yAxes.count(), std::size_t(1));
    }

    void blendRangeMovesEachBoundWithItsAlpha()
    {
        UniversalChartModel m;
        // An outward target moves both bounds by half: (−4, 14) towards (−8, 28) gives (−6, 21).
        // An inward one moves them by 5%, giving (−3.91, 13.91).
        QCOMPARE(blendRange(DoubleRange(-4, 14), DoubleRange(-8, 28), m), DoubleRange(-6, 21));
        QVERIFY(sameRange(blendRange(DoubleRange(-4, 14), DoubleRange(-2.2, 12.2), m), DoubleRange(-3.91, 13.91)));
        // Within the snap tolerance the target itself comes back.
        QCOMPARE(blendRange(DoubleRange(-2.201, 12.2), DoubleRange(-2.2, 12.2), m), DoubleRange(-2.2, 12.2));
    }

    // --- clock labels ---------------------------------------------------------------------

    void clockLabelsFollowTheNewestSample()
    {
        Harness h;
        h.now = 1'700'000'000.0; // 2023-11-14 22:13:20 UTC
        // The axis starts at xscale 540 s. Labels are wall-clock times, with the newest sample
        // (600000 ms) placed at now: 600 reads as now, and 540 reads as a minute earlier.
        h.pass(chartOf("HeartRate", true, 540000, 60000, {samples({{590000, 70}, {600000, 72}})}));
        QVERIFY(h.coordinator.clockFormatter);
        QCOMPARE(h.coordinator.clockFormatter->formatLabel(600), QStringLiteral("22:13:20"));
        QCOMPARE(h.coordinator.clockFormatter->formatLabel(540), QStringLiteral("22:12:20"));
        // The epoch is now minus the newest sample's time in seconds (clockReferenceTimeWins shows
        // the same rule for a reference time).
        const double epoch = *h.coordinator.recordingStartEpoch;

        // Half a second later with half a second more data: the epoch stays.
        h.now += 0.5;
        // The wall clock and the newest sample both advance 0.5 s, so the candidate epoch is the
        // same as before.
        h.pass(chartOf("HeartRate", true, 540500, 60000, {samples({{590000, 70}, {600500, 72}})}));
        QCOMPARE(*h.coordinator.recordingStartEpoch, epoch);
        // Two seconds without new data: the labels move on.
        h.now += 2.0;
        // The clock moves 2 s while the data does not, so the candidate epoch differs by 2 s,
        // beyond the hysteresis; the epoch and the formatter's offset both take it.
        h.pass(chartOf("HeartRate", true, 540500, 60000, {samples({{590000, 70}, {600500, 72}})}));
        QCOMPARE(*h.coordinator.recordingStartEpoch, epoch + 2.0);
        QCOMPARE(h.coordinator.clockFormatter->wallClockOffset, epoch + 2.0);
    }

    void clockEpochHysteresis_data()
    {
        QTest::addColumn<double>("drift");
        QTest::addColumn<bool>("moves");
        // With the data unchanged, wall-clock drift of up to 1.0 s in size keeps the epoch, and
        // anything beyond moves it, in either direction.
        QTest::newRow("0.9 s stays") << 0.9 << false;
        QTest::newRow("1.0 s stays") << 1.0 << false;
        QTest::newRow("1.1 s moves") << 1.1 << true;
        QTest::newRow("-1.1 s moves") << -1.1 << true;
    }
    void clockEpochHysteresis()
    {
        QFETCH(double, drift);
        QFETCH(bool, moves);
        Harness h;
        const auto s = samples({{590000, 70}, {600000, 72}});
        h.pass(chartOf("HeartRate", true, 540000, 60000, {s}));
        const double epoch = *h.coordinator.recordingStartEpoch;
        h.now += drift;
        h.pass(chartOf("HeartRate", true, 540000, 60000, {s}));
        QCOMPARE(*h.coordinator.recordingStartEpoch != epoch, moves);
    }

    void clockReferenceTimeWins()
    {
        Harness h;
        auto m = chartOf("HeartRate", true, 540000, 60000, {samples({{590000, 70}, {600000, 72}})});
        // The reference time replaces the newest sample as the anchor: the epoch becomes now − 610
        // s.
        m.clockReferenceTime = 610000;
        h.pass(m);
        QCOMPARE(*h.coordinator.recordingStartEpoch, h.now - 610.0);
        // No data and no reference: the epoch stays absent.
        Harness empty;
        empty.pass(chartOf("HeartRate", true, 0, 60000, {std::vector<DataBlock>{}}));
        QVERIFY(!empty.coordinator.recordingStartEpoch);
    }

    void sweepModeHasNumericLabels()
    {
        Harness h;
        h.pass(chartOf("ECG", false, 0, 5000, {ramp(0, 1000, 10, 1)}));
        // Sweep mode has no label provider and shows numeric seconds; the moving window installs
        // one for clock labels.
        QVERIFY(!h.surface.xAxes[0]->labelProvider);
        h.pass(chartOf("ECG", true, 0, 5000, {ramp(0, 1000, 10, 1)}));
        QVERIFY(h.surface.xAxes[0]->labelProvider);
    }

    // --- R-peak overlay ---------------------------------------------------------------------

    void rPeakOverlay_data()
    {
        QTest::addColumn<std::uint32_t>("sampleTime");
        QTest::addColumn<double>("sampleValue");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<std::uint32_t>("total");
        // The peak is at 12345 ms with height 1500. A sample at 12340 or 12352 with value 10 lets
        // it be drawn; a value of 80 does not. 9840 lands on the same sweep position a lap earlier
        // and does not count.
        QTest::newRow("plausible sample at the peak") << 12340u << 10.0 << true << 2500u;
        QTest::newRow("sample of another lap 2.5 s away") << 9840u << 10.0 << false << 2500u;
        QTest::newRow("implausible value 80") << 12340u << 80.0 << false << 2500u;
        QTest::newRow("sample in the next bucket") << 12352u << 10.0 << true << 2500u;
        // With a 2000 ms sweep the sample must lie less than one lap before the peak: 12345 −
        // 10346 = 1999 counts, while 12345 − 10345 = 2000 does not.
        QTest::newRow("another lap 1999 ms away still counts") << 10346u << 10.0 << true << 2000u;
        QTest::newRow("another lap 2000 ms away does not") << 10345u << 10.0 << false << 2000u;
        // A decimated lead keeps few samples of a stretch: the nearest one within half the ECG
        // gap threshold (75 ms) judges the peak; farther, the line has a gap there.
        QTest::newRow("decimated lead, nearest sample 40 ms before") << 12305u << 10.0 << true << 2500u;
        QTest::newRow("decimated lead, nearest sample 70 ms after") << 12415u << 10.0 << true << 2500u;
        QTest::newRow("nearest sample 90 ms before") << 12255u << 10.0 << false << 2500u;
    }
    void rPeakOverlay()
    {
        QFETCH(std::uint32_t, sampleTime);
        QFETCH(double, sampleValue);
        QFETCH(bool, drawn);
        QFETCH(std::uint32_t, total);
        // Sweep of 2.5 s: 9840 and 12340 share the bucket 1340.
        const std::vector<DataBlock> ecg{DataBlock{sampleTime, sampleValue}};
        const std::vector<IBII> peaks{IBII{12345, 800, 1500}};
        auto m = chartOf("ECG", false, 0, total, {ecg});
        m.rPeaks = peaks;
        Harness h;
        h.pass(m);
        const XyDataSeries &marks = h.data(1);
        QCOMPARE(marks.count(), std::size_t(drawn ? 1 : 0));
        if (drawn) {
            // x is the peak's own sweep position, 12345 % total in seconds (2.345 for 2500), and y
            // is the peak's height, not the sample's value.
            QCOMPARE(marks.xValues()[0], 12345 % total / 1000.0);
            QCOMPARE(marks.yValues()[0], 1500.0);
        }
    }

    void rPeaksAreDrawnThroughTheChartsTransform()
    {
        // Raw ECG divided by 10,000: a peak of 12,000 raw units sits at 1.2, on the curve.
        std::vector<DataBlock> ecg;
        for (std::uint32_t t = 10000; t < 12000; t += 2)
            ecg.push_back(DataBlock{t, t == 11000 ? 12000.0 : 500.0});
        // The peak's height of 12000 passes through the same yValueCalculation as the lead: 12000
        // / 10000 = 1.2.
        const std::vector<IBII> peaks{IBII{11000, 800, 12000}};
        auto m = chartOf("ECG", false, 0, 5000, {ecg});
        m.yValueCalculation = [](double v) { return v / 10000; };
        m.rPeaks = peaks;
        Harness h;
        h.pass(m);
        QCOMPARE(h.data(1).count(), std::size_t(1));
        QCOMPARE(h.data(1).yValues()[0], 1.2);
    }

    void rPeaksFollowTheFirstSeriesTransform()
    {
        // The first lead has a transform of its own, the chart's would draw the peak elsewhere.
        std::vector<DataBlock> ecg;
        for (std::uint32_t t = 10000; t < 12000; t += 2)
            ecg.push_back(DataBlock{t, t == 11000 ? 12000.0 : 500.0});
        const std::vector<IBII> peaks{IBII{11000, 800, 12000}};
        auto m = chartOf("ECG", false, 0, 5000, {ecg, ecg});
        m.yValueCalculation = [](double v) { return v; }; // 12000: above the ECG limit
        m.seriesTransforms = {[](double v) { return v / 10000; }};
        m.rPeaks = peaks;
        Harness h;
        h.pass(m);
        QCOMPARE(h.data(2).count(), std::size_t(1));
        QCOMPARE(h.data(2).yValues()[0], 1.2);
    }

    // The acceleration chart's az is drawn with its own positive scale while ax keeps its
    // negative one; a series without a transform of its own uses the chart's.
    void eachSeriesDrawsThroughItsOwnTransform_data()
    {
        QTest::addColumn<bool>("moving");
        QTest::newRow("sweep") << false;
        QTest::newRow("moving window") << true;
    }
    void eachSeriesDrawsThroughItsOwnTransform()
    {
        QFETCH(bool, moving);
        const auto s = samples({{1000, 2048}, {1100, 4096}});
        auto m = chartOf("a", moving, 0, 5000, {s, s, s});
        m.yValueCalculation = [](double v) { return v * 10; };
        m.seriesTransforms = {[](double v) { return v / -2048; }, {}, [](double v) { return v / 2048; }};
        Harness h;
        h.pass(m);
        // Series 0: 2048 / −2048 = −1 and 4096 → −2. Series 1 has an empty transform, so the
        // chart's ×10 gives 20480 and 40960. Series 2 gives 1 and 2. Sweep and moving windows
        // agree.
        QCOMPARE(h.data(0).yValues(), (std::vector<double>{-1, -2}));
        QCOMPARE(h.data(1).yValues(), (std::vector<double>{20480, 40960}));
        QCOMPARE(h.data(2).yValues(), (std::vector<double>{1, 2}));
        // Each axis ranges over its own series' drawn values.
        QVERIFY(h.yRange(0).max < 0 && h.yRange(2).min > 0);
    }

    void nonFiniteValuesAreGapsAndSetNoRange()
    {
        const auto s = samples({{1000, 1}, {1100, NaN}, {1200, std::numeric_limits<double>::infinity()}, {1300, 3}});
        auto m = chartOf("Z0", false, 0, 5000, {s});
        m.seriesTransforms = {[](double v) { return v; }};
        Harness h;
        h.pass(m);
        const auto &y = h.data(0).yValues();
        // NaN and infinity both become gaps, and the y axis is set from the finite values 1 and 3
        // alone, so it stays within ±10.
        QVERIFY(std::isnan(y[1]) && std::isnan(y[2]));
        QCOMPARE(y[3], 3.0);
        QVERIFY(h.yRange(0).min > -10 && h.yRange(0).max < 10);
    }

    void itemPassesTheSeriesTransforms()
    {
        UniversalChart chart;
        chart.setSeriesIds({"ax", "az"});
        const SeriesTransforms transforms({[](double v) { return -v; }, [](double v) { return v; }});
        QSignalSpy changed(&chart, &UniversalChart::chartChanged);
        chart.setSeriesTransforms(transforms);
        chart.setSeriesTransforms(transforms); // the same list: no change
        // Setting an equal list a second time emits no chartChanged; the model then carries both
        // transforms in their given order.
        QCOMPARE(changed.count(), 1);
        const UniversalChartModel m = chart.currentModel();
        QCOMPARE(m.seriesTransforms.size(), std::size_t(2));
        QCOMPARE(m.transformOf(0)(3), -3.0);
        QCOMPARE(m.transformOf(1)(3), 3.0);
    }

    // A full 120 s sweep holds more points than a snapshot series carries, so it comes
    // decimated. Two frames 1/21 s apart draw every spike they both show with the same points,
    // its true top among them, and its beat's dot: the reduction must not pick other points as
    // the window moves on.
    void fullSweepHoldsItsSpikesStill_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<int>("stepSamples");  // newest record of frame 2 after that of frame 1
        QTest::addColumn<bool>("trimInSteps"); // the window's start moves in the store's trim steps
        QTest::newRow("processed ECG, frames 1/21 s apart") << false << 5 << false;
        QTest::newRow("raw ECG-II, frames 1/21 s apart") << true << 5 << false;
        QTest::newRow("processed ECG, start cut in trim steps") << false << 5 << true;
        QTest::newRow("processed ECG, frames 1/30 s apart") << false << 3 << false;
    }
    void fullSweepHoldsItsSpikesStill()
    {
        QFETCH(bool, raw);
        QFETCH(int, stepSamples);
        QFETCH(bool, trimInSteps);
        constexpr std::uint32_t total = 120'000;
        constexpr std::uint32_t kept = total + 1000; // the store keeps the window and a lead
        // 12800 records cover 128 s at 10 ms each; the first frame ends at record 12500 and the
        // second a few records later.
        static const SpikeStream stream = spikeStream(12'800);
        const auto &records = stream.records;

        struct Frame
        {
            std::vector<double> x, y, dotX, dotY;
            std::uint32_t newest = 0;
        };
        Harness h;
        auto draw = [&](std::size_t newestIndex) {
            const std::uint32_t newest = records[newestIndex].time;
            // The start is newest − 121000 ms. With trimInSteps it is rounded down to a multiple
            // of 120 ms, so the cut moves in jumps while the newest record advances by 10 ms per
            // sample.
            std::uint32_t start = newest - kept;
            if (trimInSteps)
                start -= start % 120;
            ChartSnapshotSource source;
            // Only records up to the frame's newest and from the start on go in, with the peaks
            // cut to the same range.
            for (std::size_t i = 0; i <= newestIndex; ++i) {
                if (records[i].time >= start)
                    source.aData.push_back(records[i]);
            }
            for (const IBII &p : stream.peaks) {
                if (p.time >= start && p.time <= newest)
                    source.peaks.push_back(p);
            }
            // buildChartSnapshot reduces the series, which must then fit in kSnapshotMaxPoints.
            const ChartRenderSnapshot snap = buildChartSnapshot(std::move(source), QDateTime());
            const std::vector<DataBlock> &series = raw ? snap.ecg2 : snap.ecg1;
            // QVERIFY returns from the function it is in, so it sits in a lambda returning void,
            // because draw returns a Frame.
            [&] { QVERIFY(series.size() <= std::size_t(kSnapshotMaxPoints)); }();
            auto m = chartOf("ECG", false, 0, total, {series});
            if (raw)
                m.yValueCalculation = [](double v) { return v / 1000; };
            // Keeps each frame's peak vector alive for the whole run, as chartOf does for the
            // samples.
            static std::deque<std::vector<IBII>> peaks;
            peaks.push_back(snap.graphDataPeaks);
            m.rPeaks = peaks.back();
            h.pass(m);
            return Frame{h.data(0).xValues(), h.data(0).yValues(), h.data(1).xValues(), h.data(1).yValues(), newest};
        };
        const std::size_t first = 12'500;
        const Frame frames[] = {draw(first), draw(first + std::size_t(stepSamples))};

        int spikes = 0;
        for (std::size_t k = 0; k < stream.tops.size(); ++k) {
            const std::uint32_t top = records[stream.tops[k]].time;
            // Shown whole in both frames, away from the window's ends and the sweep's wrap.
            if (top < frames[1].newest - total + 1000 || top + 1000 > frames[0].newest)
                continue;
            // topX is top % 120000 in seconds; tops within 0.1 s of the wrap are skipped.
            const double topX = double(top % total) / 1000.0;
            if (topX < 0.1 || topX > 119.9)
                continue;
            ++spikes;
            const IBII &peak = stream.peaks[k];
            const double dotX = double(peak.time % total) / 1000.0;
            std::vector<std::pair<double, double>> shapes[2];
            for (std::size_t n = 0; n < 2; ++n) {
                const Frame &f = frames[n];
                // The points drawn within 45 ms of the top: the spike as the chart shows it. Its
                // highest is the top itself.
                double highest = -std::numeric_limits<double>::infinity(), highestX = 0;
                for (std::size_t j = 0; j < f.x.size(); ++j) {
                    if (std::abs(f.x[j] - topX) > 0.045)
                        continue;
                    shapes[n].emplace_back(f.x[j], f.y[j]);
                    if (std::isfinite(f.y[j]) && f.y[j] > highest) {
                        highest = f.y[j];
                        highestX = f.x[j];
                    }
                }
                const QString where = QStringLiteral("spike at %1 ms, frame ending %2 ms").arg(top).arg(f.newest);
                const A_block &r = records[stream.tops[k]];
                // Exact equality: the top sample must survive the reduction with its own value
                // (raw divided by 1000) at its own x.
                QVERIFY2(highest == (raw ? r.filterdECG2 / 1000 : r.filterdECG1) && highestX == topX,
                         qPrintable(where + QStringLiteral(": top drawn at %1, %2").arg(highestX).arg(highest)));
                const auto dot = std::find(f.dotX.begin(), f.dotX.end(), dotX);
                QVERIFY2(dot != f.dotX.end(), qPrintable(where + QStringLiteral(": no dot")));
                // The dot's y is the beat's fitted height, divided by 1000 on the raw lead like
                // the line.
                QCOMPARE(f.dotY[std::size_t(dot - f.dotX.begin())], raw ? peak.valueTop / 1000 : peak.valueTop);
            }
            // The point lists must be identical in both frames: the reduction keeps the same
            // points around each spike as the window moves.
            QVERIFY2(shapes[0] == shapes[1],
                     qPrintable(QStringLiteral("spike at %1 ms drawn with %2, then %3 points")
                                    .arg(top).arg(shapes[0].size()).arg(shapes[1].size())));
        }
        // 120 s of beats every 780 to 880 ms gives roughly 140 spikes; more than 120 must have
        // been checked, so heavy skipping fails the test.
        QVERIFY(spikes > 120);
    }

    void rPeaksComeFromTheSnapshotOnly()
    {
        // The item reads the peaks of the snapshot it was given.
        auto snap = std::make_shared<ChartRenderSnapshot>();
        for (std::uint32_t t = 10000; t < 12000; t += 2)
            snap->ecg1.push_back(DataBlock{t, 500});
        snap->graphDataPeaks = {IBII{11000, 800, 12000}};
        UniversalChart chart;
        chart.setGraphID("ECG");
        chart.setSeriesIds({"ecg1"});
        chart.setSnapshot(SnapshotHandle(snap));
        const UniversalChartModel m = chart.currentModel();
        // currentModel takes the peaks and the series from the snapshot handle; ecg1 gets all 1000
        // samples, from 10000 to 11998 ms in steps of 2.
        QCOMPARE(m.rPeaks.size(), std::size_t(1));
        QCOMPARE(m.rPeaks[0].time, 11000u);
        QCOMPARE(m.data[0].size(), snap->ecg1.size());
    }

    // --- mended faults ------------------------------------------------------------------------

    void colourFollowsTheSeriesOnEveryPass()
    {
        Harness h;
        auto m = chartOf("Z0", true, 0, 5000, {samples({{1000, 1}, {1100, 2}})});
        m.colors = {Qt::red};
        h.pass(m);
        QCOMPARE(h.line(0)->strokeStyle->color, QColor(Qt::red));
        m.colors = {Qt::blue}; // another signal in the same place
        h.pass(m);
        // A second pass that changes only the colour already gives the line the new colour.
        QCOMPARE(h.line(0)->strokeStyle->color, QColor(Qt::blue));
    }

    void windowModeChangeReconfigures()
    {
        Harness h;
        const auto s = samples({{1000, 1}, {1100, 2}});
        h.pass(chartOf("Z0", true, 0, 5000, {s}));
        QVERIFY(!h.data(0).fifoCapacity);
        QVERIFY(h.surface.xAxes[0]->labelProvider);
        h.pass(chartOf("Z0", false, 0, 5000, {s}));
        // Switching from the moving window to sweep reconfigures the surface: the sweep series
        // gets a FIFO capacity of 20000, and the x axis loses its label provider.
        QCOMPARE(h.data(0).fifoCapacity.value_or(0), std::size_t(20000));
        QVERIFY(!h.surface.xAxes[0]->labelProvider);
    }

    void beatSeriesHaveTheirOwnGapThreshold()
    {
        // Beats 0.8 s apart drawn on the ECG chart, whose own threshold is 0.15 s.
        const auto beats = samples({{1000, 1.2}, {1800, 1.25}, {2600, 1.1}});
        auto m = chartOf("ECG", true, 0, 5000, {beats});
        Harness plain;
        plain.pass(m);
        // Beats 800 ms apart break under the ECG chart's threshold; a per-series threshold of 3.0
        // s keeps all three joined.
        QVERIFY(std::isnan(plain.data(0).yValues()[1]));
        m.seriesGapThresholds = {3.0};
        Harness own;
        own.pass(m);
        const auto &y = own.data(0).yValues();
        QVERIFY2(!std::isnan(y[0]) && !std::isnan(y[1]) && !std::isnan(y[2]), qPrintable(show(y)));
    }

    void itemGivesBeatSeriesTheBeatThreshold()
    {
        UniversalChart chart;
        chart.setGraphID("ECG");
        chart.setSeriesIds({"ecg1", "rPeakHeights"});
        const UniversalChartModel m = chart.currentModel();
        QCOMPARE(m.seriesGapThresholds.size(), std::size_t(2));
        QVERIFY(!m.seriesGapThresholds[0]);
        // The item gives "rPeakHeights" a threshold of 3.0 and leaves "ecg1" without one of its
        // own.
        QCOMPARE(m.seriesGapThresholds[1].value_or(0), 3.0);
    }

    void windowOfZeroDrawsNothing()
    {
        Harness h;
        auto m = chartOf("ECG", false, 0, 5000, {ramp(0, 1000, 10, 1)});
        const std::vector<I_block> markers{I_block{500, "Start", 0}};
        const std::vector<IBII> peaks{IBII{500, 800, 1}};
        m.graphDataI = markers;
        m.rPeaks = peaks;
        h.pass(m);
        QVERIFY(h.data(0).count() > 0);
        m.totalTime = 0;
        h.pass(m);
        // A totalTime of 0 clears the lines, the dots and the markers in sweep mode, and the lines
        // in moving mode as well.
        QCOMPARE(h.data(0).count(), std::size_t(0));
        QCOMPARE(h.data(1).count(), std::size_t(0));
        QCOMPARE(h.surface.annotations.count(), std::size_t(0));
        m.movingGraphWindow = true;
        h.pass(m);
        QCOMPARE(h.data(0).count(), std::size_t(0));
    }

    void lateWindowDoesNotWrap()
    {
        Harness h;
        const std::uint32_t start = 4'294'960'000u;
        h.pass(chartOf("Z0", true, start, 60000, {samples({{4'294'961'000u, 1}, {4'294'962'000u, 2}})}));
        const DoubleRange xr = h.surface.xAxes[0]->visibleRange;
        // The start is 4294960000 ms, so start + 60000 goes past the uint32 limit. The axis
        // maximum is still 4295020 s, computed without wrapping, and both samples are drawn.
        QCOMPARE(xr.min, 4'294'960.0);
        QCOMPARE(xr.max, 4'295'020.0);
        QCOMPARE(h.data(0).count(), std::size_t(2));
    }

    // --- set-up and line width -------------------------------------------------------------

    void setUpInvariants()
    {
        Harness none;
        none.pass(chartOf("Z0", true, 0, 5000, {}));
        // Without series there is one x axis and neither y axes nor renderables. ECG in sweep mode
        // gets its scatter series even without data.
        QCOMPARE(none.surface.xAxes.count(), std::size_t(1));
        QCOMPARE(none.surface.yAxes.count(), std::size_t(0));
        QCOMPARE(none.surface.renderableSeries.count(), std::size_t(0));
        Harness ecg;
        ecg.pass(chartOf("ECG", false, 0, 5000, {}));
        QCOMPARE(ecg.surface.renderableSeries.count(), std::size_t(1));
        QVERIFY(dynamic_cast<XyScatterRenderableSeries *>(ecg.surface.renderableSeries[0]));

        Harness three;
        const auto s = samples({{1000, 1}, {1100, 2}});
        auto m = chartOf("a", false, 0, 5000, {s, s, s});
        // Three series with two colours: y axes alternate Left, Right, Left with the index as id,
        // and the third line takes the default stroke colour.
        m.colors = {Qt::red, Qt::green};
        three.pass(m);
        QCOMPARE(three.surface.yAxes[0]->axisAlignment, AxisAlignment::Left);
        QCOMPARE(three.surface.yAxes[1]->axisAlignment, AxisAlignment::Right);
        QCOMPARE(three.surface.yAxes[2]->axisAlignment, AxisAlignment::Left);
        QCOMPARE(three.surface.yAxes[1]->axisId, QStringLiteral("1"));
        QCOMPARE(three.line(2)->strokeStyle->color, defaultSeriesStroke().color);
    }

    void graphSwitchRebuildsOnlyForEcg()
    {
        Harness h;
        const auto s = samples({{1000, 1}, {1100, 2}});
        h.pass(chartOf("ECG", false, 0, 5000, {s}));
        auto *firstAxis = h.surface.yAxes[0];
        h.pass(chartOf("Z0", false, 0, 5000, {s}));
        // Leaving ECG removes the scatter series; switching between non-ECG graphs keeps the same
        // axis objects.
        QCOMPARE(h.surface.renderableSeries.count(), std::size_t(1)); // the scatter series went away
        firstAxis = h.surface.yAxes[0];
        h.pass(chartOf("V", false, 0, 5000, {s}));
        QCOMPARE(h.surface.yAxes[0], firstAxis); // same surface objects
        // Two lines, then "ECG" with one: the scatter series comes back.
        h.pass(chartOf("V", false, 0, 5000, {s, s}));
        h.pass(chartOf("ECG", false, 0, 5000, {s}));
        // ECG with one line brings back the scatter series, at index 1 after that line.
        QCOMPARE(h.surface.renderableSeries.count(), std::size_t(2));
        QVERIFY(dynamic_cast<XyScatterRenderableSeries *>(h.surface.renderableSeries[1]));
    }

    void lineWidthChangeRestylesEveryLine()
    {
        Harness h;
        const auto s = samples({{1000, 1}, {1100, 2}});
        auto m = chartOf("a", false, 0, 5000, {s, s, s});
        m.colors = {Qt::red, Qt::green, Qt::blue};
        h.pass(m);
        // The coordinator records 1.0 as the first thickness. A change to 2.5 restyles all three
        // lines while each keeps its own colour.
        QCOMPARE(h.coordinator.lastLineThickness, 1.0f);
        m.lineThickness = 2.5;
        h.pass(m);
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(h.line(i)->strokeStyle->thickness, 2.5f);
        QCOMPARE(h.line(1)->strokeStyle->color, QColor(Qt::green));
        QCOMPARE(h.coordinator.lastLineThickness, 2.5f);
    }

    void onePassIsOneRedraw()
    {
        Harness h;
        const auto s = ramp(0, 5000, 10, 1);
        h.pass(chartOf("ECG", false, 0, 5000, {s, s}));
        const int before = h.surface.redrawRequests();
        h.pass(chartOf("ECG", false, 0, 5000, {s, s}));
        // After the first pass, a second identical pass raises redrawRequests by exactly one.
        QCOMPARE(h.surface.redrawRequests(), before + 1);
    }

    // --- the item -------------------------------------------------------------------------

    void itemRunsOnePassPerFrameAndOnlyAfterAChange()
    {
        QQuickWindow window;
        window.resize(300, 200);
        UniversalChart chart(window.contentItem());
        chart.setSize(QSizeF(300, 200));
        chart.setWallClock([] { return 1'700'000'000.0; });
        auto snap = std::make_shared<ChartRenderSnapshot>();
        snap->ecg1 = ramp(0, 4000, 10, 3);
        chart.setGraphID("ECG");
        chart.setSeriesIds({"ecg1"});
        chart.setTotalTime(5000);
        chart.setSnapshot(SnapshotHandle(snap));
        chart.setColors({Qt::red});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        (void)window.grabWindow();
        // grabWindow forces a frame. The first frame runs one pass, and a second frame without
        // changes runs none.
        QCOMPARE(chart.updatePassCount(), 1);
        (void)window.grabWindow();
        QCOMPARE(chart.updatePassCount(), 1);
        chart.setLineThickness(2);
        chart.setLineThickness(3);
        (void)window.grabWindow();
        // Two thickness changes before one frame are merged into a single pass, and the plot
        // rectangle is then laid out.
        QCOMPARE(chart.updatePassCount(), 2);
        QCOMPARE(chart.frame().plotRect.isEmpty(), false);
        QCOMPARE(chart.backgroundColor, QColor(Qt::white));

        // A change of appearance restyles the surface in the next pass.
        chart.setDarkAppearance(true);
        (void)window.grabWindow();
        // Dark appearance: background and area fill turn black, and tick labels turn white.
        QCOMPARE(chart.updatePassCount(), 3);
        QCOMPARE(chart.backgroundColor, QColor(Qt::black));
        QCOMPARE(chart.renderableSeriesAreaFillStyle.color, QColor(Qt::black));
        QCOMPARE(chart.xAxes[0]->tickLabelStyle.textColor.rgb(), QColor(Qt::white).rgb());
    }
};

int main(int argc, char *argv[])
{
    // Clock labels are local times: fix the zone before anything reads it.
    qputenv("TZ", "UTC");
    // tzset makes the C library's local-time functions read the new TZ at once, before any chart
    // formats a clock label.
    tzset();
    // QGuiApplication rather than QCoreApplication, because the item test opens a QQuickWindow.
    QGuiApplication app(argc, argv);
    TestUniversalChart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_universalchart.moc"
