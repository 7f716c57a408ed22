// The EDA chart vocabulary: stored orders, visible series, the chart window and the readability
// values, with the tables' edge cases.

#include "EdaChartModel.h"

#include <QtTest>

#include <limits>

using namespace qv;

using Charts = std::vector<EdaChartKind>;
using Keys = std::vector<EdaSeriesKey>;
// QtTest's data columns and QFETCH need the vector and set types registered as metatypes.
Q_DECLARE_METATYPE(Charts)
Q_DECLARE_METATYPE(EdaSeriesKeySet)

namespace {

// The three presets' default chart lists, read once and used as the defaults in every test below.
const Charts essential = presetCharts(EdaViewPreset::essential);
const Charts advanced = presetCharts(EdaViewPreset::advanced);
const Charts allCharts = presetCharts(EdaViewPreset::all);

// Turns charts into their raw names so a failing comparison prints readable text.
QStringList names(const Charts &charts)
{
    QStringList out;
    for (EdaChartKind c : charts)
        out << rawValue(c);
    return out;
}

} // namespace

class TestEdaChartModel : public QObject
{
    Q_OBJECT

private slots:
    void rawValuesMatchExactly()
    {
        QCOMPARE(rawValue(EdaViewPreset::all), QStringLiteral("All"));
        QCOMPARE(rawValue(EdaLayoutPresetKey::all), QStringLiteral("all"));
        QCOMPARE(rawValue(EdaSeriesKey::gFastUs), QStringLiteral("gFastUs"));
        // Parsing raw values is case-sensitive: "Advanced" parses, "advanced" does not, and chart
        // kinds have no "SCL" spelling.
        QCOMPARE(fromRawValue<EdaViewPreset>(u"Advanced"), std::optional(EdaViewPreset::advanced));
        QCOMPARE(fromRawValue<EdaViewPreset>(u"advanced"), std::nullopt);
        QCOMPARE(fromRawValue<EdaChartKind>(u"SCL"), std::nullopt);
        QCOMPARE(fromRawValue<EdaReadabilityPack>(u"Focus"), std::nullopt);
        // Twelve series keys exist in all.
        QCOMPARE(int(allCases<EdaSeriesKey>().size()), 12);
    }

    void parseLayoutOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Charts>("defaults");
        QTest::addColumn<QStringList>("expected");
        // Pieces are trimmed, and empty, repeated, unknown and wrong-case names are dropped; the
        // advanced defaults missing from the text are then appended in default order, here
        // conductance and qualityFreq after lockinStability and scl.
        QTest::newRow("blanks, empty piece, repeat, unknown")
            << QStringLiteral(" lockinStability ,scl,,scl,heart") << advanced
            << QStringList{"lockinStability", "scl", "conductance", "qualityFreq"};
        // A chart not in the defaults is dropped; when no valid piece remains, the defaults come
        // back unchanged.
        QTest::newRow("chart of another preset") << QStringLiteral("electrical") << essential << names(essential);
        QTest::newRow("empty") << QString() << essential << names(essential);
        QTest::newRow("blank pieces only") << QStringLiteral(" , \n,") << essential << names(essential);
        // "SCL" is not the raw name "scl", so only qualityFreq is kept and scl and conductance
        // follow it.
        QTest::newRow("wrong case") << QStringLiteral("SCL,qualityFreq") << essential
                                    << QStringList{"qualityFreq", "scl", "conductance"};
    }
    void parseLayoutOrder()
    {
        QFETCH(QString, text);
        QFETCH(Charts, defaults);
        QFETCH(QStringList, expected);
        QCOMPARE(names(qv::parseLayoutOrder(text, defaults)), expected);
    }

    void resolvedChartOrder()
    {
        // With no stored order the preset's defaults are used.
        QCOMPARE(qv::resolvedChartOrder(EdaLayoutPresetKey::essential, essential, {}), essential);
        const std::map<EdaLayoutPresetKey, Charts> stored{
            {EdaLayoutPresetKey::essential, {EdaChartKind::conductance, EdaChartKind::conductance, EdaChartKind::scl}}};
        // The stored repeat of conductance is dropped and the missing qualityFreq is appended,
        // giving conductance, scl, qualityFreq.
        QCOMPARE(names(qv::resolvedChartOrder(EdaLayoutPresetKey::essential, essential, stored)),
                 (QStringList{"conductance", "scl", "qualityFreq"}));
        // Another preset's entry changes nothing here.
        QCOMPARE(qv::resolvedChartOrder(EdaLayoutPresetKey::all, allCharts, stored), allCharts);
    }

    void encodeLayoutOrder()
    {
        // Orders are written as raw names joined by commas without spaces.
        QCOMPARE(qv::encodeLayoutOrder(allCharts), QStringLiteral("scl,conductance,qualityFreq,lockinStability,electrical"));
        QCOMPARE(qv::encodeLayoutOrder(essential), QStringLiteral("scl,conductance,qualityFreq"));
        // Encoding and then parsing against the same defaults gives back the same order.
        QCOMPARE(qv::parseLayoutOrder(qv::encodeLayoutOrder(advanced), advanced), advanced);
    }

    void visibleSeries_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<bool>("hasEntry");
        QTest::addColumn<EdaSeriesKeySet>("stored");
        QTest::addColumn<EdaSeriesKeySet>("expected");
        // A stored set is first reduced to the keys the chart draws; gamma2 is not an scl series,
        // so nothing is left and every series of the chart is shown.
        QTest::newRow("scl with gamma2 only") << int(EdaChartKind::scl) << true << EdaSeriesKeySet{EdaSeriesKey::gamma2}
                                              << EdaSeriesKeySet{EdaSeriesKey::scl};
        // quality is not a conductance series and is dropped, leaving only conductanceImag.
        QTest::newRow("conductance with imag and quality")
            << int(EdaChartKind::conductance) << true
            << EdaSeriesKeySet{EdaSeriesKey::conductanceImag, EdaSeriesKey::quality}
            << EdaSeriesKeySet{EdaSeriesKey::conductanceImag};
        // With no stored entry every series of the chart is shown, four for the electrical chart.
        QTest::newRow("no entry") << int(EdaChartKind::electrical) << false << EdaSeriesKeySet{}
                                  << EdaSeriesKeySet{EdaSeriesKey::lockinMag, EdaSeriesKey::lockinPhasic,
                                                     EdaSeriesKey::gInphase, EdaSeriesKey::phiDeg};
        QTest::newRow("empty entry") << int(EdaChartKind::lockinStability) << true << EdaSeriesKeySet{}
                                     << EdaSeriesKeySet{EdaSeriesKey::gamma2};
    }
    void visibleSeries()
    {
        QFETCH(int, chart);
        QFETCH(bool, hasEntry);
        QFETCH(EdaSeriesKeySet, stored);
        QFETCH(EdaSeriesKeySet, expected);
        const auto kind = EdaChartKind(chart);
        // Entries are keyed by the text from presetChartKey, so the map must be filled under the
        // same preset and chart that are looked up.
        std::map<QString, EdaSeriesKeySet> map;
        if (hasEntry)
            map[presetChartKey(EdaLayoutPresetKey::advanced, kind)] = stored;
        // The result has as many keys as the chart's series table.
        QVERIFY(qv::visibleSeries(EdaLayoutPresetKey::advanced, kind, chartSeriesKeys(kind), map) == expected);
        // The entry belongs to its preset only.
        QCOMPARE(qv::visibleSeries(EdaLayoutPresetKey::all, kind, chartSeriesKeys(kind), map).size(),
                 seriesTable(kind).size());
    }

    void presetChartKeyJoinsRawValues()
    {
        // The key is the two raw values joined by a dot.
        QCOMPARE(presetChartKey(EdaLayoutPresetKey::advanced, EdaChartKind::qualityFreq),
                 QStringLiteral("advanced.qualityFreq"));
    }

    void chartWindowStart_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("latest");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<uint>("expected");
        // The start is latest minus the window in milliseconds, but never before the recording
        // start: 100000 − 60000 = 40000, while 50000 − 60000 would be below 5000, so 5000 is kept.
        QTest::newRow("inside the window") << 5000u << 50000u << 60.0 << 5000u;
        QTest::newRow("past the window") << 5000u << 100000u << 60.0 << 40000u;
        QTest::newRow("exactly one window") << 5000u << 65000u << 60.0 << 5000u;
        // A latest time before the start returns the start instead of wrapping the unsigned
        // subtraction.
        QTest::newRow("latest before start") << 5000u << 1000u << 60.0 << 5000u;
        // 1200 s is 1200000 ms, subtracted from the largest 32-bit time without overflow.
        QTest::newRow("longest window near the top")
            << 0u << std::numeric_limits<std::uint32_t>::max() << 1200.0 << (std::numeric_limits<std::uint32_t>::max() - 1200000u);
    }
    void chartWindowStart()
    {
        QFETCH(uint, start);
        QFETCH(uint, latest);
        QFETCH(double, seconds);
        QFETCH(uint, expected);
        QCOMPARE(uint(qv::chartWindowStart(start, latest, seconds)), expected);
    }

    void effectiveReadability()
    {
        // Line width 3.0 is held to 2.5, grid opacity −0.2 to 0 and label opacity 1.4 to 1; the
        // height multiplier 2.0 is held to 1.5, so the default card height of 180 becomes 270.
        const EdaEffectiveReadability r = qv::effectiveReadability(QString(), 3.0, -0.2, 1.4, true, 2.0);
        QCOMPARE(r.lineWidthMultiplier, 2.5);
        QVERIFY(r.showYAxisLabels);
        QCOMPARE(r.gridOpacity, 0.0);
        QCOMPARE(r.axisLabelOpacity, 1.0);
        QCOMPARE(r.cardChartHeight, 270.0);
        QCOMPARE(r.analysisPrimaryChartHeight, 420.0);
        QCOMPARE(r.analysisSecondaryChartHeight, 345.0);

        // A multiplier of 0.5 is held to 0.85, applied to the compact pack's heights of 168 and
        // 220.
        const EdaEffectiveReadability compact = qv::effectiveReadability(QStringLiteral("compact"), 1, 1, 1, false, 0.5);
        QCOMPARE(compact.cardChartHeight, 0.85 * 168);
        QCOMPARE(compact.analysisSecondaryChartHeight, 0.85 * 220);
        // Pack names are case-sensitive: "Focus" is not "focus", so the default card height 180 is
        // used.
        QCOMPARE(qv::effectiveReadability(QStringLiteral("Focus"), 1, 1, 1, true, 1).cardChartHeight, 180.0);
    }

    void effectiveReadabilityDrawsNanAsThePacksValue()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A NaN input takes the pack's own value for that setting.
        const EdaEffectiveReadability r = qv::effectiveReadability(QStringLiteral("focus"), nan, nan, nan, true, nan);
        QCOMPARE(r.lineWidthMultiplier, 1.2);
        QCOMPARE(r.gridOpacity, 1.0);
        QCOMPARE(r.cardChartHeight, 200.0);
    }

    void legendOrderAndSnapshotSeries()
    {
        auto snapshot = std::make_shared<ChartRenderSnapshot>();
        // Only the real conductance series has points; the other series stay empty but still get
        // descriptors.
        snapshot->edaConductanceReal = {{10, 1.0}, {20, 2.0}};
        const auto descriptors = seriesDescriptors(EdaChartKind::conductance, *snapshot);
        QStringList labels;
        for (const EdaLegendEntry &e : seriesLegendEntries(descriptors))
            labels << e.label;
        // Legend entries follow the chart's series table order.
        QCOMPARE(labels, (QStringList{"Total", "Real", "Imag"}));
        // The descriptor views the snapshot's own points.
        QCOMPARE(seriesDataArrays(descriptors)[1].data(), snapshot->edaConductanceReal.data());
        // Colors follow the same order as the descriptors.
        QVERIFY(seriesColors(descriptors) == (std::vector{SystemColor::blue, SystemColor::green, SystemColor::orange}));

        labels.clear();
        for (const EdaLegendEntry &e : seriesLegendEntries(seriesDescriptors(EdaChartKind::electrical, *snapshot)))
            labels << e.label;
        QCOMPARE(labels, (QStringList{"Mag", "Phasic", "gInphase", "PhiDeg"}));

        // The visible descriptors keep the descriptors' order, not the order the keys were given
        // in.
        const auto visible = visibleSeriesDescriptors({EdaSeriesKey::conductanceImag, EdaSeriesKey::conductanceTotal},
                                                      descriptors);
        QVERIFY(seriesKeys(visible) == (Keys{EdaSeriesKey::conductanceTotal, EdaSeriesKey::conductanceImag}));
    }

    void frequencyIsDrawnByNoChart()
    {
        // The frequency series is published with the others but is drawn by no chart's series
        // table.
        for (EdaChartKind chart : allCases<EdaChartKind>()) {
            for (const EdaSeriesEntry &s : seriesTable(chart))
                QVERIFY(s.series != SeriesId::edaFreqHz);
        }
    }
};

QTEST_GUILESS_MAIN(TestEdaChartModel)
#include "tst_edachartmodel.moc"
