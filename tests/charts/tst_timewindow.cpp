/*
 * Checks the chart time-window rules: how a number of seconds becomes an axis label and a chip
 * label, how quick presets merge with the interval choices, how selecting an interval or preset
 * changes a PlotScaleSettings, and how the chevrons scroll a row of chips. The cases call the free
 * functions, or ChartTimeWindowRules with a settings pointer, on settings built from fastChoices.
 * They then read back selectedInterval, windowMs and changeCount.
 */
#include "ChartTimeWindowRules.h"
#include "PlotScaleSettings.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;

class TestTimeWindow : public QObject
{
    Q_OBJECT
private slots:
    void labels_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("chip");
        // Whole positive minutes become "Nm" in the label: 60 → "1m" and 1200 → "20m". 90 and 59
        // stay in seconds, and so do 0 and -60. The chip always shows seconds.
        QTest::newRow("5") << 5 << "5s" << "5s";
        QTest::newRow("59") << 59 << "59s" << "59s";
        QTest::newRow("60") << 60 << "1m" << "60s";
        QTest::newRow("90") << 90 << "90s" << "90s";
        QTest::newRow("120") << 120 << "2m" << "120s";
        QTest::newRow("300") << 300 << "5m" << "300s";
        QTest::newRow("1200") << 1200 << "20m" << "1200s";
        QTest::newRow("0") << 0 << "0s" << "0s";
        QTest::newRow("negative minute") << -60 << "-60s" << "-60s";
    }
    void labels()
    {
        QFETCH(int, seconds);
        QFETCH(QString, label);
        QFETCH(QString, chip);
        QCOMPARE(intervalLabel(seconds), label);
        QCOMPARE(intervalChipLabel(seconds), chip);
    }

    void presets_data()
    {
        QTest::addColumn<QList<int>>("quick");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QList<int>>("expected");
        // The fallback presets 60, 300 and 900 are merged with the choices, then sorted and
        // deduplicated: only 900 is new here. Without choices they stand alone; {300, 0, 300} with
        // {5} gives {0, 5, 300}.
        QTest::newRow("defaults merged with the slow choices")
            << QList<int>{} << QList<int>{30, 60, 180, 240, 300, 600, 1200}
            << QList<int>{30, 60, 180, 240, 300, 600, 900, 1200};
        QTest::newRow("quick presets inside the fast choices")
            << QList<int>{10, 60} << QList<int>{5, 10, 30, 60, 120} << QList<int>{5, 10, 30, 60, 120};
        QTest::newRow("no choices") << QList<int>{} << QList<int>{} << QList<int>{60, 300, 900};
        QTest::newRow("unsorted quick presets with repeats")
            << QList<int>{300, 0, 300} << QList<int>{5} << QList<int>{0, 5, 300};
    }
    void presets()
    {
        QFETCH(QList<int>, quick);
        QFETCH(QList<int>, choices);
        QFETCH(QList<int>, expected);
        QCOMPARE(presetIntervals(quick, choices), expected);
    }

    void selectingMovesTheCounterOnlyOnAChange()
    {
        // changeCount moves only when the interval actually changes: 30 on 30 leaves it at 0, 60
        // raises it to 1 with one signal, and 60 again leaves it at 1; a null settings pointer is
        // ignored.
        PlotScaleSettings settings(PlotScaleSettings::fastChoices(), 30);
        QSignalSpy counter(&settings, &PlotScaleSettings::changeCountChanged);
        selectInterval(settings, 30);
        QCOMPARE(settings.changeCount(), quint64(0));
        QCOMPARE(counter.count(), 0);
        selectInterval(settings, 60);
        QCOMPARE(settings.selectedInterval(), 60);
        QCOMPARE(settings.changeCount(), quint64(1));
        QCOMPARE(counter.count(), 1);
        ChartTimeWindowRules::selectInterval(&settings, 60);
        QCOMPARE(settings.changeCount(), quint64(1));
        ChartTimeWindowRules::selectInterval(nullptr, 5); // no settings: nothing to do
    }

    void presetsBelowOneSecondSelectOneSecond_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("selected");
        // Presets at or below zero select 1 s; windowMs is seconds × 1000, so 900 gives 900000.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-5") << -5 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("900") << 900 << 900;
    }
    void presetsBelowOneSecondSelectOneSecond()
    {
        QFETCH(int, preset);
        QFETCH(int, selected);
        PlotScaleSettings settings(PlotScaleSettings::fastChoices(), 5);
        ChartTimeWindowRules::selectPreset(&settings, preset);
        QCOMPARE(settings.selectedInterval(), selected);
        QCOMPARE(settings.windowMs(), std::uint64_t(selected) * 1000u);
    }

    // The chevrons of a row 200 wide over chips 320 wide: half a row on, stopping at the ends.
    void choiceRowSteps_data()
    {
        QTest::addColumn<double>("contentX");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<double>("expected");
        // The step is half the row width (100), clamped to [0, 320 − 200 = 120]: 0 → 100, 100 →
        // 120 instead of 200, 120 → 20, and 20 → 0 instead of −80.
        QTest::newRow("forward from the start") << 0.0 << true << 100.0;
        QTest::newRow("forward stops at the end") << 100.0 << true << 120.0;
        QTest::newRow("back from the end") << 120.0 << false << 20.0;
        QTest::newRow("back stops at the start") << 20.0 << false << 0.0;
    }
    void choiceRowSteps()
    {
        QFETCH(double, contentX);
        QFETCH(bool, forward);
        QFETCH(double, expected);
        QCOMPARE(choiceRowStep(contentX, 200, 320, forward), expected);
    }

    // Chips that fit never scroll.
    void shortChoiceRowStaysPut() { QCOMPARE(choiceRowStep(0, 200, 150, true), 0.0); }
};

QTEST_GUILESS_MAIN(TestTimeWindow)
#include "tst_timewindow.moc"
