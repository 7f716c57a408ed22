/*
 * Drives the EDA charts screen by owning one card model per chart kind and publishing the current
 * preset's cards, in stored order, through an EdaCardList. Each service snapshot is pushed into
 * every card, and the shared time window is recomputed from it and the plot scale. Series
 * visibility and chart order come from the view settings. The ordered list stays empty until
 * appear() runs, which needs both `active` and a finished QML component. While active, a repeating
 * timer re-derives each card's empty text from the service's stream state.
 */
#include "EdaChartsViewModel.h"

#include "BluetoothService.h"
#include "EdaRules.h"
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "Theme.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace qv {

std::optional<int> keyboardMoveTarget(int row, int count, int key, Qt::KeyboardModifiers modifiers)
{
    // Arrows of the keypad carry its modifier as well.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return std::nullopt;
    if (key == Qt::Key_Up)
        return std::max(row - 1, 0);
    // An empty list still gives row 0, because max(count - 1, 0) keeps the upper bound at zero.
    if (key == Qt::Key_Down)
        return std::min(row + 1, std::max(count - 1, 0));
    return std::nullopt;
}

// The checks run from most to least basic: metrics support, then connection, then time since the
// last good frame, then malformed frames. Only the first check that applies sets the text.
QString emptyChartMessage(EdaChartKind chart, const EdaStreamState &state, const QDateTime &now)
{
    if (!streamsEdaMetrics(state.transport, state.profile))
        return chartInfo(chart).noMetricsText;
    if (state.status != ConnectionStatus::connected)
        return QStringLiteral("Waiting for stream connection");
    if (state.lastValidMetricsDate) {
        // Whole seconds, fraction cut off; a clock set back counts as fresh.
        const qint64 ms = state.lastValidMetricsDate->msecsTo(now);
        // Example: 12 500 ms gives age 12, so the text reads "12s since last frame". 10 999 ms
        // gives 10, so the plain no-metrics text is shown.
        const qint64 age = ms > 0 ? ms / 1000 : 0;
        // A gap under 11 seconds counts as a live stream, so the card shows the chart's ordinary
        // no-metrics text.
        if (age < 11)
            return chartInfo(chart).noMetricsText;
        return QStringLiteral("Waiting for new metrics (%1s since last frame)").arg(age);
    }
    if (state.malformedMetricsCount > 0)
        return QStringLiteral("Waiting for first metrics (%1 malformed frames)").arg(state.malformedMetricsCount);
    return QStringLiteral("Waiting for first metrics frame");
}

// --- card list ------------------------------------------------------------------------------------

int EdaCardList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_cards.size()); }

// Only role Qt::UserRole + 1 ("card") is served. Other roles and rows past the end give an invalid
// QVariant.
QVariant EdaCardList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_cards.size()) || role != Qt::UserRole + 1)
        return {};
    return QVariant::fromValue<QObject *>(m_cards[std::size_t(index.row())]);
}

QHash<int, QByteArray> EdaCardList::roleNames() const { return {{Qt::UserRole + 1, "card"}}; }

// An out-of-range row gives nullptr rather than failing.
QObject *EdaCardList::cardAt(int row) const
{
    return row >= 0 && row < int(m_cards.size()) ? m_cards[std::size_t(row)] : nullptr;
}

void EdaCardList::setCards(const std::vector<EdaCardModel *> &cards)
{
    // An identical list returns before any model signal is emitted.
    if (cards == m_cards)
        return;
    const int before = int(m_cards.size());
    // The first fill is a reset: the cards are there when the screen shows, not faded in.
    if (m_cards.empty()) {
        beginResetModel();
        m_cards = cards;
        endResetModel();
        emit countChanged();
        return;
    }
    // Rows, not a reset: the delegates of cards that stay are kept, and the list can animate.
    for (int row = int(m_cards.size()) - 1; row >= 0; --row) {
        if (std::find(cards.begin(), cards.end(), m_cards[std::size_t(row)]) == cards.end()) {
            beginRemoveRows({}, row, row);
            m_cards.erase(m_cards.begin() + row);
            endRemoveRows();
        }
    }
    // After each step, rows 0..to match cards[0..to], so only later rows can be out of place.
    // Example: [A,B,C] to [C,A] removes B, giving [A,C]. C is then moved from row 1 to row 0, and
    // A already matches at row 1.
    for (int to = 0; to < int(cards.size()); ++to) {
        EdaCardModel *wanted = cards[std::size_t(to)];
        if (to < int(m_cards.size()) && m_cards[std::size_t(to)] == wanted)
            continue;
        // The search starts at `to` because earlier rows are already settled. A card not found
        // there is new and gets inserted.
        const auto at = std::find(m_cards.begin() + to, m_cards.end(), wanted);
        if (at == m_cards.end()) {
            beginInsertRows({}, to, to);
            m_cards.insert(m_cards.begin() + to, wanted);
            endInsertRows();
            continue;
        }
        const int from = int(at - m_cards.begin());
        // Here from > to, so every move goes up the list, and `to` is a valid Qt destination: the
        // row the card lands before.
        beginMoveRows({}, from, from, {}, to);
        m_cards.erase(m_cards.begin() + from);
        m_cards.insert(m_cards.begin() + to, wanted);
        endMoveRows();
    }
    // countChanged fires only when the size differs, so a pure reorder never emits it.
    if (int(m_cards.size()) != before)
        emit countChanged();
}

// --- view model -----------------------------------------------------------------------------------

EdaChartsViewModel::EdaChartsViewModel(QObject *parent) : QObject(parent), m_cardList(this)
{
    // Cards are indexed by the chart kind's value into the fixed array, and each one lives as long
    // as this object.
    for (EdaChartKind chart : allCases<EdaChartKind>()) {
        m_cards[std::size_t(chart)] = std::make_unique<EdaCardModel>(chart);
        // Handed to QML by cardAt() without a parent: the script engine must not collect them.
        QQmlEngine::setObjectOwnership(m_cards[std::size_t(chart)].get(), QQmlEngine::CppOwnership);
    }
    // The snapshot must be set before setPlotScale, because updateChartWindow dereferences
    // m_snapshot.
    m_snapshot = ChartRenderSnapshot::empty();
    setPlotScale(&slowPlotScale());
    setLineWidthSettings(&sharedLineWidthSettings());
    // m_appeared is still false here, so this only sets each card's series and data, and the list
    // stays empty.
    refreshCards();
}

EdaChartsViewModel::~EdaChartsViewModel()
{
    // The tick is dropped first, so its callback into refreshMessages is released before the other
    // members are destroyed.
    m_tick.reset();
    for (const auto &c : m_serviceConnections)
        disconnect(c);
}

void EdaChartsViewModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // Connections to the previous service are removed, so its signals no longer reach this object.
    for (const auto &c : m_serviceConnections)
        disconnect(c);
    m_serviceConnections.clear();
    m_service = service;
    if (service) {
        // Snapshot publishes go to onSnapshot. The five stream-state signals below only re-derive
        // the empty texts.
        m_serviceConnections << connect(service, &BluetoothService::chartSnapshotChanged, this, &EdaChartsViewModel::onSnapshot);
        for (auto signal : {&BluetoothService::deviceProfileChanged, &BluetoothService::deviceTransportChanged,
                            &BluetoothService::peripheralStatusChanged, &BluetoothService::lastValidQor7MetricsDateChanged,
                            &BluetoothService::malformedQor7MetricsCountChanged})
            m_serviceConnections << connect(service, signal, this, &EdaChartsViewModel::refreshMessages);
    }
    emit serviceChanged();
    // This pulls the current snapshot at once, or the empty one when the service is cleared.
    onSnapshot();
}

void EdaChartsViewModel::setPreferenceStore(Preferences *preferences)
{
    // follow() reports whether the store really changed. Its callback treats every "eda." key
    // change as a change to both the settings and the line thickness.
    const bool changed = m_watch.follow(this, preferences, [this](const QString &key) {
        if (key.startsWith(QLatin1String("eda."))) {
            emit settingsChanged();
            emit thicknessChanged();
        }
    });
    if (!changed)
        return;
    m_settings.setPreferenceStore(preferences);
    emit preferenceStoreChanged();
    // When the screen is already shown, the settings are reloaded from the new store through
    // appear().
    if (m_active && m_complete)
        appear();
    emit settingsChanged();
}

void EdaChartsViewModel::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    // The old timer is destroyed before the scheduler pointer changes. A new one ticks every 1.0
    // on the new scheduler.
    m_tick.reset();
    m_scheduler = scheduler;
    if (scheduler)
        m_tick = std::make_unique<RepeatingTimer>(*scheduler, 1.0, [this] { refreshMessages(); });
    emit schedulerChanged();
    // The new timer starts resumed or suspended to match `active`.
    updateTimer();
    refreshMessages();
}

void EdaChartsViewModel::setCompactWidth(bool compact)
{
    if (m_settings.compactWidth == compact)
        return;
    m_settings.compactWidth = compact;
    emit compactWidthChanged();
    refreshCards();
    emit settingsChanged();
}

void EdaChartsViewModel::setDarkAppearance(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkAppearanceChanged();
    // Series colours depend on the appearance, so the visibility pass rebuilds them.
    // analysisChanged is emitted because offeredCharts also picks colours by m_dark.
    refreshVisibility();
    emit analysisChanged();
}

void EdaChartsViewModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    // m_complete defaults to true, so an object made in C++ appears as soon as it is activated.
    // From QML, classBegin delays this until componentComplete.
    if (active && m_complete)
        appear();
    updateTimer();
}

void EdaChartsViewModel::componentComplete()
{
    // This runs the first showing that setActive held back while the component was still being
    // built.
    m_complete = true;
    if (m_active)
        appear();
}

void EdaChartsViewModel::setExternalResetToken(int token)
{
    // `raise` is computed before the store. The first value (nullopt to 3) is only recorded, 3 to
    // 4 raises a reset, and 4 to 4 returns early.
    const bool raise = m_externalToken && *m_externalToken != token;
    if (m_externalToken == token)
        return;
    m_externalToken = token;
    emit externalResetTokenChanged();
    if (raise)
        resetViewport();
}

void EdaChartsViewModel::appear()
{
    // Setting m_appeared lets refreshCards fill the list from the order just reloaded by
    // m_settings.appear().
    m_appeared = true;
    m_settings.appear();
    refreshCards();
    emit settingsChanged();
    emit thicknessChanged();
    emit analysisChanged();
}

QStringList EdaChartsViewModel::presetOptions()
{
    QStringList out;
    // choosePresetIndex looks up an index in this list, while presetIndex reports the enum's int
    // value. The two agree only while allCases yields the presets in value order.
    for (EdaViewPreset p : allCases<EdaViewPreset>())
        out << rawValue(p);
    return out;
}

QStringList EdaChartsViewModel::packOptions()
{
    // choosePackIndex indexes allCases<EdaReadabilityPack>, so these labels line up with the packs
    // by position.
    return {QStringLiteral("Compact"), QStringLiteral("Balanced"), QStringLiteral("Focus")};
}

void EdaChartsViewModel::choosePreset(const QString &raw)
{
    const std::optional<EdaViewPreset> preset = fromRawValue<EdaViewPreset>(raw);
    // An unknown name, or a choice the settings report as unchanged, leaves edit mode and the
    // cards alone.
    if (!preset || !m_settings.choosePreset(*preset))
        return;
    setLayoutEditMode(false);
    refreshCards();
    emit settingsChanged();
    emit analysisChanged();
}

QVariantList EdaChartsViewModel::pickerRows(const QStringList &options)
{
    QVariantList rows;
    for (qsizetype i = 0; i < options.size(); ++i)
        rows << QVariantMap{{QStringLiteral("text"), options[i]}, {QStringLiteral("value"), QString::number(i)}};
    return rows;
}

void EdaChartsViewModel::choosePresetIndex(int index)
{
    const QStringList presets = presetOptions();
    if (index >= 0 && index < presets.size())
        choosePreset(presets[index]);
}

void EdaChartsViewModel::choosePackIndex(int index)
{
    const auto packs = allCases<EdaReadabilityPack>();
    // An out-of-range index is ignored.
    if (index < 0 || index >= int(packs.size()))
        return;
    m_settings.choosePack(packs[std::size_t(index)]);
}

void EdaChartsViewModel::setLineWidthMultiplier(double v) { m_settings.setLineWidthMultiplier(v); }
void EdaChartsViewModel::setGridOpacity(double v) { m_settings.setGridOpacity(v); }
void EdaChartsViewModel::setAxisLabelOpacity(double v) { m_settings.setAxisLabelOpacity(v); }
void EdaChartsViewModel::setShowYAxisLabels(bool v) { m_settings.setShowYAxisLabels(v); }
void EdaChartsViewModel::setCardScale(double v) { m_settings.setCardScale(v); }
void EdaChartsViewModel::applyPackDefaults() { m_settings.applyPackDefaults(); }

// Two decimals, for example 1.5 becomes "1.50x".
QString EdaChartsViewModel::lineWidthText() const { return QString::asprintf("%.2fx", lineWidthMultiplier()); }
QString EdaChartsViewModel::gridOpacityText() const { return QString::asprintf("%.2f", gridOpacity()); }
QString EdaChartsViewModel::axisLabelOpacityText() const { return QString::asprintf("%.2f", axisLabelOpacity()); }
QString EdaChartsViewModel::cardScaleText() const { return QString::asprintf("%.2fx", cardScale()); }

void EdaChartsViewModel::setLayoutEditMode(bool on)
{
    if (m_layoutEditMode == on)
        return;
    m_layoutEditMode = on;
    emit layoutEditModeChanged();
}

void EdaChartsViewModel::setShowReadabilityTuning(bool on)
{
    if (m_showTuning == on)
        return;
    m_showTuning = on;
    emit showReadabilityTuningChanged();
}

void EdaChartsViewModel::setAnalysisModeActive(bool on)
{
    if (m_analysisModeActive == on)
        return;
    m_analysisModeActive = on;
    emit analysisModeActiveChanged();
}

QVariantList EdaChartsViewModel::offeredCharts() const
{
    QVariantList out;
    for (EdaChartKind chart : m_settings.offeredCharts()) {
        const EdaChartInfo &info = chartInfo(chart);
        // Each entry's colour is resolved for the current appearance, and the isPrimary and
        // isCompare flags are taken from the settings.
        out << QVariantMap{
            {QStringLiteral("kind"), rawValue(chart)},
            {QStringLiteral("title"), info.title},
            {QStringLiteral("subtitle"), info.subtitle},
            {QStringLiteral("color"), Theme::systemColor(info.titleColor, m_dark)},
            {QStringLiteral("isPrimary"), chart == m_settings.primaryChart},
            {QStringLiteral("isCompare"), chart == m_settings.secondaryChart},
        };
    }
    return out;
}

void EdaChartsViewModel::setPlotScale(PlotScaleSettings *settings)
{
    if (m_plotScale == settings)
        return;
    // Only the single connection to the previous scale is dropped.
    disconnect(m_plotScaleConnection);
    m_plotScale = settings;
    if (settings)
        m_plotScaleConnection = connect(settings, &PlotScaleSettings::selectedIntervalChanged, this,
                                        &EdaChartsViewModel::updateChartWindow);
    emit plotScaleChanged();
    // This runs even when the scale is null, and then falls back to
    // PlotScaleSettings::slowDefault.
    updateChartWindow();
}

void EdaChartsViewModel::setLineWidthSettings(LineWidthSettings *settings)
{
    if (m_lineWidth == settings)
        return;
    disconnect(m_lineWidthConnection);
    m_lineWidth = settings;
    if (settings)
        m_lineWidthConnection = connect(settings, &LineWidthSettings::selectedIntervalChanged, this,
                                        &EdaChartsViewModel::thicknessChanged);
    emit lineWidthSettingsChanged();
    emit thicknessChanged();
}

double EdaChartsViewModel::cardLineThickness() const
{
    // Without line-width settings the base width is 1.0. Example: interval 1.0 with multiplier 1.5
    // gives 1.5.
    const double width = m_lineWidth ? m_lineWidth->selectedInterval() : 1.0;
    return width * effective().lineWidthMultiplier;
}

double EdaChartsViewModel::primaryLineThickness() const
{
    // The analysis charts draw at least 1.2 wide before their factor.
    const double width = std::max(m_lineWidth ? m_lineWidth->selectedInterval() : 1.0, 1.2);
    // Example: interval 1.0 is raised to 1.2, then 1.15 × 1.2 × 1.5 gives 2.07.
    return 1.15 * width * effective().lineWidthMultiplier;
}

double EdaChartsViewModel::secondaryLineThickness() const
{
    const double width = std::max(m_lineWidth ? m_lineWidth->selectedInterval() : 1.0, 1.2);
    // The same floor without the extra factor: 1.2 × 1.5 gives 1.8.
    return 1.0 * width * effective().lineWidthMultiplier;
}

QDateTime EdaChartsViewModel::now() const
{
    // The scheduler's clock is used when present, so the ticks and the ages in the texts share one
    // time source.
    return m_scheduler ? m_scheduler->now() : QDateTime::currentDateTime();
}

EdaStreamState EdaChartsViewModel::streamState() const
{
    EdaStreamState s;
    // With no service, the defaults are unknown transport and profile, disconnected, no date and
    // zero malformed frames.
    if (!m_service)
        return s;
    s.transport = m_service->deviceTransport();
    s.profile = m_service->deviceProfile();
    s.status = m_service->peripheralStatus();
    s.lastValidMetricsDate = m_service->lastValidQor7MetricsDate();
    s.malformedMetricsCount = m_service->malformedQor7MetricsCount();
    return s;
}

QString EdaChartsViewModel::emptyChartMessage(EdaChartKind chart) const
{
    return qv::emptyChartMessage(chart, streamState(), now());
}

void EdaChartsViewModel::refreshMessages()
{
    // State and time are read once, so every card judges the same age.
    const EdaStreamState state = streamState();
    const QDateTime at = now();
    for (const auto &c : m_cards)
        c->setEmptyMessage(qv::emptyChartMessage(c->chart(), state, at));
}

void EdaChartsViewModel::updateTimer()
{
    // Without a scheduler there is no timer, and the texts change only on service signals.
    if (!m_tick)
        return;
    if (m_active)
        m_tick->resume();
    else
        m_tick->suspend();
}

void EdaChartsViewModel::onSnapshot()
{
    showSnapshot(m_service ? m_service->chartSnapshot() : nullptr);
}

void EdaChartsViewModel::showSnapshot(std::shared_ptr<const ChartRenderSnapshot> snapshot)
{
    // A null snapshot is replaced by the empty one, which keeps m_snapshot non-null for every
    // reader.
    m_snapshot = snapshot ? std::move(snapshot) : ChartRenderSnapshot::empty();
    // Every card gets the data, including cards outside the current preset, so the analysis
    // sheet's charts stay current.
    for (const auto &c : m_cards)
        c->updateData(*m_snapshot);
    emit snapshotChanged();
    updateChartWindow();
}

void EdaChartsViewModel::updateChartWindow()
{
    const int seconds = m_plotScale ? m_plotScale->selectedInterval() : PlotScaleSettings::slowDefault;
    const double start =
        chartWindowStart(m_snapshot->recordingStartTime, m_snapshot->latestStreamTime, double(seconds));
    // The window length in milliseconds: 60 seconds becomes 60000.
    const double total = double(seconds) * 1000.0;
    const double clock = double(m_snapshot->latestStreamTime);
    // The values are compared exactly, and chartWindowChanged is emitted only when one of the
    // three really changes.
    if (start == m_windowStart && total == m_totalTime && clock == m_clockReference)
        return;
    m_windowStart = start;
    m_totalTime = total;
    m_clockReference = clock;
    emit chartWindowChanged();
}

void EdaChartsViewModel::refreshVisibility()
{
    for (const auto &c : m_cards) {
        // New series are set first and the data is fed again afterwards, so newly visible series
        // are filled.
        c->updateSeries(m_settings.visibleSet(c->chart()), m_dark);
        c->updateData(*m_snapshot);
    }
}

void EdaChartsViewModel::refreshCards()
{
    refreshVisibility();
    // The list stays empty until the stored order has been read at the first showing: an order
    // made up before that (from defaults) would have to be moved into the stored one while the
    // list view is still building its first rows, and a view given moves then shows stale rows
    // (or none).
    if (!m_appeared)
        return;
    std::vector<EdaCardModel *> order;
    // Card pointers are collected in the stored order and then diffed into the list by setCards.
    for (EdaChartKind chart : m_settings.currentChartOrder())
        order.push_back(card(chart));
    m_cardList.setCards(order);
}

void EdaChartsViewModel::resetViewport()
{
    // Only the change matters to watchers; the counter's value carries no meaning.
    ++m_viewportToken;
    emit chartViewportResetTokenChanged();
}

void EdaChartsViewModel::expandChart(const QString &chart)
{
    const std::optional<EdaChartKind> kind = fromRawValue<EdaChartKind>(chart);
    if (!kind)
        return;
    // The chart becomes the primary one before the sheet opens, so the sheet shows it.
    m_settings.selectPrimaryChart(*kind);
    emit analysisChanged();
    setAnalysisModeActive(true);
}

void EdaChartsViewModel::moveCharts(const QList<int> &sources, int target)
{
    m_settings.moveCharts(std::vector<int>(sources.begin(), sources.end()), target);
    refreshCards();
}

void EdaChartsViewModel::moveChart(int from, int to)
{
    if (from == to)
        return;
    // The final row is turned into a pre-move drop position. From 1 to 3 gives target 4 (before
    // old row 4); from 3 to 1 gives target 1.
    moveCharts({from}, to > from ? to + 1 : to);
}

int EdaChartsViewModel::chartKeyMoveTarget(int row, int key, int modifiers) const
{
    const int count = int(m_cardList.cards().size());
    // The answer is -1 outside layout edit or for a row not in the list.
    if (!m_layoutEditMode || row < 0 || row >= count)
        return -1;
    return keyboardMoveTarget(row, count, key, Qt::KeyboardModifiers(modifiers)).value_or(-1);
}

int EdaChartsViewModel::moveChartByKey(int row, int key, int modifiers)
{
    const int to = chartKeyMoveTarget(row, key, modifiers);
    // At a list end the target equals the row, so moveChart does nothing, but the row is still
    // returned and the key counts as handled.
    if (to >= 0)
        moveChart(row, to);
    return to;
}

void EdaChartsViewModel::toggleSeries(const QString &chart, const QString &series)
{
    const auto kind = fromRawValue<EdaChartKind>(chart);
    const auto key = fromRawValue<EdaSeriesKey>(series);
    if (!kind || !key)
        return;
    // The chart's full key list is passed so the settings can work out the chart's set of series.
    // Only visibility changes, so the card order is not rebuilt.
    m_settings.toggleSeries(*key, *kind, chartSeriesKeys(*kind));
    refreshVisibility();
}

void EdaChartsViewModel::soloSeries(const QString &chart, const QString &series)
{
    const auto kind = fromRawValue<EdaChartKind>(chart);
    const auto key = fromRawValue<EdaSeriesKey>(series);
    if (!kind || !key)
        return;
    m_settings.soloSeries(*key, *kind, chartSeriesKeys(*kind));
    refreshVisibility();
}

void EdaChartsViewModel::setVisibleSeries(const QString &chart, const QStringList &series)
{
    const auto kind = fromRawValue<EdaChartKind>(chart);
    if (!kind)
        return;
    EdaSeriesKeySet set;
    // Names that match no series key are silently dropped.
    for (const QString &s : series) {
        if (const auto key = fromRawValue<EdaSeriesKey>(s))
            set.insert(*key);
    }
    m_settings.setVisibleSeries(set, *kind, chartSeriesKeys(*kind));
    refreshVisibility();
}

void EdaChartsViewModel::selectPrimaryChart(const QString &chart)
{
    // An unknown chart name changes nothing and emits nothing.
    if (const auto kind = fromRawValue<EdaChartKind>(chart)) {
        m_settings.selectPrimaryChart(*kind);
        emit analysisChanged();
    }
}

void EdaChartsViewModel::selectSecondaryChart(const QString &chart)
{
    // As with the primary chart, only a known name updates the settings and signals the analysis
    // sheet.
    if (const auto kind = fromRawValue<EdaChartKind>(chart)) {
        m_settings.selectSecondaryChart(*kind);
        emit analysisChanged();
    }
}

} // namespace qv
