/*
 * Turns a chart value (UniversalChartModel) into the axes, series and annotations of a
 * ChartSurfaceModel. graphRules gives each graph id its gap threshold and flags. configureSurface
 * builds one x axis plus one y axis and one line per series, with a scatter for "ECG";
 * needsConfigure tells when that layout no longer fits. updateChart cuts the value at its display
 * time and to the sweep window when needed. updatePass then fills each line with windowed points,
 * moves y ranges toward their targets, sets the x range and clock offset, and draws marker lines,
 * phase bands and R peaks. The coordinator carries state from pass to pass.
 */
#include "UniversalChartModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// NaN y values are the gaps that break a line.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kEcg = QStringLiteral("ECG");
// The first series' y axis: configureSurface names the y axes "0", "1", … by series index, so the
// R-peak scatter and all annotations use the first series' scale.
const QString kFirstAxis = QStringLiteral("0");

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// The platform's greys: gray, light gray and dark gray.
const QColor kGray = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
const QColor kLightGray = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
const QColor kDarkGray = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);

SolidPenStyle pen(const QColor &color, float thickness) { return SolidPenStyle{color, thickness, true}; }

// Counts line series only, so the ECG scatter is not compared against data.size().
std::size_t lineSeriesCount(const ChartSurfaceModel &surface)
{
    std::size_t n = 0;
    for (const auto &s : surface.renderableSeries)
        n += dynamic_cast<const FastLineRenderableSeries *>(s.get()) != nullptr;
    return n;
}

bool hasScatterSeries(const ChartSurfaceModel &surface)
{
    for (const auto &s : surface.renderableSeries) {
        if (dynamic_cast<const XyScatterRenderableSeries *>(s.get()))
            return true;
    }
    return false;
}

bool isRelativeGraph(const QString &id)
{
    // These graphs are drawn relative to their first finite value in the window.
    return id == QLatin1String("Elevation") || id == QLatin1String("elevation") || id == QLatin1String("Relative Altitude");
}

} // namespace

QColor ChartPalette::majorGrid() const { return withAlpha(dark ? kLightGray : kGray, 0.28); }
QColor ChartPalette::minorGrid() const { return withAlpha(dark ? kDarkGray : kLightGray, 0.2); }
QColor ChartPalette::tickLabel() const { return withAlpha(dark ? QColor(Qt::white) : QColor(Qt::black), 0.92); }

GraphRules graphRules(const QString &id)
{
    GraphRules r;
    // Matching is exact and case-sensitive, hence both spellings of each id.
    static const QStringList slow{"battery", "Battery", "P_air", "P_Air", "Elevation", "elevation", "g", "G"};
    if (slow.contains(id)) {
        // Thresholds are seconds between consecutive samples: with 0.15, samples 200 ms apart get
        // a break between them.
        r.gapThreshold = 5.0;
    } else if (id == QLatin1String("ECG") || id == QLatin1String("Breathing")) {
        r.gapThreshold = 0.15;
    } else if (id == QLatin1String("IBI") || id == QLatin1String("HeartRate") || id == QLatin1String("HRV")) {
        r.gapThreshold = 3.0;
    } else {
        r.gapThreshold = 0.5;
    }
    r.relative = isRelativeGraph(id);
    r.ecgLimits = id == kEcg;
    r.rPeakOverlay = id == kEcg;
    // Tested only in moving-window mode, in buildSeriesPoints.
    r.zeroIsGap = id == QLatin1String("IBI");
    return r;
}

void applySurfaceStyle(ChartSurfaceModel &surface, const ChartPalette &palette)
{
    surface.backgroundColor = palette.background();
    surface.renderableSeriesAreaFillStyle = SolidBrushStyle{palette.background()};
    surface.renderableSeriesAreaBorderStyle = transparentPen();
    surface.invalidateElement();
}

void applyAxisStyle(ChartSurfaceModel &surface, const ChartPalette &palette)
{
    // Restyles the existing axes in place without rebuilding them, for an appearance change.
    auto restyle = [&](NumericAxis &axis) {
        axis.majorGridLineStyle = pen(palette.majorGrid(), 0.5f);
        axis.minorGridLineStyle = pen(palette.minorGrid(), 0.3f);
        axis.tickLabelStyle = FontStyle{10.0f, palette.tickLabel()};
    };
    for (const auto &a : surface.xAxes)
        restyle(*a);
    for (const auto &a : surface.yAxes)
        restyle(*a);
    surface.invalidateElement();
}

void configureSurface(ChartSurfaceModel &surface, UniversalChartCoordinator &coordinator,
                      const UniversalChartModel &chart, const ChartPalette &palette)
{
    // Starts from an empty surface. The coordinator's ranges, keyed by axis id, survive the
    // rebuild.
    surface.xAxes.clear();
    surface.yAxes.clear();
    surface.renderableSeries.clear();
    surface.annotations.clear();

    auto styled = [&](NumericAxis &axis) {
        axis.autoRange = AutoRange::Never;
        axis.drawLabels = true;
        axis.drawMajorBands = false;
        axis.drawMajorTicks = true;
        axis.drawMinorTicks = true;
        axis.majorGridLineStyle = pen(palette.majorGrid(), 0.5f);
        axis.minorGridLineStyle = pen(palette.minorGrid(), 0.3f);
        axis.tickLabelStyle = FontStyle{10.0f, palette.tickLabel()};
    };

    auto xAxis = std::make_shared<NumericAxis>();
    styled(*xAxis);
    xAxis->axisAlignment = AxisAlignment::Bottom;
    xAxis->drawMajorGridLines = true;
    xAxis->drawMinorGridLines = true;
    if (chart.movingGraphWindow) {
        // Kept in the coordinator so that each pass can set its wall-clock offset; only moving
        // windows get clock labels.
        coordinator.clockFormatter = std::make_shared<ClockTimeLabelFormatter>();
        xAxis->labelProvider = std::make_shared<NumericLabelProvider>(coordinator.clockFormatter);
    }
    surface.xAxes.add(xAxis);

    for (std::size_t i = 0; i < chart.data.size(); ++i) {
        const QString id = QString::number(i);
        auto yAxis = std::make_shared<NumericAxis>();
        styled(*yAxis);
        yAxis->axisId = id;
        // Axes alternate sides: series 0 on the left, 1 on the right, 2 on the left.
        yAxis->axisAlignment = i % 2 == 0 ? AxisAlignment::Left : AxisAlignment::Right;
        yAxis->drawMajorGridLines = false;
        yAxis->drawMinorGridLines = false;
        yAxis->growBy = DoubleRange(0.06, 0.06);
        // The starting range. Until a pass stores a display range for this axis, updatePass blends
        // from this one.
        yAxis->visibleRange = DoubleRange(0, 200);
        surface.yAxes.add(yAxis);

        auto data = std::make_shared<XyDataSeries>();
        data->acceptsUnsortedData = true;
        // Only sweep mode sets a FIFO capacity.
        if (!chart.movingGraphWindow)
            data->fifoCapacity = 20000;
        auto line = std::make_shared<FastLineRenderableSeries>();
        line->dataSeries = data;
        line->yAxisId = id;
        // Without a valid colour the stroke stays unset here; updatePass then takes the colour of
        // the default series stroke.
        if (i < chart.colors.size() && chart.colors[i].isValid())
            line->strokeStyle = SolidPenStyle{chart.colors[i], float(chart.lineThickness), true};
        surface.renderableSeries.add(line);
    }

    // Added after every line, so it sits at index data.size(), where drawRPeaks looks for it.
    if (chart.graphID == kEcg) {
        auto data = std::make_shared<XyDataSeries>();
        data->acceptsUnsortedData = true;
        auto marker = std::make_shared<EllipsePointMarker>();
        marker->width = marker->height = 5;
        marker->fillStyle = SolidBrushStyle{QColor(255, 0, 0)};
        marker->strokeStyle = SolidPenStyle{QColor(200, 0, 0), 2.5f, true};
        auto scatter = std::make_shared<XyScatterRenderableSeries>();
        scatter->dataSeries = data;
        scatter->pointMarker = marker;
        scatter->yAxisId = kFirstAxis;
        surface.renderableSeries.add(scatter);
    }
    // Recorded for needsConfigure.
    coordinator.configuredMovingWindow = chart.movingGraphWindow;
}

bool needsConfigure(const ChartSurfaceModel &surface, const UniversalChartCoordinator &coordinator,
                    const UniversalChartModel &chart)
{
    // A surface with two lines and the ECG scatter passes this test against a two-series chart.
    if (lineSeriesCount(surface) != chart.data.size())
        return true;
    // A switch into or out of "ECG" with an unchanged line count still needs the scatter series
    // added or removed.
    if (hasScatterSeries(surface) != (chart.graphID == kEcg))
        return true;
    // The window mode decides the x labels and the FIFO capacity of the data series.
    return coordinator.configuredMovingWindow != chart.movingGraphWindow;
}

void dismantleSurface(ChartSurfaceModel &surface)
{
    surface.annotations.clear();
    surface.renderableSeries.clear();
    surface.xAxes.clear();
    surface.yAxes.clear();
}

// Each edge moves a fraction of the way toward the target: by yExpandAlpha when it moves outward
// and by yShrinkAlpha when it moves inward. Once both edges are within tolerance, the target
// itself is returned. With current [0,10], target [-2,8], alphas 0.5/0.05 and snap 0.01: min goes
// to -1 and max to 9.9. The error 1 + 1.9 exceeds the tolerance 0.1, so [-1, 9.9] is returned.
DoubleRange blendRange(const DoubleRange &current, const DoubleRange &target, const UniversalChartModel &chart)
{
    const double tolerance = std::max(chart.ySnapFraction, 0.0001) * std::max(target.span(), 0.0001);
    const double minAlpha = target.min < current.min ? chart.yExpandAlpha : chart.yShrinkAlpha;
    const double maxAlpha = current.max < target.max ? chart.yExpandAlpha : chart.yShrinkAlpha;
    const double newMin = current.min + minAlpha * (target.min - current.min);
    const double newMax = current.max + maxAlpha * (target.max - current.max);
    if (std::abs(newMin - target.min) + std::abs(newMax - target.max) <= tolerance)
        return target;
    return DoubleRange(newMin, newMax);
}

namespace {

// Steps 4.5 to 4.9 of the pass for one series: the samples in the window as x and y.
// Also gives the lowest and highest finite y (lo > hi when there is none).
void buildSeriesPoints(const UniversalChartModel &chart, std::span<const DataBlock> series,
                       const std::function<double(double)> &valueTransform, double wS, double wE,
                       double threshold, const GraphRules &rules, std::vector<double> &xs, std::vector<double> &ys,
                       double &lo, double &hi)
{
    // Preset to +inf/-inf, so an early return leaves lo > hi, which updatePass reads as no range.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    lo = low;
    hi = high;
    xs.clear();
    ys.clear();
    const std::int64_t total = chart.totalTime;
    std::span<const DataBlock> kept;
    if (chart.movingGraphWindow) {
        // A window of 10–15 s with backfill 1.25 and frontfill 0.25 keeps samples from 8.75 s to
        // 15.25 s, and the start is clamped at 0.
        const double lo = std::max(0.0, wS - chart.renderBackfillSeconds);
        const double hi = wE + chart.renderFrontfillSeconds;
        // Series come in time order, so the window is one contiguous stretch.
        auto b = std::partition_point(series.begin(), series.end(), [&](const DataBlock &d) { return d.time / 1000.0 < lo; });
        auto e = std::partition_point(b, series.end(), [&](const DataBlock &d) { return d.time / 1000.0 <= hi; });
        kept = std::span<const DataBlock>(b, e);
    } else {
        // The series is non-empty here because updatePass skips empty series. Sweep mode keeps the
        // last totalTime ms: last 12000 with total 5000 keeps the times from 7000 on.
        const std::int64_t last = series.back().time;
        if (last < total) {
            kept = series;
        } else {
            const std::int64_t from = last - total;
            auto b = std::partition_point(series.begin(), series.end(),
                                          [&](const DataBlock &d) { return std::int64_t(d.time) < from; });
            kept = std::span<const DataBlock>(b, series.end());
        }
    }
    if (kept.empty())
        return;

    xs.reserve(kept.size());
    ys.reserve(kept.size());
    // Compared in milliseconds: one multiplication here instead of a division per sample.
    const double thresholdMs = threshold * 1000.0;
    // With no transform, values are drawn as they are, with no call per sample.
    const bool identity = !valueTransform;
    auto transform = [&](double v) { return identity ? v : valueTransform(v); };
    // The previous sample time in ms; the first sample gets one a millisecond before it. Kept as a
    // signed 64-bit number so a first sample at time 0 has no position on the sweep.
    std::int64_t prevMs = std::int64_t(kept.front().time) - 1;
    // totalTime is non-zero here, because updatePass returns earlier on 0.
    const std::uint32_t total32 = chart.totalTime;
    // Sweep positions follow the samples forward, so one remainder serves for the whole run.
    std::uint32_t pos = kept.front().time % total32;
    // A first sample at time 0 has prevMs -1, so it gets no previous sweep x (0.0) and the wrap
    // test skips it.
    double prevSweepX = prevMs >= 0 ? double(std::uint32_t(prevMs) % total32) / 1000.0 : 0.0;
    for (const DataBlock &d : kept) {
        const std::int64_t t = d.time;
        const std::int64_t step = t - prevMs;
        // With threshold 0.15 (150 ms), samples at 1000 and 1200 ms make a 200 ms step, so the
        // second sample is a gap and the line breaks before it. The first sample's step is always
        // 1 ms.
        const bool timeGap = double(step) > thresholdMs;
        double x = 0, y = 0;
        if (chart.movingGraphWindow) {
            x = double(d.time) / 1000.0;
            if (timeGap || (rules.zeroIsGap && d.data == 0)) {
                y = kNaN;
            } else {
                y = transform(d.data);
                // In moving mode, a transform that yields a non-finite value falls back to the raw
                // value.
                if (!std::isfinite(y))
                    y = d.data;
            }
        } else {
            if (&d != &kept.front()) {
                // The step is added to the last position and wrapped; 64 bits hold the sum. With
                // total 5000, pos 4900 and step 200, the sum 5100 wraps to 100.
                const std::uint64_t advanced = std::uint64_t(pos) + std::uint64_t(step);
                pos = advanced < total32 ? std::uint32_t(advanced) : std::uint32_t(advanced % total32);
            }
            x = double(pos) / 1000.0;
            // The sweep wrapped round since the previous sample.
            const bool wrapped = prevMs >= 0 && x < prevSweepX - 0.1;
            // A drop in x of more than 0.1 s means the sweep wrapped. That sample becomes a gap,
            // so the line does not run back across the chart, e.g. from 4.9 s to 0.1 s.
            y = (timeGap || wrapped) ? kNaN : transform(d.data);
            prevSweepX = x;
        }
        if (std::isfinite(y)) {
            // ECG values above 100 or below -30 become gaps and leave the range untouched.
            if (rules.ecgLimits && (y > 100 || y < -30)) {
                y = kNaN;
            } else {
                low = y < low ? y : low;
                high = y > high ? y : high;
            }
        } else {
            y = kNaN; // an infinite value is a gap like NaN
        }
        xs.push_back(x);
        ys.push_back(y);
        prevMs = t;
    }

    if (rules.relative) {
        auto first = std::find_if(ys.begin(), ys.end(), [](double v) { return std::isfinite(v); });
        if (first != ys.end()) {
            // Elevations 250, 252 and 249 draw as 0, 2 and -1; lo and hi shift by the same base.
            const double base = *first;
            for (double &v : ys) {
                if (std::isfinite(v))
                    v -= base;
            }
            low -= base;
            high -= base;
        }
    }
    lo = low;
    hi = high;
}

void drawRPeaks(ChartSurfaceModel &surface, const UniversalChartModel &chart, double leadGapThreshold)
{
    const std::size_t n = chart.data.size();
    // Index n is the scatter that configureSurface adds after the n lines; the caller checks that
    // the surface holds more than n series.
    auto *scatter = dynamic_cast<XyScatterRenderableSeries *>(surface.renderableSeries[n]);
    if (!scatter || !scatter->dataSeries)
        return;
    scatter->dataSeries->clear();
    // With no peaks, no lead or no sweep length, the scatter stays empty.
    if (chart.rPeaks.empty() || n == 0 || chart.totalTime == 0)
        return;

    // Per 10 ms bucket of the sweep position: is the drawn ECG value there plausible, and the
    // time of the sample that said so (a later sample overwrites an earlier one).
    struct Bucket
    {
        signed char plausible = -1; // -1: no sample
        std::uint32_t time = 0;
    };
    const std::uint32_t total = chart.totalTime;
    // Kept from pass to pass: a 120 s sweep has 12,000 buckets, too many to allocate per frame.
    thread_local std::vector<Bucket> buckets;
    // A total of 5000 gives 502 buckets: positions 0–4999 fill buckets 0–499, and the extra
    // buckets keep b + 1 in range.
    buckets.assign(total / 10 + 2, Bucket{});
    // Where the lead's line runs through a position, its samples either side are at most its gap
    // threshold apart: the nearer one lies within half of it (in buckets of 10 ms).
    const std::uint32_t reach =
        std::uint32_t(std::clamp(std::ceil(leadGapThreshold * 50.0), 0.0, double(buckets.size())));
    // The peaks belong to the first lead: its transform judges the samples and draws the peaks.
    const std::function<double(double)> &lead = chart.transformOf(0);
    auto transform = [&](double v) { return lead ? lead(v) : v; };
    for (const DataBlock &d : chart.data[0]) {
        const double v = transform(d.data);
        Bucket &b = buckets[(d.time % total) / 10];
        // Plausible is narrower than the drawing limit: -30 to 70, while the line itself is drawn
        // up to 100.
        b.plausible = std::isfinite(v) && v >= -30 && v <= 70;
        b.time = d.time;
    }

    std::vector<double> xs, ys;
    xs.reserve(chart.rPeaks.size());
    ys.reserve(chart.rPeaks.size());
    for (const IBII &peak : chart.rPeaks) {
        const std::uint32_t pos = peak.time % total;
        const std::uint32_t b = pos / 10;
        const Bucket *hit = nullptr;
        // The peak's own bucket is tried first, then the next one.
        if (buckets[b].plausible >= 0)
            hit = &buckets[b];
        else if (b + 1 < buckets.size() && buckets[b + 1].plausible >= 0)
            hit = &buckets[b + 1];
        // A long window comes decimated: of a short stretch only its ends and extremes are left,
        // so the samples at the peak's position may be gone while the line is drawn through it.
        // Then the nearest sample either side within that reach judges it.
        for (std::uint32_t d = 1; !hit && d <= reach; ++d) {
            // Reach is half the gap threshold in buckets, rounded up: 0.15 s gives ceil(7.5) = 8
            // buckets, or 80 ms. The search tries the bucket before, then the one after, nearest
            // first; d <= b keeps the index from going below 0.
            if (d <= b && buckets[b - d].plausible >= 0)
                hit = &buckets[b - d];
            else if (b + 1 + d < buckets.size() && buckets[b + 1 + d].plausible >= 0)
                hit = &buckets[b + 1 + d];
        }
        // The peak is drawn only when its nearest sample is plausible.
        if (!hit || hit->plausible != 1)
            continue;
        // A sample more than 1999 ms from the peak belongs to another lap of the sweep at the same
        // position.
        if (std::abs(std::int64_t(peak.time) - std::int64_t(hit->time)) > 1999)
            continue;
        // The peak height is a raw ECG value: draw it as its lead is drawn.
        const double y = transform(peak.valueTop);
        if (!std::isfinite(y))
            continue;
        // x is the peak's sweep position in seconds, the same way the sweep lines place their
        // samples.
        xs.push_back(pos / 1000.0);
        ys.push_back(y);
    }
    if (!xs.empty())
        scatter->dataSeries->append(xs, ys);
}

} // namespace

// Keeps only what lies at or before displayTime and then clears it, so a second call does nothing.
// A display time of 12000 keeps the samples, peaks and markers at or before 12000. markers
// receives the kept markers only when some marker is later; otherwise graphDataI is left as it
// was.
void cutAtDisplayTime(UniversalChartModel &chart, std::vector<I_block> &markers)
{
    if (!chart.displayTime)
        return;
    const std::uint32_t shown = *chart.displayTime;
    chart.displayTime.reset();
    // Series and peaks come in time order: each keeps a leading stretch.
    for (std::span<const DataBlock> &series : chart.data)
        series = series.first(std::size_t(
            std::partition_point(series.begin(), series.end(), [&](const DataBlock &d) { return d.time <= shown; })
            - series.begin()));
    chart.rPeaks = chart.rPeaks.first(std::size_t(
        std::partition_point(chart.rPeaks.begin(), chart.rPeaks.end(), [&](const IBII &p) { return p.time <= shown; })
        - chart.rPeaks.begin()));
    if (std::none_of(chart.graphDataI.begin(), chart.graphDataI.end(), [&](const I_block &m) { return m.time > shown; }))
        return;
    markers.clear();
    for (const I_block &m : chart.graphDataI) {
        if (m.time <= shown)
            markers.push_back(m);
    }
    chart.graphDataI = markers;
}

namespace {

// The first time a sweep of `total` ms ending at `newest` shows: none when it shows everything.
std::optional<std::uint32_t> sweepFrom(std::uint32_t newest, std::uint32_t total)
{
    // Newest 12000 with total 5000 gives 7000; newest 3000 shows everything and gives none.
    if (newest < total)
        return std::nullopt;
    return newest - total;
}

// The latest last-sample time over the non-empty series; none when every series is empty.
std::optional<std::uint32_t> newestSample(const UniversalChartModel &chart)
{
    std::optional<std::uint32_t> newest;
    for (const std::span<const DataBlock> &series : chart.data) {
        if (!series.empty())
            newest = std::max(newest.value_or(0u), series.back().time);
    }
    return newest;
}

} // namespace

// True only in sweep mode, in two cases: a series starts before its own sweep start, or a marker
// or the first peak lies before the start measured from the newest sample of all series.
bool reachesBeforeSweepWindow(const UniversalChartModel &chart)
{
    if (chart.movingGraphWindow || chart.totalTime == 0)
        return false;
    for (const std::span<const DataBlock> &series : chart.data) {
        if (series.empty())
            continue;
        if (const auto from = sweepFrom(series.back().time, chart.totalTime); from && series.front().time < *from)
            return true;
    }
    const std::optional<std::uint32_t> newest = newestSample(chart);
    const std::optional<std::uint32_t> from = newest ? sweepFrom(*newest, chart.totalTime) : std::nullopt;
    if (!from)
        return false;
    return std::any_of(chart.graphDataI.begin(), chart.graphDataI.end(), [&](const I_block &m) { return m.time < *from; })
           || (!chart.rPeaks.empty() && chart.rPeaks.front().time < *from);
}

// Each series is cut from its own last sample, while markers and peaks are cut from the newest
// sample of all series. markers receives the kept markers only when at least one marker is
// dropped.
void cutToSweepWindow(UniversalChartModel &chart, std::vector<I_block> &markers)
{
    if (chart.movingGraphWindow || chart.totalTime == 0)
        return;
    // Series come in time order: each keeps a trailing stretch, as the pass would select it.
    for (std::span<const DataBlock> &series : chart.data) {
        if (series.empty())
            continue;
        if (const auto from = sweepFrom(series.back().time, chart.totalTime)) {
            const auto first = std::partition_point(series.begin(), series.end(),
                                                    [&](const DataBlock &d) { return d.time < *from; });
            series = series.last(std::size_t(series.end() - first));
        }
    }
    const std::optional<std::uint32_t> newest = newestSample(chart);
    const std::optional<std::uint32_t> from = newest ? sweepFrom(*newest, chart.totalTime) : std::nullopt;
    if (!from)
        return;
    const auto firstPeak = std::partition_point(chart.rPeaks.begin(), chart.rPeaks.end(),
                                                [&](const IBII &p) { return p.time < *from; });
    chart.rPeaks = chart.rPeaks.last(std::size_t(chart.rPeaks.end() - firstPeak));
    if (std::none_of(chart.graphDataI.begin(), chart.graphDataI.end(), [&](const I_block &m) { return m.time < *from; }))
        return;
    std::vector<I_block> kept;
    for (const I_block &m : chart.graphDataI) {
        if (m.time >= *from)
            kept.push_back(m);
    }
    markers.swap(kept);
    chart.graphDataI = markers;
}

namespace {
void updatePass(ChartSurfaceModel &surface, UniversalChartCoordinator &coordinator, const UniversalChartModel &chart,
                double nowUnixSeconds, const ChartMarkerStyleLookup &markerStyle);
} // namespace

void updateChart(ChartSurfaceModel &surface, UniversalChartCoordinator &coordinator, const UniversalChartModel &chart,
                 double nowUnixSeconds, const ChartMarkerStyleLookup &markerStyle)
{
    // The copy and the cuts are made only when needed; otherwise the pass reads the caller's value
    // unchanged.
    if (chart.displayTime || reachesBeforeSweepWindow(chart)) {
        UniversalChartModel cut = chart;
        std::vector<I_block> markers;
        // The display-time cut comes first, so the sweep window is measured from the newest shown
        // sample.
        cutAtDisplayTime(cut, markers);
        cutToSweepWindow(cut, markers);
        updatePass(surface, coordinator, cut, nowUnixSeconds, markerStyle);
        return;
    }
    updatePass(surface, coordinator, chart, nowUnixSeconds, markerStyle);
}

namespace {

void updatePass(ChartSurfaceModel &surface, UniversalChartCoordinator &coordinator, const UniversalChartModel &chart,
                double nowUnixSeconds, const ChartMarkerStyleLookup &markerStyle)
{
    const int seriesCount = int(chart.data.size());
    // 1. Window, in 64 bits so that a late window start cannot wrap.
    const double wS = chart.xscale / 1000.0;
    // xscale 4294967000 with totalTime 5000 sums past 32 bits; in 64 bits the window ends at
    // 4294972 s.
    const double wE = (std::uint64_t(chart.xscale) + chart.totalTime) / 1000.0;

    // 2. Reset test.
    const bool reset = !coordinator.lastGraphID || *coordinator.lastGraphID != chart.graphID
                       || coordinator.lastSeriesCount != seriesCount
                       || coordinator.lastResetToken != chart.viewportResetToken;
    // A first pass, another graph id, another series count or a new reset token drops the stored
    // ranges, so every axis jumps to its target, and lets the clock epoch be found again.
    if (reset) {
        coordinator.yDisplayRanges.clear();
        coordinator.yTargetRanges.clear();
        coordinator.recordingStartEpoch.reset();
    }
    coordinator.lastGraphID = chart.graphID;
    coordinator.lastSeriesCount = seriesCount;
    coordinator.lastResetToken = chart.viewportResetToken;

    // A window of no length draws nothing.
    if (chart.totalTime == 0) {
        // Every data series, the scatter included, is emptied; the axes keep their ranges.
        for (const auto &s : surface.renderableSeries) {
            if (s->dataSeries)
                s->dataSeries->clear();
        }
        surface.annotations.clear();
        return;
    }

    const GraphRules rules = graphRules(chart.graphID);
    const float width = float(chart.lineThickness);
    bool restyled = false;
    std::vector<QString> seen;

    // 4. Each series.
    for (int i = 0; i < seriesCount; ++i) {
        auto *line = dynamic_cast<FastLineRenderableSeries *>(surface.renderableSeries[std::size_t(i)]);
        NumericAxis *axis = surface.yAxes[std::size_t(i)];
        if (!line || !line->dataSeries || !axis)
            continue;
        // Ranges are keyed by axis id ("0", "1", …), which configureSurface sets from the series
        // index.
        const QString key = axis->axisId;
        seen.push_back(key);

        // Colour and width on every pass, so a series swapped for another takes its colour.
        const SolidPenStyle old = line->strokeStyle.value_or(defaultSeriesStroke());
        const bool given = std::size_t(i) < chart.colors.size() && chart.colors[std::size_t(i)].isValid();
        const QColor color = given ? chart.colors[std::size_t(i)] : old.color;
        // The recorded thickness moves only after the loop, and only when at least one line was
        // visited.
        if (width != coordinator.lastLineThickness)
            restyled = true;
        line->strokeStyle = SolidPenStyle{color, width, true};

        XyDataSeries &data = *line->dataSeries;
        std::vector<double> xs, ys;
        data.clearInto(xs, ys);
        const std::span<const DataBlock> series = chart.data[std::size_t(i)];
        if (series.empty())
            continue;
        // A series' own threshold wins over the graph's; the beat series from fillModel use this.
        const double threshold = std::size_t(i) < chart.seriesGapThresholds.size() && chart.seriesGapThresholds[std::size_t(i)]
                                     ? *chart.seriesGapThresholds[std::size_t(i)]
                                     : rules.gapThreshold;
        // 10. Target range from the finite values (found while building the points).
        double lo = 0, hi = 0;
        buildSeriesPoints(chart, series, chart.transformOf(std::size_t(i)), wS, wE, threshold, rules, xs, ys, lo, hi);
        if (xs.empty())
            continue;
        data.append(std::move(xs), std::move(ys));
        // With no finite value (hi < lo) or a span of 0.0001 or less, the axis keeps the range it
        // has.
        if (!(hi >= lo) || hi - lo <= 0.0001)
            continue;
        // The padding is 40% of the span, at least 0.05: lo 60 and hi 100 give [44, 116].
        const double pad = std::max(0.4 * (hi - lo), 0.05);
        const DoubleRange target(lo - pad, hi + pad);
        coordinator.yTargetRanges[key] = target;

        // 11, 12. Shown range: jump on a reset or a large change, else blend.
        auto shown = coordinator.yDisplayRanges.find(key);
        const DoubleRange current = shown != coordinator.yDisplayRanges.end() ? shown->second : axis->visibleRange;
        const double ts = std::max(target.span(), 0.0001);
        const double cs = std::max(current.span(), 0.0001);
        const double ratio = std::max(ts, cs) / std::max(std::min(ts, cs), 0.0001);
        const double drift = std::abs(target.centre() - current.centre());
        // The range jumps on a reset, when one span is over 4 times the other, or when the centres
        // are more than twice the larger span apart. For example, [0,10] against [100,110] drifts
        // by 100, which is over 20, so it jumps. Otherwise blendRange eases the range over several
        // passes.
        const DoubleRange next = (reset || ratio > 4 || drift > 2 * std::max(ts, cs)) ? target
                                                                                      : blendRange(current, target, chart);
        coordinator.yDisplayRanges[key] = next;
        axis->visibleRange = next;
    }
    if (restyled)
        coordinator.lastLineThickness = width;

    // 5. Forget the ranges of axes not met.
    auto unseen = [&](const auto &entry) { return std::find(seen.begin(), seen.end(), entry.first) == seen.end(); };
    // When the series count drops, the ranges of axes no longer present are dropped too.
    std::erase_if(coordinator.yDisplayRanges, unseen);
    std::erase_if(coordinator.yTargetRanges, unseen);

    // 6. X range and clock.
    if (NumericAxis *xAxis = surface.xAxes[0]) {
        xAxis->visibleRange = DoubleRange(wS, wE);
        if (chart.movingGraphWindow) {
            std::optional<double> reference;
            // A reference time of 0 counts as none; the newest non-zero last sample across the
            // series stands in for it.
            if (chart.clockReferenceTime && *chart.clockReferenceTime != 0) {
                reference = *chart.clockReferenceTime / 1000.0;
            } else {
                for (const auto &series : chart.data) {
                    if (!series.empty() && series.back().time != 0)
                        reference = std::max(reference.value_or(0.0), series.back().time / 1000.0);
                }
            }
            if (reference) {
                // now minus reference gives the wall time at stream time 0: now 5000 s with
                // reference 120 s gives 4880.
                const double epoch = nowUnixSeconds - *reference;
                // Within a second the old epoch stays, so the labels do not jitter.
                if (!coordinator.recordingStartEpoch || std::abs(*coordinator.recordingStartEpoch - epoch) > 1.0)
                    coordinator.recordingStartEpoch = epoch;
            }
            if (coordinator.recordingStartEpoch && coordinator.clockFormatter)
                coordinator.clockFormatter->wallClockOffset = *coordinator.recordingStartEpoch;
        }
    }

    // 7. Annotations.
    surface.annotations.clear();
    // Markers need at least one series, since they attach to axis "0".
    if (!chart.graphDataI.empty() && seriesCount > 0)
        drawAnnotations(chart, surface, wS, wE, markerStyle);

    // 8. R-peak overlay.
    if (rules.rPeakOverlay && surface.renderableSeries.count() > std::size_t(seriesCount))
        drawRPeaks(surface, chart,
                   !chart.seriesGapThresholds.empty() && chart.seriesGapThresholds[0] ? *chart.seriesGapThresholds[0]
                                                                                     : rules.gapThreshold);

    surface.invalidateElement();
}

} // namespace

// Moving windows only. The result is the x where open phases end: the newest sample, else the
// clock reference, clamped to the window. A window of 10–15 s with the newest sample at 17 s gives
// 15.
std::optional<double> openPhaseReferenceX(const UniversalChartModel &chart, double wS, double wE)
{
    if (!chart.movingGraphWindow)
        return std::nullopt;
    std::optional<std::uint32_t> newest;
    for (const auto &series : chart.data) {
        if (!series.empty())
            newest = std::max(newest.value_or(0u), series.back().time);
    }
    double x = 0;
    if (newest)
        x = *newest / 1000.0;
    else if (chart.clockReferenceTime)
        x = *chart.clockReferenceTime / 1000.0;
    else
        return std::nullopt;
    return std::min(std::max(x, wS), wE);
}

void drawAnnotations(const UniversalChartModel &chart, ChartSurfaceModel &surface, double wS, double wE,
                     const ChartMarkerStyleLookup &markerStyle)
{
    // markerX takes a remainder by totalTime in sweep mode, which then must be non-zero.
    if (!chart.movingGraphWindow && chart.totalTime == 0)
        return;
    struct PhaseEdge
    {
        double x;
        int phaseIndex;
    };
    // Keyed by the exact marker text, in the order the texts first appear.
    struct Edges
    {
        QString text;
        std::vector<PhaseEdge> edges;
    };
    // Phase markers with an even phaseIndex open a phase and odd ones close it; closer n pairs
    // with opener n - 1 of the same text.
    std::vector<Edges> openingEdges, closingEdges;
    auto listFor = [](std::vector<Edges> &table, const QString &text) -> std::vector<PhaseEdge> & {
        for (auto &e : table) {
            if (e.text == text)
                return e.edges;
        }
        table.push_back(Edges{text, {}});
        return table.back().edges;
    };
    auto find = [](const std::vector<Edges> &table, const QString &text) -> const std::vector<PhaseEdge> * {
        for (const auto &e : table) {
            if (e.text == text)
                return &e.edges;
        }
        return nullptr;
    };
    auto markerX = [&](std::uint32_t t) {
        // Moving windows use stream seconds; sweeps use the position within totalTime, so 12300 ms
        // with total 5000 gives 2.3.
        return chart.movingGraphWindow ? t / 1000.0 : double(t % chart.totalTime) / 1000.0;
    };

    std::optional<double> sweepStartX;
    // The sweep position of the first lead's first sample, where a closer with no opener starts
    // its band.
    if (!chart.movingGraphWindow && !chart.data.empty() && !chart.data.front().empty())
        sweepStartX = double(chart.data.front().front().time % chart.totalTime) / 1000.0;
    const std::optional<double> reference = openPhaseReferenceX(chart, wS, wE);

    for (const I_block &marker : chart.graphDataI) {
        const double x = markerX(marker.time);
        const ChartMarkerStyle style = markerStyle(marker.MarkerText);
        auto line = std::make_shared<VerticalLineAnnotation>();
        line->x1 = x;
        line->stroke = SolidPenStyle{withAlpha(style.color, 0.5), 3.0f, true};
        line->yAxisId = kFirstAxis;
        AnnotationLabel label;
        // Button markers draw a line with no label.
        label.text = marker.MarkerText == QLatin1String("Button") ? QString() : marker.MarkerText;
        label.fontStyle = FontStyle{10.0f, style.color};
        label.labelPlacement = LabelPlacement::TopRight;
        line->annotationLabels.push_back(label);
        surface.annotations.add(line);
        if (style.isPhase) {
            auto &table = marker.phaseIndex % 2 == 0 ? openingEdges : closingEdges;
            listFor(table, marker.MarkerText).push_back(PhaseEdge{x, marker.phaseIndex});
        }
    }

    struct BandStyle
    {
        SolidBrushStyle fill;
        SolidPenStyle border;
    };
    auto bandStyle = [&](const QString &text) {
        const ChartMarkerStyle style = markerStyle(text);
        return BandStyle{SolidBrushStyle{withAlpha(style.color, 0.12)}, SolidPenStyle{withAlpha(style.color, 0.25), 0.5f, true}};
    };
    auto band = [&](double a, double b, const BandStyle &s) {
        auto box = std::make_shared<BoxAnnotation>();
        box->x1 = a;
        box->x2 = b;
        // The band spans ±1,000,000 on axis "0", so it covers any visible y range.
        box->y1 = -1'000'000;
        box->y2 = 1'000'000;
        box->yAxisId = kFirstAxis;
        box->fillBrush = s.fill;
        box->borderPen = s.border;
        surface.annotations.add(box);
    };

    // Closed and orphaned phases.
    for (const Edges &closers : closingEdges) {
        const BandStyle s = bandStyle(closers.text);
        const std::vector<PhaseEdge> *openers = find(openingEdges, closers.text);
        for (const PhaseEdge &c : closers.edges) {
            const PhaseEdge *o = nullptr;
            if (openers) {
                for (const PhaseEdge &cand : *openers) {
                    if (cand.phaseIndex == c.phaseIndex - 1) {
                        o = &cand;
                        break;
                    }
                }
            }
            if (o) {
                // In sweep mode, an opener to the right of its closer means the phase wrapped.
                // With a sweep of 0–5 s, opener 4.2 and closer 0.8, the bands are 4.2–5 and 0–0.8.
                if (chart.movingGraphWindow || o->x <= c.x) {
                    if (o->x < c.x)
                        band(o->x, c.x, s);
                } else {
                    // The phase wraps past the end of the sweep.
                    if (o->x < wE)
                        band(o->x, wE, s);
                    if (wS < c.x)
                        band(wS, c.x, s);
                }
            } else if (chart.movingGraphWindow) {
                // The opener has left the window.
                if (wS < c.x)
                    band(wS, c.x, s);
            } else if (sweepStartX) {
                // A closer with no opener is banded from the sweep start, wrapping in the same way
                // when the start lies to its right.
                if (*sweepStartX < c.x) {
                    band(*sweepStartX, c.x, s);
                } else {
                    if (*sweepStartX < wE)
                        band(*sweepStartX, wE, s);
                    if (wS < c.x)
                        band(wS, c.x, s);
                }
            }
        }
    }

    // Open phases run up to the newest data (moving windows only).
    if (reference) {
        // reference exists only for moving windows, so sweeps draw no open phases.
        for (const Edges &openers : openingEdges) {
            const BandStyle s = bandStyle(openers.text);
            const std::vector<PhaseEdge> *closers = find(closingEdges, openers.text);
            for (const PhaseEdge &o : openers.edges) {
                bool closed = false;
                if (closers) {
                    // The phase counts as closed when the same text has a closer with the next
                    // index.
                    for (const PhaseEdge &c : *closers)
                        closed = closed || c.phaseIndex == o.phaseIndex + 1;
                }
                if (closed)
                    continue;
                // An opener before the window is clipped to the window's start; a start at or past
                // the reference draws nothing.
                const double start = o.x <= wS ? wS : o.x;
                if (start < *reference)
                    band(start, *reference, s);
            }
        }
    }
}

} // namespace qv
