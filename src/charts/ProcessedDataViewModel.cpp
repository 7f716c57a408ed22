/*
 * Lays out the processed screen's six charts from the service's slow table and the settings,
 * tracks the Kalo/EDA picker state and its reset token, and works out the slow window's start.
 * Setters store an input and call reconnect. reconnect does nothing until componentComplete; after
 * it, reconnect drops every connection, rewires the service and settings signals, seeds the
 * picker's availability and refreshes both layout and window. refreshLayout applies
 * processedCharts' layouts to six LivePanel objects made once in the constructor. Every picker
 * change goes through changeState, which emits modeChanged when the token or the availability
 * moved.
 */
#include "ProcessedDataViewModel.h"

#include "SignalTables.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Milliseconds to seconds (the IBI chart), and the one-thousandth the breathing chart draws its
// breathing series at.
double thousandths(double v) { return v / 1000.0; }
double identity(double v) { return v; }

// One chart of the table: its graph id, its series with their table keys, the line colours in
// series order, its one value transform and its legend keys.
struct ChartDef
{
    QString graphID;
    QStringList seriesIds;
    QStringList seriesKeys;
    // False hides the chart whatever its series.
    bool present = false;
    // One function for every series; layoutOf copies it once per series.
    std::function<double(double)> transform;
    QStringList legendKeys;
};

// shown needs both present and at least one series. transforms ends up with one entry per series
// id, so it lines up index by index with seriesIds.
LivePanelLayout layoutOf(ChartDef def, std::uint64_t windowMs, double lineWidth)
{
    const QList<QColor> palette{SignalColors::blue(), SignalColors::red()};
    LivePanelLayout layout;
    layout.graphID = def.graphID;
    layout.shown = def.present && !def.seriesIds.isEmpty();
    layout.seriesIds = def.seriesIds;
    layout.seriesKeys = def.seriesKeys;
    layout.totalTime = paneWindowMs(windowMs);
    layout.lineThickness = lineWidth;
    layout.legendKeys = def.legendKeys;
    for (qsizetype i = 0; i < def.seriesIds.size(); ++i)
        layout.transforms.push_back(def.transform);
    return layout;
}

} // namespace

// Any mode other than eda reads "Kalo".
QString rawValue(ChartMode mode)
{
    return mode == ChartMode::eda ? QStringLiteral("EDA") : QStringLiteral("Kalo");
}

// Exact, case-sensitive match: "eda" or " EDA" give no mode.
std::optional<ChartMode> chartModeFromRawValue(const QString &text)
{
    if (text == QLatin1String("Kalo"))
        return ChartMode::kalo;
    if (text == QLatin1String("EDA"))
        return ChartMode::eda;
    return std::nullopt;
}

bool isChartModeAvailable(DeviceTransport transport, DeviceProfile profile)
{
    return transport == DeviceTransport::qor7Stream || profile == DeviceProfile::edaVorn;
}

bool isNotHidden(const SignalTable &table, const QString &key)
{
    const Signal *signal = table.find(key);
    // A missing entry counts as not hidden; only an entry that exists and is switched off is
    // hidden.
    return !signal || signal->visible;
}

// Example with recordingStart 1000 and window 3000: latest 5000 gives since 4000 > 3000, so 2000.
// latest 3500 gives since 2500, so 1000. latest 500 lies before the start, so 1000.
std::uint32_t visibleRangeStart(std::uint32_t recordingStart, std::uint32_t latest, std::uint64_t windowMs)
{
    if (latest < recordingStart)
        return recordingStart;
    const std::uint64_t since = std::uint64_t(latest) - recordingStart;
    if (since <= windowMs)
        return recordingStart;
    // since > windowMs, so latest - windowMs > recordingStart >= 0.
    return std::uint32_t(std::uint64_t(latest) - windowMs);
}

namespace processedlayout {

// The threshold is 310 + 8 + 320 = 638: a width of 637.9 is narrow, and 638 is not.
bool isNarrow(double width) { return width < participantHeaderWidth + ecgRowSpacing + minimumEcgWidth; }

bool showsParticipantHeader(double width, bool phone) { return !phone && !isNarrow(width); }

// Exactly one of header and heart indicator shows: the indicator on a phone or in a narrow window.
bool showsHeartIndicator(double width, bool phone) { return !showsParticipantHeader(width, phone); }

double ecgRowHeight(double height, bool ecgShown, bool slowShown, bool headerShown, double paneAloneHeight)
{
    if (!ecgShown)
        return 0;
    if (!slowShown)
        return std::max(0.0, height - paneAloneHeight);
    // With height 800 and the header shown, max(320, 400) gives 400. With height 500 it gives 320.
    // With height 200 the 320 is capped to 200, so the row never exceeds the content. Without the
    // slow charts, height 800 and pane 60 give 740, never below 0.
    return std::min(height, std::max(headerShown ? participantHeaderHeight : 0.0, height / 2));
}

} // namespace processedlayout

QString processedLooseElectrodeMessage()
{
    return QStringLiteral("Fix your electrodes for accurate data. The ecg signal might take a minute or two to recover "
                          "after the correction.");
}

// Order is fixed, R-peak heights first. processedCharts relies on this order for its colours and
// key mapping.
QStringList breathingChartSeries(const SignalTable &table)
{
    QStringList ids;
    if (isNotHidden(table, QStringLiteral("R_PeakHight")))
        ids << QStringLiteral("rPeakHeights");
    if (isNotHidden(table, QStringLiteral("Breating")))
        ids << QStringLiteral("respSlow");
    return ids;
}

std::vector<LivePanelLayout> processedCharts(const ProcessedChartInputs &in)
{
    // A static empty table stands in for a null pointer. Every key then reads missing, so ECG,
    // Breathing, IBI and HeartRate count as not hidden, while HRV and SCL are not visible.
    static const SignalTable none;
    const SignalTable &table = in.table ? *in.table : none;
    auto notHidden = [&](const char *key) { return isNotHidden(table, QString::fromUtf8(key)); };
    auto visible = [&](const char *key) { return table.isVisible(QString::fromUtf8(key)); };
    const QColor red = SignalColors::red();
    const QColor blue = SignalColors::blue();
    const QColor yellow = SignalColors::yellow();

    std::vector<LivePanelLayout> out;
    // Six layouts in the order of the constructor's panels: index 0 is the ECG, indices 1 to 5 the
    // slow charts.
    out.reserve(6);

    // The ECG in millivolts exactly as the raw screen draws "ECG1" (its entry's value / 10000):
    // one signal in one unit must not read ten times taller here. The chart's ECG limits then
    // judge millivolts too.
    LivePanelLayout ecg = layoutOf({QStringLiteral("ECG"), {QStringLiteral("ecg1")}, {QStringLiteral("ECG")},
                                    notHidden("ECG"), SignalScales::ecg, {QStringLiteral("ECG")}},
                                   in.fastWindowMs, in.lineWidth);
    ecg.colors = {red};
    ecg.legendColors = {red};
    out.push_back(std::move(ecg));

    // Breathing: R-peak heights (blue) under breathing (red) when both are drawn; a single
    // series is blue. The legend rows take the colour of their own line.
    const QStringList breathingIds = breathingChartSeries(table);
    QStringList breathingKeys;
    // Maps each shown series id back to its table key, so seriesKeys stays parallel to seriesIds.
    for (const QString &id : breathingIds)
        breathingKeys << (id == QLatin1String("rPeakHeights") ? QStringLiteral("R_PeakHight") : QStringLiteral("Breating"));
    // The legend keys are both keys even when one series is hidden. The transform starts as
    // thousandths for every series.
    LivePanelLayout breathing =
        layoutOf({QStringLiteral("Breathing"), breathingIds, breathingKeys, !breathingIds.isEmpty(), thousandths,
                  {QStringLiteral("R_PeakHight"), QStringLiteral("Breating")}},
                 in.slowWindowMs, in.lineWidth);
    // An R-peak height is an ECG value: in millivolts as the ECG charts draw the same peak, not a
    // tenfold reading on the same "[mV]" axis.
    for (qsizetype i = 0; i < breathingIds.size(); ++i) {
        // Only the R-peak series loses the thousandths transform; the breathing series keeps it.
        if (breathingIds.at(i) == QLatin1String("rPeakHeights"))
            breathing.transforms[std::size_t(i)] = SignalScales::ecg;
    }
    const bool both = breathingIds.size() == 2;
    // Both series give lines blue, red and legend blue, red. A single series of either kind gives
    // a blue line and legend colours blue, blue, so whichever key is shown matches its line.
    for (qsizetype i = 0; i < breathingIds.size(); ++i)
        breathing.colors << (i == 0 ? blue : red);
    breathing.legendColors = {blue, both ? red : blue};
    out.push_back(std::move(breathing));

    // A one-series chart whose series key and single legend key are the same table key.
    auto single = [&](const char *graph, const char *series, const char *key, bool present, QColor color,
                      std::function<double(double)> transform) {
        LivePanelLayout layout =
            layoutOf({QString::fromUtf8(graph), {QString::fromUtf8(series)}, {QString::fromUtf8(key)}, present,
                      std::move(transform), {QString::fromUtf8(key)}},
                     in.slowWindowMs, in.lineWidth);
        layout.colors = {color};
        layout.legendColors = {color};
        out.push_back(std::move(layout));
    };
    single("IBI", "ibiIntervals", "IBI", notHidden("IBI"), yellow, thousandths);
    single("HeartRate", "heartRate", "HeartRate", notHidden("HeartRate"), red, identity);
    single("HRV", "hrv", "HRV", visible("HRV"), blue, identity);
    // SCL needs its entry switched on and the service's hasSCL. It uses the entry's own scale when
    // it has one, else identity.
    const Signal *scl = table.find(QStringLiteral("SCL"));
    single("SCL", "sclSlow", "SCL", visible("SCL") && in.hasSCL, blue,
           scl && scl->scale ? scl->scale : std::function<double(double)>(identity));
    return out;
}

// ---- ChartModeState

void ChartModeState::setAvailable(bool available)
{
    // A real change bumps the token once for availability, and setMode may bump it again.
    // Unavailable on Kalo turning available moves to EDA, so the token rises by 2. Turning
    // unavailable while already on Kalo raises it by 1.
    if (available == m_available)
        return;
    m_available = available;
    ++m_token;
    setMode(available ? ChartMode::eda : ChartMode::kalo);
}

void ChartModeState::setMode(ChartMode mode)
{
    // Setting the current mode again leaves the token unchanged.
    if (mode == m_mode)
        return;
    m_mode = mode;
    ++m_token;
}

// ---- ProcessedDataViewModel

ProcessedDataViewModel::ProcessedDataViewModel(QObject *parent) : QObject(parent)
{
    // The panels are children of this object and live as long as it does. m_slowView holds the
    // five after the ECG, for the QML list.
    for (int i = 0; i < 6; ++i)
        m_charts << new LivePanel(this);
    m_slowView = m_charts.mid(1);
    // The first layout is built from default inputs, since no service or settings are set yet.
    refreshLayout(true);
}

QVariantList ProcessedDataViewModel::chartModeRows()
{
    QVariantList rows;
    for (ChartMode mode : {ChartMode::kalo, ChartMode::eda})
        rows << QVariantMap{{QStringLiteral("text"), rawValue(mode)}, {QStringLiteral("value"), rawValue(mode)}};
    return rows;
}

QQmlListProperty<LivePanel> ProcessedDataViewModel::slowChartList()
{
    // The list property points at m_slowView, which is filled once in the constructor and never
    // changed after.
    return QQmlListProperty<LivePanel>(this, &m_slowView);
}

void ProcessedDataViewModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    reconnect();
    emit inputsChanged();
}

void ProcessedDataViewModel::setFastPlotScale(PlotScaleSettings *settings)
{
    if (m_fast == settings)
        return;
    m_fast = settings;
    reconnect();
    emit inputsChanged();
}

void ProcessedDataViewModel::setSlowPlotScale(PlotScaleSettings *settings)
{
    if (m_slow == settings)
        return;
    m_slow = settings;
    reconnect();
    emit inputsChanged();
}

void ProcessedDataViewModel::setLineWidth(LineWidthSettings *settings)
{
    if (m_lineWidth == settings)
        return;
    m_lineWidth = settings;
    reconnect();
    emit inputsChanged();
}

void ProcessedDataViewModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    // Before componentComplete an appearance is deferred; componentComplete calls appear itself if
    // the screen is already shown.
    if (shown && m_complete)
        appear();
}

void ProcessedDataViewModel::componentComplete()
{
    m_complete = true;
    reconnect();
    if (m_shown)
        appear();
}

void ProcessedDataViewModel::appear()
{
    // Without a service, the stream is not started and the picker is not selected.
    if (!m_service)
        return;
    m_service->startDataStream();
    // The picker comes on screen with the rest and selects the EDA dashboard.
    if (m_state.available())
        changeState([](ChartModeState &s) { s.pickerAppeared(); });
}

void ProcessedDataViewModel::setChartMode(ChartMode mode)
{
    changeState([mode](ChartModeState &s) { s.setMode(mode); });
}

void ProcessedDataViewModel::setChartModeText(const QString &text)
{
    if (const auto mode = chartModeFromRawValue(text))
        setChartMode(*mode);
}

void ProcessedDataViewModel::changeState(const std::function<void(ChartModeState &)> &change)
{
    // Compares a copy from before the change. A mode change always bumps the token, so token and
    // availability together cover every change.
    const ChartModeState before = m_state;
    change(m_state);
    if (m_state.token() != before.token() || m_state.available() != before.available())
        emit modeChanged();
}

void ProcessedDataViewModel::identityChanged()
{
    if (!m_service)
        return;
    const bool available = qv::isChartModeAvailable(m_service->deviceTransport(), m_service->deviceProfile());
    changeState([available](ChartModeState &s) { s.setAvailable(available); });
}

void ProcessedDataViewModel::reconnect()
{
    // m_complete starts true, so an object made in C++ rewires at once. classBegin sets it false
    // for one made from QML.
    if (!m_complete)
        return;
    // Every old connection goes, including those to settings objects that may have been replaced.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_service) {
        BluetoothService *service = m_service;
        // Only a slow-table change passes tableChanged true; capability and settings changes pass
        // false.
        m_connections << connect(service, &BluetoothService::plotSelectionSlowChanged, this, [this] { refreshLayout(true); });
        m_connections << connect(service, &BluetoothService::deviceCapabilitiesChanged, this, [this] { refreshLayout(false); });
        m_connections << connect(service, &BluetoothService::chartSnapshotChanged, this, &ProcessedDataViewModel::refreshWindow);
        m_connections << connect(service, &BluetoothService::chartDisplayTimeChanged, this, &ProcessedDataViewModel::refreshWindow);
        m_connections << connect(service, &BluetoothService::deviceTransportChanged, this, &ProcessedDataViewModel::identityChanged);
        m_connections << connect(service, &BluetoothService::deviceProfileChanged, this, &ProcessedDataViewModel::identityChanged);
        m_connections << connect(service, &BluetoothService::recordingStartTokenChanged, this, [this] {
            // The handler acts only when the token moved, so a repeated notification with the same
            // token does not reset the charts.
            if (!m_service || m_service->recordingStartToken() == m_recordingStartToken)
                return;
            m_recordingStartToken = m_service->recordingStartToken();
            changeState([](ChartModeState &s) { s.recordingStarted(); });
        });
        // The values the screen meets first are its starting point: no token for them.
        m_recordingStartToken = service->recordingStartToken();
        // Availability found at wiring time goes through start, which changes neither token nor
        // mode. modeChanged is emitted only when it differs from the stored one.
        const bool available = qv::isChartModeAvailable(service->deviceTransport(), service->deviceProfile());
        if (available != m_state.available()) {
            m_state.start(available);
            emit modeChanged();
        }
    }
    if (m_fast)
        m_connections << connect(m_fast, &PlotScaleSettings::selectedIntervalChanged, this, [this] { refreshLayout(false); });
    if (m_slow) {
        m_connections << connect(m_slow, &PlotScaleSettings::selectedIntervalChanged, this, [this] {
            refreshLayout(false);
            refreshWindow();
        });
    }
    if (m_lineWidth)
        m_connections << connect(m_lineWidth, &LineWidthSettings::selectedIntervalChanged, this, [this] { refreshLayout(false); });
    // Both refreshes run even without a service, so the charts and window fall back to the empty
    // table and snapshot.
    refreshLayout(true);
    refreshWindow();
}

void ProcessedDataViewModel::refreshLayout(bool tableChanged)
{
    ProcessedChartInputs in;
    if (m_service) {
        // Every chart, the ECG included, is laid out from the slow table.
        in.table = &m_service->plotSelectionSlow();
        in.hasSCL = m_service->hasSCL();
    }
    // A missing setting gives a window of 0 and a line width of 1.0.
    in.fastWindowMs = m_fast ? m_fast->windowMs() : 0;
    in.slowWindowMs = m_slow ? m_slow->windowMs() : 0;
    in.lineWidth = m_lineWidth ? m_lineWidth->selectedInterval() : 1.0;
    std::vector<LivePanelLayout> layouts = processedCharts(in);
    int slowShown = 0;
    // The loop is bounded by both sizes. Index 0, the ECG, applies its layout but is never counted
    // among the slow charts.
    for (qsizetype i = 0; i < m_charts.size() && std::size_t(i) < layouts.size(); ++i) {
        if (i > 0 && layouts[std::size_t(i)].shown)
            ++slowShown;
        m_charts[i]->apply(std::move(layouts[std::size_t(i)]), tableChanged);
    }
    // layoutChanged reports only a change in the number of shown slow charts, not every new
    // layout.
    if (slowShown != m_slowShownCount) {
        m_slowShownCount = slowShown;
        emit layoutChanged();
    }
}

void ProcessedDataViewModel::refreshWindow()
{
    const auto snapshot = m_service ? m_service->chartSnapshot() : ChartRenderSnapshot::empty();
    // The moving windows end at the frame's display time, as the charts draw it.
    const double shown = m_service ? m_service->chartDisplayTime() : -1.0;
    // A negative display time, which is the -1 used without a service, falls back to the
    // snapshot's latest stream time. Otherwise the time is rounded and clamped to the uint32_t
    // range before the cast.
    const std::uint32_t latest =
        shown >= 0 ? std::uint32_t(std::min(std::round(shown), 4294967295.0)) : snapshot->latestStreamTime;
    const std::uint32_t start =
        qv::visibleRangeStart(snapshot->recordingStartTime, latest, m_slow ? m_slow->windowMs() : 0);
    // windowChanged is emitted only when the start or the latest time changed.
    if (start == m_rangeStart && latest == m_latest)
        return;
    m_rangeStart = start;
    m_latest = latest;
    emit windowChanged();
}

} // namespace qv
