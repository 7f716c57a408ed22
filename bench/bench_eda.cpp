// Cost of one frame of the EDA charts screen on the main thread: the view model taking a new
// snapshot, then each card chart's update pass and geometry, for the All preset (five cards,
// 13 series of 12,000 points) with and without the analysis sheet's two charts. The baseline is
// one moving chart of one 12,000-point series in the same run.

#include "ChartGeometry.h"
#include "ChartSurface.h"
#include "EdaChartsViewModel.h"
#include "Preferences.h"
#include "UniversalChartModel.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace qv;

namespace {

// The stream time of the newest sample in every snapshot, in milliseconds like the block times
// below, so each series ends exactly here.
constexpr std::uint32_t kEnd = 3'600'000;
constexpr std::size_t kPoints = 12000;

std::vector<DataBlock> signal(double amplitude, double phase)
{
    // 12,000 points over the 20 min window (one per 100 ms).
    std::vector<DataBlock> out(kPoints);
    // The first point is placed so the last lands on kEnd: 3,600,000 − 11,999 × 100 = 2,400,100,
    // and i = 11,999 gives 2,400,100 + 1,199,900 = 3,600,000.
    const std::uint32_t start = kEnd - std::uint32_t(kPoints - 1) * 100;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double t = double(i) / 10.0;
        // The value swings between 0.5 and 2.5 times the amplitude, so it never reaches zero; t is
        // in seconds, so the sine repeats about every 21 s.
        out[i] = DataBlock{start + std::uint32_t(i) * 100, amplitude * (1.5 + std::sin(t * 0.3 + phase))};
    }
    return out;
}

std::shared_ptr<ChartRenderSnapshot> edaSnapshot(double phase)
{
    auto s = std::make_shared<ChartRenderSnapshot>();
    s->recordingStartTime = 0;
    s->latestStreamTime = kEnd;
    double amplitude = 1.0;
    // Each of the twelve series gets the next amplitude, 1 through 12, so no two share a scale.
    for (SeriesId id : {SeriesId::edaScl, SeriesId::edaConductanceTotal, SeriesId::edaConductanceReal,
                        SeriesId::edaConductanceImag, SeriesId::edaQuality, SeriesId::edaGamma2,
                        SeriesId::edaConductanceRatio, SeriesId::edaGFastUs, SeriesId::edaLockinMag,
                        SeriesId::edaLockinPhasic, SeriesId::edaGInphase, SeriesId::edaPhiDeg})
        s->series(id) = signal(amplitude++, phase);
    return s;
}

// One chart as a card draws it: the card's visible series of the current snapshot.
struct CardChart
{
    const EdaCardModel *card = nullptr;
    ChartSurfaceModel surface;
    UniversalChartCoordinator coordinator;
    ChartFrame geometry;
    QSizeF size;
    double thickness = 1;

    // Builds a fresh chart model from the view model's window and the card's series on every call.
    // It reconfigures the surface only when needsConfigure asks for it, then updates the surface
    // and lays out the geometry.
    void frame(const EdaChartsViewModel &vm, const ChartRenderSnapshot &snap, double now)
    {
        UniversalChartModel m;
        m.graphID = card->graphID();
        m.movingGraphWindow = true;
        m.xscale = std::uint32_t(vm.windowStart());
        m.totalTime = std::uint32_t(vm.totalTime());
        m.clockReferenceTime = std::uint32_t(vm.clockReferenceTime());
        for (const QString &name : card->seriesIds())
            m.data.emplace_back(snap.series(*seriesIdFromName(name)));
        // One gap threshold per series, so this list stays as long as the data list.
        m.seriesGapThresholds.resize(m.data.size());
        for (const QVariant &c : card->colors())
            m.colors.push_back(c.value<QColor>());
        m.graphDataI = snap.markersSlow;
        m.lineThickness = thickness;
        {
            // The braces end the batch before buildChartFrame reads the surface.
            UpdateSuspender batch(surface);
            if (needsConfigure(surface, coordinator, m))
                configureSurface(surface, coordinator, m, ChartPalette{});
            updateChart(surface, coordinator, m, now);
        }
        buildChartFrame(geometry, surface, size, ChartSurface::measureText);
        benchmark::DoNotOptimize(geometry.plot.data());
    }
};

void runEdaFrames(benchmark::State &state, bool analysis)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
    // The preset is written before the view model is given the store.
    prefs.setValue(QStringLiteral("eda.chartPreset.profile.edaVorn"), QStringLiteral("All"));
    PlotScaleSettings window(PlotScaleSettings::slowChoices(), 1200);
    EdaChartsViewModel vm;
    vm.setPlotScale(&window);
    vm.setPreferenceStore(&prefs);
    vm.setActive(true);

    // There are two extra slots after the cards for the analysis sheet's primary and compare
    // charts; the loop below fills only the card slots.
    std::vector<CardChart> charts(vm.cards()->cards().size() + (analysis ? 2 : 0));
    for (std::size_t i = 0; i < vm.cards()->cards().size(); ++i) {
        charts[i].card = vm.cards()->cards()[i];
        charts[i].size = QSizeF(1000, vm.cardChartHeight());
    }
    if (analysis) {
        // The sheet is opened before its primary and secondary cards and sizes are read.
        vm.expandChart(QStringLiteral("conductance"));
        CardChart &primary = charts[charts.size() - 2], &compare = charts[charts.size() - 1];
        primary.card = vm.primaryCard();
        primary.size = QSizeF(1000, vm.primaryChartHeight());
        primary.thickness = vm.primaryLineThickness();
        compare.card = vm.secondaryCard();
        compare.size = QSizeF(1000, vm.secondaryChartHeight());
        compare.thickness = vm.secondaryLineThickness();
    }
    // Two snapshots taken in turn, as published frames replace each other.
    const std::shared_ptr<const ChartRenderSnapshot> snaps[2] = {edaSnapshot(0.0), edaSnapshot(0.1)};
    // Advanced by 1/30 s per iteration, the pace of a 30-frames-per-second screen.
    double now = 1'700'000'000.0;
    int n = 0;
    auto frame = [&] {
        // n++ % 2 alternates between the two snapshots, 0, 1, 0, 1, so every frame shows a new
        // snapshot.
        const auto &snap = snaps[n++ % 2];
        vm.showSnapshot(snap);
        for (CardChart &c : charts)
            c.frame(vm, *snap, now);
    };
    // First-time configuration and buffer allocation happen here, outside the timed loop.
    frame(); // sets the surfaces up and allocates their buffers
    for (auto _ : state) {
        now += 1.0 / 30;
        frame();
    }
    // The counter covers the analysis charts too, so the run with the analysis sheet reports more
    // series.
    std::size_t series = 0;
    for (const CardChart &c : charts)
        series += std::size_t(c.card->seriesIds().size());
    state.counters["series"] = double(series);
}

} // namespace

// Baseline: one moving chart of one 12,000-point series.
static void BM_OneMovingChart(benchmark::State &state)
{
    const auto snap = edaSnapshot(0.0);
    ChartSurfaceModel surface;
    UniversalChartCoordinator coordinator;
    ChartFrame geometry;
    // The model is built once; only the clock changes between iterations.
    UniversalChartModel m;
    m.graphID = QStringLiteral("EDA-SCL");
    m.movingGraphWindow = true;
    m.totalTime = 1200000;
    // 3,600,000 − 1,200,000 = 2,400,000, a 20-minute window ending at kEnd. The first point, at
    // 2,400,100, falls just inside it.
    m.xscale = kEnd - m.totalTime;
    m.data = {snap->edaScl};
    m.colors = {Qt::blue};
    double now = 1'700'000'000.0;
    for (auto _ : state) {
        now += 1.0 / 30;
        {
            UpdateSuspender batch(surface);
            if (needsConfigure(surface, coordinator, m))
                configureSurface(surface, coordinator, m, ChartPalette{});
            updateChart(surface, coordinator, m, now);
        }
        buildChartFrame(geometry, surface, QSizeF(1000, 180), ChartSurface::measureText);
        benchmark::DoNotOptimize(geometry.plot.data());
    }
}
BENCHMARK(BM_OneMovingChart)->Unit(benchmark::kMillisecond);

static void BM_EdaAllPreset(benchmark::State &state) { runEdaFrames(state, false); }
BENCHMARK(BM_EdaAllPreset)->Unit(benchmark::kMillisecond);

static void BM_EdaAllPresetWithAnalysis(benchmark::State &state) { runEdaFrames(state, true); }
BENCHMARK(BM_EdaAllPresetWithAnalysis)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, because the platform plugin is chosen then.
    // Offscreen lets the text measuring run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
