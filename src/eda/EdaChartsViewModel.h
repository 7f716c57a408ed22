#pragma once

#include "BluetoothService.h"
#include "ChartRenderSnapshot.h"
#include "DeviceTypes.h"
#include "EdaCardModel.h"
#include "EdaChartModel.h"
#include "EdaViewSettings.h"
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "PreferenceWatch.h"
#include "Preferences.h"
#include "Scheduler.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>
#include <optional>

namespace qv {


// What the empty-card text depends on, as the device service holds it.
struct EdaStreamState
{
    DeviceTransport transport = DeviceTransport::unknown;
    DeviceProfile profile = DeviceProfile::unknown;
    ConnectionStatus status = ConnectionStatus::disconnected;
    std::optional<QDateTime> lastValidMetricsDate;
    std::uint64_t malformedMetricsCount = 0;
};

// The text of a card whose visible series are all empty, at wall time `now`.
QString emptyChartMessage(EdaChartKind chart, const EdaStreamState &state, const QDateTime &now);

// The row a card moves to when a key is pressed on its handle in layout edit: Alt+Up one row up,
// Alt+Down one down, staying on the list (the same row at either end); nullopt for any other key.
std::optional<int> keyboardMoveTarget(int row, int count, int key, Qt::KeyboardModifiers modifiers);

// The cards of the current preset in the user's order; one role, "card" (an EdaCardModel).
class EdaCardList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the EDA charts view model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    explicit EdaCardList(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE QObject *cardAt(int row) const;

    // Brings the rows to `cards` with moves where the set is unchanged, else with a reset.
    void setCards(const std::vector<EdaCardModel *> &cards);
    const std::vector<EdaCardModel *> &cards() const { return m_cards; }

signals:
    void countChanged();

private:
    std::vector<EdaCardModel *> m_cards;
};

// The EDA charts screen: the stored view settings with their repairs, the header's choices, the
// cards of the current preset in the user's order (each with its legend and chart values), the
// series visibility actions and the analysis sheet's two charts. It reads the device service's
// published snapshot and stream state; while the screen is shown (`active`) the empty-card texts
// are re-evaluated once a second, so an age keeps counting after the stream stops.
class EdaChartsViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    // Compact width (the phone idiom): menus instead of segmented pickers, Essential by default.
    Q_PROPERTY(bool compactWidth READ compactWidth WRITE setCompactWidth NOTIFY compactWidthChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY darkAppearanceChanged)
    // The screen is on display: turning it on reloads and repairs the stored settings.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The host's token; each change after the first value raises chartViewportResetToken.
    Q_PROPERTY(int externalResetToken READ externalResetToken WRITE setExternalResetToken NOTIFY externalResetTokenChanged)
    Q_PROPERTY(int chartViewportResetToken READ chartViewportResetToken NOTIFY chartViewportResetTokenChanged)

    Q_PROPERTY(QStringList presetOptions READ presetOptions CONSTANT)
    Q_PROPERTY(QString preset READ preset WRITE choosePreset NOTIFY settingsChanged)
    Q_PROPERTY(int presetIndex READ presetIndex WRITE choosePresetIndex NOTIFY settingsChanged)
    Q_PROPERTY(QStringList packOptions READ packOptions CONSTANT)
    // The pickers' rows: {text, value} with the option's index as value.
    Q_PROPERTY(QVariantList presetRows READ presetRows CONSTANT)
    Q_PROPERTY(QVariantList packRows READ packRows CONSTANT)
    Q_PROPERTY(int packIndex READ packIndex WRITE choosePackIndex NOTIFY settingsChanged)
    Q_PROPERTY(double lineWidthMultiplier READ lineWidthMultiplier WRITE setLineWidthMultiplier NOTIFY settingsChanged)
    Q_PROPERTY(double gridOpacity READ gridOpacity WRITE setGridOpacity NOTIFY settingsChanged)
    Q_PROPERTY(double axisLabelOpacity READ axisLabelOpacity WRITE setAxisLabelOpacity NOTIFY settingsChanged)
    Q_PROPERTY(bool showYAxisLabels READ showYAxisLabels WRITE setShowYAxisLabels NOTIFY settingsChanged)
    Q_PROPERTY(double cardScale READ cardScale WRITE setCardScale NOTIFY settingsChanged)
    Q_PROPERTY(QString lineWidthText READ lineWidthText NOTIFY settingsChanged)
    Q_PROPERTY(QString gridOpacityText READ gridOpacityText NOTIFY settingsChanged)
    Q_PROPERTY(QString axisLabelOpacityText READ axisLabelOpacityText NOTIFY settingsChanged)
    Q_PROPERTY(QString cardScaleText READ cardScaleText NOTIFY settingsChanged)

    Q_PROPERTY(bool layoutEditMode READ layoutEditMode WRITE setLayoutEditMode NOTIFY layoutEditModeChanged)
    Q_PROPERTY(bool showReadabilityTuning READ showReadabilityTuning WRITE setShowReadabilityTuning NOTIFY showReadabilityTuningChanged)
    Q_PROPERTY(bool analysisModeActive READ analysisModeActive WRITE setAnalysisModeActive NOTIFY analysisModeActiveChanged)

    Q_PROPERTY(qv::EdaCardList *cards READ cards CONSTANT)
    Q_PROPERTY(qv::EdaCardModel *primaryCard READ primaryCard NOTIFY analysisChanged)
    Q_PROPERTY(qv::EdaCardModel *secondaryCard READ secondaryCard NOTIFY analysisChanged)
    // The analysis sheet's offered charts: {kind, title, subtitle, color, isPrimary, isCompare}.
    Q_PROPERTY(QVariantList offeredCharts READ offeredCharts NOTIFY analysisChanged)

    // Chart values every card shares.
    Q_PROPERTY(qv::SnapshotHandle snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(double windowStart READ windowStart NOTIFY chartWindowChanged)
    Q_PROPERTY(double totalTime READ totalTime NOTIFY chartWindowChanged)
    Q_PROPERTY(double clockReferenceTime READ clockReferenceTime NOTIFY chartWindowChanged)
    Q_PROPERTY(qv::PlotScaleSettings *plotScale READ plotScale WRITE setPlotScale NOTIFY plotScaleChanged)
    Q_PROPERTY(qv::LineWidthSettings *lineWidthSettings READ lineWidthSettings WRITE setLineWidthSettings NOTIFY lineWidthSettingsChanged)
    Q_PROPERTY(double cardLineThickness READ cardLineThickness NOTIFY thicknessChanged)
    Q_PROPERTY(double primaryLineThickness READ primaryLineThickness NOTIFY thicknessChanged)
    Q_PROPERTY(double secondaryLineThickness READ secondaryLineThickness NOTIFY thicknessChanged)
    Q_PROPERTY(double cardChartHeight READ cardChartHeight NOTIFY settingsChanged)
    Q_PROPERTY(double primaryChartHeight READ primaryChartHeight NOTIFY settingsChanged)
    Q_PROPERTY(double secondaryChartHeight READ secondaryChartHeight NOTIFY settingsChanged)

public:
    explicit EdaChartsViewModel(QObject *parent = nullptr);
    ~EdaChartsViewModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    Preferences *preferenceStore() const { return m_settings.preferences(); }
    void setPreferenceStore(Preferences *preferences);
    Scheduler *scheduler() const { return m_scheduler; }
    void setScheduler(Scheduler *scheduler);
    bool compactWidth() const { return m_settings.compactWidth; }
    void setCompactWidth(bool compact);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);
    bool active() const { return m_active; }
    void setActive(bool active);
    int externalResetToken() const { return m_externalToken.value_or(0); }
    void setExternalResetToken(int token);
    int chartViewportResetToken() const { return m_viewportToken; }

    static QStringList presetOptions();
    QString preset() const { return rawValue(m_settings.currentPreset()); }
    int presetIndex() const { return int(m_settings.currentPreset()); }
    // The picker's choice: stores it and, when it changed, normalises and leaves edit mode.
    void choosePreset(const QString &raw);
    void choosePresetIndex(int index);
    static QVariantList presetRows() { return pickerRows(presetOptions()); }
    static QVariantList packRows() { return pickerRows(packOptions()); }
    static QVariantList pickerRows(const QStringList &options);
    static QStringList packOptions();
    int packIndex() const { return int(m_settings.readabilityPack()); }
    void choosePackIndex(int index);
    double lineWidthMultiplier() const { return m_settings.lineWidthMultiplier(); }
    void setLineWidthMultiplier(double v);
    double gridOpacity() const { return m_settings.gridOpacity(); }
    void setGridOpacity(double v);
    double axisLabelOpacity() const { return m_settings.axisLabelOpacity(); }
    void setAxisLabelOpacity(double v);
    bool showYAxisLabels() const { return m_settings.showYAxisLabels(); }
    void setShowYAxisLabels(bool v);
    double cardScale() const { return m_settings.cardScale(); }
    void setCardScale(double v);
    QString lineWidthText() const;
    QString gridOpacityText() const;
    QString axisLabelOpacityText() const;
    QString cardScaleText() const;

    bool layoutEditMode() const { return m_layoutEditMode; }
    void setLayoutEditMode(bool on);
    bool showReadabilityTuning() const { return m_showTuning; }
    void setShowReadabilityTuning(bool on);
    bool analysisModeActive() const { return m_analysisModeActive; }
    void setAnalysisModeActive(bool on);

    EdaCardList *cards() { return &m_cardList; }
    EdaCardModel *card(EdaChartKind chart) const { return m_cards[std::size_t(chart)].get(); }
    EdaCardModel *primaryCard() const { return card(m_settings.primaryChart); }
    EdaCardModel *secondaryCard() const { return card(m_settings.secondaryChart); }
    QVariantList offeredCharts() const;
    EdaChartKind primaryChart() const { return m_settings.primaryChart; }
    EdaChartKind secondaryChart() const { return m_settings.secondaryChart; }
    std::vector<EdaChartKind> chartOrder() const { return m_settings.currentChartOrder(); }
    const EdaViewSettings &settings() const { return m_settings; }

    SnapshotHandle snapshot() const { return SnapshotHandle(m_snapshot); }
    double windowStart() const { return m_windowStart; }
    double totalTime() const { return m_totalTime; }
    double clockReferenceTime() const { return m_clockReference; }
    PlotScaleSettings *plotScale() const { return m_plotScale; }
    void setPlotScale(PlotScaleSettings *settings);
    LineWidthSettings *lineWidthSettings() const { return m_lineWidth; }
    void setLineWidthSettings(LineWidthSettings *settings);
    EdaEffectiveReadability effective() const { return m_settings.effective(); }
    double cardLineThickness() const;
    double primaryLineThickness() const;
    double secondaryLineThickness() const;
    double cardChartHeight() const { return effective().cardChartHeight; }
    double primaryChartHeight() const { return effective().analysisPrimaryChartHeight; }
    double secondaryChartHeight() const { return effective().analysisSecondaryChartHeight; }

    // Card actions.
    QString emptyChartMessage(EdaChartKind chart) const;
    Q_INVOKABLE void expandChart(const QString &chart);
    Q_INVOKABLE void resetViewport();
    Q_INVOKABLE void toggleLayoutEditMode() { setLayoutEditMode(!m_layoutEditMode); }
    Q_INVOKABLE void toggleReadabilityTuning() { setShowReadabilityTuning(!m_showTuning); }
    Q_INVOKABLE void applyPackDefaults();
    // The edit list's drop: positions before the move, as editable lists count them.
    Q_INVOKABLE void moveCharts(const QList<int> &sources, int target);
    // A drag that ends with the row at `to` in the new order.
    Q_INVOKABLE void moveChart(int from, int to);
    // A key on the handle of the card at `row` in layout edit: moves the card as a drag does when
    // it is a move key (keyboardMoveTarget) and gives the card's new row; -1 for any other key,
    // which the handle then leaves to others.
    Q_INVOKABLE int moveChartByKey(int row, int key, int modifiers);
    // The row moveChartByKey would move the card at `row` to, without moving it; -1 for any other
    // key. The list shows that row before the move: a card moved out of the list's view would
    // lose its delegate, and the focus with its handle.
    Q_INVOKABLE int chartKeyMoveTarget(int row, int key, int modifiers) const;
    // Legend actions.
    Q_INVOKABLE void toggleSeries(const QString &chart, const QString &series);
    Q_INVOKABLE void soloSeries(const QString &chart, const QString &series);
    Q_INVOKABLE void setVisibleSeries(const QString &chart, const QStringList &series);
    // Analysis sheet.
    Q_INVOKABLE void selectPrimaryChart(const QString &chart);
    Q_INVOKABLE void selectSecondaryChart(const QString &chart);
    Q_INVOKABLE void closeAnalysisMode() { setAnalysisModeActive(false); }

    // Takes a published snapshot (the service's, on every publish).
    void showSnapshot(std::shared_ptr<const ChartRenderSnapshot> snapshot);
    // Re-reads the device state and the wall clock (also the once-a-second tick).
    void refreshMessages();

    // Made from QML, the first showing waits until every property is set.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void serviceChanged();
    void preferenceStoreChanged();
    void schedulerChanged();
    void compactWidthChanged();
    void darkAppearanceChanged();
    void activeChanged();
    void externalResetTokenChanged();
    void chartViewportResetTokenChanged();
    void settingsChanged();
    void layoutEditModeChanged();
    void showReadabilityTuningChanged();
    void analysisModeActiveChanged();
    void analysisChanged();
    void snapshotChanged();
    void chartWindowChanged();
    void plotScaleChanged();
    void lineWidthSettingsChanged();
    void thicknessChanged();

private:
    void appear();
    void onSnapshot();
    void updateChartWindow();
    void refreshCards();
    void refreshVisibility();
    void updateTimer();
    EdaStreamState streamState() const;
    QDateTime now() const;

    EdaViewSettings m_settings;
    PreferenceWatch m_watch;
    QPointer<BluetoothService> m_service;
    QList<QMetaObject::Connection> m_serviceConnections;
    QPointer<Scheduler> m_scheduler;
    std::unique_ptr<RepeatingTimer> m_tick;
    QPointer<PlotScaleSettings> m_plotScale;
    QMetaObject::Connection m_plotScaleConnection;
    QPointer<LineWidthSettings> m_lineWidth;
    QMetaObject::Connection m_lineWidthConnection;
    bool m_dark = false;
    bool m_active = false;
    bool m_complete = true;
    bool m_appeared = false;
    std::optional<int> m_externalToken;
    int m_viewportToken = 0;
    bool m_layoutEditMode = false;
    bool m_showTuning = false;
    bool m_analysisModeActive = false;
    std::array<std::unique_ptr<EdaCardModel>, 5> m_cards;
    EdaCardList m_cardList;
    std::shared_ptr<const ChartRenderSnapshot> m_snapshot;
    double m_windowStart = 0;
    double m_totalTime = 0;
    double m_clockReference = 0;
};

} // namespace qv
