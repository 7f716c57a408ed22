#pragma once

// The vocabulary every EDA view shares: the presets and the charts they show, the series of each
// chart, the readability packs, and the pure operations on stored orders, visible series, the
// chart window and the readability values. No storage and no screen here.

#include "ChartRenderSnapshot.h"
#include "Records.h"
#include "SystemColor.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace qv {

enum class EdaViewPreset { essential, advanced, all };
enum class EdaLayoutPresetKey { essential, advanced, all };
enum class EdaChartKind { scl, conductance, qualityFreq, lockinStability, electrical };
enum class EdaSeriesKey {
    scl, conductanceTotal, conductanceReal, conductanceImag, quality, gamma2,
    conductanceRatio, gFastUs, lockinMag, lockinPhasic, gInphase, phiDeg,
};
enum class EdaReadabilityPack { compact, balanced, focus };

// Every case of an enumeration, in its declared order.
template <class E>
std::span<const E> allCases();
template <>
std::span<const EdaViewPreset> allCases<EdaViewPreset>();
template <>
std::span<const EdaLayoutPresetKey> allCases<EdaLayoutPresetKey>();
template <>
std::span<const EdaChartKind> allCases<EdaChartKind>();
template <>
std::span<const EdaSeriesKey> allCases<EdaSeriesKey>();
template <>
std::span<const EdaReadabilityPack> allCases<EdaReadabilityPack>();

// The stored text of a case ("Essential", "essential", "qualityFreq", ...).
QString rawValue(EdaViewPreset v);
QString rawValue(EdaLayoutPresetKey v);
QString rawValue(EdaChartKind v);
QString rawValue(EdaSeriesKey v);
QString rawValue(EdaReadabilityPack v);

// The case whose raw value is exactly `text` (case-sensitive); nothing for any other text.
template <class E>
std::optional<E> fromRawValue(QStringView text)
{
    for (E e : allCases<E>()) {
        if (rawValue(e) == text)
            return e;
    }
    return std::nullopt;
}

// A preset and its layout key correspond case for case.
EdaLayoutPresetKey layoutKey(EdaViewPreset preset);
EdaViewPreset presetFor(EdaLayoutPresetKey key);
// The charts a preset shows, in their default order.
std::vector<EdaChartKind> presetCharts(EdaViewPreset preset);
inline std::vector<EdaChartKind> presetCharts(EdaLayoutPresetKey key) { return presetCharts(presetFor(key)); }

// The fixed look of a chart: card title and its colour, unit, subtitle, graph id, and the text
// shown when the chart has nothing to draw while metrics do arrive.
struct EdaChartInfo
{
    QString title;
    SystemColor titleColor;
    QString unit;
    QString subtitle;
    QString graphID;
    QString noMetricsText;
};
const EdaChartInfo &chartInfo(EdaChartKind chart);

// One series of one chart as the tables define it.
struct EdaSeriesEntry
{
    EdaSeriesKey key;
    const char *label;
    SystemColor color;
    SeriesId series; // the snapshot series it shows
};
std::span<const EdaSeriesEntry> seriesTable(EdaChartKind chart);
// The chart's series keys in drawing order (never empty).
std::vector<EdaSeriesKey> chartSeriesKeys(EdaChartKind chart);

// One series of one chart on one snapshot. `data` views the snapshot's own series (the caller
// keeps the snapshot alive while it uses the descriptor).
struct EdaChartSeriesDescriptor
{
    EdaSeriesKey key;
    QString label;
    SystemColor color;
    SeriesId series;
    std::span<const DataBlock> data;
};

using EdaSeriesKeySet = std::set<EdaSeriesKey>;

std::vector<EdaChartSeriesDescriptor> seriesDescriptors(EdaChartKind chart, const ChartRenderSnapshot &snapshot);
std::vector<EdaSeriesKey> seriesKeys(const std::vector<EdaChartSeriesDescriptor> &descriptors);
std::vector<SystemColor> seriesColors(const std::vector<EdaChartSeriesDescriptor> &descriptors);
std::vector<std::span<const DataBlock>> seriesDataArrays(const std::vector<EdaChartSeriesDescriptor> &descriptors);
struct EdaLegendEntry
{
    QString label;
    SystemColor color;
};
std::vector<EdaLegendEntry> seriesLegendEntries(const std::vector<EdaChartSeriesDescriptor> &descriptors);
std::vector<EdaChartSeriesDescriptor> visibleSeriesDescriptors(const EdaSeriesKeySet &visible,
                                                               const std::vector<EdaChartSeriesDescriptor> &descriptors);

// The user's chart order per preset; a preset without an entry uses its default order.
struct EdaLayoutState
{
    std::map<EdaLayoutPresetKey, std::vector<EdaChartKind>> orderByPreset;
};

// The visible series per preset and chart, under presetChartKey; no entry: all visible.
struct EdaSeriesVisibilityState
{
    std::map<QString, EdaSeriesKeySet> visibleByPresetChart;
};

QString presetChartKey(EdaLayoutPresetKey layoutKey, EdaChartKind chart);

// The visible set of one chart: the stored set limited to the chart's keys, the first key alone
// when that leaves nothing, every key without a stored entry.
EdaSeriesKeySet visibleSeries(EdaLayoutPresetKey layoutKey, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys,
                              const std::map<QString, EdaSeriesKeySet> &visibleByPresetChart);

// The stored order of a preset, filtered to its charts, without repeats, completed with the
// missing defaults in default order.
std::vector<EdaChartKind> resolvedChartOrder(EdaLayoutPresetKey layoutKey, const std::vector<EdaChartKind> &defaults,
                                             const std::map<EdaLayoutPresetKey, std::vector<EdaChartKind>> &orderByPreset);
std::vector<EdaChartKind> parseLayoutOrder(const QString &text, const std::vector<EdaChartKind> &defaults);
QString encodeLayoutOrder(const std::vector<EdaChartKind> &charts);

// Where the visible window starts: never before the recording, never wrapping.
std::uint32_t chartWindowStart(std::uint32_t recordingStartTime, std::uint32_t latestStreamTime, double windowSeconds);

// The values a pack writes into the five tunable settings, and its base chart heights.
struct EdaPackValues
{
    double lineWidthMultiplier;
    double gridOpacity;
    double axisLabelOpacity;
    bool showYAxisLabels;
    double cardScale;
    double cardChartHeight;
    double analysisPrimaryChartHeight;
    double analysisSecondaryChartHeight;
};
const EdaPackValues &packValues(EdaReadabilityPack pack);
// "compact" and "focus" name their packs; any other text is balanced.
EdaReadabilityPack packFromText(const QString &text);

struct EdaEffectiveReadability
{
    double lineWidthMultiplier;
    bool showYAxisLabels;
    double gridOpacity;
    double axisLabelOpacity;
    double cardChartHeight;
    double analysisPrimaryChartHeight;
    double analysisSecondaryChartHeight;
};

// The tuning sliders' ranges; stored values outside them are drawn at the nearest bound.
inline constexpr double kLineWidthMin = 0.6, kLineWidthMax = 2.5;
inline constexpr double kCardScaleMin = 0.85, kCardScaleMax = 1.5;

EdaEffectiveReadability effectiveReadability(const QString &packText, double lineWidth, double gridOpacity,
                                             double axisLabelOpacity, bool showYAxisLabels, double cardScale);

} // namespace qv
