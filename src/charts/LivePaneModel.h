#pragma once

#include "BluetoothService.h"
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "SeriesTransforms.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class SignalTable;

// The live panes of the raw data screen, top to bottom.
enum class LivePane { Raw, Motion, Magnetic, Pressure, Temperature, Battery };

// What a pane reads to lay out its panels.
struct LivePaneInputs
{
    const SignalTable *table = nullptr; // the fast table; none: nothing shown
    bool hasSCL = false;
    bool hasVSource = false;
    bool hasAnyData = false;   // of the published snapshot
    // The recorder streams the legacy sensor blocks (motion, field, pressure, temperature,
    // battery); false only for one known to stream QOR7 frames alone.
    bool sendsSensorBlocks = true;
    std::uint64_t windowMs = 0; // the fast window
    double lineWidth = 1.0;
};

// One chart of a pane with its legend: what it draws and how.
struct LivePanelLayout
{
    QString graphID;
    bool shown = false;
    QStringList seriesIds;                             // snapshot series, in drawing order
    QStringList seriesKeys;                            // the table key of each series
    QList<QColor> colors;                              // one per series
    std::vector<std::function<double(double)>> transforms; // one per series: its own entry's scale
    QStringList legendKeys;
    QList<QColor> legendColors;                        // one per legend key; invalid: the table's
    std::uint32_t totalTime = 0;                       // ms
    double lineThickness = 1.0;
    // Said in the empty chart of a shown panel whose recorder never sends its signals.
    QString noDataText;
};

// The recorder streams the legacy sensor blocks: false only for a recorder identified as
// streaming QOR7 frames without the legacy blocks (the EDA Vorn).
bool sendsSensorBlocks(const DeviceCapabilities &capabilities);
// What a shown sensor panel says when its recorder sends none of its signals.
QString sensorNoDataText();

// The fast window as a chart window: milliseconds, kept inside 32 bits.
std::uint32_t paneWindowMs(std::uint64_t windowMs);

// The panels of a pane, in display order, each with its shown flag. A key counts as shown when
// the table holds it switched on. The raw pane shows nothing until the snapshot holds data; its
// V and SCL panels need the device's channel. Every series is drawn through its own entry's
// scale; the pressure, elevation and tick-difference lines have fixed colours, which their
// legends show too.
std::vector<LivePanelLayout> livePanePanels(LivePane pane, const LivePaneInputs &inputs);

// One panel for QML.
class LivePanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by LivePaneModel")
    Q_PROPERTY(QString graphID READ graphID NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QStringList seriesIds READ seriesIds NOTIFY changed)
    Q_PROPERTY(QVariantList colors READ colors NOTIFY changed)
    Q_PROPERTY(qv::SeriesTransforms seriesTransforms READ seriesTransforms NOTIFY changed)
    Q_PROPERTY(QStringList legendKeys READ legendKeys NOTIFY changed)
    Q_PROPERTY(QVariantList legendColors READ legendColors NOTIFY changed)
    Q_PROPERTY(double totalTime READ totalTime NOTIFY changed)
    Q_PROPERTY(double lineThickness READ lineThickness NOTIFY changed)
    Q_PROPERTY(QString noDataText READ noDataText NOTIFY changed)

public:
    explicit LivePanel(QObject *parent = nullptr) : QObject(parent) {}

    QString graphID() const { return m_layout.graphID; }
    bool shown() const { return m_layout.shown; }
    QStringList seriesIds() const { return m_layout.seriesIds; }
    QVariantList colors() const;
    SeriesTransforms seriesTransforms() const { return m_transforms; }
    QStringList legendKeys() const { return m_layout.legendKeys; }
    QVariantList legendColors() const;
    double totalTime() const { return m_layout.totalTime; }
    double lineThickness() const { return m_layout.lineThickness; }
    QString noDataText() const { return m_layout.noDataText; }
    const LivePanelLayout &layout() const { return m_layout; }

    // Takes the new layout; notifies only when something differs. The transforms are made anew
    // when the series changed or `tableChanged` says their table may have.
    void apply(LivePanelLayout layout, bool tableChanged);

signals:
    void changed();

private:
    LivePanelLayout m_layout;
    SeriesTransforms m_transforms;
};

// A pane's panels, kept current with the service's fast table, capabilities and snapshot and
// with the window and line-width settings.
class LivePaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY inputsChanged)
    Q_PROPERTY(qv::PlotScaleSettings *plotScale READ plotScale WRITE setPlotScale NOTIFY inputsChanged)
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth WRITE setLineWidth NOTIFY inputsChanged)
    Q_PROPERTY(Pane pane READ pane WRITE setPane NOTIFY paneChanged)
    Q_PROPERTY(QQmlListProperty<qv::LivePanel> panels READ panelList NOTIFY paneChanged)
    // At least one panel is shown: the pane takes room.
    Q_PROPERTY(bool anyShown READ anyShown NOTIFY anyShownChanged)
    // How many panels are shown (the stack gives each panel an equal share of its height).
    Q_PROPERTY(int shownCount READ shownCount NOTIFY anyShownChanged)

public:
    enum Pane { Raw, Motion, Magnetic, Pressure, Temperature, Battery };
    Q_ENUM(Pane)

    explicit LivePaneModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    PlotScaleSettings *plotScale() const { return m_plotScale; }
    void setPlotScale(PlotScaleSettings *settings);
    LineWidthSettings *lineWidth() const { return m_lineWidth; }
    void setLineWidth(LineWidthSettings *settings);
    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    QList<LivePanel *> panels() const { return m_panels; }
    QQmlListProperty<LivePanel> panelList() { return QQmlListProperty<LivePanel>(this, &m_panels); }
    bool anyShown() const { return m_shownCount > 0; }
    int shownCount() const { return m_shownCount; }

    // How many times the panels were laid out anew (a published snapshot that changes nothing
    // costs no layout).
    int refreshCount() const { return m_refreshCount; }

signals:
    void inputsChanged();
    void paneChanged();
    void anyShownChanged();

private:
    void reconnect();
    void refresh(bool tableChanged);
    void snapshotPublished();

    QPointer<BluetoothService> m_service;
    QPointer<PlotScaleSettings> m_plotScale;
    QPointer<LineWidthSettings> m_lineWidth;
    QList<QMetaObject::Connection> m_connections;
    Pane m_pane = Raw;
    QList<LivePanel *> m_panels;
    int m_shownCount = 0;
    bool m_hasAnyData = false;
    int m_refreshCount = 0;
};

} // namespace qv
