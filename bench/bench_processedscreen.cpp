// Cost of one frame of the processed data screen as the app draws it on a tablet: the ECG sweep
// at 12,000 points, the five moving charts on the 1200 s window, the participant header with a
// picture; the whole screen (models, bindings, polish with every chart's update pass) on the main
// thread, then sync and render on OpenGL through QQuickRenderControl. Each frame publishes a new
// snapshot. Run it on a display with OpenGL (xvfb-run gives Mesa llvmpipe).

#include "BeatPulse.h"
#include "IBI.h"
#include "ImageModel.h"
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
constexpr std::uint32_t kFastStep = 10;  // ms: 12,000 ECG points fill the 120 s window
constexpr std::uint32_t kSlowStep = 100; // ms: 12,000 slow points fill the 1200 s window
constexpr std::uint32_t kBeatStep = 800; // ms: 1,500 beats in 1200 s

std::vector<DataBlock> wave(std::uint32_t end, std::size_t count, std::uint32_t step, double scale, int seed)
{
    std::vector<DataBlock> series(count);
    const std::uint32_t start = end - std::uint32_t(count - 1) * step;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) * step / 1000.0;
        series[i] = DataBlock{start + std::uint32_t(i) * step,
                              scale * (std::sin(t * 1.3 + seed) + 0.3 * std::sin(t * 11.0 + seed * 3))};
    }
    return series;
}

// The worst case the processed charts draw, ending at `end`: the ECG at 12,000 points, the slow
// series at 12,000 points and the beat series over the 1200 s window, R peaks and markers.
std::shared_ptr<const ChartRenderSnapshot> worstCaseSnapshot(std::uint32_t end)
{
    auto s = std::make_shared<ChartRenderSnapshot>();
    s->ecg1 = wave(end, kPoints, kFastStep, 10000.0, 1);
    s->respSlow = wave(end, kPoints, kSlowStep, 3000.0, 2);
    s->sclSlow = wave(end, kPoints, kSlowStep, 400.0, 3);
    const std::size_t beats = 1200000 / kBeatStep;
    s->rPeakHeights = wave(end, beats, kBeatStep, 1500.0, 4);
    s->ibiIntervals = wave(end, beats, kBeatStep, 80.0, 5);
    for (auto &b : s->ibiIntervals)
        b.data += 800.0;
    s->heartRate = wave(end, beats, kBeatStep, 5.0, 6);
    for (auto &b : s->heartRate)
        b.data += 72.0;
    s->hrv = wave(end, beats, kBeatStep, 10.0, 7);
    for (auto &b : s->hrv)
        b.data += 40.0;
    for (std::uint32_t t = end - 120000; t < end; t += kBeatStep)
        s->graphDataPeaks.push_back(IBII{t, kBeatStep, 12000});
    for (int i = 0; i < 20; ++i) {
        s->markersFast.push_back(I_block{end - 120000 + std::uint32_t(i) * 6000, QStringLiteral("Marker %1").arg(i), 0});
        s->markersSlow.push_back(I_block{end - 1200000 + std::uint32_t(i) * 60000, QStringLiteral("Marker %1").arg(i), 0});
    }
    s->recordingStartTime = 1000;
    s->latestStreamTime = end;
    return s;
}

// The screen on a render control, with the app's device service on simulated recorders.
struct Screen : ChartScreenFrames
{
    PlotScaleSettings fastScale{PlotScaleSettings::fastChoices(), 120};
    PlotScaleSettings slowScale{PlotScaleSettings::slowChoices(), 1200};
    LineWidthSettings lineWidth;
    ImageModel images;
    IBI ibi;
    BeatPulse pulse{ibi};

    Screen(bool everyChart, bool withData)
    {
        pulse.setScheduler(&scheduler);
        if (everyChart) {
            service.editPlotSelectionSlow([](SignalTable &t) {
                for (auto &row : t)
                    row.second.visible = true;
            });
            DeviceCapabilities caps;
            caps.hasSCL = true;
            service.setDeviceCapabilities(caps);
        }
        QImage picture(1024, 768, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 110));
        images.setRunPicture(picture);
        const QSize size(1180, 820);
        if (!view.load(size, QUrl(QStringLiteral("qrc:/QorView/charts/ProcessedDataView.qml")),
                       {{QStringLiteral("service"), QVariant::fromValue(&service)},
                        {QStringLiteral("preferenceStore"), QVariant::fromValue(&preferences)},
                        {QStringLiteral("scheduler"), QVariant::fromValue(static_cast<Scheduler *>(&scheduler))},
                        {QStringLiteral("fastPlotScale"), QVariant::fromValue(&fastScale)},
                        {QStringLiteral("slowPlotScale"), QVariant::fromValue(&slowScale)},
                        {QStringLiteral("lineWidth"), QVariant::fromValue(&lineWidth)},
                        {QStringLiteral("imageModel"), QVariant::fromValue(&images)},
                        {QStringLiteral("sharedIbi"), QVariant::fromValue(&ibi)},
                        {QStringLiteral("beatPulse"), QVariant::fromValue(&pulse)}}))
            return;
        fillSnapshots(withData, worstCaseSnapshot);
        ok = true;
    }
    ~Screen() { view.close(); }
};

void runScreen(benchmark::State &state, bool everyChart, bool withData = true)
{
    Screen screen(everyChart, withData);
    timeScreenFrames(state, screen);
}

} // namespace

// Every chart shown: the ECG, breathing with R-peak heights, interval, heart rate, variability and
// skin conductance, beside the participant header.
static void BM_ProcessedScreenEveryChart(benchmark::State &state) { runScreen(state, true); }
BENCHMARK(BM_ProcessedScreenEveryChart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The selection the app starts with: ECG, breathing and heart rate.
static void BM_ProcessedScreenDefaultSelection(benchmark::State &state) { runScreen(state, false); }
BENCHMARK(BM_ProcessedScreenDefaultSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: every chart selected but an empty snapshot (nothing drawn).
static void BM_ProcessedScreenNoData(benchmark::State &state) { runScreen(state, true, false); }
BENCHMARK(BM_ProcessedScreenNoData)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
