#pragma once

#include "BluetoothService.h"
#include "DeviceTypes.h"
#include "LineWidthSettings.h"
#include "LivePaneModel.h"
#include "PlotScaleSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

class SignalTable;

// What the processed data screen shows while its mode picker is offered.
enum class ChartMode { kalo, eda };
QString rawValue(ChartMode mode); // "Kalo", "EDA"
// None for any other text.
std::optional<ChartMode> chartModeFromRawValue(const QString &text);

// The mode picker is offered for recorders that stream EDA metrics: the QOR7 transport or the EDA
// Vorn profile. An unidentified recorder gets none.
bool isChartModeAvailable(DeviceTransport transport, DeviceProfile profile);

// The two readings of the slow table: a key is "not hidden" unless its entry exists and is
// switched off; it is "visible" only when its entry exists and is switched on.
bool isNotHidden(const SignalTable &table, const QString &key);

// Start of the slow charts' window (device ms): the recording start while less than a window has
// passed since it, or while the newest time lies before it; else the newest time less the window.
// 64-bit window arithmetic: the result never wraps.
std::uint32_t visibleRangeStart(std::uint32_t recordingStart, std::uint32_t latest, std::uint64_t windowMs);

// The message of the "Loose Back Electrode" alert over the processed screen (the recording and raw
// screens raise it without one).
QString processedLooseElectrodeMessage();

// The breathing chart's snapshot series: R-peak heights then breathing, each while its key is not
// hidden; empty when both are hidden (no breathing chart).
QStringList breathingChartSeries(const SignalTable &table);

// How the Kalo content shares a window of this width. The tablet's participant header stands left
// of the ECG only while the ECG keeps `minimumEcgWidth` beside it; in a narrower window it gives
// way (the heart-beat indicator shows the beats instead, as on a phone), and the slow charts'
// time-window control takes a row of its own under the charts instead of lying over the last
// ones, where its chips would cover their legends.
namespace processedlayout {
inline constexpr double participantHeaderWidth = 310;
inline constexpr double participantHeaderHeight = 320;
inline constexpr double ecgRowSpacing = 8;
inline constexpr double minimumEcgWidth = 320;

bool isNarrow(double width);
bool showsParticipantHeader(double width, bool phone);
bool showsHeartIndicator(double width, bool phone);
// The height of the ECG row: none without the ECG; with slow charts half the content, and at
// least the participant header's height while that shows; without them all but `paneAloneHeight`
// (the slow pane holding only its time-window control).
double ecgRowHeight(double height, bool ecgShown, bool slowShown, bool headerShown, double paneAloneHeight);
} // namespace processedlayout

// What the processed charts are laid out from.
struct ProcessedChartInputs
{
    const SignalTable *table = nullptr; // the slow table; none counts every key as missing
    bool hasSCL = false;
    std::uint64_t fastWindowMs = 0;
    std::uint64_t slowWindowMs = 0;
    double lineWidth = 1.0;
};

// The processed charts in display order: the ECG sweep first, then Breathing, IBI, HeartRate, HRV
// and SCL on the slow window. Each legend key carries the colour its line is drawn in.
std::vector<LivePanelLayout> processedCharts(const ProcessedChartInputs &inputs);

// Which content the screen shows and the reset token of its charts. The token rises by one at
// every change of mode, of mode availability and at every recording start, so the charts (and the
// EDA dashboard) start with fresh ranges.
class ChartModeState
{
public:
    ChartMode mode() const { return m_mode; }
    int token() const { return m_token; }
    bool available() const { return m_available; }

    // The availability the screen starts with: no token.
    void start(bool available) { m_available = available; }
    // A later change: the mode follows it (EDA when it became available, Kalo when it went).
    void setAvailable(bool available);
    void setMode(ChartMode mode);
    // The picker coming on screen selects the EDA dashboard.
    void pickerAppeared() { setMode(ChartMode::eda); }
    void recordingStarted() { ++m_token; }

private:
    ChartMode m_mode = ChartMode::kalo;
    int m_token = 0;
    bool m_available = false;
};

// The processed data screen: the mode picker's state and token, the six charts' layouts (reusing
// the live panes' panel objects) and the slow window's start, kept current with the service's
// slow table, identity, capabilities, snapshot and recording starts, and with the settings.
class ProcessedDataViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY inputsChanged)
    Q_PROPERTY(qv::PlotScaleSettings *fastPlotScale READ fastPlotScale WRITE setFastPlotScale NOTIFY inputsChanged)
    Q_PROPERTY(qv::PlotScaleSettings *slowPlotScale READ slowPlotScale WRITE setSlowPlotScale NOTIFY inputsChanged)
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth WRITE setLineWidth NOTIFY inputsChanged)
    // The screen is on screen: each appearance starts the live stream (and shows the picker anew).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

    Q_PROPERTY(bool isChartModeAvailable READ isChartModeAvailable NOTIFY modeChanged)
    // "Kalo" or "EDA"; another text changes nothing.
    Q_PROPERTY(QString chartMode READ chartModeText WRITE setChartModeText NOTIFY modeChanged)
    // The picker's segments in case order, each {text, value} with the raw value.
    Q_PROPERTY(QVariantList chartModeRows READ chartModeRows CONSTANT)
    Q_PROPERTY(bool showsEda READ showsEda NOTIFY modeChanged)
    Q_PROPERTY(int modeSwitchToken READ modeSwitchToken NOTIFY modeChanged)

    Q_PROPERTY(qv::LivePanel *ecgChart READ ecgChart CONSTANT)
    // Breathing, IBI, HeartRate, HRV, SCL.
    Q_PROPERTY(QQmlListProperty<qv::LivePanel> slowCharts READ slowChartList CONSTANT)
    Q_PROPERTY(int slowChartCount READ slowChartCount NOTIFY layoutChanged)
    // Device ms, as QML numbers.
    Q_PROPERTY(double visibleRangeStart READ visibleRangeStartValue NOTIFY windowChanged)
    Q_PROPERTY(double clockReferenceTime READ clockReferenceTime NOTIFY windowChanged)
    Q_PROPERTY(QString looseElectrodeMessage READ looseElectrodeMessage CONSTANT)

public:
    explicit ProcessedDataViewModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    PlotScaleSettings *fastPlotScale() const { return m_fast; }
    void setFastPlotScale(PlotScaleSettings *settings);
    PlotScaleSettings *slowPlotScale() const { return m_slow; }
    void setSlowPlotScale(PlotScaleSettings *settings);
    LineWidthSettings *lineWidth() const { return m_lineWidth; }
    void setLineWidth(LineWidthSettings *settings);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    bool isChartModeAvailable() const { return m_state.available(); }
    ChartMode chartMode() const { return m_state.mode(); }
    void setChartMode(ChartMode mode);
    QString chartModeText() const { return rawValue(m_state.mode()); }
    void setChartModeText(const QString &text);
    static QVariantList chartModeRows();
    bool showsEda() const { return m_state.available() && m_state.mode() == ChartMode::eda; }
    int modeSwitchToken() const { return m_state.token(); }

    LivePanel *ecgChart() const { return m_charts.first(); }
    QList<LivePanel *> slowCharts() const { return m_charts.mid(1); }
    QQmlListProperty<LivePanel> slowChartList();
    int slowChartCount() const { return m_slowShownCount; }
    std::uint32_t visibleRangeStart() const { return m_rangeStart; }
    double visibleRangeStartValue() const { return double(m_rangeStart); }
    double clockReferenceTime() const { return double(m_latest); }
    static QString looseElectrodeMessage() { return processedLooseElectrodeMessage(); }

    // The layout rules of processedlayout, for QML.
    Q_INVOKABLE static bool isNarrow(double width) { return processedlayout::isNarrow(width); }
    Q_INVOKABLE static bool showsParticipantHeader(double width, bool phone)
    {
        return processedlayout::showsParticipantHeader(width, phone);
    }
    Q_INVOKABLE static bool showsHeartIndicator(double width, bool phone)
    {
        return processedlayout::showsHeartIndicator(width, phone);
    }
    Q_INVOKABLE static double ecgRowHeight(double height, bool ecgShown, bool slowShown, bool headerShown,
                                           double paneAloneHeight)
    {
        return processedlayout::ecgRowHeight(height, ecgShown, slowShown, headerShown, paneAloneHeight);
    }

    // Made from QML: the inputs take effect once every property is set, so the first appearance
    // sees the service it belongs to.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void shownChanged();
    void modeChanged();
    void layoutChanged();
    void windowChanged();

private:
    void reconnect();
    void refreshLayout(bool tableChanged);
    void refreshWindow();
    void identityChanged();
    void changeState(const std::function<void(ChartModeState &)> &change);
    void appear();

    QPointer<BluetoothService> m_service;
    QPointer<PlotScaleSettings> m_fast;
    QPointer<PlotScaleSettings> m_slow;
    QPointer<LineWidthSettings> m_lineWidth;
    QList<QMetaObject::Connection> m_connections;
    bool m_complete = true;
    bool m_shown = false;
    int m_recordingStartToken = 0;
    ChartModeState m_state;
    QList<LivePanel *> m_charts;
    QList<LivePanel *> m_slowView;
    int m_slowShownCount = 0;
    std::uint32_t m_rangeStart = 0;
    std::uint32_t m_latest = 0;
};

} // namespace qv
