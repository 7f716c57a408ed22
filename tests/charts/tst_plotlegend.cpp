/*
 * Tests legendEntry, which turns a table key and an optional drawn colour into a legend row's
 * shown flag, title, unit and colour, and PlotLegendEntry, which applies it to the slow or the
 * fast table of a service and emits entryChanged when its row's table changes.
 */
#include "PlotLegendEntry.h"
#include "ServiceRig.h"
#include "SignalTables.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Four entries made from one visible red heart-rate signal: as it is, without name and unit, with
// an empty but set name, and switched off.
SignalTable smallTable()
{
    Signal named;
    named.visible = true;
    named.color = SignalColors::red();
    named.name = QStringLiteral("Heart Rate");
    named.unit = QStringLiteral("[bpm]");
    Signal bare = named;
    bare.name.reset();
    bare.unit.reset();
    Signal emptyName = named;
    // An empty name that is set differs from a reset one: the title stays empty instead of falling
    // back to the key.
    emptyName.name = QString();
    Signal off = named;
    off.visible = false;
    return SignalTable({{QStringLiteral("HR"), named},
                        {QStringLiteral("Bare"), bare},
                        {QStringLiteral("EmptyName"), emptyName},
                        {QStringLiteral("Off"), off}});
}

} // namespace

class TestPlotLegend : public QObject
{
    Q_OBJECT
private slots:
    void entries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("drawn");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QColor>("color");
        // A default QColor is invalid and stands for no drawn colour, so the entry's colour is
        // used.
        const QColor none;
        QTest::newRow("named") << "HR" << none << true << "Heart Rate" << "[bpm]" << SignalColors::red();
        QTest::newRow("no name, no unit") << "Bare" << none << true << "Bare" << "" << SignalColors::red();
        QTest::newRow("empty name stays empty") << "EmptyName" << none << true << "" << "[bpm]" << SignalColors::red();
        // A hidden or missing key gives a row that is not shown, with empty texts and an invalid
        // colour.
        QTest::newRow("switched off") << "Off" << none << false << "" << "" << QColor();
        QTest::newRow("missing key") << "Nope" << none << false << "" << "" << QColor();
        // Transparent counts as no drawn colour, so the entry's red still wins.
        QTest::newRow("transparent is no colour") << "HR" << QColor(Qt::transparent) << true << "Heart Rate" << "[bpm]"
                                                  << SignalColors::red();
        QTest::newRow("drawn colour wins") << "HR" << SignalColors::blue() << true << "Heart Rate" << "[bpm]"
                                           << SignalColors::blue();
    }
    void entries()
    {
        QFETCH(QString, key);
        QFETCH(QColor, drawn);
        const LegendEntry e = legendEntry(smallTable(), key, drawn);
        QTEST(e.shown, "shown");
        QTEST(e.title, "title");
        QTEST(e.unit, "unit");
        QTEST(e.color, "color");
    }

    void rowFollowsItsTable()
    {
        ServiceRig rig;
        PlotLegendEntry row;
        // HeartRate lives in the slow table, so the row must read that one.
        row.setIsSlowSelection(true);
        row.setKey(QStringLiteral("HeartRate"));
        row.setService(rig.service.get());
        QVERIFY(row.shown());
        QCOMPARE(row.title(), QStringLiteral("Heart Rate"));
        QCOMPARE(row.unit(), QStringLiteral("[bpm]"));
        QCOMPARE(row.color(), SignalColors::red());

        QSignalSpy changed(&row, &PlotLegendEntry::entryChanged);
        // A change of the other table leaves the row alone.
        rig.service->editPlotSelection([](SignalTable &t) { t.find(QStringLiteral("ECG2"))->visible = true; });
        QCOMPARE(changed.count(), 0);
        rig.service->editPlotSelectionSlow([](SignalTable &t) { t.find(QStringLiteral("HeartRate"))->visible = false; });
        // Exactly one entryChanged for the edit of the row's own table.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!row.shown());

        // Switching to the fast table: "Elevation" is red there, but its line is drawn blue.
        row.setIsSlowSelection(false);
        row.setKey(QStringLiteral("Elevation"));
        row.setDrawnColor(SignalColors::blue());
        // Elevation is off in the service's fast table, so the row hides after switching until it
        // is turned on.
        QVERIFY(!row.shown());
        rig.service->editPlotSelection([](SignalTable &t) { t.find(QStringLiteral("Elevation"))->visible = true; });
        QVERIFY(row.shown());
        QCOMPARE(row.title(), QStringLiteral("Relative Altitude"));
        QCOMPARE(row.color(), SignalColors::blue());
    }
};

QTEST_GUILESS_MAIN(TestPlotLegend)
#include "tst_plotlegend.moc"
