#pragma once

#include "BluetoothService.h"
#include "EdaLiveSummary.h"
#include "Scheduler.h"
#include "SystemColor.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace qv {


namespace edametrics {
// A number with a fixed count of decimals; "-" when absent, infinite or not a number.
QString number(std::optional<double> value, int decimals);
// "+0.00 / 60s" style change line; "-" when absent or not finite.
QString changeText(std::optional<double> change);
// "mean 0.88"; "-" when absent.
QString meanText(std::optional<double> mean);
// "SCL 4.27 | Q 93 | γ2 0.88"
QString compactText(const EdaLiveSummary &summary);
// Seconds from the summary's build to `now`; a clock set back gives 0.
double ageSeconds(const EdaLiveSummary &summary, const QDateTime &now);
// Live up to 3.0 s of age, stale after.
bool isLive(double ageSeconds);
} // namespace edametrics

// One tile of the popover: title, newest value with its unit, and the 60 s change or mean.
class EdaMetricTileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the metrics card model")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
    Q_PROPERTY(QString trendText READ trendText NOTIFY changed)
    // True: the trend line is a change drawn in trendColor; false: secondary text.
    Q_PROPERTY(bool trendColored READ trendColored NOTIFY changed)
    Q_PROPERTY(QColor trendColor READ trendColor NOTIFY changed)

public:
    EdaMetricTileModel(QString title, QString unit, QObject *parent = nullptr)
        : QObject(parent), m_title(std::move(title)), m_unit(std::move(unit))
    {
    }
    QString title() const { return m_title; }
    QString unit() const { return m_unit; }
    QString valueText() const { return m_value; }
    QString trendText() const { return m_trend; }
    bool trendColored() const { return m_colored; }
    QColor trendColor() const { return m_color; }
    void update(const QString &value, const QString &trend, bool colored, const QColor &color);

signals:
    void changed();

private:
    QString m_title, m_unit, m_value, m_trend;
    bool m_colored = false;
    QColor m_color;
};

// One 60 s sparkline: the summary trend it draws (by name), its colour, and where its window
// starts (the trend's first point).
class EdaSparklineModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the metrics card model")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString trendName READ trendName CONSTANT)
    Q_PROPERTY(QString graphID READ graphID CONSTANT)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(bool hasPoints READ hasPoints NOTIFY changed)
    Q_PROPERTY(double windowStart READ windowStart NOTIFY changed)

public:
    EdaSparklineModel(QString title, QString trendName, QString graphID, SystemColor color, QObject *parent = nullptr)
        : QObject(parent), m_title(std::move(title)), m_trend(std::move(trendName)), m_graph(std::move(graphID)),
          m_systemColor(color)
    {
    }
    QString title() const { return m_title; }
    QString trendName() const { return m_trend; }
    QString graphID() const { return m_graph; }
    QColor color() const { return m_color; }
    bool hasPoints() const { return m_hasPoints; }
    double windowStart() const { return m_windowStart; }
    void update(const EdaLiveSummary &summary, bool dark);

signals:
    void changed();

private:
    QString m_title, m_trend, m_graph;
    SystemColor m_systemColor;
    QColor m_color;
    bool m_hasPoints = false;
    double m_windowStart = 0;
};

// The live EDA metrics card of the recording screen: one line (symbol, freshness dot, SCL,
// quality and gamma2) that opens a popover with a header, five tiles and five sparklines. Reads
// only the device service's published summary. While the card is shown (`active`) its freshness
// is re-evaluated once a second, so it turns "Stale" when summaries stop coming.
class EdaTopMetricsCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY darkAppearanceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool showCard READ showCard WRITE setShowCard NOTIFY showCardChanged)
    Q_PROPERTY(QString compactText READ compactText NOTIFY summaryChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY summaryChanged)
    Q_PROPERTY(QQmlListProperty<qv::EdaMetricTileModel> tiles READ tileList CONSTANT)
    Q_PROPERTY(QQmlListProperty<qv::EdaSparklineModel> sparklines READ sparklineList CONSTANT)
    Q_PROPERTY(qv::EdaSummaryHandle summary READ summaryHandle NOTIFY summaryChanged)

public:
    explicit EdaTopMetricsCardModel(QObject *parent = nullptr);
    ~EdaTopMetricsCardModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    Scheduler *scheduler() const { return m_scheduler; }
    void setScheduler(Scheduler *scheduler);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool showCard() const { return m_showCard; }
    void setShowCard(bool show);
    Q_INVOKABLE void toggleCard() { setShowCard(!m_showCard); }

    QString compactText() const { return edametrics::compactText(*m_summary); }
    QString statusText() const { return m_live ? QStringLiteral("Live") : QStringLiteral("Stale"); }
    QColor summaryStatusColor() const;
    QColor statusColor() const { return summaryStatusColor(); }
    QString timeText() const;
    const QList<EdaMetricTileModel *> &tiles() const { return m_tiles; }
    const QList<EdaSparklineModel *> &sparklines() const { return m_sparklines; }
    QQmlListProperty<EdaMetricTileModel> tileList() { return {this, &m_tiles}; }
    QQmlListProperty<EdaSparklineModel> sparklineList() { return {this, &m_sparklines}; }
    EdaSummaryHandle summaryHandle() const { return EdaSummaryHandle(m_summary); }
    bool isLive() const { return m_live; }

    // Reads the summary's age again (also the once-a-second tick).
    void refreshStatus();

signals:
    void serviceChanged();
    void schedulerChanged();
    void darkAppearanceChanged();
    void activeChanged();
    void showCardChanged();
    void summaryChanged();
    void statusChanged();

private:
    void onSummary();
    void refreshTiles();
    void updateTimer();
    QDateTime now() const;

    QPointer<BluetoothService> m_service;
    QMetaObject::Connection m_serviceConnection;
    QPointer<Scheduler> m_scheduler;
    std::unique_ptr<RepeatingTimer> m_tick;
    bool m_dark = false;
    bool m_active = false;
    bool m_showCard = false;
    bool m_live = true;
    std::shared_ptr<const EdaLiveSummary> m_summary;
    QList<EdaMetricTileModel *> m_tiles;
    QList<EdaSparklineModel *> m_sparklines;
};

} // namespace qv
