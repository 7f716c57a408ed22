#pragma once

#include "EdaChartModel.h"
#include "PreferenceKeys.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace qv {

class Preferences;

// The stored choices of the EDA charts screen: preset, chart orders, visible series, the two
// analysis charts and the readability pack with its five tunable values. Each showing of the
// screen reloads and repairs them (appear()); every user action writes at once. Holds the
// screen's in-memory copies (layout, visibility, the two analysis charts); plain C++ over the
// preference store, main thread only.
class EdaViewSettings
{
public:
    // The stored keys are prefkeys::eda* (PreferenceKeys.h); the two families are named here.
    static QString layoutOrderKey(EdaLayoutPresetKey key);
    static QString visibilityKey(EdaLayoutPresetKey key, EdaChartKind chart);
    // The keys a start with the layout-reset option clears: orders, preset, analysis charts and
    // every visibility key (the readability values stay).
    static QStringList layoutResetKeys();

    explicit EdaViewSettings(Preferences *preferences = nullptr);

    Preferences *preferences() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences) { m_preferences = preferences; }
    // Compact width (phone): Essential replaces a stored preset that names none.
    bool compactWidth = false;

    // In-memory copies, filled by appear().
    EdaLayoutState layoutState;
    EdaSeriesVisibilityState seriesVisibilityState;
    EdaChartKind primaryChart = EdaChartKind::scl;
    EdaChartKind secondaryChart = EdaChartKind::conductance;

    // The stored texts and values as they stand.
    QString presetRawValue() const;
    QString primaryChartRawValue() const;
    QString secondaryChartRawValue() const;
    QString readabilityPackRawValue() const;
    double lineWidthMultiplier() const;
    double gridOpacity() const;
    double axisLabelOpacity() const;
    bool showYAxisLabels() const;
    double cardScale() const;

    EdaViewPreset defaultPresetForSizeClass() const;
    EdaViewPreset currentPreset() const;
    EdaLayoutPresetKey currentLayoutKey() const { return layoutKey(currentPreset()); }
    std::vector<EdaChartKind> currentChartOrder() const;
    EdaReadabilityPack readabilityPack() const { return packFromText(readabilityPackRawValue()); }
    EdaEffectiveReadability effective() const;

    // The five steps of each showing, in order.
    void appear();
    void normalizeSelections();
    void loadLayoutState();
    void loadSeriesVisibility();
    void storeResolvedLayoutOrder();
    void ensureReadabilityDefaults();

    void saveLayoutOrder();
    // Moves the charts at `sources` (positions in the current order) before position `target`,
    // which counts positions before the move (moving the third chart to the top: {2}, 0; the
    // first behind the third: {0}, 3).
    void moveCharts(const std::vector<int> &sources, int target);
    void normalizeSeriesVisibility();
    void persistSeriesVisibility(EdaLayoutPresetKey layoutKey, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys);
    void applyPackDefaults();

    // The user's choices. Each returns true when the stored text changed, after running the
    // change steps (for the preset: selections, order and visibility; the caller leaves edit mode).
    bool choosePreset(EdaViewPreset preset);
    bool choosePack(EdaReadabilityPack pack);
    void setLineWidthMultiplier(double v);
    void setGridOpacity(double v);
    void setAxisLabelOpacity(double v);
    void setShowYAxisLabels(bool v);
    void setCardScale(double v);

    // The charts the analysis sheet offers: the current preset's, in default order.
    std::vector<EdaChartKind> offeredCharts() const { return presetCharts(currentPreset()); }
    // The compare chart for a candidate and a primary chart.
    EdaChartKind compareChart(std::optional<EdaChartKind> candidate, EdaChartKind primary) const;
    // Stores the primary choice and settles the compare chart on screen (its stored text stays).
    void selectPrimaryChart(EdaChartKind kind);
    // Settles and stores the compare chart.
    void selectSecondaryChart(EdaChartKind kind);

    // The visible set of a chart under the current preset (never empty).
    EdaSeriesKeySet visibleSet(EdaChartKind chart) const;
    void toggleSeries(EdaSeriesKey key, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys);
    void soloSeries(EdaSeriesKey key, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys);
    void setVisibleSeries(const EdaSeriesKeySet &set, EdaChartKind chart, const std::vector<EdaSeriesKey> &keys);

private:
    // A declared key's stored value, or its default without a store.
    template<typename T>
    typename PreferenceKey<T>::Value stored(const PreferenceKey<T> &key) const;
    void write(const QString &key, const QVariant &value);

    QPointer<Preferences> m_preferences;
};

} // namespace qv
