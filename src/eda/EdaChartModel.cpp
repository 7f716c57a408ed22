/*
 * Defines the fixed EDA tables and the pure functions over them. The case arrays and name arrays
 * follow each enumeration's declared order, because rawValue, chartInfo and packValues index by
 * the enum's numeric value and fromRawValue searches allCases. The per-chart series tables feed
 * the card models and descriptors. Stored chart orders and visible sets are reconciled against
 * defaults through completeOrder and visibleSeries. Readability settings are clamped to the slider
 * ranges, with the chosen pack supplying fallbacks and base heights.
 */
#include "EdaChartModel.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

// Each array lists every case in declared order. A case added to an enum must be added here and to
// the matching rawValue list, or fromRawValue will never return it.
constexpr std::array presetCases{EdaViewPreset::essential, EdaViewPreset::advanced, EdaViewPreset::all};
constexpr std::array layoutCases{EdaLayoutPresetKey::essential, EdaLayoutPresetKey::advanced, EdaLayoutPresetKey::all};
constexpr std::array chartCases{EdaChartKind::scl, EdaChartKind::conductance, EdaChartKind::qualityFreq,
                                EdaChartKind::lockinStability, EdaChartKind::electrical};
constexpr std::array seriesCases{
    EdaSeriesKey::scl,      EdaSeriesKey::conductanceTotal, EdaSeriesKey::conductanceReal,
    EdaSeriesKey::conductanceImag, EdaSeriesKey::quality, EdaSeriesKey::gamma2,
    EdaSeriesKey::conductanceRatio, EdaSeriesKey::gFastUs, EdaSeriesKey::lockinMag,
    EdaSeriesKey::lockinPhasic, EdaSeriesKey::gInphase, EdaSeriesKey::phiDeg,
};
constexpr std::array packCases{EdaReadabilityPack::compact, EdaReadabilityPack::balanced, EdaReadabilityPack::focus};

// Maps a case to its name by numeric position; a value past the end of the list gives an empty
// string instead of reading out of range.
template <class E, std::size_t N>
QString rawOf(E value, const std::array<const char *, N> &names)
{
    const auto i = static_cast<std::size_t>(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

using C = SystemColor;
// One table per chart, in drawing and legend order. gamma2 appears in two charts and points at the
// same snapshot series in both.
constexpr EdaSeriesEntry sclSeries[] = {
    {EdaSeriesKey::scl, "SCL", C::blue, SeriesId::edaScl},
};
constexpr EdaSeriesEntry conductanceSeries[] = {
    {EdaSeriesKey::conductanceTotal, "Total", C::blue, SeriesId::edaConductanceTotal},
    {EdaSeriesKey::conductanceReal, "Real", C::green, SeriesId::edaConductanceReal},
    {EdaSeriesKey::conductanceImag, "Imag", C::orange, SeriesId::edaConductanceImag},
};
constexpr EdaSeriesEntry qualityFreqSeries[] = {
    {EdaSeriesKey::quality, "Quality", C::red, SeriesId::edaQuality},
    {EdaSeriesKey::gamma2, "Gamma2", C::teal, SeriesId::edaGamma2},
};
constexpr EdaSeriesEntry lockinSeries[] = {
    {EdaSeriesKey::gamma2, "Gamma2", C::teal, SeriesId::edaGamma2},
    {EdaSeriesKey::conductanceRatio, "Ratio", C::pink, SeriesId::edaConductanceRatio},
    {EdaSeriesKey::gFastUs, "gFast uS", C::orange, SeriesId::edaGFastUs},
};
constexpr EdaSeriesEntry electricalSeries[] = {
    {EdaSeriesKey::lockinMag, "Mag", C::blue, SeriesId::edaLockinMag},
    {EdaSeriesKey::lockinPhasic, "Phasic", C::green, SeriesId::edaLockinPhasic},
    {EdaSeriesKey::gInphase, "gInphase", C::indigo, SeriesId::edaGInphase},
    {EdaSeriesKey::phiDeg, "PhiDeg", C::mint, SeriesId::edaPhiDeg},
};

// Steps 2 and 3 of resolving an order: keep the defaults in the given sequence once each, then
// append the defaults not named.
std::vector<EdaChartKind> completeOrder(const std::vector<EdaChartKind> &candidate, const std::vector<EdaChartKind> &defaults)
{
    // Example: candidate {conductance, scl, conductance, electrical} with defaults {scl,
    // conductance, qualityFreq} keeps conductance then scl. It drops the repeat and electrical,
    // then appends qualityFreq.
    std::vector<EdaChartKind> out;
    out.reserve(defaults.size());
    auto kept = [&out](EdaChartKind c) { return std::find(out.begin(), out.end(), c) != out.end(); };
    for (EdaChartKind c : candidate) {
        if (std::find(defaults.begin(), defaults.end(), c) != defaults.end() && !kept(c))
            out.push_back(c);
    }
    for (EdaChartKind c : defaults) {
        if (!kept(c))
            out.push_back(c);
    }
    return out;
}

// A stored value inside [lo, hi]; a value that is not a number draws as `fallback`.
double clampFinite(double v, double lo, double hi, double fallback)
{
    // Only NaN takes the fallback. An infinity is not NaN and lands on the nearer bound, so a
    // lineWidth of +inf draws at 2.5.
    if (std::isnan(v))
        return fallback;
    return std::clamp(v, lo, hi);
}

} // namespace

template <>
std::span<const EdaViewPreset> allCases<EdaViewPreset>() { return presetCases; }
template <>
std::span<const EdaLayoutPresetKey> allCases<EdaLayoutPresetKey>() { return layoutCases; }
template <>
std::span<const EdaChartKind> allCases<EdaChartKind>() { return chartCases; }
template <>
std::span<const EdaSeriesKey> allCases<EdaSeriesKey>() { return seriesCases; }
template <>
std::span<const EdaReadabilityPack> allCases<EdaReadabilityPack>() { return packCases; }

QString rawValue(EdaViewPreset v) { return rawOf(v, std::array{"Essential", "Advanced", "All"}); }
QString rawValue(EdaLayoutPresetKey v) { return rawOf(v, std::array{"essential", "advanced", "all"}); }
QString rawValue(EdaChartKind v)
{
    return rawOf(v, std::array{"scl", "conductance", "qualityFreq", "lockinStability", "electrical"});
}
QString rawValue(EdaSeriesKey v)
{
    return rawOf(v, std::array{"scl", "conductanceTotal", "conductanceReal", "conductanceImag", "quality", "gamma2",
                               "conductanceRatio", "gFastUs", "lockinMag", "lockinPhasic", "gInphase", "phiDeg"});
}
QString rawValue(EdaReadabilityPack v) { return rawOf(v, std::array{"compact", "balanced", "focus"}); }

// Both casts rely on the two enums declaring essential, advanced and all in the same order.
EdaLayoutPresetKey layoutKey(EdaViewPreset preset) { return static_cast<EdaLayoutPresetKey>(preset); }
EdaViewPreset presetFor(EdaLayoutPresetKey key) { return static_cast<EdaViewPreset>(key); }

std::vector<EdaChartKind> presetCharts(EdaViewPreset preset)
{
    switch (preset) {
    case EdaViewPreset::essential:
        return {EdaChartKind::scl, EdaChartKind::conductance, EdaChartKind::qualityFreq};
    case EdaViewPreset::advanced:
        return {EdaChartKind::scl, EdaChartKind::conductance, EdaChartKind::qualityFreq, EdaChartKind::lockinStability};
    case EdaViewPreset::all:
        // all leaves the switch and gets every chart, in chartCases order.
        break;
    }
    return {chartCases.begin(), chartCases.end()};
}

const EdaChartInfo &chartInfo(EdaChartKind chart)
{
    // Indexed by EdaChartKind's numeric value, so the entries must stay in scl, conductance,
    // qualityFreq, lockinStability, electrical order.
    static const std::array<EdaChartInfo, 5> infos{{
        {QStringLiteral("SCL"), C::blue, QStringLiteral("uS"), QStringLiteral("Skin conductance level"),
         QStringLiteral("EDA-SCL"), QStringLiteral("No EDA SCL metrics available")},
        {QStringLiteral("Conductance"), C::green, QStringLiteral("uS"), QStringLiteral("Total / Real / Imag"),
         QStringLiteral("EDA-Conductance"), QStringLiteral("No conductance metrics available")},
        {QStringLiteral("Quality + Gamma2"), C::red, QStringLiteral("a.u."),
         QStringLiteral("Signal quality and lock-in stability"), QStringLiteral("EDA-QualityFreq"),
         QStringLiteral("No quality/gamma2 metrics available")},
        {QStringLiteral("Lock-In Stability"), C::orange, QStringLiteral("mixed"),
         QStringLiteral("conductance ratio / g-fast trend"), QStringLiteral("EDA-LockinStability"),
         QStringLiteral("No lock-in stability metrics available")},
        {QStringLiteral("Electrical Components"), C::mint, QStringLiteral("mixed"),
         QStringLiteral("lockin mag/phasic, g in-phase, phi deg"), QStringLiteral("EDA-Electrical"),
         QStringLiteral("No electrical decomposition metrics available")},
    }};
    return infos[static_cast<std::size_t>(chart)];
}

std::span<const EdaSeriesEntry> seriesTable(EdaChartKind chart)
{
    switch (chart) {
    case EdaChartKind::scl:
        return sclSeries;
    case EdaChartKind::conductance:
        return conductanceSeries;
    case EdaChartKind::qualityFreq:
        return qualityFreqSeries;
    case EdaChartKind::lockinStability:
        return lockinSeries;
    case EdaChartKind::electrical:
        break;
    }
    // electrical, and any value outside the listed cases, gets the electrical table.
    return electricalSeries;
}

std::vector<EdaSeriesKey> chartSeriesKeys(EdaChartKind chart)
{
    std::vector<EdaSeriesKey> out;
    for (const EdaSeriesEntry &s : seriesTable(chart))
        out.push_back(s.key);
    return out;
}

std::vector<EdaChartSeriesDescriptor> seriesDescriptors(EdaChartKind chart, const ChartRenderSnapshot &snapshot)
{
    std::vector<EdaChartSeriesDescriptor> out;
    for (const EdaSeriesEntry &s : seriesTable(chart))
        out.push_back({s.key, QString::fromLatin1(s.label), s.color, s.series, snapshot.series(s.series)});
    return out;
}

std::vector<EdaSeriesKey> seriesKeys(const std::vector<EdaChartSeriesDescriptor> &descriptors)
{
    std::vector<EdaSeriesKey> out;
    for (const auto &d : descriptors)
        out.push_back(d.key);
    return out;
}

std::vector<SystemColor> seriesColors(const std::vector<EdaChartSeriesDescriptor> &descriptors)
{
    std::vector<SystemColor> out;
    for (const auto &d : descriptors)
        out.push_back(d.color);
    return out;
}

std::vector<std::span<const DataBlock>> seriesDataArrays(const std::vector<EdaChartSeriesDescriptor> &descriptors)
{
    std::vector<std::span<const DataBlock>> out;
    for (const auto &d : descriptors)
        out.push_back(d.data);
    return out;
}

std::vector<EdaLegendEntry> seriesLegendEntries(const std::vector<EdaChartSeriesDescriptor> &descriptors)
{
    std::vector<EdaLegendEntry> out;
    for (const auto &d : descriptors)
        out.push_back({d.label, d.color});
    return out;
}

std::vector<EdaChartSeriesDescriptor> visibleSeriesDescriptors(const EdaSeriesKeySet &visible,
                                                               const std::vector<EdaChartSeriesDescriptor> &descriptors)
{
    std::vector<EdaChartSeriesDescriptor> out;
    for (const auto &d : descriptors) {
        // Walks the descriptors rather than the set, so visible series keep table order.
        if (visible.count(d.key))
            out.push_back(d);
    }
    return out;
}

QString presetChartKey(EdaLayoutPresetKey layoutKey, EdaChartKind chart)
{
    // Example: advanced and lockinStability give "advanced.lockinStability".
    return rawValue(layoutKey) + QLatin1Char('.') + rawValue(chart);
}

EdaSeriesKeySet visibleSeries(EdaLayoutPresetKey layoutKey, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys,
                              const std::map<QString, EdaSeriesKeySet> &visibleByPresetChart)
{
    // Example: a stored {quality} for lockinStability, whose keys are gamma2, conductanceRatio and
    // gFastUs, filters to nothing, so the result is {gamma2}. A chart with at least one key is
    // never left with no visible series.
    const auto entry = visibleByPresetChart.find(presetChartKey(layoutKey, chart));
    if (entry == visibleByPresetChart.end())
        return EdaSeriesKeySet(keys.begin(), keys.end());
    EdaSeriesKeySet out;
    for (EdaSeriesKey k : keys) {
        if (entry->second.count(k))
            out.insert(k);
    }
    if (out.empty() && !keys.empty())
        out.insert(keys.front());
    return out;
}

std::vector<EdaChartKind> resolvedChartOrder(EdaLayoutPresetKey layoutKey, const std::vector<EdaChartKind> &defaults,
                                             const std::map<EdaLayoutPresetKey, std::vector<EdaChartKind>> &orderByPreset)
{
    const auto stored = orderByPreset.find(layoutKey);
    // Without a stored entry the candidate is empty, and the defaults come back in default order.
    return completeOrder(stored == orderByPreset.end() ? std::vector<EdaChartKind>{} : stored->second, defaults);
}

std::vector<EdaChartKind> parseLayoutOrder(const QString &text, const std::vector<EdaChartKind> &defaults)
{
    std::vector<EdaChartKind> named;
    bool anyPiece = false;
    // Pieces that are blank after trimming are skipped; unknown names count as pieces but are
    // dropped. Example: with defaults {scl, conductance, qualityFreq}, " lockinStability, foo
    // ,scl" names {lockinStability, scl} and resolves to {scl, conductance, qualityFreq}.
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        anyPiece = true;
        if (const auto chart = fromRawValue<EdaChartKind>(trimmed))
            named.push_back(*chart);
    }
    // Only an empty or all-blank text returns the defaults untouched. A text of only unknown names
    // still goes through completeOrder, which also yields the defaults.
    if (!anyPiece)
        return defaults;
    return completeOrder(named, defaults);
}

QString encodeLayoutOrder(const std::vector<EdaChartKind> &charts)
{
    QStringList raw;
    for (EdaChartKind c : charts)
        raw << rawValue(c);
    // Joined without spaces; parseLayoutOrder reads this text back to the same order.
    return raw.join(QLatin1Char(','));
}

std::uint32_t chartWindowStart(std::uint32_t recordingStartTime, std::uint32_t latestStreamTime, double windowSeconds)
{
    // A non-finite or non-positive window counts as zero, which puts the start at the latest time.
    const double seconds = std::isfinite(windowSeconds) && windowSeconds > 0 ? windowSeconds : 0.0;
    const auto windowMs = static_cast<std::uint64_t>(std::llround(seconds * 1000.0));
    // The first test keeps the unsigned subtraction from wrapping when the latest time is behind
    // the recording start. Example: start 1000, latest 61000 and 30 s give windowMs 30000; the
    // span of 60000 exceeds it, so the window starts at 31000. With latest 20000 the span fits,
    // and the start stays 1000.
    if (latestStreamTime < recordingStartTime || std::uint64_t(latestStreamTime - recordingStartTime) <= windowMs)
        return recordingStartTime;
    return static_cast<std::uint32_t>(latestStreamTime - windowMs);
}

const EdaPackValues &packValues(EdaReadabilityPack pack)
{
    // Rows follow the enum's compact, balanced, focus order, and fields follow EdaPackValues'
    // declaration order.
    static const std::array<EdaPackValues, 3> values{{
        {0.95, 0.7, 0.7, false, 1.0, 168, 250, 220},
        {1.0, 0.85, 0.9, true, 1.0, 180, 280, 230},
        {1.2, 1.0, 1.0, true, 1.0, 200, 320, 260},
    }};
    return values[static_cast<std::size_t>(pack)];
}

EdaReadabilityPack packFromText(const QString &text)
{
    // Case-sensitive: "Compact" or an empty string gives balanced.
    if (text == QLatin1String("compact"))
        return EdaReadabilityPack::compact;
    if (text == QLatin1String("focus"))
        return EdaReadabilityPack::focus;
    return EdaReadabilityPack::balanced;
}

EdaEffectiveReadability effectiveReadability(const QString &packText, double lineWidth, double gridOpacity,
                                             double axisLabelOpacity, bool showYAxisLabels, double cardScale)
{
    const EdaPackValues &pack = packValues(packFromText(packText));
    // The pack only supplies NaN fallbacks and base heights; showYAxisLabels passes straight
    // through. Example: focus with cardScale 2.0 clamps to 1.5, giving a card chart height of 1.5
    // × 200 = 300. A NaN cardScale uses the pack's 1.0 and gives 200.
    const double scale = clampFinite(cardScale, kCardScaleMin, kCardScaleMax, pack.cardScale);
    return EdaEffectiveReadability{
        clampFinite(lineWidth, kLineWidthMin, kLineWidthMax, pack.lineWidthMultiplier),
        showYAxisLabels,
        clampFinite(gridOpacity, 0.0, 1.0, pack.gridOpacity),
        clampFinite(axisLabelOpacity, 0.0, 1.0, pack.axisLabelOpacity),
        scale * pack.cardChartHeight,
        scale * pack.analysisPrimaryChartHeight,
        scale * pack.analysisSecondaryChartHeight,
    };
}

} // namespace qv
