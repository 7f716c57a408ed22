// The live EDA metrics card: its texts, freshness (also after summaries stop) and tiles.

#include "EdaTopMetricsCardModel.h"
#include "ServiceRig.h"
#include "Theme.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace qv;
using namespace qv::test;

namespace {

// Fixed wall-clock start. Summaries are stamped with scheduler time, so freshness ages are counted
// from here.
const QDateTime base(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
using Opt = std::optional<double>;
} // namespace
// Placed at global scope because the macro specialises a Qt template there. It lets numbers_data
// carry optional doubles as a column.
Q_DECLARE_METATYPE(Opt)
namespace {

// One metrics card model on a ServiceRig. Each publish stamps the summary with the scheduler's
// current time, so a fresh summary starts at age 0.
struct Rig
{
    ServiceRig service;
    EdaTopMetricsCardModel model;
    Rig()
    {
        service.scheduler.setWallClock(base);
        model.setScheduler(&service.scheduler);
        model.setService(service.service.get());
    }
    void publish(const std::function<void(EdaLiveSummary &)> &fill)
    {
        auto s = std::make_shared<EdaLiveSummary>();
        s->timestamp = service.scheduler.now();
        fill(*s);
        service.service->setEdaLiveSummary(std::move(s));
    }
    // qobject_cast yields null if the entry at that index is not a tile or sparkline model.
    EdaMetricTileModel *tile(int i) { return qobject_cast<EdaMetricTileModel *>(model.tiles().at(i)); }
    EdaSparklineModel *spark(int i) { return qobject_cast<EdaSparklineModel *>(model.sparklines().at(i)); }
};

} // namespace

class TestEdaMetricsCard : public QObject
{
    Q_OBJECT

private slots:
    // Values are rounded to the given decimals (0.8765 gives 0.88, 92.6 with 0 decimals gives 93).
    // An absent, NaN or infinite value prints as "-".
    void numbers_data()
    {
        QTest::addColumn<Opt>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals") << Opt(4.271) << 2 << "4.27";
        QTest::newRow("rounded up") << Opt(0.8765) << 2 << "0.88";
        QTest::newRow("none") << Opt(92.6) << 0 << "93";
        QTest::newRow("absent") << Opt() << 2 << "-";
        QTest::newRow("nan") << Opt(std::numeric_limits<double>::quiet_NaN()) << 2 << "-";
        QTest::newRow("infinite") << Opt(-std::numeric_limits<double>::infinity()) << 0 << "-";
    }
    void numbers()
    {
        QFETCH(Opt, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(edametrics::number(value, decimals), expected);
    }

    void compactLine()
    {
        EdaLiveSummary s;
        s.latestSclUs = 4.271;
        s.latestQuality = 92.6;
        s.latestGamma2 = 0.8765;
        // Joins SCL (two decimals), Q (none) and γ2 (two) with " | ". An empty summary gives a
        // dash in each slot.
        QCOMPARE(edametrics::compactText(s), QStringLiteral("SCL 4.27 | Q 93 | γ2 0.88"));
        QCOMPARE(edametrics::compactText(EdaLiveSummary{}), QStringLiteral("SCL - | Q - | γ2 -"));
    }

    // Tile 0's trend is the signed 60 s delta with two decimals. Zero counts as the green,
    // non-negative case. A missing delta prints "-" and is not colored. Tile 2's trend shows the
    // 60 s mean instead of a delta.
    void trendLines()
    {
        Rig r;
        r.publish([](EdaLiveSummary &s) {
            s.latestSclUs = 4.0;
            s.sclDelta60s = 0.0;
            s.latestConductanceUs = 5.5;
            s.conductanceDelta60s = std::nullopt;
            s.latestQuality = 90;
            s.qualityMean60s = 88.456;
            s.latestFreqHz = 32;
        });
        QCOMPARE(r.tile(0)->trendText(), QStringLiteral("+0.00 / 60s"));
        QVERIFY(r.tile(0)->trendColored());
        QCOMPARE(r.tile(0)->trendColor(), Theme::systemColor(SystemColor::green, false));
        QCOMPARE(r.tile(1)->valueText(), QStringLiteral("5.50"));
        QCOMPARE(r.tile(1)->unit(), QStringLiteral("uS"));
        QCOMPARE(r.tile(1)->trendText(), QStringLiteral("-"));
        QVERIFY(!r.tile(1)->trendColored());
        QCOMPARE(r.tile(2)->unit(), QString());
        QCOMPARE(r.tile(2)->valueText(), QStringLiteral("90"));
        QCOMPARE(r.tile(2)->trendText(), QStringLiteral("mean 88.46"));
        QCOMPARE(r.tile(3)->unit(), QString());
        QCOMPARE(r.tile(4)->trendText(), QStringLiteral("-"));

        // A new publish replaces the whole summary. The SCL value is now absent and prints "-",
        // while the negative delta turns orange.
        r.publish([](EdaLiveSummary &s) { s.sclDelta60s = -0.5; });
        QCOMPARE(r.tile(0)->trendText(), QStringLiteral("-0.50 / 60s"));
        QCOMPARE(r.tile(0)->trendColor(), Theme::systemColor(SystemColor::orange, false));
        QCOMPARE(r.tile(0)->valueText(), QStringLiteral("-"));
    }

    // 3.0 s is still Live and 3.01 s is Stale. A summary stamped after now (clock set back) counts
    // as Live.
    void freshnessBoundary_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("color");
        QTest::newRow("3.0 s") << 3.0 << "Live" << int(SystemColor::green);
        QTest::newRow("3.01 s") << 3.01 << "Stale" << int(SystemColor::orange);
        QTest::newRow("clock set back") << -30.0 << "Live" << int(SystemColor::green);
    }
    void freshnessBoundary()
    {
        QFETCH(double, age);
        QFETCH(QString, status);
        QFETCH(int, color);
        Rig r;
        r.publish([](EdaLiveSummary &) {});
        r.model.setActive(true);
        // Positive ages advance the manual clock. A negative age instead moves the wall clock
        // before the summary's timestamp.
        if (age >= 0)
            r.service.scheduler.advance(age);
        else
            r.service.scheduler.setWallClock(base.addMSecs(qint64(age * 1000)));
        r.model.refreshStatus(); // as a drawing between two ticks reads it
        QCOMPARE(r.model.statusText(), status);
        QCOMPARE(r.model.summaryStatusColor(), Theme::systemColor(SystemColor(color), false));
    }

    // While the card is hidden, time passes without any statusChanged. Showing it evaluates at
    // once (5 s old, so Stale). A new summary makes it Live, and the tick while shown turns it
    // Stale again after 4 s.
    void turnsStaleWhenSummariesStop()
    {
        Rig r;
        r.publish([](EdaLiveSummary &) {});
        QSignalSpy spy(&r.model, &EdaTopMetricsCardModel::statusChanged);
        // Not shown: nothing is evaluated.
        r.service.scheduler.advance(5.0);
        QCOMPARE(spy.count(), 0);
        r.model.setShowCard(true); // the popover opens
        QCOMPARE(r.model.statusText(), QStringLiteral("Stale"));
        r.publish([](EdaLiveSummary &) {});
        QCOMPARE(r.model.statusText(), QStringLiteral("Live"));
        r.service.scheduler.advance(4.0);
        QCOMPARE(r.model.statusText(), QStringLiteral("Stale"));
        r.model.toggleCard();
        QVERIFY(!r.model.showCard());
    }

    // A sparkline's window starts at its first point's time (42000 and 1000), not at zero. The
    // frequency sparkline, left without points, still has its title and graph id.
    void sparklinesStartAtTheFirstPoint()
    {
        Rig r;
        QVERIFY(!r.spark(0)->hasPoints());
        r.publish([](EdaLiveSummary &s) {
            s.sclTrend = {{42000, 4.1}};
            s.gamma2Trend = {{1000, 0.5}, {2000, 0.6}};
        });
        QVERIFY(r.spark(0)->hasPoints());
        QCOMPARE(r.spark(0)->windowStart(), 42000.0);
        QCOMPARE(r.spark(3)->windowStart(), 1000.0);
        QVERIFY(!r.spark(4)->hasPoints());
        QCOMPARE(r.spark(4)->title(), QStringLiteral("Frequency"));
        QCOMPARE(r.spark(4)->graphID(), QStringLiteral("EDA-Spark-Freq"));
        // summaryHandle exposes the published summary. edaTrend looks up a trend by the
        // sparkline's trendName, finding the single SCL point.
        const auto summary = r.model.summaryHandle().summary();
        QCOMPARE(edaTrend(*summary, r.spark(0)->trendName())->size(), std::size_t(1));
    }
};

QTEST_MAIN(TestEdaMetricsCard)
#include "tst_edametricscard.moc"
