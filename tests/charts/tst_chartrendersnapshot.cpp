/*
 * Checks the chart snapshot's contract. Each series id has its own non-empty name and its own
 * field, and name lookup maps back to the same id. The test also covers which ids count as beat
 * series and that the shared empty snapshot is all zero and empty. It checks which series
 * hasAnyData looks at, and that SnapshotHandle falls back to the empty snapshot and survives a
 * QVariant round trip.
 */
#include "ChartRenderSnapshot.h"

#include <QtTest>

#include <set>

using namespace qv;

class TestChartRenderSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void everySeriesHasItsOwnNameAndField()
    {
        ChartRenderSnapshot s;
        // Holds the address of each field that series() returns; the set drops duplicates, so its
        // size reaches the series count only if no two ids share a field.
        std::set<const void *> fields;
        QSet<QString> names;
        for (int i = 0; i < kSnapshotSeriesCount; ++i) {
            const auto id = static_cast<SeriesId>(i);
            const QString name = seriesName(id);
            QVERIFY(!name.isEmpty());
            // The name must lead back to the id it came from.
            QCOMPARE(seriesIdFromName(name), std::optional<SeriesId>(id));
            names.insert(name);
            fields.insert(&s.series(id));
        }
        QCOMPARE(names.size(), kSnapshotSeriesCount);
        QCOMPARE(int(fields.size()), kSnapshotSeriesCount);
        // "ecg1" is a valid name in the data rows below, so this shows the lookup does not ignore
        // case.
        QVERIFY(!seriesIdFromName(u"ECG1"));
        QVERIFY(!seriesIdFromName(u""));
    }

    void namesMatchTheFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("member");
        QTest::newRow("first") << "ecg1" << 0;
        QTest::newRow("heart rate") << "heartRate" << 1;
        // The member numbers index the expected array in the test function, not SeriesId values.
        QTest::newRow("last") << "edaConductanceRatio" << 2;
    }
    void namesMatchTheFields()
    {
        QFETCH(QString, name);
        QFETCH(int, member);
        ChartRenderSnapshot s;
        const std::vector<DataBlock> *expected[] = {&s.ecg1, &s.heartRate, &s.edaConductanceRatio};
        QCOMPARE(&s.series(*seriesIdFromName(name)), expected[member]);
    }

    void beatSeries()
    {
        QVERIFY(isBeatSeries(SeriesId::rPeakHeights));
        QVERIFY(isBeatSeries(SeriesId::ibiIntervals));
        QVERIFY(isBeatSeries(SeriesId::heartRate));
        QVERIFY(isBeatSeries(SeriesId::hrv));
        QVERIFY(!isBeatSeries(SeriesId::ecg1));
        QVERIFY(!isBeatSeries(SeriesId::respSlow));
    }

    void emptySnapshotIsSharedAndEmpty()
    {
        const auto e = ChartRenderSnapshot::empty();
        // Comparing the shared pointers checks identity, so two calls must hand back the same
        // object.
        QCOMPARE(e, ChartRenderSnapshot::empty());
        QCOMPARE(e->dataVersion, 0u);
        QCOMPARE(e->recordingStartTime, 0u);
        QCOMPARE(e->latestStreamTime, 0u);
        QVERIFY(e->markersFast.empty() && e->markersSlow.empty() && e->graphDataPeaks.empty());
        for (int i = 0; i < kSnapshotSeriesCount; ++i)
            QVERIFY(e->series(static_cast<SeriesId>(i)).empty());
        QVERIFY(!e->hasAnyData());
        QVERIFY(e->timestamp.isValid());
    }

    void hasAnyDataLooksAtTheRawSeriesOnly()
    {
        ChartRenderSnapshot s;
        // edaScl alone is not enough for hasAnyData, while battery is.
        s.edaScl.push_back(DataBlock{1, 2});
        QVERIFY(!s.hasAnyData());
        s.battery.push_back(DataBlock{1, 3.7});
        QVERIFY(s.hasAnyData());
    }

    void handleDefaultsToTheEmptySnapshot()
    {
        const SnapshotHandle none;
        QVERIFY(none.isEmpty());
        QCOMPARE(none.snapshot(), ChartRenderSnapshot::empty());
        auto s = std::make_shared<ChartRenderSnapshot>();
        // This value is above the signed 32-bit range and must come back unchanged as a double.
        s->latestStreamTime = 4'000'000'000u;
        const SnapshotHandle h(s);
        QVERIFY(!h.isEmpty());
        QCOMPARE(h.latestStreamTime(), 4'000'000'000.0);
        // Handles built from the same pointer compare equal.
        QVERIFY(h == SnapshotHandle(s));
        QVERIFY(h != none);
        // Copyable through QVariant, as QML passes it.
        const QVariant v = QVariant::fromValue(h);
        QCOMPARE(v.value<SnapshotHandle>().snapshot(), std::shared_ptr<const ChartRenderSnapshot>(s));
    }
};

QTEST_GUILESS_MAIN(TestChartRenderSnapshot)
#include "tst_chartrendersnapshot.moc"
