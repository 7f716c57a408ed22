/*
 * Keeps each chart card's view state in step with the visible-series set, the colour scheme and
 * the latest snapshot. The constructor makes one legend chip per series of the chart. updateSeries
 * then recolours the chips and rebuilds the list of drawn series, and updateData uses that list to
 * decide whether a chart or the empty message shows. Each emit is guarded by a comparison, so QML
 * bindings see only real changes.
 */
#include "EdaCardModel.h"

#include "Theme.h"

namespace qv {

EdaLegendChipModel::EdaLegendChipModel(EdaChartKind chart, const EdaSeriesEntry &entry, QObject *parent)
    : QObject(parent),
      m_key(entry.key),
      m_label(QString::fromLatin1(entry.label)),
      m_accessibilityId(QStringLiteral("eda-legend-") + rawValue(chart) + QLatin1Char('-') + rawValue(entry.key)),
      m_color(Theme::systemColor(entry.color, false))
{
}

void EdaLegendChipModel::update(bool shown, const QColor &color)
{
    // Returns without a signal when nothing differs, so updating every chip on each call does not
    // re-trigger the whole legend.
    if (m_shown == shown && m_color == color)
        return;
    m_shown = shown;
    m_color = color;
    emit changed();
}

EdaCardModel::EdaCardModel(EdaChartKind chart, QObject *parent) : QObject(parent), m_chart(chart)
{
    // Chips are parented to the card and kept in series-table order; updateSeries indexes m_chips
    // by that same order.
    for (const EdaSeriesEntry &entry : seriesTable(chart)) {
        auto *chip = new EdaLegendChipModel(chart, entry, this);
        m_chips << chip;
    }
    m_titleColor = Theme::systemColor(chartInfo(chart).titleColor, false);
    m_emptyMessage = chartInfo(chart).noMetricsText;
    // Starts from an empty set, which turns every chip hidden. Because m_seriesSet is still false,
    // seriesChanged fires once even though the lists are empty.
    updateSeries(EdaSeriesKeySet(), false);
}

void EdaCardModel::updateSeries(const EdaSeriesKeySet &visible, bool dark)
{
    const QColor title = Theme::systemColor(chartInfo(m_chart).titleColor, dark);
    if (title != m_titleColor) {
        m_titleColor = title;
        emit appearanceChanged();
    }
    const std::span<const EdaSeriesEntry> table = seriesTable(m_chart);
    QStringList ids;
    QVariantList colors;
    std::vector<SeriesId> series;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool shown = visible.count(table[i].key) > 0;
        const QColor color = Theme::systemColor(table[i].color, dark);
        m_chips[qsizetype(i)]->update(shown, color);
        if (shown) {
            ids << seriesName(table[i].series);
            colors << QVariant::fromValue(color);
            series.push_back(table[i].series);
        }
    }
    m_visible = visible;
    // m_seriesSet forces the first call through. After that, only a change in names or colours
    // emits, and m_visibleSeries is replaced only then.
    if (!m_seriesSet || ids != m_seriesIds || colors != m_colors) {
        m_seriesSet = true;
        m_seriesIds = ids;
        m_colors = colors;
        m_visibleSeries = std::move(series);
        emit seriesChanged();
    }
    m_dark = dark;
}

void EdaCardModel::updateData(const ChartRenderSnapshot &snapshot)
{
    bool any = false;
    // Once a non-empty series is found, the rest are not checked. With no visible series, any
    // stays false and the card shows the empty message.
    for (SeriesId id : m_visibleSeries)
        any = any || !snapshot.series(id).empty();
    if (any != m_showsChart) {
        m_showsChart = any;
        emit showsChartChanged();
    }
}

void EdaCardModel::setEmptyMessage(const QString &message)
{
    if (message == m_emptyMessage)
        return;
    m_emptyMessage = message;
    emit emptyMessageChanged();
}

} // namespace qv
