/*
 * Checks the processed data screen's chart logic and its view model. The checks cover mode names
 * and availability, the visible window's start, which breathing series and charts appear, each
 * chart's series, colours, transforms and windows, legend colours, the narrow layout geometry, and
 * how the view model follows the service. Most checks are data-driven: a `_data` slot fills rows
 * and the matching slot reads them with QFETCH. The helpers build slow signal tables and chart
 * inputs from the default slow table. `init` resets the shared plot scales and line width before
 * every test, because some tests change these singletons.
 */
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "ProcessedDataViewModel.h"
#include "ServiceRig.h"
#include "SignalTables.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace qv;
using namespace qv::test;

// QTest::addColumn and QFETCH can only carry types registered with the meta-type system, so the
// two enums used as columns are declared here.
Q_DECLARE_METATYPE(qv::DeviceTransport)
Q_DECLARE_METATYPE(qv::DeviceProfile)

namespace {

// The slow table with exactly these keys switched on, and without the keys in `missing`.
SignalTable slowTable(const QStringList &on, const QStringList &missing = {})
{
    std::vector<SignalTable::Row> rows;
    // Walking the default slow table keeps its row order. Keys outside both lists stay in the
    // table but are switched off.
    for (const auto &row : makeSlowSignalTable()) {
        if (missing.contains(row.first))
            continue;
        // The loop variable is a const reference, so a copy is taken before `visible` is changed.
        SignalTable::Row copy = row;
        copy.second.visible = on.contains(row.first);
        rows.push_back(copy);
    }
    return SignalTable(std::move(rows));
}

// Finds a chart by graph ID whether or not it is shown. The returned reference points into
// `charts`, so the vector must outlive it.
const LivePanelLayout &chart(const std::vector<LivePanelLayout> &charts, const QString &graph)
{
    for (const auto &c : charts) {
        if (c.graphID == graph)
            return c;
    }
    // A graph ID that is not in the list aborts the whole run. The return after this call only
    // gives the function a value on every path.
    qFatal("no chart %s", qPrintable(graph));
    return charts.front();
}

// Keeps the order `processedCharts` produced, because the tests compare against ordered lists.
QStringList presentCharts(const std::vector<LivePanelLayout> &charts)
{
    QStringList out;
    for (const auto &c : charts) {
        if (c.shown)
            out << c.graphID;
    }
    return out;
}

// `in.table` stores the address of `table`, so the table must stay alive for as long as the inputs
// are used. The windows default to 5 s (fast) and 60 s (slow).
ProcessedChartInputs inputsFor(const SignalTable &table, bool hasSCL = true)
{
    ProcessedChartInputs in;
    in.table = &table;
    in.hasSCL = hasSCL;
    in.fastWindowMs = 5000;
    in.slowWindowMs = 60000;
    return in;
}

// Only the two times matter for the window: for example, a start of 10000 and a latest time of
// 100000 with a 60 s window give a start of 40000. The single ECG sample sits at the latest time.
std::shared_ptr<const ChartRenderSnapshot> snapshotAt(std::uint32_t recordingStart, std::uint32_t latest)
{
    auto s = std::make_shared<ChartRenderSnapshot>();
    s->recordingStartTime = recordingStart;
    s->latestStreamTime = latest;
    s->ecg1 = {{latest, 1.0}};
    return s;
}

} // namespace

// Each private slot is one test function. The `_data` slots supply the rows for the slot of the
// same name without the suffix.
class TestProcessedData : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before every test function. Without it, the intervals set in
    // modelFollowsTheService would carry over into later tests.
    void init()
    {
        fastPlotScale().setSelectedInterval(PlotScaleSettings::fastDefault);
        slowPlotScale().setSelectedInterval(PlotScaleSettings::slowDefault);
        sharedLineWidthSettings().setSelectedInterval(1.0);
    }

    // The raw values are case-sensitive: "eda" and an empty string both yield no mode.
    void modeRawValues()
    {
        QCOMPARE(rawValue(ChartMode::kalo), QStringLiteral("Kalo"));
        QCOMPARE(rawValue(ChartMode::eda), QStringLiteral("EDA"));
        QVERIFY(chartModeFromRawValue(QStringLiteral("EDA")) == ChartMode::eda);
        QVERIFY(chartModeFromRawValue(QStringLiteral("Kalo")) == ChartMode::kalo);
        QVERIFY(!chartModeFromRawValue(QStringLiteral("eda")));
        QVERIFY(!chartModeFromRawValue(QString()));
    }

    // The rows expect the mode to be available exactly when the transport is qor7Stream or the
    // profile is edaVorn. A legacy Kalo and a fully unknown device get none.
    void modeAvailability_data()
    {
        QTest::addColumn<DeviceTransport>("transport");
        QTest::addColumn<DeviceProfile>("profile");
        QTest::addColumn<bool>("available");
        QTest::newRow("legacy Kalo") << DeviceTransport::legacyQor << DeviceProfile::kalo << false;
        QTest::newRow("unidentified") << DeviceTransport::unknown << DeviceProfile::unknown << false;
        QTest::newRow("QOR7 Kalo") << DeviceTransport::qor7Stream << DeviceProfile::kalo << true;
        QTest::newRow("QOR7 unknown profile") << DeviceTransport::qor7Stream << DeviceProfile::unknown << true;
        QTest::newRow("legacy EDA Vorn") << DeviceTransport::legacyQor << DeviceProfile::edaVorn << true;
        QTest::newRow("EDA Vorn, transport unknown") << DeviceTransport::unknown << DeviceProfile::edaVorn << true;
    }
    void modeAvailability()
    {
        QFETCH(DeviceTransport, transport);
        QFETCH(DeviceProfile, profile);
        QFETCH(bool, available);
        QCOMPARE(isChartModeAvailable(transport, profile), available);
    }

    // The rows expect the start to be the later of the recording start and latest minus window,
    // never going below the recording start. For example, 100000 − 60000 = 40000 beats 10000, and
    // 70000 − 60000 ties at 10000.
    void windowStart_data()
    {
        QTest::addColumn<quint32>("recordingStart");
        QTest::addColumn<quint32>("latest");
        QTest::addColumn<quint64>("windowMs");
        QTest::addColumn<quint32>("start");
        QTest::newRow("less than a window since the start") << 10000u << 50000u << quint64(60000) << 10000u;
        QTest::newRow("exactly one window") << 10000u << 70000u << quint64(60000) << 10000u;
        QTest::newRow("past one window") << 10000u << 100000u << quint64(60000) << 40000u;
        // The latest time is earlier than the start, so the start is kept instead of wrapping
        // around.
        QTest::newRow("newest before the start") << 10000u << 5000u << quint64(60000) << 10000u;
        QTest::newRow("empty snapshot") << 0u << 0u << quint64(60000) << 0u;
        // A window of 2^33 ms is wider than the whole 32-bit clock, so the result falls back to
        // the recording start of 0.
        QTest::newRow("window wider than 32 bits")
            << 0u << std::numeric_limits<quint32>::max() << (quint64(1) << 33) << 0u;
        // Here 4294967295 − 1200000 = 4293767295 lies well after 1000, so the subtraction result
        // wins.
        QTest::newRow("near the top of the clock")
            << 1000u << std::numeric_limits<quint32>::max() << quint64(1200000)
            << std::numeric_limits<quint32>::max() - 1200000u;
        // With no window the start is the latest time itself: 20000.
        QTest::newRow("zero window") << 10000u << 20000u << quint64(0) << 20000u;
    }
    void windowStart()
    {
        QFETCH(quint32, recordingStart);
        QFETCH(quint32, latest);
        QFETCH(quint64, windowMs);
        QFETCH(quint32, start);
        QCOMPARE(visibleRangeStart(recordingStart, latest, windowMs), start);
    }

    // The series always come in the order rPeakHeights then respSlow. The table keys are spelled
    // "Breating" and "R_PeakHight" as they stand.
    void breathingSeries_data()
    {
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("series");
        QTest::newRow("both") << QStringList{"Breating", "R_PeakHight"} << QStringList{}
                              << QStringList{"rPeakHeights", "respSlow"};
        QTest::newRow("breathing only") << QStringList{"Breating"} << QStringList{} << QStringList{"respSlow"};
        QTest::newRow("peak heights only") << QStringList{"R_PeakHight"} << QStringList{}
                                           << QStringList{"rPeakHeights"};
        QTest::newRow("neither") << QStringList{} << QStringList{} << QStringList{};
        // A missing key is not hidden.
        QTest::newRow("breathing missing, peaks off") << QStringList{} << QStringList{"Breating"}
                                                      << QStringList{"respSlow"};
        // With both keys missing, both series appear, matching the row above.
        QTest::newRow("both missing") << QStringList{} << QStringList{"Breating", "R_PeakHight"}
                                      << QStringList{"rPeakHeights", "respSlow"};
    }
    void breathingSeries()
    {
        QFETCH(QStringList, on);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, series);
        QCOMPARE(breathingChartSeries(slowTable(on, missing)), series);
    }

    // The charts come in the order ECG, Breathing, IBI, HeartRate, HRV, SCL. The "Breathing" chart
    // shows when either breathing key is on.
    void chartPresence_data()
    {
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("hasSCL");
        QTest::addColumn<QStringList>("present");
        const QStringList defaults{"ECG", "Breating", "HeartRate"};
        QTest::newRow("default table") << defaults << QStringList{} << true
                                       << QStringList{"ECG", "Breathing", "HeartRate"};
        QTest::newRow("everything on") << QStringList{"ECG", "IBI", "R_PeakHight", "Breating", "SCL", "HeartRate", "HRV"}
                                       << QStringList{} << true
                                       << QStringList{"ECG", "Breathing", "IBI", "HeartRate", "HRV", "SCL"};
        QTest::newRow("ECG hidden") << QStringList{"Breating", "HeartRate"} << QStringList{} << true
                                    << QStringList{"Breathing", "HeartRate"};
        QTest::newRow("no breathing keys on") << QStringList{"ECG", "HeartRate"} << QStringList{} << true
                                              << QStringList{"ECG", "HeartRate"};
        // "HRV" needs an entry that is on; "IBI" only needs not to be switched off.
        QTest::newRow("HRV missing") << defaults << QStringList{"HRV"} << true
                                     << QStringList{"ECG", "Breathing", "HeartRate"};
        QTest::newRow("IBI missing") << defaults << QStringList{"IBI"} << true
                                     << QStringList{"ECG", "Breathing", "IBI", "HeartRate"};
        // SCL needs both an entry that is switched on and the device capability; either one alone
        // leaves the chart out.
        QTest::newRow("SCL on without the capability") << QStringList{"ECG", "SCL"} << QStringList{} << false
                                                       << QStringList{"ECG"};
        QTest::newRow("SCL on with the capability") << QStringList{"ECG", "SCL"} << QStringList{} << true
                                                    << QStringList{"ECG", "SCL"};
        QTest::newRow("SCL missing") << QStringList{"ECG"} << QStringList{"SCL"} << true << QStringList{"ECG"};
        // With no entries at all, ECG, Breathing, IBI and HeartRate still appear, while HRV and
        // SCL do not.
        QTest::newRow("every key missing")
            << QStringList{} << QStringList{"ECG", "IBI", "R_PeakHight", "Breating", "SCL", "HeartRate", "HRV"} << true
            << QStringList{"ECG", "Breathing", "IBI", "HeartRate"};
    }
    void chartPresence()
    {
        QFETCH(QStringList, on);
        QFETCH(QStringList, missing);
        QFETCH(bool, hasSCL);
        QFETCH(QStringList, present);
        const SignalTable table = slowTable(on, missing);
        QCOMPARE(presentCharts(processedCharts(inputsFor(table, hasSCL))), present);
    }

    // Series, colours, transform, windows and legend keys of every chart.
    void chartTable()
    {
        // Switching every key on, with hasSCL defaulting to true, makes all six charts present.
        const SignalTable table = slowTable({"ECG", "IBI", "R_PeakHight", "Breating", "SCL", "HeartRate", "HRV"});
        ProcessedChartInputs in = inputsFor(table);
        in.fastWindowMs = 10000;
        in.slowWindowMs = 1200000;
        in.lineWidth = 2.0;
        const auto charts = processedCharts(in);
        // Exactly six charts are expected, in this fixed order.
        QCOMPARE(charts.size(), std::size_t(6));
        const QStringList order{"ECG", "Breathing", "IBI", "HeartRate", "HRV", "SCL"};
        for (std::size_t i = 0; i < charts.size(); ++i)
            QCOMPARE(charts[i].graphID, order[qsizetype(i)]);

        // `raw` is fed through every transform of a chart. `drawn` holds one expected result per
        // series, in series order. `window` is the expected totalTime.
        struct Row
        {
            const char *graph;
            QStringList series;
            QList<QColor> colors;
            QStringList legendKeys;
            double raw;
            QList<double> drawn; // per series
            std::uint32_t window;
        };
        const QColor red = SignalColors::red(), blue = SignalColors::blue(), yellow = SignalColors::yellow();
        const std::vector<Row> rows{
            // The raw screen's "ECG1" scale: 10,000 units per millivolt.
            {"ECG", {"ecg1"}, {red}, {"ECG"}, 15000.0, {1.5}, 10000},
            // An R peak of 2.5 mV (25,000 units) reads 2.5 here as on the ECG, not 25; the
            // breathing series stays at one-thousandth.
            {"Breathing", {"rPeakHeights", "respSlow"}, {blue, red}, {"R_PeakHight", "Breating"}, 25000.0, {2.5, 25.0}, 1200000},
            {"IBI", {"ibiIntervals"}, {yellow}, {"IBI"}, 800.0, {0.8}, 1200000},
            {"HeartRate", {"heartRate"}, {red}, {"HeartRate"}, 72.0, {72.0}, 1200000},
            {"HRV", {"hrv"}, {blue}, {"HRV"}, 42.0, {42.0}, 1200000},
            {"SCL", {"sclSlow"}, {blue}, {"SCL"}, 1000.0, {SignalScales::skinConductance(1000.0)}, 1200000},
        };
        for (const Row &row : rows) {
            const LivePanelLayout &c = chart(charts, QString::fromUtf8(row.graph));
            QVERIFY2(c.shown, row.graph);
            QCOMPARE(c.seriesIds, row.series);
            QCOMPARE(c.colors, row.colors);
            QCOMPARE(c.legendKeys, row.legendKeys);
            QCOMPARE(c.totalTime, row.window);
            QCOMPARE(c.lineThickness, 2.0);
            // There is one transform per series. Each transform is checked on the same raw value.
            QCOMPARE(c.transforms.size(), std::size_t(row.series.size()));
            for (std::size_t i = 0; i < c.transforms.size(); ++i)
                QCOMPARE(c.transforms[i](row.raw), row.drawn.at(qsizetype(i)));
        }
        // One heartbeat, one height: the processed ECG and the raw screen's "ECG1" agree, and an
        // R peak of 2.5 mV (25,000 units) is drawn at 2.5, inside the chart's ECG limits.
        const SignalTable fast = makeFastSignalTable();
        // The fast table's "ECG1" entry supplies the reference scale. The check below stops there
        // if the entry or its scale is absent.
        const Signal *ecg1 = fast.find(QStringLiteral("ECG1"));
        QVERIFY(ecg1 && ecg1->scale);
        // The values cover negative, zero, peak-sized and large inputs, so the ECG transform
        // matches ECG1 across the range, not at a single point.
        for (double v : {-3000.0, 0.0, 25000.0, 123456.0})
            QCOMPARE(chart(charts, QStringLiteral("ECG")).transforms.front()(v), ecg1->scale(v));
        QCOMPARE(chart(charts, QStringLiteral("ECG")).transforms.front()(25000.0), 2.5);
    }

    // Each legend row shows the colour its line is drawn in: with both breathing series the
    // breathing line is red, so its row is red, not its entry's blue.
    void breathingLegendColours_data()
    {
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QList<QColor>>("lines");
        QTest::addColumn<QColor>("peakLegend");
        QTest::addColumn<QColor>("breathingLegend");
        const QColor red = SignalColors::red(), blue = SignalColors::blue();
        QTest::newRow("both") << QStringList{"R_PeakHight", "Breating"} << QList<QColor>{blue, red} << blue << red;
        QTest::newRow("breathing alone") << QStringList{"Breating"} << QList<QColor>{blue} << blue << blue;
        QTest::newRow("peaks alone") << QStringList{"R_PeakHight"} << QList<QColor>{blue} << blue << blue;
    }
    void breathingLegendColours()
    {
        QFETCH(QStringList, on);
        QFETCH(QList<QColor>, lines);
        QFETCH(QColor, peakLegend);
        QFETCH(QColor, breathingLegend);
        const SignalTable table = slowTable(on);
        const LivePanelLayout &c = chart(processedCharts(inputsFor(table)), QStringLiteral("Breathing"));
        QCOMPARE(c.colors, lines);
        QCOMPARE(c.legendKeys, (QStringList{"R_PeakHight", "Breating"}));
        QCOMPARE(c.legendColors, (QList<QColor>{peakLegend, breathingLegend}));
        // Every other chart's legend is its line's colour too.
        for (const auto &other : processedCharts(inputsFor(table))) {
            if (other.graphID != QLatin1String("Breathing"))
                QCOMPARE(other.legendColors, other.colors);
        }
    }

    // The R-peak heights are drawn in the ECG's millivolts whichever place they take on the
    // breathing chart; the breathing line keeps its one-thousandth.
    void rPeakHeightsInMillivolts_data()
    {
        QTest::addColumn<QStringList>("on");
        QTest::newRow("both") << QStringList{"R_PeakHight", "Breating"};
        QTest::newRow("peaks alone") << QStringList{"R_PeakHight"};
        QTest::newRow("breathing alone") << QStringList{"Breating"};
    }
    void rPeakHeightsInMillivolts()
    {
        QFETCH(QStringList, on);
        const SignalTable table = slowTable(on);
        const std::vector<LivePanelLayout> charts = processedCharts(inputsFor(table));
        const LivePanelLayout &c = chart(charts, QStringLiteral("Breathing"));
        const Signal *peakEntry = table.find(QStringLiteral("R_PeakHight"));
        // The table entry itself must carry the unit "[mV]", which ties the 2.5 expectation to
        // millivolts.
        QVERIFY(peakEntry && peakEntry->unit == QStringLiteral("[mV]"));
        for (qsizetype i = 0; i < c.seriesIds.size(); ++i) {
            // All series get the same raw value of 25000: peak heights give 2.5, the breathing
            // series gives 25.0.
            const double drawn = c.transforms[std::size_t(i)](25000.0);
            if (c.seriesIds.at(i) == QLatin1String("rPeakHeights")) {
                QCOMPARE(drawn, 2.5);
                QCOMPARE(drawn, chart(charts, QStringLiteral("ECG")).transforms.front()(25000.0));
            } else {
                QCOMPARE(drawn, 25.0);
            }
        }
    }

    // The participant header stands beside the ECG while the ECG keeps its 320 px; narrower, it
    // gives way to the heart indicator and the ECG row loses the header's height.
    void narrowLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("header");
        QTest::addColumn<double>("ecgRow"); // of 560 with slow charts
        QTest::newRow("tablet 1180") << 1180.0 << false << true << 320.0;
        QTest::newRow("tablet 700") << 700.0 << false << true << 320.0;
        QTest::newRow("tablet 638: the ECG keeps 320") << 638.0 << false << true << 320.0;
        QTest::newRow("tablet 637") << 637.0 << false << false << 280.0;
        QTest::newRow("tablet 360") << 360.0 << false << false << 280.0;
        QTest::newRow("phone 390") << 390.0 << true << false << 280.0;
        QTest::newRow("phone 1180") << 1180.0 << true << false << 280.0;
    }
    void narrowLayout()
    {
        QFETCH(double, width);
        QFETCH(bool, phone);
        QFETCH(bool, header);
        QFETCH(double, ecgRow);
        using namespace processedlayout;
        // Every row expects the header and the heart indicator to exclude each other.
        QCOMPARE(showsParticipantHeader(width, phone), header);
        QCOMPARE(showsHeartIndicator(width, phone), !header);
        QCOMPARE(isNarrow(width), width < 638);
        // The arguments are total height 560, ECG shown, slow charts shown, header, and a control
        // pane of 80.
        QCOMPARE(ecgRowHeight(560, true, true, header, 80), ecgRow);
        // Beside the header the ECG never gets less than its minimum.
        if (header)
            QVERIFY(width - participantHeaderWidth - ecgRowSpacing >= minimumEcgWidth);
        // Without slow charts the ECG takes all but the control's pane; without the ECG, nothing.
        QCOMPARE(ecgRowHeight(560, true, false, header, 80), 480.0);
        QCOMPARE(ecgRowHeight(560, false, true, header, 80), 0.0);
    }

    // The chart transform is read from the table entry's `scale`, not fixed in the chart code.
    void sclTransformFollowsTheTable()
    {
        // The table is non-const so `find` yields an entry whose scale can be replaced.
        SignalTable table = slowTable({"SCL"});
        table.find(QStringLiteral("SCL"))->scale = [](double v) { return v * 3.0; };
        QCOMPARE(chart(processedCharts(inputsFor(table)), QStringLiteral("SCL")).transforms.at(0)(2.0), 6.0);
        // Without an entry (and so without a chart) the transform is the identity.
        const SignalTable without = slowTable({}, {"SCL"});
        // `processedCharts` still returns an SCL layout when the entry is missing; it is just not
        // shown.
        QCOMPARE(chart(processedCharts(inputsFor(without)), QStringLiteral("SCL")).transforms.at(0)(2.0), 2.0);
    }

    // The token: mode picker on first appearance, availability changes, user switches and
    // recording starts.
    void tokenSequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("tokens");
        QTest::addColumn<QString>("mode");
        // a: appear, q: transport becomes QOR7, l: transport becomes legacy, k/e: the user picks
        // Kalo/EDA, r: a recording starts.
        QTest::newRow("legacy Kalo appears") << "a" << QList<int>{0} << "Kalo";
        QTest::newRow("QOR7 on first appearance") << "qa" << QList<int>{0, 1} << "EDA";
        // QOR7 arriving while the screen is shown raises the token by two: 0 → 2.
        QTest::newRow("QOR7 while shown") << "aq" << QList<int>{0, 2} << "EDA";
        QTest::newRow("user switch") << "qak" << QList<int>{0, 1, 2} << "Kalo";
        // Picking the mode already shown leaves the token at 1.
        QTest::newRow("user picks the shown mode") << "qae" << QList<int>{0, 1, 1} << "EDA";
        QTest::newRow("QOR7 goes while EDA shows") << "qal" << QList<int>{0, 1, 3} << "Kalo";
        // Losing QOR7 while Kalo shows adds one, against two while EDA shows (row above).
        QTest::newRow("QOR7 goes while Kalo shows") << "qakl" << QList<int>{0, 1, 2, 3} << "Kalo";
        QTest::newRow("recording start") << "ar" << QList<int>{0, 1} << "Kalo";
        QTest::newRow("recording start on QOR7") << "qarr" << QList<int>{0, 1, 2, 3} << "EDA";
        // Every appearance shows the picker, which selects EDA again.
        QTest::newRow("back to the screen") << "qakhA" << QList<int>{0, 1, 2, 2, 3} << "EDA";
    }
    void tokenSequences()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, tokens);
        QFETCH(QString, mode);
        ServiceRig rig;
        BluetoothService &service = *rig.service;
        // The service starts as a legacy Kalo, so the mode stays unavailable until a 'q' step.
        service.setDeviceTransport(DeviceTransport::legacyQor);
        service.setDeviceProfile(DeviceProfile::kalo);
        // The screen comes into being at its first appearance.
        std::unique_ptr<ProcessedDataViewModel> model;
        // 'a' always builds a fresh model, so 'A' is the step that re-shows an existing one.
        auto make = [&] {
            model = std::make_unique<ProcessedDataViewModel>();
            model->setService(&service);
            model->setFastPlotScale(&fastPlotScale());
            model->setSlowPlotScale(&slowPlotScale());
        };
        QList<int> seen;
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'a':
                make();
                model->setShown(true);
                break;
            case 'A':
                model->setShown(true);
                break;
            case 'h':
                model->setShown(false);
                break;
            case 'q':
                service.setDeviceTransport(DeviceTransport::qor7Stream);
                break;
            case 'l':
                service.setDeviceTransport(DeviceTransport::legacyQor);
                break;
            case 'k':
                model->setChartModeText(QStringLiteral("Kalo"));
                break;
            case 'e':
                model->setChartModeText(QStringLiteral("EDA"));
                break;
            case 'r':
                // A recording start is signalled by raising the service's token by one.
                service.setRecordingStartToken(service.recordingStartToken() + 1);
                break;
            }
            // Steps run before the first 'a' record 0, since no model exists yet.
            seen << (model ? model->modeSwitchToken() : 0);
        }
        QCOMPARE(seen, tokens);
        QVERIFY(model);
        QCOMPARE(model->chartModeText(), mode);
    }

    // Showing the screen turns live data on. Hiding it leaves live data on.
    void appearingStartsTheStream()
    {
        ServiceRig rig;
        ProcessedDataViewModel model;
        model.setService(rig.service.get());
        QVERIFY(!rig.service->livedata());
        model.setShown(true);
        QVERIFY(rig.service->livedata());
        // Leaving stops nothing.
        model.setShown(false);
        QVERIFY(rig.service->livedata());
    }

    // Made from QML, the inputs arrive in any order; the first appearance sees them all.
    void qmlCreationOrder()
    {
        ServiceRig rig;
        rig.service->setDeviceTransport(DeviceTransport::qor7Stream);
        ProcessedDataViewModel model;
        model.classBegin();
        model.setShown(true);
        model.setService(rig.service.get());
        QCOMPARE(model.modeSwitchToken(), 0);
        model.componentComplete();
        QCOMPARE(model.chartModeText(), QStringLiteral("EDA"));
        QCOMPARE(model.modeSwitchToken(), 1);
        QVERIFY(model.showsEda());
        QVERIFY(rig.service->livedata());
    }

    // The checks below go through the model's chart objects and signals, not through the pure
    // functions.
    void modelFollowsTheService()
    {
        ServiceRig rig;
        BluetoothService &service = *rig.service;
        ProcessedDataViewModel model;
        model.setService(&service);
        model.setFastPlotScale(&fastPlotScale());
        model.setSlowPlotScale(&slowPlotScale());
        model.setLineWidth(&sharedLineWidthSettings());

        // Default table: ECG, Breathing and HeartRate.
        QVERIFY(model.ecgChart()->shown());
        QStringList present;
        // `slowCharts` also holds charts that are not shown, which is why this filter is needed.
        for (LivePanel *c : model.slowCharts()) {
            if (c->shown())
                present << c->graphID();
        }
        QCOMPARE(present, (QStringList{"Breathing", "HeartRate"}));
        QCOMPARE(model.slowChartCount(), 2);

        // A selector change reaches the charts.
        QSignalSpy layout(&model, &ProcessedDataViewModel::layoutChanged);
        // One table edit yields exactly one layoutChanged.
        service.editPlotSelectionSlow([](SignalTable &t) { t.find(QStringLiteral("IBI"))->visible = true; });
        QCOMPARE(model.slowChartCount(), 3);
        QCOMPARE(layout.count(), 1);
        service.editPlotSelectionSlow([](SignalTable &t) { t.find(QStringLiteral("ECG"))->visible = false; });
        QVERIFY(!model.ecgChart()->shown());

        // The two windows and the line width.
        fastPlotScale().setSelectedInterval(30);
        QCOMPARE(model.ecgChart()->totalTime(), 30000.0);
        slowPlotScale().setSelectedInterval(1200);
        // Going by the order chartTable checks, index 2 is HeartRate and index 4 is SCL.
        QCOMPARE(model.slowCharts().at(2)->totalTime(), 1200000.0);
        sharedLineWidthSettings().setSelectedInterval(4.0);
        QCOMPARE(model.slowCharts().at(0)->lineThickness(), 4.0);

        // The window start and the clock reference follow the snapshot.
        slowPlotScale().setSelectedInterval(60);
        QSignalSpy window(&model, &ProcessedDataViewModel::windowChanged);
        service.setChartSnapshot(snapshotAt(10000, 100000));
        QCOMPARE(model.visibleRangeStart(), 40000u);
        QCOMPARE(model.clockReferenceTime(), 100000.0);
        QCOMPARE(window.count(), 1);
        // A 180 s window reaches back before 10000, so the start clamps to the recording start.
        slowPlotScale().setSelectedInterval(180);
        QCOMPARE(model.visibleRangeStart(), 10000u);
        // An empty snapshot sets both the start and the clock reference to 0.
        service.setChartSnapshot(ChartRenderSnapshot::empty());
        QCOMPARE(model.visibleRangeStart(), 0u);
        QCOMPARE(model.clockReferenceTime(), 0.0);

        // Skin conductance needs the capability.
        service.editPlotSelectionSlow([](SignalTable &t) { t.find(QStringLiteral("SCL"))->visible = true; });
        // SCL is switched on but stays hidden until the capabilities report hasSCL.
        QVERIFY(!model.slowCharts().at(4)->shown());
        DeviceCapabilities caps;
        caps.hasSCL = true;
        service.setDeviceCapabilities(caps);
        QVERIFY(model.slowCharts().at(4)->shown());
    }
};

// Builds main on a QCoreApplication without a GUI. The moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestProcessedData)
#include "tst_processeddata.moc"
