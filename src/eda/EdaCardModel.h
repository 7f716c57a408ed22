#pragma once

#include "EdaChartModel.h"

#include <QColor>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace qv {

// One chip of a card's legend: one series of the chart and whether it is drawn.
class EdaLegendChipModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the EDA charts view model")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString accessibilityId READ accessibilityId CONSTANT)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "visible" or "hidden"
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY changed)

public:
    EdaLegendChipModel(EdaChartKind chart, const EdaSeriesEntry &entry, QObject *parent = nullptr);

    EdaSeriesKey seriesKey() const { return m_key; }
    QString key() const { return rawValue(m_key); }
    QString label() const { return m_label; }
    QString accessibilityId() const { return m_accessibilityId; }
    QColor color() const { return m_color; }
    bool shown() const { return m_shown; }
    QString accessibilityValue() const { return m_shown ? QStringLiteral("visible") : QStringLiteral("hidden"); }

    void update(bool shown, const QColor &color);

signals:
    void changed();

private:
    EdaSeriesKey m_key;
    QString m_label;
    QString m_accessibilityId;
    QColor m_color;
    bool m_shown = true;
};

// What one chart card shows: its fixed texts, its legend, the snapshot series it draws with their
// colours, and whether it draws a chart or says why not. The view model keeps one per chart kind
// for its whole life and updates it in place, so the delegates that show it stay.
class EdaCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the EDA charts view model")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString graphID READ graphID CONSTANT)
    // "eda-card-" and the kind.
    Q_PROPERTY(QString accessibilityId READ accessibilityId CONSTANT)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY appearanceChanged)
    Q_PROPERTY(QQmlListProperty<qv::EdaLegendChipModel> legend READ legendList CONSTANT)
    // The visible series as snapshot series names, and their colours, in drawing order.
    Q_PROPERTY(QStringList seriesIds READ seriesIds NOTIFY seriesChanged)
    Q_PROPERTY(QVariantList colors READ colors NOTIFY seriesChanged)
    // False: every visible series is empty, and emptyMessage says why.
    Q_PROPERTY(bool showsChart READ showsChart NOTIFY showsChartChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyMessageChanged)

public:
    explicit EdaCardModel(EdaChartKind chart, QObject *parent = nullptr);

    EdaChartKind chart() const { return m_chart; }
    QString kind() const { return rawValue(m_chart); }
    QString title() const { return chartInfo(m_chart).title; }
    QString unit() const { return chartInfo(m_chart).unit; }
    QString subtitle() const { return chartInfo(m_chart).subtitle; }
    QString graphID() const { return chartInfo(m_chart).graphID; }
    QString accessibilityId() const { return QStringLiteral("eda-card-") + kind(); }
    QColor titleColor() const { return m_titleColor; }
    const QList<EdaLegendChipModel *> &legend() const { return m_chips; }
    QQmlListProperty<EdaLegendChipModel> legendList() { return {this, &m_chips}; }
    QStringList seriesIds() const { return m_seriesIds; }
    QVariantList colors() const { return m_colors; }
    bool showsChart() const { return m_showsChart; }
    QString emptyMessage() const { return m_emptyMessage; }
    const EdaSeriesKeySet &visible() const { return m_visible; }

    // The visible set or the appearance changed.
    void updateSeries(const EdaSeriesKeySet &visible, bool dark);
    // A new snapshot: a chart is drawn when a visible series holds a point.
    void updateData(const ChartRenderSnapshot &snapshot);
    void setEmptyMessage(const QString &message);

signals:
    void appearanceChanged();
    void seriesChanged();
    void showsChartChanged();
    void emptyMessageChanged();

private:
    EdaChartKind m_chart;
    QList<EdaLegendChipModel *> m_chips;
    EdaSeriesKeySet m_visible;
    std::vector<SeriesId> m_visibleSeries;
    bool m_dark = false;
    bool m_seriesSet = false;
    QColor m_titleColor;
    QStringList m_seriesIds;
    QVariantList m_colors;
    bool m_showsChart = false;
    QString m_emptyMessage;
};

} // namespace qv
