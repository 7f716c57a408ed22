// Cost of one frame of the raw data screen as the app draws it: the whole screen (pane models,
// bindings, polish with every chart's update pass) on the main thread, then sync and render on
// OpenGL through QQuickRenderControl. Each frame publishes a new snapshot. Run it on a display
// with OpenGL (xvfb-run gives Mesa llvmpipe).

#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "SignalTables.h"

#include <QQmlExtensionPlugin>

#include "ScreenFrames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {

constexpr std::size_t kPoints = 12000;
constexpr std::uint32_t kStep = 10; // ms: 12,000 points fill the 120 s window

// A snapshot with every raw series at 12,000 points ending at `end`, R peaks and markers.
std::shared_ptr<const ChartRenderSnapshot> worstCaseSnapshot(std::uint32_t end)
{
    auto s = std::make_shared<ChartRenderSnapshot>();
    const std::uint32_t start = end - std::uint32_t(kPoints - 1) * kStep;
    for (int id = int(SeriesId::ecg1); id <= int(SeriesId::battery); ++id) {
        std::vector<DataBlock> &series = s->series(SeriesId(id));
        series.resize(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i) {
            const double t = double(i) * kStep / 1000.0;
            series[i] = DataBlock{start + std::uint32_t(i) * kStep,
                                  10000.0 * (std::sin(t * 7.1 + id) + 0.3 * std::sin(t * 53.0 + id * 3))};
        }
    }
    for (std::uint32_t t = start; t < end; t += 800)
        s->graphDataPeaks.push_back(IBII{t, 800, 12000});
    for (int i = 0; i < 20; ++i)
        s->markersFast.push_back(I_block{start + std::uint32_t(i) * 6000, QStringLiteral("Marker %1").arg(i), 0});
    s->latestStreamTime = end;
    return s;
}

// The screen on a render control, with the app's device service on simulated recorders.
struct Screen : ChartScreenFrames
{
    PlotScaleSettings plotScale{PlotScaleSettings::fastChoices(), 120};
    LineWidthSettings lineWidth;

    Screen(bool everyPane, bool withData)
    {
        if (everyPane) {
            service.editPlotSelection([](SignalTable &t) {
                for (auto &row : t)
                    row.second.visible = true;
            });
            DeviceCapabilities caps;
            caps.hasSCL = caps.hasVSource = true;
            service.setDeviceCapabilities(caps);
        }
        const QSize size(1180, 1400);
        if (!view.load(size, QUrl(QStringLiteral("qrc:/QorView/charts/RawDataView.qml")),
                       {{QStringLiteral("service"), QVariant::fromValue(&service)},
                        {QStringLiteral("plotScale"), QVariant::fromValue(&plotScale)},
                        {QStringLiteral("lineWidth"), QVariant::fromValue(&lineWidth)}}))
            return;
        fillSnapshots(withData, worstCaseSnapshot);
        ok = true;
    }
    ~Screen() { view.close(); }
};

void runScreen(benchmark::State &state, bool everyPane, bool withData = true)
{
    Screen screen(everyPane, withData);
    timeScreenFrames(state, screen);
}

} // namespace

// Every pane shown: 12 charts, 23 series of 12,000 points each.
static void BM_RawScreenEveryPane(benchmark::State &state) { runScreen(state, true); }
BENCHMARK(BM_RawScreenEveryPane)->Unit(benchmark::kMillisecond)->UseRealTime();

// The selection the app starts with: ECG1, Z0 and ax (3 charts).
static void BM_RawScreenDefaultSelection(benchmark::State &state) { runScreen(state, false); }
BENCHMARK(BM_RawScreenDefaultSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the screen with every pane selected but an empty snapshot (nothing drawn).
static void BM_RawScreenNoData(benchmark::State &state) { runScreen(state, true, false); }
BENCHMARK(BM_RawScreenNoData)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
