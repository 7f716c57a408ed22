/*
 * Turns the device service's published EDA live summary into display text for a metrics card, five
 * tile models and five sparkline models, and tracks whether that summary is still fresh. Each
 * edaLiveSummaryChanged from the service runs onSummary. It swaps in the new summary, pushes text
 * and colours into every tile and sparkline, signals summaryChanged and re-reads freshness. A
 * repeating timer built on the scheduler re-runs refreshStatus, and it is resumed only while the
 * card is active or shown. m_summary is never null: an empty summary stands in whenever the
 * service is missing or publishes nothing.
 */
#include "EdaTopMetricsCardModel.h"

#include "BluetoothService.h"
#include "Scheduler.h"
#include "Theme.h"

#include <cmath>

namespace qv {

namespace edametrics {

QString number(std::optional<double> value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("-");
    // The precision comes from the argument, so 4.266 with 2 decimals gives "4.27" and 93.4 with 0
    // gives "93".
    return QString::asprintf("%0.*f", decimals, *value);
}

QString changeText(std::optional<double> change)
{
    if (!change || !std::isfinite(*change))
        return QStringLiteral("-");
    // Negative values already carry their minus sign from formatting, so only zero and positives
    // get "+": 0.5 gives "+0.50 / 60s" and -0.3 gives "-0.30 / 60s".
    return (*change < 0 ? QString() : QStringLiteral("+")) + number(change, 2) + QStringLiteral(" / 60s");
}

QString meanText(std::optional<double> mean)
{
    // Only presence is checked here; a present NaN mean passes on to number() and reads "mean -".
    if (!mean)
        return QStringLiteral("-");
    return QStringLiteral("mean ") + number(mean, 2);
}

QString compactText(const EdaLiveSummary &summary)
{
    return QStringLiteral("SCL ") + number(summary.latestSclUs, 2) + QStringLiteral(" | Q ")
           + number(summary.latestQuality, 0) + QStringLiteral(" | γ2 ") + number(summary.latestGamma2, 2);
}

double ageSeconds(const EdaLiveSummary &summary, const QDateTime &now)
{
    const qint64 ms = summary.timestamp.msecsTo(now);
    // msecsTo is negative when the timestamp lies after now, and that case is clamped to 0; 2500
    // ms gives 2.5 s.
    return ms > 0 ? double(ms) / 1000.0 : 0.0;
}

// The bound is inclusive: an age of exactly 3.0 s still counts as live.
bool isLive(double ageSeconds) { return ageSeconds <= 3.0; }

} // namespace edametrics

void EdaMetricTileModel::update(const QString &value, const QString &trend, bool colored, const QColor &color)
{
    // Emits changed only when some field differs, so an unchanged tile does not notify its
    // bindings on every summary.
    if (value == m_value && trend == m_trend && colored == m_colored && color == m_color)
        return;
    m_value = value;
    m_trend = trend;
    m_colored = colored;
    m_color = color;
    emit changed();
}

void EdaSparklineModel::update(const EdaLiveSummary &summary, bool dark)
{
    // No trend of that name, or an empty one, gives no points and a window start of 0; the colour
    // is still refreshed for the current appearance.
    const std::vector<DataBlock> *trend = edaTrend(summary, m_trend);
    const bool has = trend && !trend->empty();
    const double start = has ? double(trend->front().time) : 0.0;
    const QColor color = Theme::systemColor(m_systemColor, dark);
    if (has == m_hasPoints && start == m_windowStart && color == m_color)
        return;
    m_hasPoints = has;
    m_windowStart = start;
    m_color = color;
    emit changed();
}

EdaTopMetricsCardModel::EdaTopMetricsCardModel(QObject *parent) : QObject(parent)
{
    // Starting from the empty summary keeps every later dereference of m_summary valid before any
    // service is set.
    m_summary = EdaLiveSummary::empty();
    // refreshTiles addresses these tiles by index 0 to 4, so this order must match the one it
    // uses.
    m_tiles = {
        new EdaMetricTileModel(QStringLiteral("SCL"), QStringLiteral("uS"), this),
        new EdaMetricTileModel(QStringLiteral("Conductance"), QStringLiteral("uS"), this),
        new EdaMetricTileModel(QStringLiteral("Quality"), QString(), this),
        new EdaMetricTileModel(QStringLiteral("Gamma2"), QString(), this),
        new EdaMetricTileModel(QStringLiteral("Freq"), QStringLiteral("Hz"), this),
    };
    m_sparklines = {
        new EdaSparklineModel(QStringLiteral("SCL"), QStringLiteral("sclTrend"), QStringLiteral("EDA-Spark-SCL"),
                         SystemColor::blue, this),
        new EdaSparklineModel(QStringLiteral("Conductance"), QStringLiteral("conductanceTrend"),
                         QStringLiteral("EDA-Spark-Conductance"), SystemColor::green, this),
        new EdaSparklineModel(QStringLiteral("Quality"), QStringLiteral("qualityTrend"), QStringLiteral("EDA-Spark-Quality"),
                         SystemColor::red, this),
        new EdaSparklineModel(QStringLiteral("Gamma2"), QStringLiteral("gamma2Trend"), QStringLiteral("EDA-Spark-Gamma2"),
                         SystemColor::teal, this),
        new EdaSparklineModel(QStringLiteral("Frequency"), QStringLiteral("freqTrend"), QStringLiteral("EDA-Spark-Freq"),
                         SystemColor::purple, this),
    };
    // Fills the tiles from the empty summary so they show "-" before a service arrives.
    refreshTiles();
}

EdaTopMetricsCardModel::~EdaTopMetricsCardModel()
{
    // The timer goes first, so its callback cannot reach refreshStatus while the model is being
    // torn down.
    m_tick.reset();
    disconnect(m_serviceConnection);
}

void EdaTopMetricsCardModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The old service's connection is dropped before the pointer changes; onSummary at the end
    // then reads the new service, or falls back to the empty summary when it is null.
    disconnect(m_serviceConnection);
    m_service = service;
    if (service)
        m_serviceConnection =
            connect(service, &BluetoothService::edaLiveSummaryChanged, this, &EdaTopMetricsCardModel::onSummary);
    emit serviceChanged();
    onSummary();
}

void EdaTopMetricsCardModel::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    // Any timer bound to the old scheduler is released before a new one is built; updateTimer then
    // resumes or suspends the new timer to match active and showCard.
    m_tick.reset();
    m_scheduler = scheduler;
    if (scheduler)
        m_tick = std::make_unique<RepeatingTimer>(*scheduler, 1.0, [this] { refreshStatus(); });
    emit schedulerChanged();
    updateTimer();
    refreshStatus();
}

void EdaTopMetricsCardModel::setDarkAppearance(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkAppearanceChanged();
    // The change and trend colours of the tiles and the sparkline colours depend on m_dark.
    refreshTiles();
    // statusColor depends on m_dark, so it is announced even though m_live is unchanged.
    emit statusChanged();
}

void EdaTopMetricsCardModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    refreshStatus();
    updateTimer();
}

void EdaTopMetricsCardModel::setShowCard(bool show)
{
    if (m_showCard == show)
        return;
    m_showCard = show;
    emit showCardChanged();
    refreshStatus();
    updateTimer();
}

QColor EdaTopMetricsCardModel::summaryStatusColor() const
{
    // Green while live, orange once stale.
    return Theme::systemColor(m_live ? SystemColor::green : SystemColor::orange, m_dark);
}

QString EdaTopMetricsCardModel::timeText() const
{
    // The summary's timestamp is shown in local time as hours, minutes and seconds.
    return m_summary->timestamp.toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime EdaTopMetricsCardModel::now() const
{
    // Ages are measured on the scheduler's clock when one is set, otherwise on the system clock.
    return m_scheduler ? m_scheduler->now() : QDateTime::currentDateTime();
}

void EdaTopMetricsCardModel::onSummary()
{
    std::shared_ptr<const EdaLiveSummary> next = m_service ? m_service->edaLiveSummary() : nullptr;
    // A missing service or a null published summary both fall back to the empty summary.
    m_summary = next ? std::move(next) : EdaLiveSummary::empty();
    refreshTiles();
    emit summaryChanged();
    // Freshness is re-read after the swap because the age comes from the new timestamp.
    refreshStatus();
}

void EdaTopMetricsCardModel::refreshStatus()
{
    const bool live = edametrics::isLive(edametrics::ageSeconds(*m_summary, now()));
    // Emits only on a transition between live and stale, not on every tick.
    if (live == m_live)
        return;
    m_live = live;
    emit statusChanged();
}

void EdaTopMetricsCardModel::updateTimer()
{
    if (!m_tick)
        return;
    // Either flag alone keeps the tick running; only when both are false is it suspended.
    if (m_active || m_showCard)
        m_tick->resume();
    else
        m_tick->suspend();
}

void EdaTopMetricsCardModel::refreshTiles()
{
    const EdaLiveSummary &s = *m_summary;
    const QColor green = Theme::systemColor(SystemColor::green, m_dark);
    const QColor orange = Theme::systemColor(SystemColor::orange, m_dark);
    auto changeTile = [&](EdaMetricTileModel *tile, std::optional<double> value, std::optional<double> change) {
        // A tile is coloured only for a finite change: negative uses orange and zero or positive
        // uses green, so -0.3 draws "-0.30 / 60s" in orange.
        const bool colored = change && std::isfinite(*change);
        tile->update(edametrics::number(value, 2), edametrics::changeText(change), colored,
                                                   colored && *change < 0 ? orange : green);
    };
    auto meanTile = [&](EdaMetricTileModel *tile, std::optional<double> value, int decimals, std::optional<double> mean) {
        // Mean tiles are never coloured, and their colour is left as an invalid QColor.
        tile->update(edametrics::number(value, decimals), edametrics::meanText(mean),
                                                   false, QColor());
    };
    // Indices follow the constructor's order: SCL, conductance, quality, gamma2, frequency.
    changeTile(m_tiles[0], s.latestSclUs, s.sclDelta60s);
    changeTile(m_tiles[1], s.latestConductanceUs, s.conductanceDelta60s);
    meanTile(m_tiles[2], s.latestQuality, 0, s.qualityMean60s);
    meanTile(m_tiles[3], s.latestGamma2, 2, s.gamma2Mean60s);
    meanTile(m_tiles[4], s.latestFreqHz, 2, s.freqMean60s);
    for (EdaSparklineModel *spark : m_sparklines)
        spark->update(s, m_dark);
}

} // namespace qv
