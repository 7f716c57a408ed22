#pragma once

#include "ChartRenderSnapshot.h"
#include "ChartSurface.h"
#include "EdaLiveSummary.h"
#include "SeriesTransforms.h"
#include "UniversalChartModel.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qv {

// The one live chart of the app. A pane sets the fields of one chart (window, graph id, the ids
// of the snapshot series to draw, colours, value transform, line width, reset token) and hands
// it each published snapshot; the chart redraws in the polish step of the next frame, at most
// once per frame and only after an input changed.
// (The base is written with its namespace so that the QML type information names it.)
class UniversalChart : public qv::ChartSurface
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double renderBackfillSeconds READ renderBackfillSeconds WRITE setRenderBackfillSeconds NOTIFY chartChanged)
    Q_PROPERTY(double renderFrontfillSeconds READ renderFrontfillSeconds WRITE setRenderFrontfillSeconds NOTIFY chartChanged)
    Q_PROPERTY(double yExpandAlpha READ yExpandAlpha WRITE setYExpandAlpha NOTIFY chartChanged)
    Q_PROPERTY(double yShrinkAlpha READ yShrinkAlpha WRITE setYShrinkAlpha NOTIFY chartChanged)
    Q_PROPERTY(double ySnapFraction READ ySnapFraction WRITE setYSnapFraction NOTIFY chartChanged)
    // Device milliseconds; QML numbers, held as unsigned 32-bit values.
    Q_PROPERTY(double xscale READ xscale WRITE setXscale NOTIFY chartChanged)
    Q_PROPERTY(double totalTime READ totalTime WRITE setTotalTime NOTIFY chartChanged)
    Q_PROPERTY(QString graphID READ graphID WRITE setGraphID NOTIFY chartChanged)
    Q_PROPERTY(bool movingGraphWindow READ movingGraphWindow WRITE setMovingGraphWindow NOTIFY chartChanged)
    Q_PROPERTY(qv::SnapshotHandle snapshot READ snapshot WRITE setSnapshot NOTIFY chartChanged)
    // Snapshot series names ("ecg1", "heartRate", ...), one line each, in order.
    Q_PROPERTY(QStringList seriesIds READ seriesIds WRITE setSeriesIds NOTIFY chartChanged)
    // A second immutable source: names of its trends ("sclTrend", ...) in seriesIds draw from it.
    Q_PROPERTY(qv::EdaSummaryHandle trendSource READ trendSource WRITE setTrendSource NOTIFY chartChanged)
    Q_PROPERTY(MarkerSource markerSource READ markerSource WRITE setMarkerSource NOTIFY chartChanged)
    // Line colours in series order (colour names or colour values).
    Q_PROPERTY(QVariantList colors READ colorValues WRITE setColorValues NOTIFY chartChanged)
    // Drawn value = (raw + valueOffset) * valueScale, unless C++ set a transform of its own.
    // seriesTransforms (made in C++) give series a transform of their own over that.
    Q_PROPERTY(qv::SeriesTransforms seriesTransforms READ seriesTransforms WRITE setSeriesTransforms NOTIFY chartChanged)
    Q_PROPERTY(double valueScale READ valueScale WRITE setValueScale NOTIFY chartChanged)
    Q_PROPERTY(double valueOffset READ valueOffset WRITE setValueOffset NOTIFY chartChanged)
    Q_PROPERTY(double lineThickness READ lineThickness WRITE setLineThickness NOTIFY chartChanged)
    Q_PROPERTY(int viewportResetToken READ viewportResetToken WRITE setViewportResetToken NOTIFY chartChanged)
    // Stream time (device ms) that stands for "now" on the clock labels; negative: none.
    Q_PROPERTY(double clockReferenceTime READ clockReferenceTime WRITE setClockReferenceTime NOTIFY chartChanged)
    // Stream time (device ms) of this frame: nothing after it is drawn, so a sweep ends at it
    // (the service's chartDisplayTime). Negative: up to the newest sample.
    Q_PROPERTY(double displayTime READ displayTime WRITE setDisplayTime NOTIFY chartChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY chartChanged)

public:
    enum class MarkerSource { None, Fast, Slow };
    Q_ENUM(MarkerSource)

    explicit UniversalChart(QQuickItem *parent = nullptr);
    ~UniversalChart() override;

    double renderBackfillSeconds() const { return m_backfill; }
    void setRenderBackfillSeconds(double v);
    double renderFrontfillSeconds() const { return m_frontfill; }
    void setRenderFrontfillSeconds(double v);
    double yExpandAlpha() const { return m_expand; }
    void setYExpandAlpha(double v);
    double yShrinkAlpha() const { return m_shrink; }
    void setYShrinkAlpha(double v);
    double ySnapFraction() const { return m_snap; }
    void setYSnapFraction(double v);
    double xscale() const { return m_xscale; }
    void setXscale(double ms);
    double totalTime() const { return m_totalTime; }
    void setTotalTime(double ms);
    QString graphID() const { return m_graphID; }
    void setGraphID(const QString &id);
    bool movingGraphWindow() const { return m_moving; }
    void setMovingGraphWindow(bool moving);
    SnapshotHandle snapshot() const { return m_snapshot; }
    void setSnapshot(const SnapshotHandle &snapshot);
    EdaSummaryHandle trendSource() const { return m_trendSource; }
    void setTrendSource(const EdaSummaryHandle &source);
    QStringList seriesIds() const { return m_seriesIds; }
    void setSeriesIds(const QStringList &ids);
    MarkerSource markerSource() const { return m_markerSource; }
    void setMarkerSource(MarkerSource source);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);
    QVariantList colorValues() const;
    void setColorValues(const QVariantList &values);
    double valueScale() const { return m_valueScale; }
    void setValueScale(double v);
    double valueOffset() const { return m_valueOffset; }
    void setValueOffset(double v);
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double v);
    int viewportResetToken() const { return m_resetToken; }
    void setViewportResetToken(int token);
    double clockReferenceTime() const { return m_clockReference; }
    void setClockReferenceTime(double ms);
    double displayTime() const { return m_displayTime; }
    void setDisplayTime(double ms);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);

    // A value transform of any shape for C++ panes; an empty function goes back to the
    // valueScale/valueOffset pair.
    void setValueTransform(std::function<double(double)> transform);
    SeriesTransforms seriesTransforms() const { return m_seriesTransforms; }
    void setSeriesTransforms(const SeriesTransforms &transforms);
    // The wall clock (Unix seconds) for the clock labels; tests fix it.
    void setWallClock(std::function<double()> clock);

    // The chart value of the current fields (views into the held snapshot).
    UniversalChartModel currentModel() const;
    const UniversalChartCoordinator &coordinator() const { return m_coordinator; }
    // How many update passes ran.
    int updatePassCount() const { return m_passCount; }
    // How many points line `index` holds after the last pass (-1: no such line).
    Q_INVOKABLE int seriesPointCount(int index) const;

signals:
    void chartChanged();

protected:
    void updatePolish() override;
    void componentComplete() override;
    // A hidden chart runs no update pass (a live pane under another keeps getting snapshots and
    // display times): the last inputs are drawn when it shows again.
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void inputChanged();
    void runUpdatePass();
    // currentModel() written over `m`.
    void fillModel(UniversalChartModel &m) const;

    double m_backfill = 1.25;
    double m_frontfill = 0.25;
    double m_expand = 0.5;
    double m_shrink = 0.05;
    double m_snap = 0.01;
    double m_xscale = 0;
    double m_totalTime = 5000;
    QString m_graphID;
    bool m_moving = false;
    SnapshotHandle m_snapshot;
    EdaSummaryHandle m_trendSource;
    QStringList m_seriesIds;
    MarkerSource m_markerSource = MarkerSource::None;
    QList<QColor> m_colors;
    double m_valueScale = 1;
    double m_valueOffset = 0;
    std::function<double(double)> m_customTransform;
    SeriesTransforms m_seriesTransforms;
    double m_lineThickness = 1;
    int m_resetToken = 0;
    double m_clockReference = -1;
    double m_displayTime = -1;
    bool m_dark = false;
    std::function<double()> m_wallClock;

    UniversalChartCoordinator m_coordinator;
    std::vector<I_block> m_shownMarkers; // the markers up to the display time, for one pass
    // The value of the last pass, kept for its buffers; its views into that pass's snapshot are
    // not read after it.
    UniversalChartModel m_passModel;
    bool m_inputsDirty = true;
    int m_passCount = 0;
};

} // namespace qv
