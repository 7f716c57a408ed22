#pragma once

// The chart component's logic as plain C++: set-up of a surface for a chart value, its styling,
// the live update pass (windowing, gap breaking, y-range smoothing, x range, clock labels, marker
// and phase annotations, R-peak overlay) and teardown. It writes the kit's surface model, which
// tests read back without a window; UniversalChart (the Qt Quick item) drives it once per frame.

#include "ChartKit.h"
#include "ChartMarkerStyle.h"
#include "ChartRenderSnapshot.h"
#include "ClockTimeLabelFormatter.h"
#include "Records.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// Everything a pane passes for one chart. Series and markers are views into a snapshot the
// caller keeps alive for the pass.
struct UniversalChartModel
{
    double renderBackfillSeconds = 1.25;
    double renderFrontfillSeconds = 0.25;
    double yExpandAlpha = 0.5;
    double yShrinkAlpha = 0.05;
    double ySnapFraction = 0.01;
    std::uint32_t xscale = 0; // window start, device ms
    QString graphID;
    bool movingGraphWindow = false;
    std::vector<std::span<const DataBlock>> data;
    // Per series: a gap threshold (s) of its own, else the chart's rule. Beat series (one point
    // per beat) need a longer one than the signal they are drawn over.
    std::vector<std::optional<double>> seriesGapThresholds;
    std::span<const I_block> graphDataI;
    std::uint32_t totalTime = 0; // window length, ms
    std::vector<QColor> colors;
    std::function<double(double)> yValueCalculation; // empty: identity
    // Per series: a transform of its own (each signal in its own unit); an empty or missing one
    // falls back to yValueCalculation.
    std::vector<std::function<double(double)>> seriesTransforms;
    double lineThickness = 1.0;
    int viewportResetToken = 0;
    std::optional<std::uint32_t> clockReferenceTime;
    // The R peaks of the published snapshot (drawn on "ECG" only).
    std::span<const IBII> rPeaks;
    // The stream time the frame shows (device ms): nothing after it is drawn, so a sweep ends at
    // it. None: up to the newest sample of each series.
    std::optional<std::uint32_t> displayTime;

    double transform(double v) const { return yValueCalculation ? yValueCalculation(v) : v; }
    // The transform that draws series i (empty: identity).
    const std::function<double(double)> &transformOf(std::size_t i) const
    {
        return i < seriesTransforms.size() && seriesTransforms[i] ? seriesTransforms[i] : yValueCalculation;
    }
};

struct UniversalChartCoordinator
{
    std::optional<QString> lastGraphID;
    int lastSeriesCount = 0;
    int lastResetToken = 0;
    float lastLineThickness = -1.0f;
    std::map<QString, DoubleRange> yDisplayRanges;
    std::map<QString, DoubleRange> yTargetRanges;
    std::shared_ptr<ClockTimeLabelFormatter> clockFormatter;
    std::optional<double> recordingStartEpoch; // Unix seconds of stream time 0
    std::optional<bool> lastDarkAppearance;    // appearance last applied to the surface
    std::optional<bool> configuredMovingWindow; // window mode the surface was set up for
};

// The adaptive colours of the light and dark appearance.
struct ChartPalette
{
    bool dark = false;
    QColor background() const { return dark ? QColor(Qt::black) : QColor(Qt::white); }
    QColor majorGrid() const;
    QColor minorGrid() const;
    QColor tickLabel() const;
};

// Per-graph rules chosen by exact graph id.
struct GraphRules
{
    double gapThreshold = 0.5;
    bool relative = false;       // drawn relative to the first finite value
    bool ecgLimits = false;      // values above 100 or below -30 are not drawn
    bool rPeakOverlay = false;
    bool zeroIsGap = false;      // "IBI" in a moving window
};
GraphRules graphRules(const QString &graphID);

// Rebuilds axes and series: one x axis, one y axis and one line series per input series and,
// for "ECG", the R-peak scatter series after them. No annotations.
void configureSurface(ChartSurfaceModel &surface, UniversalChartCoordinator &coordinator,
                      const UniversalChartModel &chart, const ChartPalette &palette);
// Background, plot-area fill and border.
void applySurfaceStyle(ChartSurfaceModel &surface, const ChartPalette &palette);
// Re-colours grid lines and tick labels of every axis for the palette.
void applyAxisStyle(ChartSurfaceModel &surface, const ChartPalette &palette);
// True when the surface has to be set up again for this chart value: the number of line series
// or the window mode changed.
bool needsConfigure(const ChartSurfaceModel &surface, const UniversalChartCoordinator &coordinator,
                    const UniversalChartModel &chart);
// Clears annotations, series and axes.
void dismantleSurface(ChartSurfaceModel &surface);

// One smoothing step from the shown range towards the target.
DoubleRange blendRange(const DoubleRange &current, const DoubleRange &target, const UniversalChartModel &chart);

// Leaves out of the chart value everything after its display time (series, markers and R peaks)
// and then the display time itself. `markers` holds the markers kept; the value's marker view
// points into it.
void cutAtDisplayTime(UniversalChartModel &chart, std::vector<I_block> &markers);

// A sweep shows the last window of each series up to its newest sample; the store keeps a lead
// before it. Cuts every series to that window (the samples from its newest time less the window
// on) and the markers and R peaks to the window of the newest series, so that nothing of the lead
// lands on the current lap. Moving windows are left alone. `markers` holds the markers kept; the
// value's marker view points into it.
void cutToSweepWindow(UniversalChartModel &chart, std::vector<I_block> &markers);
// True when cutToSweepWindow would leave anything out.
bool reachesBeforeSweepWindow(const UniversalChartModel &chart);

// The update pass. nowUnixSeconds is the wall clock for the clock labels. Run it inside an
// UpdateSuspender so the pass costs one redraw.
void updateChart(ChartSurfaceModel &surface, UniversalChartCoordinator &coordinator, const UniversalChartModel &chart,
                 double nowUnixSeconds, const ChartMarkerStyleLookup &markerStyle = chartMarkerStyleLookup());

// Marker lines with labels and phase bands, appended to the surface's annotations.
void drawAnnotations(const UniversalChartModel &chart, ChartSurfaceModel &surface, double wS, double wE,
                     const ChartMarkerStyleLookup &markerStyle = chartMarkerStyleLookup());
// The x up to which open phases are drawn (moving windows only).
std::optional<double> openPhaseReferenceX(const UniversalChartModel &chart, double wS, double wE);

} // namespace qv
