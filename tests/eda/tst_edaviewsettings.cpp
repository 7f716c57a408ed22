// The stored EDA view settings on a scratch settings file: first showing, the repairs of bad
// stored values, the preset and pack choices, chart moves, series visibility and the analysis
// chart rules.

#include "EdaViewSettings.h"
#include "Preferences.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qv;

namespace {

// A scratch settings file plus an EdaViewSettings attached to it. dir is declared before prefs so
// the path exists when prefs opens it. settings, declared last, is destroyed first and never
// outlives the Preferences it points at.
struct Store
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    EdaViewSettings settings;

    explicit Store(bool compact = false, const QString &ini = {})
    {
        const QString path = dir.path() + QStringLiteral("/prefs.ini");
        // The optional ini text is written under a [General] header before Preferences opens the
        // path, so appear() loads exactly those stored values.
        if (!ini.isEmpty()) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(("[General]\n" + ini).toUtf8());
        }
        prefs = std::make_unique<Preferences>(path);
        settings.setPreferenceStore(prefs.get());
        // compactWidth decides the fallback preset when a stored preset is unreadable (see
        // unknownPresetFallsBackBySizeClass).
        settings.compactWidth = compact;
    }
    // Missing keys read as "<absent>", so a test can tell a key never written from one written
    // empty.
    QString text(const QString &key) const { return prefs->stringValue(key, QStringLiteral("<absent>")); }
    QString visibility(const char *layout, const char *chart) const
    {
        return text(QStringLiteral("eda.series.visibility.%1.%2").arg(QLatin1String(layout), QLatin1String(chart)));
    }
    void set(const QString &key, const QVariant &v) { prefs->setValue(key, v); }
};

QStringList names(const std::vector<EdaChartKind> &charts)
{
    QStringList out;
    for (EdaChartKind c : charts)
        out << rawValue(c);
    return out;
}

QStringList keyNames(const EdaSeriesKeySet &set)
{
    QStringList out;
    for (EdaSeriesKey k : set)
        out << rawValue(k);
    return out;
}

} // namespace

class TestEdaViewSettings : public QObject
{
    Q_OBJECT

private slots:
    // With nothing stored, even a compact width starts on Advanced; the size class matters only
    // for an unreadable stored preset. The first showing writes all three presets' complete orders
    // plus the preset and both analysis charts.
    void firstShowingWritesCompleteOrders()
    {
        Store s(/*compact*/ true);
        s.settings.appear();
        QCOMPARE(s.settings.currentPreset(), EdaViewPreset::advanced);
        QCOMPARE(s.settings.primaryChart, EdaChartKind::scl);
        QCOMPARE(s.settings.secondaryChart, EdaChartKind::conductance);
        QCOMPARE(s.text("eda.layout.order.essential"), QStringLiteral("scl,conductance,qualityFreq"));
        QCOMPARE(s.text("eda.layout.order.advanced"), QStringLiteral("scl,conductance,qualityFreq,lockinStability"));
        QCOMPARE(s.text("eda.layout.order.all"),
                 QStringLiteral("scl,conductance,qualityFreq,lockinStability,electrical"));
        QCOMPARE(s.text(prefkeys::edaChartPreset.key()), QStringLiteral("Advanced"));
        QCOMPARE(s.text(prefkeys::edaPrimaryChart.key()), QStringLiteral("scl"));
        QCOMPARE(s.text(prefkeys::edaSecondaryChart.key()), QStringLiteral("conductance"));
        // Visibility is written only by a preset change and the legend.
        QCOMPARE(s.visibility("advanced", "scl"), QStringLiteral("<absent>"));
        // Readability stays at its defaults, unwritten.
        QCOMPARE(s.text(prefkeys::edaReadabilityPack.key()), QStringLiteral("<absent>"));
    }

    // Stored preset names match case-sensitively. An unreadable one falls back to Essential on a
    // compact width and Advanced on a regular one, and the fallback is written back. A valid "All"
    // stays even when compact.
    void unknownPresetFallsBackBySizeClass_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case, compact") << "advanced" << true << "Essential";
        QTest::newRow("lower case, regular") << "advanced" << false << "Advanced";
        QTest::newRow("nonsense, regular") << "Everything" << false << "Advanced";
        QTest::newRow("valid stays") << "All" << true << "All";
    }
    void unknownPresetFallsBackBySizeClass()
    {
        QFETCH(QString, stored);
        QFETCH(bool, compact);
        QFETCH(QString, expected);
        Store s(compact, QStringLiteral("eda.chartPreset.profile.edaVorn=%1\n").arg(stored));
        s.settings.appear();
        QCOMPARE(s.text(prefkeys::edaChartPreset.key()), expected);
    }

    // A primary outside the preset becomes scl. A compare equal to the primary becomes conductance
    // when the primary is scl, otherwise scl. Unknown or empty names fall back to scl/conductance.
    // The repaired values are written back to the store as well.
    void analysisChartsAreRepaired_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("expectedPrimary");
        QTest::addColumn<QString>("expectedSecondary");
        QTest::newRow("primary of another preset") << "Essential" << "electrical" << "qualityFreq" << "scl" << "qualityFreq";
        QTest::newRow("compare equals primary (scl)") << "Essential" << "scl" << "scl" << "scl" << "conductance";
        QTest::newRow("compare equals primary (other)") << "All" << "qualityFreq" << "qualityFreq" << "qualityFreq" << "scl";
        QTest::newRow("names no chart") << "Advanced" << "Gamma" << "" << "scl" << "conductance";
    }
    void analysisChartsAreRepaired()
    {
        QFETCH(QString, preset);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(QString, expectedPrimary);
        QFETCH(QString, expectedSecondary);
        Store s;
        s.set(prefkeys::edaChartPreset.key(), preset);
        s.set(prefkeys::edaPrimaryChart.key(), primary);
        s.set(prefkeys::edaSecondaryChart.key(), secondary);
        s.settings.appear();
        QCOMPARE(rawValue(s.settings.primaryChart), expectedPrimary);
        QCOMPARE(rawValue(s.settings.secondaryChart), expectedSecondary);
        QCOMPARE(s.text(prefkeys::edaPrimaryChart.key()), expectedPrimary);
        QCOMPARE(s.text(prefkeys::edaSecondaryChart.key()), expectedSecondary);
    }

    // Loading drops charts outside the preset (electrical) and repeated entries (the second
    // qualityFreq), appends missing charts in default order, and writes the repaired order back.
    void storedOrdersAreFilteredOnLoad()
    {
        Store s(false, QStringLiteral("eda.layout.order.essential=\"electrical,qualityFreq,qualityFreq\"\n"
                                      "eda.chartPreset.profile.edaVorn=Essential\n"));
        s.settings.appear();
        QCOMPARE(names(s.settings.currentChartOrder()), (QStringList{"qualityFreq", "scl", "conductance"}));
        QCOMPARE(s.text("eda.layout.order.essential"), QStringLiteral("qualityFreq,scl,conductance"));
    }

    // Switching from All, with electrical as primary, to Essential moves the primary to scl and
    // stores it. It also writes full visibility for Essential's three charts only; lockinStability
    // and the All preset stay unwritten. choosePreset returns whether anything changed.
    void presetSwitchNormalisesAndWritesVisibility()
    {
        Store s;
        s.set(prefkeys::edaChartPreset.key(), QStringLiteral("All"));
        s.settings.appear();
        s.settings.selectPrimaryChart(EdaChartKind::electrical);
        QVERIFY(s.settings.choosePreset(EdaViewPreset::essential));
        QCOMPARE(s.settings.primaryChart, EdaChartKind::scl);
        QCOMPARE(s.text(prefkeys::edaPrimaryChart.key()), QStringLiteral("scl"));
        QCOMPARE(s.visibility("essential", "scl"), QStringLiteral("scl"));
        QCOMPARE(s.visibility("essential", "conductance"),
                 QStringLiteral("conductanceTotal,conductanceReal,conductanceImag"));
        QCOMPARE(s.visibility("essential", "qualityFreq"), QStringLiteral("quality,gamma2"));
        QCOMPARE(s.visibility("essential", "lockinStability"), QStringLiteral("<absent>"));
        QCOMPARE(s.visibility("all", "scl"), QStringLiteral("<absent>"));
        // The same preset again is no change.
        QVERIFY(!s.settings.choosePreset(EdaViewPreset::essential));
    }

    // Pieces split on commas are not trimmed. If no piece is any known series key, the chart's
    // full default set is used (" conductanceRatio", "heart,,lung"). If known keys exist but none
    // belongs to this chart, only the chart's first series stays. Otherwise the chart's own keys
    // are kept in the chart's order (Imag,Total gives Total,Imag).
    void storedVisibilityIsRepaired_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("other chart's key and a blank piece")
            << "lockinStability" << "scl, gamma2" << QStringList{"gamma2"};
        QTest::newRow("blank piece only names nothing")
            << "lockinStability" << " conductanceRatio" << QStringList{"gamma2", "conductanceRatio", "gFastUs"};
        QTest::newRow("another chart's series") << "conductance" << "quality" << QStringList{"conductanceTotal"};
        QTest::newRow("names no series") << "conductance" << "heart,,lung"
                                         << QStringList{"conductanceTotal", "conductanceReal", "conductanceImag"};
        QTest::newRow("two of three") << "conductance" << "conductanceImag,conductanceTotal"
                                      << QStringList{"conductanceTotal", "conductanceImag"};
    }
    void storedVisibilityIsRepaired()
    {
        QFETCH(QString, chart);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        Store s;
        s.set(QStringLiteral("eda.series.visibility.advanced.") + chart, stored);
        s.settings.appear();
        QCOMPARE(keyNames(s.settings.visibleSet(*fromRawValue<EdaChartKind>(chart))), expected);
    }

    // A legend toggle writes only under the current preset (advanced). The essential key written
    // directly is left as it was, and "all" stays absent.
    void hidingRealStoresUnderTheCurrentPresetOnly()
    {
        Store s;
        s.settings.appear();
        s.set(QStringLiteral("eda.series.visibility.essential.conductance"), QStringLiteral("conductanceReal"));
        const auto keys = chartSeriesKeys(EdaChartKind::conductance);
        s.settings.toggleSeries(EdaSeriesKey::conductanceReal, EdaChartKind::conductance, keys);
        QCOMPARE(s.visibility("advanced", "conductance"), QStringLiteral("conductanceTotal,conductanceImag"));
        QCOMPARE(s.visibility("essential", "conductance"), QStringLiteral("conductanceReal"));
        QCOMPARE(s.visibility("all", "conductance"), QStringLiteral("<absent>"));
    }

    // An empty start means the default, all visible. Hiding the only visible series falls back to
    // the first series, and hiding the first when it is alone keeps it. Solo on a series of
    // another chart leaves the first series. The stored string and the in-memory set must match in
    // chart order.
    void toggleSoloAndFallback_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tap hides") << "" << "toggle" << "conductanceReal" << "conductanceTotal,conductanceImag";
        QTest::newRow("second tap shows") << "conductanceTotal,conductanceImag" << "toggle" << "conductanceReal"
                                          << "conductanceTotal,conductanceReal,conductanceImag";
        QTest::newRow("last hidden falls back to first") << "conductanceImag" << "toggle" << "conductanceImag"
                                                         << "conductanceTotal";
        QTest::newRow("first stays") << "conductanceTotal" << "toggle" << "conductanceTotal" << "conductanceTotal";
        QTest::newRow("long press on hidden") << "conductanceTotal" << "solo" << "conductanceReal" << "conductanceReal";
        QTest::newRow("series of another chart") << "" << "solo" << "quality" << "conductanceTotal";
    }
    void toggleSoloAndFallback()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, series);
        QFETCH(QString, expected);
        Store s;
        if (!start.isEmpty())
            s.set(QStringLiteral("eda.series.visibility.advanced.conductance"), start);
        s.settings.appear();
        const auto keys = chartSeriesKeys(EdaChartKind::conductance);
        const EdaSeriesKey key = *fromRawValue<EdaSeriesKey>(series);
        if (action == QLatin1String("toggle"))
            s.settings.toggleSeries(key, EdaChartKind::conductance, keys);
        else
            s.settings.soloSeries(key, EdaChartKind::conductance, keys);
        QCOMPARE(s.visibility("advanced", "conductance"), expected);
        QCOMPARE(keyNames(s.settings.visibleSet(EdaChartKind::conductance)).join(','), expected);
    }

    // gamma2 belongs to both lockinStability and qualityFreq, yet hiding it in one chart leaves
    // the other. Advanced's visibility is separate from All's, so gamma2 is visible again there
    // while All keeps its stored set.
    void gamma2IsKeptPerChartAndPerPreset()
    {
        Store s;
        s.set(prefkeys::edaChartPreset.key(), QStringLiteral("All"));
        s.settings.appear();
        const auto keys = chartSeriesKeys(EdaChartKind::lockinStability);
        s.settings.toggleSeries(EdaSeriesKey::gamma2, EdaChartKind::lockinStability, keys);
        QVERIFY(!s.settings.visibleSet(EdaChartKind::lockinStability).count(EdaSeriesKey::gamma2));
        QVERIFY(s.settings.visibleSet(EdaChartKind::qualityFreq).count(EdaSeriesKey::gamma2));
        QVERIFY(s.settings.choosePreset(EdaViewPreset::advanced));
        QVERIFY(s.settings.visibleSet(EdaChartKind::lockinStability).count(EdaSeriesKey::gamma2));
        QCOMPARE(s.visibility("all", "lockinStability"), QStringLiteral("conductanceRatio,gFastUs"));
    }

    // A repair resets all five readability values to the pack's defaults, not just the bad one:
    // the "not a number" row also loses the stored showYAxisLabels=false. A wrong-case pack name
    // falls back to balanced but keeps the custom values. Large finite values such as 9 stay.
    void readabilityRepairs_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<double>("cardScale");
        QTest::addColumn<bool>("showY");
        QTest::newRow("wrong-case pack keeps custom values")
            << "eda.readability.pack=Focus\neda.readability.custom.lineWidthMultiplier=2.2\n"
               "eda.readability.custom.cardScale=1.3\neda.readability.custom.showYAxisLabels=false\n"
            << "balanced" << 2.2 << 1.3 << false;
        QTest::newRow("card scale 0 brings the stored pack's defaults")
            << "eda.readability.pack=compact\neda.readability.custom.lineWidthMultiplier=2.2\n"
               "eda.readability.custom.cardScale=0\n"
            << "compact" << 0.95 << 1.0 << false;
        QTest::newRow("negative grid opacity") << "eda.readability.pack=focus\neda.readability.custom.gridOpacity=-0.1\n"
                                               << "focus" << 1.2 << 1.0 << true;
        QTest::newRow("line width not a number")
            << "eda.readability.pack=focus\neda.readability.custom.lineWidthMultiplier=nan\n"
               "eda.readability.custom.showYAxisLabels=false\n"
            << "focus" << 1.2 << 1.0 << true;
        QTest::newRow("card scale infinite") << "eda.readability.custom.cardScale=inf\n" << "balanced" << 1.0 << 1.0 << true;
        QTest::newRow("large values stay") << "eda.readability.custom.lineWidthMultiplier=9\n" << "balanced" << 9.0 << 1.0
                                           << true;
    }
    void readabilityRepairs()
    {
        QFETCH(QString, ini);
        QFETCH(QString, pack);
        QFETCH(double, lineWidth);
        QFETCH(double, cardScale);
        QFETCH(bool, showY);
        Store s(false, ini);
        s.settings.appear();
        QCOMPARE(s.settings.readabilityPackRawValue(), pack);
        QCOMPARE(s.settings.lineWidthMultiplier(), lineWidth);
        QCOMPARE(s.settings.cardScale(), cardScale);
        QCOMPARE(s.settings.showYAxisLabels(), showY);
        // Whatever was repaired, the derived card chart height must come out finite.
        QVERIFY(std::isfinite(s.settings.effective().cardChartHeight));
    }

    // A positive value beyond the slider's range, however large, stays stored and is drawn at
    // the bound; the other four values stay as they were. Only a value that is not a usable number
    // (not a number, infinite) or not positive brings back the pack's five defaults.
    void outOfRangeCardScale_data()
    {
        QTest::addColumn<QString>("cardScale"); // as stored in the file
        QTest::addColumn<bool>("kept");         // else: the focus pack's defaults
        QTest::addColumn<double>("drawnScale");
        // Kept values are drawn clamped: above the range at 1.5, just above zero at 0.85. Under
        // focus the card height is 200 per unit of scale, so 1e20 gives 1.5 × 200 = 300.
        QTest::newRow("1e20") << "1e20" << true << 1.5;
        QTest::newRow("1e308") << "1e308" << true << 1.5;
        QTest::newRow("1e9") << "1e9" << true << 1.5;
        QTest::newRow("9") << "9" << true << 1.5;
        QTest::newRow("just above 0") << "1e-300" << true << 0.85;
        QTest::newRow("not a number") << "nan" << false << 1.0;
        QTest::newRow("a word") << "large" << false << 1.0;
        QTest::newRow("infinite") << "inf" << false << 1.0;
        QTest::newRow("negative") << "-1.2" << false << 1.0;
        QTest::newRow("hugely negative") << "-1e20" << false << 1.0;
        QTest::newRow("zero") << "0" << false << 1.0;
    }
    void outOfRangeCardScale()
    {
        QFETCH(QString, cardScale);
        QFETCH(bool, kept);
        QFETCH(double, drawnScale);
        // The focus pack with four tuned values and the card scale under test, so a kept row can
        // check that the tuned values survive and a reset row that all five return to focus
        // defaults.
        Store s(false, QStringLiteral("eda.readability.pack=focus\n"
                                      "eda.readability.custom.lineWidthMultiplier=2.2\n"
                                      "eda.readability.custom.gridOpacity=0.3\n"
                                      "eda.readability.custom.axisLabelOpacity=0.4\n"
                                      "eda.readability.custom.showYAxisLabels=false\n"
                                      "eda.readability.custom.cardScale=")
                           + cardScale + QStringLiteral("\n"));
        s.settings.appear();
        if (kept) {
            // The stored text is not rewritten: "1e20" reads back as "1e20", not as a clamped
            // number.
            QCOMPARE(s.text(prefkeys::edaCardScale.key()), cardScale);
            QCOMPARE(s.settings.cardScale(), cardScale.toDouble());
            QCOMPARE(s.settings.lineWidthMultiplier(), 2.2);
            QCOMPARE(s.settings.gridOpacity(), 0.3);
            QCOMPARE(s.settings.axisLabelOpacity(), 0.4);
            QCOMPARE(s.settings.showYAxisLabels(), false);
        } else {
            QCOMPARE(s.settings.cardScale(), 1.0);
            QCOMPARE(s.settings.lineWidthMultiplier(), 1.2);
            QCOMPARE(s.settings.gridOpacity(), 1.0);
            QCOMPARE(s.settings.axisLabelOpacity(), 1.0);
            QCOMPARE(s.settings.showYAxisLabels(), true);
        }
        QCOMPARE(s.settings.readabilityPackRawValue(), QStringLiteral("focus"));
        // Drawn: the focus pack's heights at the clamped scale, the line width and opacities as kept.
        const EdaEffectiveReadability e = s.settings.effective();
        QCOMPARE(e.cardChartHeight, drawnScale * 200);
        QCOMPARE(e.analysisPrimaryChartHeight, drawnScale * 320);
        QCOMPARE(e.lineWidthMultiplier, kept ? 2.2 : 1.2);
        QCOMPARE(e.gridOpacity, kept ? 0.3 : 1.0);
        // The next showing changes nothing more.
        s.settings.appear();
        QCOMPARE(s.settings.lineWidthMultiplier(), kept ? 2.2 : 1.2);
    }

    // The same for the other readability values: a huge line width or opacity stays, clamped
    // when drawn, and the card scale beside it stays too.
    void hugeReadabilityValuesStay_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line width") << prefkeys::edaLineWidthMultiplier.key() << "1e20";
        QTest::newRow("grid opacity") << prefkeys::edaGridOpacity.key() << "1e308";
        QTest::newRow("axis label opacity") << prefkeys::edaAxisLabelOpacity.key() << "5e10";
    }
    void hugeReadabilityValuesStay()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        Store s(false, QStringLiteral("eda.readability.custom.cardScale=1.3\n") + key + QLatin1Char('=') + stored
                           + QStringLiteral("\n"));
        s.settings.appear();
        QCOMPARE(s.text(key), stored);
        QCOMPARE(s.settings.cardScale(), 1.3);
        const EdaEffectiveReadability e = s.settings.effective();
        QCOMPARE(e.cardChartHeight, 1.3 * 180);
        if (prefkeys::edaLineWidthMultiplier.is(key))
            QCOMPARE(e.lineWidthMultiplier, 2.5);
        else if (prefkeys::edaGridOpacity.is(key))
            QCOMPARE(e.gridOpacity, 1.0);
        else
            QCOMPARE(e.axisLabelOpacity, 1.0);
    }

    // Choosing a pack overwrites all five values with its defaults, including the custom card
    // scale 1.4, and returns true. Choosing the same pack again returns false and leaves a tuned
    // line width alone.
    void choosingAPackWritesItsDefaults()
    {
        Store s;
        s.settings.appear();
        s.settings.setCardScale(1.4);
        QVERIFY(s.settings.choosePack(EdaReadabilityPack::focus));
        QCOMPARE(s.settings.lineWidthMultiplier(), 1.2);
        QCOMPARE(s.settings.gridOpacity(), 1.0);
        QCOMPARE(s.settings.axisLabelOpacity(), 1.0);
        QCOMPARE(s.settings.showYAxisLabels(), true);
        QCOMPARE(s.settings.cardScale(), 1.0);
        // The chosen pack again changes nothing, tuned values included.
        s.settings.setLineWidthMultiplier(2.0);
        QVERIFY(!s.settings.choosePack(EdaReadabilityPack::focus));
        QCOMPARE(s.settings.lineWidthMultiplier(), 2.0);
    }

    // applyPackDefaults reads the stored pack without appear() and overwrites the custom grid
    // opacity 0.2 with compact's defaults.
    void resetToCompactPack()
    {
        Store s;
        s.set(prefkeys::edaReadabilityPack.key(), QStringLiteral("compact"));
        s.settings.setGridOpacity(0.2);
        s.settings.applyPackDefaults();
        QCOMPARE(s.settings.lineWidthMultiplier(), 0.95);
        QCOMPARE(s.settings.gridOpacity(), 0.7);
        QCOMPARE(s.settings.axisLabelOpacity(), 0.7);
        QCOMPARE(s.settings.showYAxisLabels(), false);
        QCOMPARE(s.settings.cardScale(), 1.0);
    }

    // The target is an insert-before position in the original order. Source 0 to 3 lands scl just
    // before lockinStability, 4 means the end, and a row onto itself changes nothing. Several
    // sources keep their relative order.
    void moveCharts_data()
    {
        QTest::addColumn<QList<int>>("sources");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("third to the top") << QList<int>{2} << 0 << "qualityFreq,scl,conductance,lockinStability";
        QTest::newRow("first behind the third") << QList<int>{0} << 3 << "conductance,qualityFreq,scl,lockinStability";
        QTest::newRow("first to the end") << QList<int>{0} << 4 << "conductance,qualityFreq,lockinStability,scl";
        QTest::newRow("onto itself") << QList<int>{1} << 1 << "scl,conductance,qualityFreq,lockinStability";
        QTest::newRow("two rows") << QList<int>{0, 2} << 4 << "conductance,lockinStability,scl,qualityFreq";
    }
    void moveCharts()
    {
        QFETCH(QList<int>, sources);
        QFETCH(int, target);
        QFETCH(QString, expected);
        Store s;
        s.settings.appear();
        s.settings.moveCharts(std::vector<int>(sources.begin(), sources.end()), target);
        QCOMPARE(names(s.settings.currentChartOrder()).join(','), expected);
        // Only the current preset's order is rewritten; Essential's stored order stays at its
        // default.
        QCOMPARE(s.text("eda.layout.order.advanced"), expected);
        QCOMPARE(s.text("eda.layout.order.essential"), QStringLiteral("scl,conductance,qualityFreq"));
    }

    // After the showing, the stored compare is set to lockinStability, which Essential does not
    // offer. The primary choice picks conductance in memory but leaves that stored text untouched,
    // while the primary itself is written.
    void primaryChoiceLeavesTheStoredCompare()
    {
        Store s;
        s.set(prefkeys::edaChartPreset.key(), QStringLiteral("Essential"));
        s.settings.appear();
        s.set(prefkeys::edaSecondaryChart.key(), QStringLiteral("lockinStability"));
        s.settings.selectPrimaryChart(EdaChartKind::scl);
        QCOMPARE(s.settings.secondaryChart, EdaChartKind::conductance);
        QCOMPARE(s.text(prefkeys::edaSecondaryChart.key()), QStringLiteral("lockinStability"));
        QCOMPARE(s.text(prefkeys::edaPrimaryChart.key()), QStringLiteral("scl"));
    }

    // Choosing conductance as primary moves the compare to scl only in memory. The stored compare
    // is still conductance, so the next primary choice brings it back.
    void compareComesBackAfterAPrimaryChoice()
    {
        Store s;
        s.settings.appear(); // Advanced, compare "conductance"
        s.settings.selectPrimaryChart(EdaChartKind::conductance);
        QCOMPARE(s.settings.secondaryChart, EdaChartKind::scl);
        s.settings.selectPrimaryChart(EdaChartKind::qualityFreq);
        QCOMPARE(s.settings.secondaryChart, EdaChartKind::conductance);
    }

    // Case matters ("Conductance" names no chart). For a conductance primary with no valid stored
    // compare, the compare is scl.
    void expandRules_data()
    {
        QTest::addColumn<QString>("storedCompare");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored compare kept") << "qualityFreq" << "scl" << "qualityFreq";
        QTest::newRow("not in the preset") << "electrical" << "scl" << "conductance";
        QTest::newRow("the primary itself") << "scl" << "scl" << "conductance";
        QTest::newRow("names no chart") << "Conductance" << "scl" << "conductance";
        QTest::newRow("conductance, none valid") << "electrical" << "conductance" << "scl";
    }
    void expandRules()
    {
        QFETCH(QString, storedCompare);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        Store s;
        s.set(prefkeys::edaChartPreset.key(), QStringLiteral("Essential"));
        s.settings.appear();
        s.set(prefkeys::edaSecondaryChart.key(), storedCompare);
        s.settings.selectPrimaryChart(*fromRawValue<EdaChartKind>(kind));
        QCOMPARE(rawValue(s.settings.primaryChart), kind);
        QCOMPARE(rawValue(s.settings.secondaryChart), expected);
        QCOMPARE(s.text(prefkeys::edaSecondaryChart.key()), storedCompare);
    }

    // Choosing the primary itself or a chart the preset does not offer as compare is ignored, in
    // memory and in the store. A valid choice is written.
    void compareChipRules()
    {
        Store s;
        s.settings.appear(); // Advanced: scl primary, conductance compare
        s.settings.selectSecondaryChart(EdaChartKind::scl);
        QCOMPARE(s.settings.secondaryChart, EdaChartKind::conductance);
        QCOMPARE(s.text(prefkeys::edaSecondaryChart.key()), QStringLiteral("conductance"));
        s.settings.selectSecondaryChart(EdaChartKind::electrical); // not offered by Advanced
        QCOMPARE(s.settings.secondaryChart, EdaChartKind::conductance);
        s.settings.selectSecondaryChart(EdaChartKind::lockinStability);
        QCOMPARE(s.text(prefkeys::edaSecondaryChart.key()), QStringLiteral("lockinStability"));
    }

    // The reset list has 21 entries, including per-preset visibility keys such as All's
    // electrical. It leaves out the readability pack key, so resetting the layout keeps the chosen
    // pack.
    void layoutResetKeysLeaveReadability()
    {
        const QStringList keys = EdaViewSettings::layoutResetKeys();
        QCOMPARE(keys.size(), 3 + 3 + 15);
        QVERIFY(keys.contains(QStringLiteral("eda.series.visibility.all.electrical")));
        QVERIFY(!keys.contains(prefkeys::edaReadabilityPack.key()));
    }
};

// These tests touch only settings, so they run without a GUI application object.
QTEST_GUILESS_MAIN(TestEdaViewSettings)
#include "tst_edaviewsettings.moc"
