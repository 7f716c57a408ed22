/*
 * Lays out each live pane's charts from static panel definitions and current inputs, and hands
 * each layout to a QML-facing panel object. LivePaneModel reads the service, window and line-width
 * objects, and reconnects to their signals whenever one is replaced. A pane change deletes and
 * rebuilds the panel list. Each refresh builds fresh layouts and applies them by index. A panel
 * notifies only when its layout differs, and the model notifies when the shown count changes.
 */
#include "LivePaneModel.h"

#include "BluetoothService.h"
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "SignalTables.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {

// The device channel a panel needs besides its chosen signals.
enum class Needs { Nothing, VSource, Scl };

struct SeriesOfKey
{
    const char *series;
    const char *key;
};

// A fixedColor left invalid means each line takes its signal's table colour.
struct PanelDef
{
    const char *graphID;
    std::vector<SeriesOfKey> series; // also the legend keys, in order
    QColor fixedColor;               // valid: every line in this colour
    Needs needs = Needs::Nothing;
};

// Returns static tables, so references stay valid. setPane sizes its panel list from this vector,
// and refresh pairs panels with layouts by index.
const std::vector<PanelDef> &panelDefs(LivePane pane)
{
    static const std::vector<PanelDef> raw{
        {"ECG", {{"ecg1", "ECG1"}, {"ecg2", "ECG2"}}, {}, Needs::Nothing},
        {"Z0", {{"z0", "Z0"}, {"z0Filtered", "Z0_Filtered"}, {"respiration", "Respiration"}}, {}, Needs::Nothing},
        {"V", {{"vSource", "V_source"}}, {}, Needs::VSource},
        {"SCL", {{"sclFast", "SCL"}}, {}, Needs::Scl},
    };
    static const std::vector<PanelDef> motion{
        {"a", {{"ax", "ax"}, {"ay", "ay"}, {"az", "az"}}, {}, Needs::Nothing},
        {"\u03c6", {{"phix", "\u03c6x"}, {"phiy", "\u03c6y"}, {"phiz", "\u03c6z"}}, {}, Needs::Nothing},
    };
    static const std::vector<PanelDef> magnetic{
        {"g", {{"gx", "Gx"}, {"gy", "Gy"}, {"gz", "Gz"}}, {}, Needs::Nothing},
    };
    static const std::vector<PanelDef> pressure{
        {"P_Air", {{"pAir", "P_Air"}}, SignalColors::blue(), Needs::Nothing},
        {"Elevation", {{"elevation", "Elevation"}}, SignalColors::blue(), Needs::Nothing},
    };
    static const std::vector<PanelDef> temperature{
        {"T", {{"tPressure", "T_Pressure"}, {"tAdc", "T_ADC"}, {"tMotility", "T_Motility"}}, {}, Needs::Nothing},
        {"Tickdiff_ADC", {{"tickDiff", "Tickdiff_ADC"}}, SignalColors::yellow(), Needs::Nothing},
    };
    static const std::vector<PanelDef> battery{
        {"battery", {{"battery", "Battery"}}, {}, Needs::Nothing},
    };
    switch (pane) {
    case LivePane::Raw: return raw;
    case LivePane::Motion: return motion;
    case LivePane::Magnetic: return magnetic;
    case LivePane::Pressure: return pressure;
    case LivePane::Temperature: return temperature;
    case LivePane::Battery: return battery;
    }
    // Reached only for a value outside the enum, such as a cast integer; it falls back to the raw
    // pane.
    return raw;
}

template <class T>
QVariantList toVariants(const QList<T> &values)
{
    QVariantList out;
    out.reserve(values.size());
    for (const T &v : values)
        out << QVariant::fromValue(v);
    return out;
}

// Everything but the transforms, which cannot be compared.
bool sameLayout(const LivePanelLayout &a, const LivePanelLayout &b)
{
    // Window and line width are compared too, so a change in either alone makes apply notify.
    return a.graphID == b.graphID && a.shown == b.shown && a.seriesIds == b.seriesIds && a.seriesKeys == b.seriesKeys
           && a.colors == b.colors && a.legendKeys == b.legendKeys && a.legendColors == b.legendColors
           && a.totalTime == b.totalTime && a.lineThickness == b.lineThickness && a.noDataText == b.noDataText;
}

} // namespace

std::uint32_t paneWindowMs(std::uint64_t windowMs)
{
    // Clamps instead of wrapping: 2^32 ms or more becomes 4294967295 ms.
    return std::uint32_t(std::min<std::uint64_t>(windowMs, std::numeric_limits<std::uint32_t>::max()));
}

bool sendsSensorBlocks(const DeviceCapabilities &capabilities)
{
    // Returns false only for QOR7 support without legacy block streaming; every other flag pair,
    // including both false, returns true.
    return !(capabilities.supportsQor7Streaming && !capabilities.supportsLegacyBlockStreaming);
}

QString sensorNoDataText() { return QStringLiteral("This recorder sends no such data."); }

std::vector<LivePanelLayout> livePanePanels(LivePane pane, const LivePaneInputs &inputs)
{
    std::vector<LivePanelLayout> out;
    const std::vector<PanelDef> &defs = panelDefs(pane);
    out.reserve(defs.size());
    // The raw pane waits for data; the sensor panes show their panels before any sample.
    const bool paneOpen = pane != LivePane::Raw || inputs.hasAnyData;
    for (const PanelDef &def : defs) {
        LivePanelLayout layout;
        layout.graphID = QString::fromUtf8(def.graphID);
        layout.totalTime = paneWindowMs(inputs.windowMs);
        layout.lineThickness = inputs.lineWidth;
        for (const SeriesOfKey &sk : def.series) {
            const QString key = QString::fromUtf8(sk.key);
            layout.legendKeys << key;
            layout.legendColors << def.fixedColor;
            // A key that is missing from the table or switched off keeps its legend entry but gets
            // no series, colour or transform.
            const Signal *signal = inputs.table ? inputs.table->find(key) : nullptr;
            if (!signal || !signal->visible)
                continue;
            layout.seriesIds << QString::fromUtf8(sk.series);
            layout.seriesKeys << key;
            layout.colors << (def.fixedColor.isValid() ? def.fixedColor : signal->color);
            // transforms stays index-aligned with seriesIds, seriesKeys and colors.
            layout.transforms.push_back(signal->scale);
        }
        // Example: the V panel with V_source switched on but hasVSource false stays hidden. A
        // panel with no visible series is never shown.
        const bool channel = def.needs == Needs::Nothing || (def.needs == Needs::VSource && inputs.hasVSource)
                             || (def.needs == Needs::Scl && inputs.hasSCL);
        layout.shown = paneOpen && channel && !layout.seriesIds.isEmpty();
        // A sensor panel shows as soon as its signals are chosen; for a recorder that never sends
        // them it says so instead of staying an empty chart.
        if (layout.shown && pane != LivePane::Raw && !inputs.sendsSensorBlocks)
            layout.noDataText = sensorNoDataText();
        out.push_back(std::move(layout));
    }
    return out;
}

// ---- LivePanel

QVariantList LivePanel::colors() const { return toVariants(m_layout.colors); }
QVariantList LivePanel::legendColors() const
{
    // QML colours cannot be invalid: transparent stands for "the table's colour".
    QVariantList out;
    for (const QColor &c : m_layout.legendColors)
        out << QVariant::fromValue(c.isValid() ? c : QColor(Qt::transparent));
    return out;
}

void LivePanel::apply(LivePanelLayout layout, bool tableChanged)
{
    const bool sameSeries = layout.seriesKeys == m_layout.seriesKeys;
    if (sameLayout(layout, m_layout) && !tableChanged && m_transforms.count() == int(layout.transforms.size()))
        return;
    // Transforms are rebuilt only for new series keys, a possible table change or a count
    // mismatch. A colour or window change alone keeps the existing ones.
    if (!sameSeries || tableChanged || m_transforms.count() != int(layout.transforms.size()))
        m_transforms = SeriesTransforms(layout.transforms);
    m_layout = std::move(layout);
    emit changed();
}

// ---- LivePaneModel

LivePaneModel::LivePaneModel(QObject *parent) : QObject(parent)
{
    // m_panels is empty here, so setPane(Raw) builds the four raw panels even though m_pane is
    // already Raw.
    setPane(Raw);
    refresh(true);
}

void LivePaneModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    reconnect();
    emit inputsChanged();
}

void LivePaneModel::setPlotScale(PlotScaleSettings *settings)
{
    if (m_plotScale == settings)
        return;
    m_plotScale = settings;
    reconnect();
    emit inputsChanged();
}

void LivePaneModel::setLineWidth(LineWidthSettings *settings)
{
    if (m_lineWidth == settings)
        return;
    m_lineWidth = settings;
    reconnect();
    emit inputsChanged();
}

void LivePaneModel::setPane(Pane pane)
{
    if (!m_panels.isEmpty() && m_pane == pane)
        return;
    m_pane = pane;
    // The old panels are deleted and one new panel is created per definition, announced with
    // paneChanged.
    qDeleteAll(m_panels);
    m_panels.clear();
    for (std::size_t i = 0; i < panelDefs(LivePane(pane)).size(); ++i)
        m_panels << new LivePanel(this);
    refresh(true);
    emit paneChanged();
}

void LivePaneModel::reconnect()
{
    // Every connection is dropped and made again, so a replaced object no longer triggers
    // refreshes.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_service) {
        // A selection change may alter the table, so it passes true. Capability, window and width
        // changes pass false.
        m_connections << connect(m_service, &BluetoothService::plotSelectionChanged, this, [this] { refresh(true); });
        m_connections << connect(m_service, &BluetoothService::deviceCapabilitiesChanged, this, [this] { refresh(false); });
        m_connections << connect(m_service, &BluetoothService::chartSnapshotChanged, this, &LivePaneModel::snapshotPublished);
    }
    if (m_plotScale)
        m_connections << connect(m_plotScale, &PlotScaleSettings::selectedIntervalChanged, this, [this] { refresh(false); });
    if (m_lineWidth)
        m_connections << connect(m_lineWidth, &LineWidthSettings::selectedIntervalChanged, this, [this] { refresh(false); });
    // The service, and with it the table, may be another one, hence true.
    refresh(true);
}

void LivePaneModel::snapshotPublished()
{
    // Up to 30 times a second: only the data test can change the layout.
    const bool hasData = m_service && m_service->chartSnapshot()->hasAnyData();
    // m_hasAnyData changes only in refresh, so this runs once per flip, for example on the first
    // snapshot that holds data.
    if (hasData != m_hasAnyData)
        refresh(false);
}

void LivePaneModel::refresh(bool tableChanged)
{
    // Without a service the table stays null, so every panel is hidden.
    LivePaneInputs in;
    if (m_service) {
        in.table = &m_service->plotSelection();
        in.hasSCL = m_service->hasSCL();
        in.hasVSource = m_service->hasVSource();
        in.hasAnyData = m_service->chartSnapshot()->hasAnyData();
        in.sendsSensorBlocks = qv::sendsSensorBlocks(m_service->deviceCapabilities());
    }
    in.windowMs = m_plotScale ? m_plotScale->windowMs() : 0;
    in.lineWidth = m_lineWidth ? m_lineWidth->selectedInterval() : 1.0;
    m_hasAnyData = in.hasAnyData;
    // Counts every refresh, even one whose layouts turn out unchanged.
    ++m_refreshCount;

    std::vector<LivePanelLayout> layouts = livePanePanels(LivePane(m_pane), in);
    int shown = 0;
    for (qsizetype i = 0; i < m_panels.size() && std::size_t(i) < layouts.size(); ++i) {
        shown += layouts[std::size_t(i)].shown ? 1 : 0;
        m_panels[i]->apply(std::move(layouts[std::size_t(i)]), tableChanged);
    }
    // Fires on any change of the count, such as 2 to 1, since shownCount shares this signal.
    if (shown != m_shownCount) {
        m_shownCount = shown;
        emit anyShownChanged();
    }
}

} // namespace qv
