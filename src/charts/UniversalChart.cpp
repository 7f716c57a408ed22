/*
 * Keeps a live chart's inputs as item properties and redraws them only in the polish step. Each
 * setter stores through assign, so a repeated value changes nothing. A real change sets the dirty
 * flag, emits chartChanged and asks for a polish while the item is visible; a chart that becomes
 * visible again with inputs pending asks then. Each dirty polish runs one pass: the fields are
 * written into the reused pass model, the model is cut at the display time, the surface is
 * restyled and reconfigured only as needed, and updateChart draws with the coordinator's state.
 */
#include "UniversalChart.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// A QML number as device milliseconds: rounded and kept inside the unsigned 32-bit range.
std::uint32_t toDeviceMs(double ms)
{
    // Non-finite, zero and negative inputs all give 0. Any other value is rounded and capped, so
    // 1234.6 gives 1235 and 5e9 gives 4294967295.
    if (!std::isfinite(ms) || ms <= 0)
        return 0;
    return static_cast<std::uint32_t>(std::min(std::round(ms), double(std::numeric_limits<std::uint32_t>::max())));
}

template <class T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

UniversalChart::UniversalChart(QQuickItem *parent) : ChartSurface(parent)
{
    m_wallClock = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
}

UniversalChart::~UniversalChart()
{
    // Left suspended: an item on its way out asks for no more frames.
    suspendUpdates();
    dismantleSurface(*this);
}

void UniversalChart::inputChanged()
{
    // The flag stays set while the item is hidden, so the pass it asks for runs when itemChange
    // sees the item shown again.
    m_inputsDirty = true;
    emit chartChanged();
    if (isVisible())
        polish();
}

void UniversalChart::itemChange(ItemChange change, const ItemChangeData &value)
{
    ChartSurface::itemChange(change, value);
    // Only the switch to visible with inputs pending asks for a polish; a chart shown again with
    // nothing changed keeps its last drawing.
    if (change == ItemVisibleHasChanged && value.boolValue && m_inputsDirty)
        polish();
}

// Each generated setter stores the value and calls inputChanged only when the value differs from
// the stored one.
#define QV_CHART_SETTER(Name, field, Type)          \
    void UniversalChart::Name(Type v)               \
    {                                               \
        if (assign(field, v))                       \
            inputChanged();                         \
    }
QV_CHART_SETTER(setRenderBackfillSeconds, m_backfill, double)
QV_CHART_SETTER(setRenderFrontfillSeconds, m_frontfill, double)
QV_CHART_SETTER(setYExpandAlpha, m_expand, double)
QV_CHART_SETTER(setYShrinkAlpha, m_shrink, double)
QV_CHART_SETTER(setYSnapFraction, m_snap, double)
QV_CHART_SETTER(setGraphID, m_graphID, const QString &)
QV_CHART_SETTER(setMovingGraphWindow, m_moving, bool)
QV_CHART_SETTER(setSnapshot, m_snapshot, const SnapshotHandle &)
QV_CHART_SETTER(setTrendSource, m_trendSource, const EdaSummaryHandle &)
QV_CHART_SETTER(setSeriesIds, m_seriesIds, const QStringList &)
QV_CHART_SETTER(setMarkerSource, m_markerSource, MarkerSource)
QV_CHART_SETTER(setColors, m_colors, const QList<QColor> &)
QV_CHART_SETTER(setValueScale, m_valueScale, double)
QV_CHART_SETTER(setValueOffset, m_valueOffset, double)
QV_CHART_SETTER(setLineThickness, m_lineThickness, double)
QV_CHART_SETTER(setViewportResetToken, m_resetToken, int)
QV_CHART_SETTER(setDarkAppearance, m_dark, bool)
QV_CHART_SETTER(setSeriesTransforms, m_seriesTransforms, const SeriesTransforms &)
#undef QV_CHART_SETTER

QVariantList UniversalChart::colorValues() const
{
    QVariantList out;
    for (const QColor &c : m_colors)
        out << QVariant::fromValue(c);
    return out;
}

void UniversalChart::setColorValues(const QVariantList &values)
{
    QList<QColor> colors;
    // A value that cannot become a colour becomes an invalid QColor in its place, so later colours
    // stay with their series. An invalid colour leaves that line's existing colour.
    for (const QVariant &v : values)
        colors << (v.canConvert<QColor>() ? v.value<QColor>() : QColor());
    setColors(colors);
}

void UniversalChart::setXscale(double ms)
{
    // The stored value is the rounded device value, so 1000.2 after 1000.4 compares equal (both
    // are 1000) and asks for no pass.
    if (assign(m_xscale, double(toDeviceMs(ms))))
        inputChanged();
}

void UniversalChart::setTotalTime(double ms)
{
    if (assign(m_totalTime, double(toDeviceMs(ms))))
        inputChanged();
}

void UniversalChart::setClockReferenceTime(double ms)
{
    // Negative or non-finite input is stored as -1, which fillModel passes on as no reference.
    const double value = std::isfinite(ms) && ms >= 0 ? double(toDeviceMs(ms)) : -1.0;
    if (assign(m_clockReference, value))
        inputChanged();
}

void UniversalChart::setDisplayTime(double ms)
{
    const double value = std::isfinite(ms) && ms >= 0 ? double(toDeviceMs(ms)) : -1.0;
    if (assign(m_displayTime, value))
        inputChanged();
}

void UniversalChart::setValueTransform(std::function<double(double)> transform)
{
    // Functions cannot be compared, so every call marks the inputs changed.
    m_customTransform = std::move(transform);
    inputChanged();
}

void UniversalChart::setWallClock(std::function<double()> clock)
{
    // The clock is not an input, so setting it starts no pass; the new clock is read at the next
    // pass.
    m_wallClock = std::move(clock);
}

int UniversalChart::seriesPointCount(int index) const
{
    const auto *series = index >= 0 ? renderableSeries[std::size_t(index)] : nullptr;
    return series && series->dataSeries ? int(series->dataSeries->count()) : -1;
}

UniversalChartModel UniversalChart::currentModel() const
{
    UniversalChartModel m;
    fillModel(m);
    return m;
}

void UniversalChart::fillModel(UniversalChartModel &m) const
{
    // Written over the last pass's value: its vectors keep their buffers.
    m.renderBackfillSeconds = m_backfill;
    m.renderFrontfillSeconds = m_frontfill;
    m.yExpandAlpha = m_expand;
    m.yShrinkAlpha = m_shrink;
    m.ySnapFraction = m_snap;
    m.xscale = toDeviceMs(m_xscale);
    m.totalTime = toDeviceMs(m_totalTime);
    m.graphID = m_graphID;
    m.movingGraphWindow = m_moving;
    const ChartRenderSnapshot &snap = *m_snapshot.snapshot();
    // Beat series have one point per beat: they break only where beats are missing, whatever
    // the threshold of the signal they share the chart with.
    const double beatThreshold = std::max(graphRules(m_graphID).gapThreshold, 3.0);
    m.data.clear();
    m.seriesGapThresholds.clear();
    // Each name adds one data entry and one threshold, so data, thresholds and colours stay
    // aligned by index.
    for (const QString &name : m_seriesIds) {
        const std::optional<SeriesId> id = seriesIdFromName(name);
        if (id) {
            m.data.emplace_back(snap.series(*id));
            // On an ECG chart (threshold 0.15), beat series break only at gaps over 3 s; on a
            // battery chart (5.0) they keep 5.
            m.seriesGapThresholds.push_back(isBeatSeries(*id) ? std::optional<double>(beatThreshold) : std::nullopt);
        } else if (const std::vector<DataBlock> *trend =
                       m_trendSource.summary() ? edaTrend(*m_trendSource.summary(), name) : nullptr) {
            m.data.emplace_back(*trend);
            m.seriesGapThresholds.push_back(std::nullopt);
        } else {
            // Unknown names keep their place, so colours stay with their series.
            m.data.emplace_back();
            m.seriesGapThresholds.push_back(std::nullopt);
        }
    }
    // Cleared first, so MarkerSource::None draws no markers.
    m.graphDataI = {};
    if (m_markerSource == MarkerSource::Fast)
        m.graphDataI = snap.markersFast;
    else if (m_markerSource == MarkerSource::Slow)
        m.graphDataI = snap.markersSlow;
    m.colors.assign(m_colors.begin(), m_colors.end());
    if (m_customTransform) {
        m.yValueCalculation = m_customTransform;
    } else if (m_valueScale != 1 || m_valueOffset != 0) {
        const double scale = m_valueScale, offset = m_valueOffset;
        // With scale 2 and offset -1, raw 3 draws at 4. The identity pair leaves no function, so
        // no transform is called per sample.
        m.yValueCalculation = [scale, offset](double v) { return (v + offset) * scale; };
    } else {
        m.yValueCalculation = nullptr;
    }
    m.seriesTransforms = m_seriesTransforms.list();
    m.lineThickness = m_lineThickness;
    m.viewportResetToken = m_resetToken;
    m.clockReferenceTime.reset();
    if (m_clockReference >= 0)
        m.clockReferenceTime = toDeviceMs(m_clockReference);
    m.rPeaks = snap.graphDataPeaks;
    m.displayTime.reset();
    if (m_displayTime >= 0)
        m.displayTime = toDeviceMs(m_displayTime);
}

void UniversalChart::componentComplete()
{
    ChartSurface::componentComplete();
    // The dirty flag starts set, so the first visible polish runs the first pass.
    polish();
}

void UniversalChart::updatePolish()
{
    if (m_inputsDirty && isVisible()) {
        // Cleared before the pass, so an input changed during the pass marks the chart dirty
        // again.
        m_inputsDirty = false;
        runUpdatePass();
    }
    ChartSurface::updatePolish();
}

void UniversalChart::runUpdatePass()
{
    // Keeps the snapshot alive while the model's views point into it.
    const SnapshotHandle held = m_snapshot;
    const EdaSummaryHandle heldTrends = m_trendSource;
    // The chart value of this pass, cut at the display time in place.
    UniversalChartModel &model = m_passModel;
    fillModel(model);
    // This clears displayTime, so updateChart does not cut at it a second time. m_shownMarkers
    // receives the kept markers only when some marker lies after the display time.
    cutAtDisplayTime(model, m_shownMarkers);
    const ChartPalette palette{m_dark};
    UpdateSuspender batch(*this);
    // Styles are applied on the first pass and afterwards only when the appearance flips;
    // configureSurface styles the axes it builds itself.
    if (!m_coordinator.lastDarkAppearance || *m_coordinator.lastDarkAppearance != m_dark) {
        applySurfaceStyle(*this, palette);
        applyAxisStyle(*this, palette);
        m_coordinator.lastDarkAppearance = m_dark;
    }
    // The surface is rebuilt only when the line count, the ECG scatter or the window mode no
    // longer fits; otherwise its axes, series and ranges carry over.
    if (needsConfigure(*this, m_coordinator, model))
        configureSurface(*this, m_coordinator, model, palette);
    updateChart(*this, m_coordinator, model, m_wallClock(), chartMarkerStyleLookup());
    ++m_passCount;
}

} // namespace qv
