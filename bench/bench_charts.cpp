// Cost of one chart frame on the main thread: the update pass of every chart on a screen plus
// the geometry the layer builds from it (reduction, triangles, labels), without the GPU upload.

#include "ChartGeometry.h"
#include "ChartSurface.h"
#include "Decimation.h"
#include "UniversalChartModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

using namespace qv;

namespace {

// A synthetic signal of n points, step ms apart, ending at `end`.
std::vector<DataBlock> signal(std::size_t n, std::uint32_t step, std::uint32_t end, double amplitude, double phase)
{
    std::vector<DataBlock> out(n);
    const std::uint32_t start = end - std::uint32_t(n - 1) * step;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) * step / 1000.0;
        out[i] = DataBlock{start + std::uint32_t(i) * step,
                           amplitude * (std::sin(t * 7.1 + phase) + 0.3 * std::sin(t * 53.0 + phase * 3))};
    }
    return out;
}

struct Chart
{
    std::vector<std::vector<DataBlock>> series;
    UniversalChartModel model;
    ChartSurfaceModel surface;
    UniversalChartCoordinator coordinator;
    QSizeF size;
    ChartFrame geometry;
    std::size_t vertices = 0;

    void frame(double now)
    {
        model.data.assign(series.begin(), series.end());
        {
            UpdateSuspender batch(surface);
            if (needsConfigure(surface, coordinator, model))
                configureSurface(surface, coordinator, model, ChartPalette{});
            updateChart(surface, coordinator, model, now);
        }
        buildChartFrame(geometry, surface, size, ChartSurface::measureText);
        const ChartFrame &f = geometry;
        vertices = f.plot.size() + f.background.size() + f.overlay.size();
        benchmark::DoNotOptimize(f.plot.data());
    }
};

std::unique_ptr<Chart> sweepChart(const QString &graph, int seriesCount, std::uint32_t end, QSizeF size)
{
    auto c = std::make_unique<Chart>();
    // Worst case: the 120 s window, each series cut down to 12,000 points (one per 10 ms).
    for (int i = 0; i < seriesCount; ++i)
        c->series.push_back(signal(12000, 10, end, 1000.0 * (i + 1), i * 0.7));
    c->model.graphID = graph;
    c->model.movingGraphWindow = false;
    c->model.totalTime = 120000;
    c->model.colors = {Qt::red, Qt::green, Qt::blue};
    c->model.yValueCalculation = [](double v) { return v / 1000.0; };
    c->size = size;
    return c;
}

std::unique_ptr<Chart> movingChart(const QString &graph, std::size_t points, std::uint32_t step, std::uint32_t end,
                                   QSizeF size)
{
    auto c = std::make_unique<Chart>();
    c->series.push_back(signal(points, step, end, 5.0, 0.3));
    c->model.graphID = graph;
    c->model.movingGraphWindow = true;
    c->model.totalTime = 1200000; // the 20 min window
    c->model.xscale = end - c->model.totalTime;
    c->model.colors = {Qt::blue};
    c->size = size;
    return c;
}

void runFrames(benchmark::State &state, std::vector<std::unique_ptr<Chart>> &charts)
{
    double now = 1'700'000'000.0;
    // The first frame sets the surfaces up and allocates their buffers; live frames reuse them.
    for (auto &c : charts)
        c->frame(now);
    for (auto _ : state) {
        now += 1.0 / 30;
        for (auto &c : charts)
            c->frame(now);
    }
    std::size_t vertices = 0, points = 0;
    for (auto &c : charts) {
        vertices += c->vertices;
        for (const auto &s : c->series)
            points += s.size();
    }
    state.counters["points"] = double(points);
    state.counters["vertices"] = double(vertices);
}

} // namespace

// The raw screen at its worst: 12 charts with 23 series of 12,000 points.
static void BM_RawScreenWorstCase(benchmark::State &state)
{
    const std::uint32_t end = 3'600'000;
    const QSizeF size(1000, 160);
    const std::vector<std::pair<QString, int>> panes{{"ECG", 2}, {"Z0", 3}, {"V", 1}, {"SCL", 1}, {"a", 3},
                                                     {"φ", 3},   {"g", 3},  {"P_Air", 1}, {"Elevation", 1},
                                                     {"T", 3},   {"Tickdiff_ADC", 1}, {"battery", 1}};
    std::vector<std::unique_ptr<Chart>> charts;
    for (const auto &[graph, n] : panes)
        charts.push_back(sweepChart(graph, n, end, size));
    runFrames(state, charts);
}
BENCHMARK(BM_RawScreenWorstCase)->Unit(benchmark::kMillisecond);

// The processed screen: one ECG sweep of 12,000 points and five moving charts of about 11,000.
static void BM_ProcessedScreen(benchmark::State &state)
{
    const std::uint32_t end = 3'600'000;
    const QSizeF size(1000, 200);
    std::vector<std::unique_ptr<Chart>> charts;
    charts.push_back(sweepChart("ECG", 1, end, size));
    for (const char *graph : {"Breathing", "IBI", "HeartRate", "HRV", "SCL"})
        charts.push_back(movingChart(graph, 11000, 100, end, size));
    runFrames(state, charts);
}
BENCHMARK(BM_ProcessedScreen)->Unit(benchmark::kMillisecond);

// 200 markers on one moving chart, 50 of them phase pairs making 50 bands.
static void BM_MarkersAndBands(benchmark::State &state)
{
    const std::uint32_t end = 3'600'000;
    auto chart = movingChart("HeartRate", 11000, 100, end, QSizeF(1000, 200));
    static std::vector<I_block> markers;
    markers.clear();
    const std::uint32_t start = chart->model.xscale;
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t t = start + std::uint32_t(i) * 5900;
        if (i < 100)
            markers.push_back(I_block{t, QStringLiteral("Phase %1").arg(i / 2), i % 2});
        else
            markers.push_back(I_block{t, QStringLiteral("Marker %1").arg(i), 0});
    }
    chart->model.graphDataI = markers;
    const ChartMarkerStyleLookup lookup = [](const QString &text) {
        return ChartMarkerStyle{QColor(0, 120, 200), text.startsWith(QLatin1String("Phase"))};
    };
    setChartMarkerStyleLookup(lookup);
    std::vector<std::unique_ptr<Chart>> charts;
    charts.push_back(std::move(chart));
    runFrames(state, charts);
    state.counters["annotations"] = double(charts.front()->surface.annotations.count());
    setChartMarkerStyleLookup({});
}
BENCHMARK(BM_MarkersAndBands)->Unit(benchmark::kMillisecond);

namespace {

// A sweep chart as the live panes draw it: two line series of 480 points over about 940 pixels;
// each frame drops the oldest points and appends as many new ones, about 10 pixels' worth. The
// gap ahead of the sweep and the wrap are NaN entries.
struct SweepFrames
{
    static constexpr int kRound = 480; // points a sweep
    std::vector<double> xs, ys, ys2;
    ChartSurfaceModel model;
    std::shared_ptr<XyDataSeries> first = std::make_shared<XyDataSeries>();
    std::shared_ptr<XyDataSeries> second = std::make_shared<XyDataSeries>();
    ChartFrame frame;
    int from = 0;

    SweepFrames()
    {
        for (int i = 0; i < 40 * kRound; ++i) {
            const int at = i % kRound;
            const bool gap = at < 3;
            xs.push_back(gap ? std::nan("") : at * (10.0 / kRound));
            ys.push_back(gap ? std::nan("") : std::sin(i * 0.13) + 0.3 * std::sin(i * 1.1));
            ys2.push_back(gap ? std::nan("") : std::cos(i * 0.07) + 0.2 * std::sin(i * 2.3));
        }
        auto x = std::make_shared<NumericAxis>();
        x->visibleRange = DoubleRange(0, 10);
        auto y = std::make_shared<NumericAxis>();
        y->axisId = QStringLiteral("0");
        y->visibleRange = DoubleRange(-1.5, 1.5);
        y->drawMajorGridLines = y->drawMinorGridLines = false;
        model.xAxes.add(x);
        model.yAxes.add(y);
        for (const auto &data : {first, second}) {
            auto line = std::make_shared<FastLineRenderableSeries>();
            line->dataSeries = data;
            line->yAxisId = QStringLiteral("0");
            model.renderableSeries.add(line);
        }
    }
    void advance()
    {
        from += 5; // 5 points of 480 over ~940 pixels: about 10 pixels
        if (from + kRound > int(xs.size()))
            from = 0;
        const auto part = [&](const std::vector<double> &v) {
            return std::span<const double>(v).subspan(std::size_t(from), std::size_t(kRound));
        };
        first->clear();
        first->append(part(xs), part(ys));
        second->clear();
        second->append(part(xs), part(ys2));
    }
    void build() { buildChartFrame(frame, model, QSizeF(1000, 160), ChartSurface::measureText); }
};

void runSweep(benchmark::State &state, bool reuse)
{
    SweepFrames s;
    for (int i = 0; i < 3; ++i) {
        s.advance();
        s.build();
    }
    for (auto _ : state) {
        s.advance();
        if (!reuse)
            s.frame.cache.forgetLines();
        s.build();
        benchmark::DoNotOptimize(s.frame.plot.data());
    }
    state.counters["vertices"] = double(s.frame.plot.size());
}

} // namespace

// Successive frames of a sweep chart: the line series copy what they share with the last frame.
static void BM_SweepFramesReused(benchmark::State &state) { runSweep(state, true); }
BENCHMARK(BM_SweepFramesReused)->Unit(benchmark::kMicrosecond);

// The same frames with every line series built afresh (the baseline).
static void BM_SweepFramesAfresh(benchmark::State &state) { runSweep(state, false); }
BENCHMARK(BM_SweepFramesAfresh)->Unit(benchmark::kMicrosecond);

namespace {

// The ECG sweep of the raw screen, frame after frame as the app draws it live: the A records of
// the window and its one-second lead at the recorder's rate (100 a second), moved on by five
// records (1/21 s) a frame; both leads decimated into lists kept from the last frame, the chart's
// update pass with its R-peak dots, and the geometry. A full 120 s window passes the snapshot's
// point limit and draws reduced series; a 5 s window is drawn whole.
struct EcgSweepFrames
{
    std::vector<A_block> records;
    std::vector<IBII> peaks;
    std::size_t windowRecords;
    std::size_t first = 0;
    std::vector<DataBlock> ecg1, ecg2;
    Chart chart;

    explicit EcgSweepFrames(int seconds) : windowRecords(std::size_t(seconds + 1) * 100)
    {
        const std::size_t n = windowRecords + 5 * 400;
        records.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            A_block &a = records[i];
            a.time = std::uint32_t(2'000'003 + 10 * i);
            const std::size_t beat = i % 83;
            a.filterdECG1 = (beat == 0 ? 50.0 : beat == 1 ? 20.0 : 0.0) + std::sin(double(i) * 0.7);
            a.filterdECG2 = 0.8 * a.filterdECG1;
            if (beat == 3)
                peaks.push_back(IBII{a.time, 830, 50.4});
        }
        chart.model.graphID = QStringLiteral("ECG");
        chart.model.movingGraphWindow = false;
        chart.model.totalTime = std::uint32_t(seconds) * 1000;
        chart.model.colors = {Qt::red, Qt::green};
        chart.size = QSizeF(1000, 160);
    }
    void frame(double now)
    {
        first += 5;
        if (first + windowRecords > records.size())
            first = 0;
        const std::span<const A_block> window(records.data() + first, windowRecords);
        decimateFieldsInto(window, kSnapshotMaxPoints, {&ecg2, &ecg1}, snapshotField::ecg2, snapshotField::ecg1);
        const auto from = std::lower_bound(peaks.begin(), peaks.end(), window.front().time,
                                           [](const IBII &p, std::uint32_t t) { return p.time < t; });
        const auto to = std::upper_bound(peaks.begin(), peaks.end(), window.back().time,
                                         [](std::uint32_t t, const IBII &p) { return t < p.time; });
        chart.model.rPeaks = std::span<const IBII>(from, to);
        chart.series = {};
        chart.model.data = {ecg1, ecg2};
        {
            UpdateSuspender batch(chart.surface);
            if (needsConfigure(chart.surface, chart.coordinator, chart.model))
                configureSurface(chart.surface, chart.coordinator, chart.model, ChartPalette{});
            updateChart(chart.surface, chart.coordinator, chart.model, now);
        }
        buildChartFrame(chart.geometry, chart.surface, chart.size, ChartSurface::measureText);
        benchmark::DoNotOptimize(chart.geometry.plot.data());
    }
};

} // namespace

// Frames of the full 120 s ECG sweep; ratioTo5sWindow compares them with frames of the 5 s
// sweep, timed in the same run (the fastest of several rounds of each, taken in turn).
static void BM_FullEcgSweepFrames(benchmark::State &state)
{
    EcgSweepFrames full(120), brief(5);
    double now = 1'700'000'000.0;
    for (int i = 0; i < 10; ++i) {
        full.frame(now);
        brief.frame(now);
    }
    for (auto _ : state) {
        now += 1.0 / 21;
        full.frame(now);
    }
    double fullSeconds = 1e9, briefSeconds = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i)
            full.frame(now += 1.0 / 21);
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i)
            brief.frame(now += 1.0 / 21);
        const auto t2 = std::chrono::steady_clock::now();
        fullSeconds = std::min(fullSeconds, std::chrono::duration<double>(t1 - t0).count());
        briefSeconds = std::min(briefSeconds, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratioTo5sWindow"] = fullSeconds / briefSeconds;
    state.counters["points"] = double(full.ecg1.size());
}
BENCHMARK(BM_FullEcgSweepFrames)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
