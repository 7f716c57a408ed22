/*
 * Reads and writes the EDA chart view settings through Preferences: the preset, the primary and
 * secondary charts, the chart order for each layout preset, series visibility for each preset and
 * chart, and the readability values. Without a Preferences object, reads return each key's default
 * and writes are dropped. appear() loads the in-memory layoutState and seriesVisibilityState and
 * repairs stored selections, and the other operations build on that state. User actions such as
 * choosing a preset, moving charts or toggling series update the in-memory state and write the
 * result back at once.
 */
#include "EdaViewSettings.h"

#include "PreferenceKeys.h"
#include "Preferences.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

QString EdaViewSettings::layoutOrderKey(EdaLayoutPresetKey key)
{
    return prefkeys::edaLayoutOrder.key(rawValue(key));
}

QString EdaViewSettings::visibilityKey(EdaLayoutPresetKey key, EdaChartKind chart)
{
    return prefkeys::edaSeriesVisibility.key(presetChartKey(key, chart));
}

// Collects every key a layout reset covers: one order key per layout preset, the three selection
// keys, and one visibility key for each pair of layout preset and chart.
QStringList EdaViewSettings::layoutResetKeys()
{
    QStringList keys;
    for (EdaLayoutPresetKey key : allCases<EdaLayoutPresetKey>())
        keys << layoutOrderKey(key);
    keys << prefkeys::edaChartPreset.key() << prefkeys::edaPrimaryChart.key() << prefkeys::edaSecondaryChart.key();
    for (EdaLayoutPresetKey key : allCases<EdaLayoutPresetKey>()) {
        for (EdaChartKind chart : allCases<EdaChartKind>())
            keys << visibilityKey(key, chart);
    }
    return keys;
}

EdaViewSettings::EdaViewSettings(Preferences *preferences) : m_preferences(preferences) {}

template<typename T>
typename PreferenceKey<T>::Value EdaViewSettings::stored(const PreferenceKey<T> &key) const
{
    // With no store, each key's default is returned, and const char * defaults are turned into a
    // QString.
    if (!m_preferences) {
        if constexpr (std::is_same_v<T, const char *>)
            return QString::fromLatin1(key.defaultValue);
        else
            return key.defaultValue;
    }
    // The readability values are read as stored, whatever their size: a positive value beyond the
    // slider's range (a card scale of 1e20) stays in the store and is clamped where it is drawn,
    // though the store itself refuses numbers that large. Only a text that is no finite number
    // reads as not-a-number, so that the readability repair puts the chosen pack's own values in
    // place, not the key's.
    if constexpr (std::is_same_v<T, double>) {
        // A double key that is absent falls through to get() and so reads its default.
        if (m_preferences->contains(key.key())) {
            bool ok = false;
            const double v = m_preferences->value(key.key()).toString().trimmed().toDouble(&ok);
            return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
        }
    }
    return m_preferences->get(key);
}

void EdaViewSettings::write(const QString &key, const QVariant &value)
{
    if (m_preferences)
        m_preferences->setValue(key, value);
}

QString EdaViewSettings::presetRawValue() const { return stored(prefkeys::edaChartPreset); }
QString EdaViewSettings::primaryChartRawValue() const { return stored(prefkeys::edaPrimaryChart); }
QString EdaViewSettings::secondaryChartRawValue() const { return stored(prefkeys::edaSecondaryChart); }
QString EdaViewSettings::readabilityPackRawValue() const { return stored(prefkeys::edaReadabilityPack); }
double EdaViewSettings::lineWidthMultiplier() const { return stored(prefkeys::edaLineWidthMultiplier); }
double EdaViewSettings::gridOpacity() const { return stored(prefkeys::edaGridOpacity); }
double EdaViewSettings::axisLabelOpacity() const { return stored(prefkeys::edaAxisLabelOpacity); }
bool EdaViewSettings::showYAxisLabels() const { return stored(prefkeys::edaShowYAxisLabels); }
double EdaViewSettings::cardScale() const { return stored(prefkeys::edaCardScale); }

EdaViewPreset EdaViewSettings::defaultPresetForSizeClass() const
{
    // compactWidth selects essential; any other width selects advanced.
    return compactWidth ? EdaViewPreset::essential : EdaViewPreset::advanced;
}

EdaViewPreset EdaViewSettings::currentPreset() const
{
    // Missing or unrecognised preset text resolves to the size-class default.
    return fromRawValue<EdaViewPreset>(presetRawValue()).value_or(defaultPresetForSizeClass());
}

std::vector<EdaChartKind> EdaViewSettings::currentChartOrder() const
{
    return resolvedChartOrder(currentLayoutKey(), presetCharts(currentPreset()), layoutState.orderByPreset);
}

EdaEffectiveReadability EdaViewSettings::effective() const
{
    return effectiveReadability(readabilityPackRawValue(), lineWidthMultiplier(), gridOpacity(), axisLabelOpacity(),
                                showYAxisLabels(), cardScale());
}

void EdaViewSettings::appear()
{
    // The order matters: the preset and charts are settled first, then state is loaded, and
    // storeResolvedLayoutOrder needs the layoutState loaded just before it.
    normalizeSelections();
    loadLayoutState();
    loadSeriesVisibility();
    storeResolvedLayoutOrder();
    ensureReadabilityDefaults();
}

EdaChartKind EdaViewSettings::compareChart(std::optional<EdaChartKind> candidate, EdaChartKind primary) const
{
    const std::vector<EdaChartKind> offered = offeredCharts();
    // The fallback is the first offered chart other than primary, and primary itself only when
    // nothing else is offered.
    EdaChartKind fallback = primary;
    for (EdaChartKind c : offered) {
        if (c != primary) {
            fallback = c;
            break;
        }
    }
    // A candidate is kept only when it differs from primary and is offered: with offered [A, B, C]
    // and primary A, candidate C stays C while candidate A becomes B.
    if (candidate && *candidate != primary && std::find(offered.begin(), offered.end(), *candidate) != offered.end())
        return *candidate;
    return fallback;
}

void EdaViewSettings::normalizeSelections()
{
    const EdaViewPreset preset = currentPreset();
    const std::vector<EdaChartKind> charts = presetCharts(preset);
    const std::optional<EdaChartKind> storedPrimary = fromRawValue<EdaChartKind>(primaryChartRawValue());
    // A stored primary is kept only when the current preset offers it; otherwise the preset's
    // first chart is used, so the preset needs at least one chart.
    const EdaChartKind primary = storedPrimary && std::find(charts.begin(), charts.end(), *storedPrimary) != charts.end()
                                     ? *storedPrimary
                                     : charts.front();
    const EdaChartKind secondary = compareChart(fromRawValue<EdaChartKind>(secondaryChartRawValue()), primary);
    // Writing the preset back replaces missing or unknown preset text with the resolved preset.
    write(prefkeys::edaChartPreset.key(), rawValue(preset));
    primaryChart = primary;
    secondaryChart = secondary;
    write(prefkeys::edaPrimaryChart.key(), rawValue(primary));
    write(prefkeys::edaSecondaryChart.key(), rawValue(secondary));
}

void EdaViewSettings::loadLayoutState()
{
    EdaLayoutState state;
    for (EdaLayoutPresetKey key : allCases<EdaLayoutPresetKey>()) {
        const QString text = m_preferences ? m_preferences->get(prefkeys::edaLayoutOrder, rawValue(key)) : QString();
        // With no store the empty text is parsed, so each preset's order comes from
        // parseLayoutOrder alone.
        state.orderByPreset[key] = parseLayoutOrder(text, presetCharts(key));
    }
    layoutState = std::move(state);
}

void EdaViewSettings::loadSeriesVisibility()
{
    EdaSeriesVisibilityState state;
    for (EdaLayoutPresetKey key : allCases<EdaLayoutPresetKey>()) {
        for (EdaChartKind chart : allCases<EdaChartKind>()) {
            const std::vector<EdaSeriesKey> keys = chartSeriesKeys(chart);
            const QString text =
                m_preferences ? m_preferences->get(prefkeys::edaSeriesVisibility, presetChartKey(key, chart)) : QString();
            // Pieces are not trimmed: a piece with a blank in it names no series.
            EdaSeriesKeySet named;
            // Pieces are split on commas with empty ones skipped, and names that match no series
            // key are ignored.
            for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (const auto k = fromRawValue<EdaSeriesKey>(piece))
                    named.insert(*k);
            }
            EdaSeriesKeySet visible;
            // Nothing named, including text that is empty or wholly unknown, shows every series.
            // Names that match none of this chart's series show only its first series.
            if (named.empty()) {
                visible.insert(keys.begin(), keys.end());
            } else {
                for (EdaSeriesKey k : keys) {
                    if (named.count(k))
                        visible.insert(k);
                }
                if (visible.empty())
                    visible.insert(keys.front());
            }
            state.visibleByPresetChart[presetChartKey(key, chart)] = std::move(visible);
        }
    }
    seriesVisibilityState = std::move(state);
}

void EdaViewSettings::storeResolvedLayoutOrder()
{
    // The current preset's order is resolved and stored before every preset's order is rewritten.
    layoutState.orderByPreset[currentLayoutKey()] = currentChartOrder();
    saveLayoutOrder();
}

void EdaViewSettings::saveLayoutOrder()
{
    // Every layout preset is rewritten in resolved form, so malformed stored text is replaced.
    for (EdaLayoutPresetKey key : allCases<EdaLayoutPresetKey>())
        write(layoutOrderKey(key), encodeLayoutOrder(resolvedChartOrder(key, presetCharts(key), layoutState.orderByPreset)));
}

void EdaViewSettings::ensureReadabilityDefaults()
{
    const QString pack = readabilityPackRawValue();
    // Unknown pack text is replaced with the key's default pack.
    if (!fromRawValue<EdaReadabilityPack>(pack))
        write(prefkeys::edaReadabilityPack.key(), QString::fromLatin1(prefkeys::edaReadabilityPack.defaultValue));
    // A value that is not a number (an edited file) is as unusable as a non-positive one.
    const double lineWidth = lineWidthMultiplier(), grid = gridOpacity(), axis = axisLabelOpacity(), scale = cardScale();
    const bool allFinite = std::isfinite(lineWidth) && std::isfinite(grid) && std::isfinite(axis) && std::isfinite(scale);
    // Any non-finite value, from stored() reading bad text as NaN, or a line width or scale at or
    // below 0 or a negative opacity, resets all five readability values to the pack's, including
    // showYAxisLabels.
    if (!allFinite || lineWidth <= 0 || grid < 0 || axis < 0 || scale <= 0)
        applyPackDefaults();
}

void EdaViewSettings::applyPackDefaults()
{
    const EdaPackValues &v = packValues(readabilityPack());
    write(prefkeys::edaLineWidthMultiplier.key(), v.lineWidthMultiplier);
    write(prefkeys::edaGridOpacity.key(), v.gridOpacity);
    write(prefkeys::edaAxisLabelOpacity.key(), v.axisLabelOpacity);
    write(prefkeys::edaShowYAxisLabels.key(), v.showYAxisLabels);
    write(prefkeys::edaCardScale.key(), v.cardScale);
}

void EdaViewSettings::moveCharts(const std::vector<int> &sources, int target)
{
    std::vector<EdaChartKind> order = currentChartOrder();
    const int count = int(order.size());
    std::vector<int> picked;
    for (int s : sources) {
        if (s >= 0 && s < count && std::find(picked.begin(), picked.end(), s) == picked.end())
            picked.push_back(s);
    }
    std::sort(picked.begin(), picked.end());
    if (picked.empty())
        return;
    // The target is clamped to [0, count], so a count or more means the end.
    const int to = std::clamp(target, 0, count);
    std::vector<EdaChartKind> moved, rest;
    for (int i = 0; i < count; ++i)
        (std::binary_search(picked.begin(), picked.end(), i) ? moved : rest).push_back(order[std::size_t(i)]);
    // The target counts positions before the move: the picked rows in front of it drop out.
    const int before = int(std::count_if(picked.begin(), picked.end(), [to](int s) { return s < to; }));
    // With order [A, B, C, D], sources {3, 0, 0, 9} and target 2, the duplicate 0 and the
    // out-of-range 9 are dropped. This gives picked [0, 3], moved [A, D] and rest [B, C]. One pick
    // lies before 2, so the insert goes at 1: [B, A, D, C].
    rest.insert(rest.begin() + (to - before), moved.begin(), moved.end());
    layoutState.orderByPreset[currentLayoutKey()] = rest;
    saveLayoutOrder();
}

void EdaViewSettings::normalizeSeriesVisibility()
{
    const EdaLayoutPresetKey key = currentLayoutKey();
    // Only the current preset's charts are resolved and rewritten, each under the current layout
    // key.
    for (EdaChartKind chart : presetCharts(currentPreset())) {
        const std::vector<EdaSeriesKey> keys = chartSeriesKeys(chart);
        seriesVisibilityState.visibleByPresetChart[presetChartKey(key, chart)] =
            visibleSeries(key, chart, keys, seriesVisibilityState.visibleByPresetChart);
        persistSeriesVisibility(key, chart, keys);
    }
}

void EdaViewSettings::persistSeriesVisibility(EdaLayoutPresetKey layoutKey, EdaChartKind chart,
                                              const std::vector<EdaSeriesKey> &keys)
{
    // The stored text lists visible series in the chart's key order, joined by commas.
    const EdaSeriesKeySet visible = visibleSeries(layoutKey, chart, keys, seriesVisibilityState.visibleByPresetChart);
    QStringList raw;
    for (EdaSeriesKey k : keys) {
        if (visible.count(k))
            raw << rawValue(k);
    }
    write(visibilityKey(layoutKey, chart), raw.join(QLatin1Char(',')));
}

bool EdaViewSettings::choosePreset(EdaViewPreset preset)
{
    // An unchanged preset writes nothing and returns false; a new one re-runs selection, order and
    // visibility normalisation for it.
    if (presetRawValue() == rawValue(preset))
        return false;
    write(prefkeys::edaChartPreset.key(), rawValue(preset));
    normalizeSelections();
    storeResolvedLayoutOrder();
    normalizeSeriesVisibility();
    return true;
}

bool EdaViewSettings::choosePack(EdaReadabilityPack pack)
{
    // Choosing a different pack overwrites all five readability values with that pack's values,
    // discarding manual adjustments.
    if (readabilityPackRawValue() == rawValue(pack))
        return false;
    write(prefkeys::edaReadabilityPack.key(), rawValue(pack));
    applyPackDefaults();
    return true;
}

// Setters store the value as given; the range repair runs only in ensureReadabilityDefaults.
void EdaViewSettings::setLineWidthMultiplier(double v) { write(prefkeys::edaLineWidthMultiplier.key(), v); }
void EdaViewSettings::setGridOpacity(double v) { write(prefkeys::edaGridOpacity.key(), v); }
void EdaViewSettings::setAxisLabelOpacity(double v) { write(prefkeys::edaAxisLabelOpacity.key(), v); }
void EdaViewSettings::setShowYAxisLabels(bool v) { write(prefkeys::edaShowYAxisLabels.key(), v); }
void EdaViewSettings::setCardScale(double v) { write(prefkeys::edaCardScale.key(), v); }

void EdaViewSettings::selectPrimaryChart(EdaChartKind kind)
{
    primaryChart = kind;
    write(prefkeys::edaPrimaryChart.key(), rawValue(kind));
    // The secondary chart is re-resolved from its stored text against the new primary, so it moves
    // away when it would equal it.
    secondaryChart = compareChart(fromRawValue<EdaChartKind>(secondaryChartRawValue()), kind);
}

void EdaViewSettings::selectSecondaryChart(EdaChartKind kind)
{
    // A request equal to the primary or not offered becomes compareChart's fallback.
    secondaryChart = compareChart(kind, primaryChart);
    write(prefkeys::edaSecondaryChart.key(), rawValue(secondaryChart));
}

EdaSeriesKeySet EdaViewSettings::visibleSet(EdaChartKind chart) const
{
    return visibleSeries(currentLayoutKey(), chart, chartSeriesKeys(chart), seriesVisibilityState.visibleByPresetChart);
}

void EdaViewSettings::toggleSeries(EdaSeriesKey key, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys)
{
    EdaSeriesKeySet set = visibleSeries(currentLayoutKey(), chart, keys, seriesVisibilityState.visibleByPresetChart);
    // erase returns 0 when the key was absent, which turns the call into an insert.
    if (!set.erase(key))
        set.insert(key);
    setVisibleSeries(set, chart, keys);
}

void EdaViewSettings::soloSeries(EdaSeriesKey key, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys)
{
    // A key outside keys leaves nothing after limiting, so setVisibleSeries shows the first series
    // instead.
    setVisibleSeries(EdaSeriesKeySet{key}, chart, keys);
}

void EdaViewSettings::setVisibleSeries(const EdaSeriesKeySet &set, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys)
{
    EdaSeriesKeySet limited;
    for (EdaSeriesKey k : keys) {
        if (set.count(k))
            limited.insert(k);
    }
    // A chart that has series never ends up with none visible: an empty selection falls back to
    // its first series.
    if (limited.empty() && !keys.empty())
        limited.insert(keys.front());
    const EdaLayoutPresetKey layout = currentLayoutKey();
    seriesVisibilityState.visibleByPresetChart[presetChartKey(layout, chart)] = std::move(limited);
    persistSeriesVisibility(layout, chart, keys);
}

} // namespace qv
