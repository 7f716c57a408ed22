/*
 * Tests how livePanePanels turns a signal table, the SCL and V channel flags and whether any data
 * has come into the panels of each live pane. It checks which panels show and with which series,
 * their order and legend keys, their colours, the transform that scales each series, and the
 * window and line width they carry. It then drives LivePaneModel over a ServiceRig to check that
 * its LivePanel objects follow chart snapshots, plot selection edits, scale and line width
 * settings and device capabilities. The helpers build a fast table with exactly the given keys on
 * and flatten the shown panels to "graph:series,series" strings for comparing.
 */
#include "LineWidthSettings.h"
#include "LivePaneModel.h"
#include "PlotScaleSettings.h"
#include "ServiceRig.h"
#include "SignalTables.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace qv;
using namespace qv::test;

// Registers LivePane with the meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(qv::LivePane)

namespace {

// The fast table with exactly these keys switched on.
SignalTable tableShowing(const QStringList &keys)
{
    // Only rows already in the fast table are visited, so a key it does not hold is silently
    // ignored; every other row is switched off.
    SignalTable t = makeFastSignalTable();
    for (auto &row : t)
        row.second.visible = keys.contains(row.first);
    return t;
}

// "graph:series,series" for every shown panel, in order.
QStringList shownPanels(const std::vector<LivePanelLayout> &panels)
{
    QStringList out;
    for (const auto &p : panels) {
        // Hidden panels are dropped, so an empty list means the pane shows nothing even though
        // livePanePanels still returns a layout for each of its graphs.
        if (p.shown)
            out << p.graphID + QLatin1Char(':') + p.seriesIds.join(QLatin1Char(','));
    }
    return out;
}

const LivePanelLayout &panel(const std::vector<LivePanelLayout> &panels, const QString &graph)
{
    for (const auto &p : panels) {
        if (p.graphID == graph)
            return p;
    }
    // qFatal ends the whole test run, so a misspelled graph ID fails loudly instead of yielding
    // some other panel.
    qFatal("no panel %s", qPrintable(graph));
    return panels.front();
}

// The inputs keep only a pointer to the table, so the table must outlive them; every caller passes
// a local or the service's own table. Data counts as present and the window is 5000 ms unless a
// test overrides them.
LivePaneInputs inputs(const SignalTable &table, bool data = true)
{
    LivePaneInputs in;
    in.table = &table;
    in.hasAnyData = data;
    in.windowMs = 5000;
    return in;
}

// One battery sample is enough for the model to count the snapshot as data while the ECG chart
// still gets no points.
std::shared_ptr<const ChartRenderSnapshot> snapshotWithBattery()
{
    auto s = std::make_shared<ChartRenderSnapshot>();
    s->battery = {DataBlock{100, 3900}};
    return s;
}

} // namespace

class TestLivePanes : public QObject
{
    Q_OBJECT
private slots:
    void panels_data()
    {
        QTest::addColumn<LivePane>("pane");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("hasSCL");
        QTest::addColumn<bool>("hasVSource");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;
        // These rows show that the sensor panes do not wait for data: with hasData false the raw
        // pane shows nothing even with ECG1 and Z0 on, yet the motion and pressure rows still show
        // their panels.
        const L defaults{"ECG1", "Z0", "ax"}; // as the service starts
        QTest::newRow("raw: empty snapshot shows nothing") << LivePane::Raw << L{"ECG1", "Z0"} << true << true << false << L{};
        QTest::newRow("raw: default selection") << LivePane::Raw << defaults << false << false << true << L{"ECG:ecg1", "Z0:z0"};
        QTest::newRow("raw: only ECG2") << LivePane::Raw << L{"ECG2"} << false << false << true << L{"ECG:ecg2"};
        // Series follow the table's fixed order, not the order of the keys: ECG2 then ECG1 gives
        // "ecg1,ecg2".
        QTest::newRow("raw: both leads") << LivePane::Raw << L{"ECG2", "ECG1"} << false << false << true << L{"ECG:ecg1,ecg2"};
        QTest::newRow("raw: filtered and respiration")
            << LivePane::Raw << L{"Z0_Filtered", "Respiration"} << false << false << true << L{"Z0:z0Filtered,respiration"};
        // A V_source or SCL panel needs its own channel flag; the other flag has no effect on it.
        QTest::newRow("raw: V without the channel") << LivePane::Raw << L{"V_source"} << true << false << true << L{};
        QTest::newRow("raw: V with the channel") << LivePane::Raw << L{"V_source"} << false << true << true << L{"V:vSource"};
        QTest::newRow("raw: SCL with the channel") << LivePane::Raw << L{"SCL"} << true << false << true << L{"SCL:sclFast"};
        QTest::newRow("raw: SCL without the channel") << LivePane::Raw << L{"SCL"} << false << true << true << L{};
        // Panels come out in the fixed order ECG, Z0, V, SCL whatever the order of the keys.
        QTest::newRow("raw: all four in order")
            << LivePane::Raw << L{"SCL", "V_source", "Respiration", "ECG1"} << true << true << true
            << L{"ECG:ecg1", "Z0:respiration", "V:vSource", "SCL:sclFast"};
        QTest::newRow("raw: nothing of it shown, data present") << LivePane::Raw << L{"ax", "Battery"} << true << true << true << L{};
        QTest::newRow("motion: default selection before data") << LivePane::Motion << defaults << false << false << false << L{"a:ax"};
        QTest::newRow("motion: only az") << LivePane::Motion << L{"az"} << false << false << true << L{"a:az"};
        QTest::newRow("motion: ax and ay") << LivePane::Motion << L{"ay", "ax"} << false << false << true << L{"a:ax,ay"};
        QTest::newRow("motion: both panels")
            << LivePane::Motion << L{"az", "\u03c6z", "\u03c6x"} << false << false << true << L{"a:az", "\u03c6:phix,phiz"};
        QTest::newRow("magnetic: Gy and Gz") << LivePane::Magnetic << L{"Gz", "Gy"} << false << false << true << L{"g:gy,gz"};
        QTest::newRow("magnetic: default selection") << LivePane::Magnetic << defaults << false << false << true << L{};
        QTest::newRow("pressure: both") << LivePane::Pressure << L{"Elevation", "P_Air"} << false << false << false
                                        << L{"P_Air:pAir", "Elevation:elevation"};
        QTest::newRow("temperature: tick difference") << LivePane::Temperature << L{"Tickdiff_ADC"} << false << false << true
                                                      << L{"Tickdiff_ADC:tickDiff"};
        QTest::newRow("temperature: two temperatures") << LivePane::Temperature << L{"T_Motility", "T_ADC"} << false << false
                                                       << true << L{"T:tAdc,tMotility"};
        QTest::newRow("battery") << LivePane::Battery << L{"Battery"} << false << false << true << L{"battery:battery"};
        // One row per sensor pane with no key on and every flag true; the row name uses the enum's
        // integer value.
        for (LivePane p : {LivePane::Motion, LivePane::Magnetic, LivePane::Pressure, LivePane::Temperature, LivePane::Battery})
            QTest::addRow("sensor pane %d: every key hidden", int(p)) << p << L{} << true << true << true << L{};
    }
    void panels()
    {
        QFETCH(LivePane, pane);
        QFETCH(QStringList, keys);
        const SignalTable table = tableShowing(keys);
        LivePaneInputs in = inputs(table);
        QFETCH(bool, hasSCL);
        QFETCH(bool, hasVSource);
        QFETCH(bool, hasData);
        in.hasSCL = hasSCL;
        in.hasVSource = hasVSource;
        in.hasAnyData = hasData;
        const auto panels = livePanePanels(pane, in);
        QTEST(shownPanels(panels), "expected");
        // Each series must have a colour and a transform, and each legend key a legend colour, on
        // hidden panels as well as shown ones.
        for (const auto &p : panels) {
            QCOMPARE(p.colors.size(), p.seriesIds.size());
            QCOMPARE(int(p.transforms.size()), int(p.seriesIds.size()));
            QCOMPARE(p.legendColors.size(), p.legendKeys.size());
        }
    }

    void paneOrderAndLegendKeys()
    {
        const SignalTable table = tableShowing({});
        auto graphs = [&](LivePane p) {
            QStringList out;
            for (const auto &layout : livePanePanels(p, inputs(table)))
                out << layout.graphID + QLatin1Char('=') + layout.legendKeys.join(QLatin1Char(','));
            return out;
        };
        // With every key hidden each pane still lists all its graphs, and each graph's legend keys
        // name every table key it can draw, shown or not.
        QCOMPARE(graphs(LivePane::Raw), (QStringList{"ECG=ECG1,ECG2", "Z0=Z0,Z0_Filtered,Respiration", "V=V_source", "SCL=SCL"}));
        QCOMPARE(graphs(LivePane::Motion), (QStringList{"a=ax,ay,az", "\u03c6=\u03c6x,\u03c6y,\u03c6z"}));
        QCOMPARE(graphs(LivePane::Magnetic), (QStringList{"g=Gx,Gy,Gz"}));
        QCOMPARE(graphs(LivePane::Pressure), (QStringList{"P_Air=P_Air", "Elevation=Elevation"}));
        QCOMPARE(graphs(LivePane::Temperature), (QStringList{"T=T_Pressure,T_ADC,T_Motility", "Tickdiff_ADC=Tickdiff_ADC"}));
        QCOMPARE(graphs(LivePane::Battery), (QStringList{"battery=Battery"}));
    }

    void coloursFollowTheEntriesOrTheFixedLine()
    {
        const SignalTable table = tableShowing({"ECG1", "ECG2", "Elevation", "P_Air", "Tickdiff_ADC", "Battery", "SCL"});
        LivePaneInputs in = inputs(table);
        in.hasSCL = true;
        const auto raw = livePanePanels(LivePane::Raw, in);
        QCOMPARE(panel(raw, "ECG").colors, (QList<QColor>{SignalColors::red(), SignalColors::blue()}));
        QCOMPARE(panel(raw, "SCL").colors, (QList<QColor>{SignalColors::blue()}));
        // An invalid legend colour tells the legend to take the colour from the table entry, as
        // legendEntry does with no drawn colour.
        QVERIFY(!panel(raw, "ECG").legendColors[0].isValid()); // the legend reads the entry

        // Elevation's entry is red, its line is blue: the legend shows the line's colour.
        const auto pressure = livePanePanels(LivePane::Pressure, in);
        // Elevation draws blue, which differs from its table entry's red, so its legend colour is
        // set to the line's colour rather than left invalid.
        QCOMPARE(panel(pressure, "Elevation").colors, (QList<QColor>{SignalColors::blue()}));
        QCOMPARE(panel(pressure, "Elevation").legendColors, (QList<QColor>{SignalColors::blue()}));
        QCOMPARE(panel(pressure, "P_Air").colors, (QList<QColor>{SignalColors::blue()}));
        const auto temperature = livePanePanels(LivePane::Temperature, in);
        QCOMPARE(panel(temperature, "Tickdiff_ADC").colors, (QList<QColor>{SignalColors::yellow()}));
        QCOMPARE(panel(temperature, "Tickdiff_ADC").legendColors, (QList<QColor>{SignalColors::yellow()}));
        const auto battery = livePanePanels(LivePane::Battery, in);
        // The battery line takes its table entry's colour.
        QCOMPARE(battery[0].colors, (QList<QColor>{table.find("Battery")->color}));
    }

    // Each series is drawn in its own unit: az keeps its positive sign, the leads and impedances
    // their own scales.
    void eachSeriesHasItsOwnScale_data()
    {
        QTest::addColumn<LivePane>("pane");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("graph");
        QTest::addColumn<double>("raw");
        QTest::addColumn<QList<double>>("drawn");
        // The raw value goes through the panel's transform for each series; 2048 draws as 1.0 for
        // az but as -1.0 for ax and ay, so az's transform has the opposite sign.
        QTest::newRow("only az") << LivePane::Motion << QStringList{"az"} << "a" << 2048.0 << QList<double>{1.0};
        QTest::newRow("ax ay az") << LivePane::Motion << QStringList{"ax", "ay", "az"} << "a" << 2048.0
                                  << QList<double>{-1.0, -1.0, 1.0};
        QTest::newRow("only ECG2") << LivePane::Raw << QStringList{"ECG2"} << "ECG" << 10000.0 << QList<double>{1.0};
        QTest::newRow("impedances") << LivePane::Raw << QStringList{"Z0_Filtered", "Respiration"} << "Z0" << 240630.0
                                    << QList<double>{1.0, 1.0};
        QTest::newRow("magnetic") << LivePane::Magnetic << QStringList{"Gx", "Gz"} << "g" << 1024.0 << QList<double>{0.5, 0.5};
        // 101325 drawn as 1013.25 divides by 100; battery 4096 draws as 4.0 volts.
        QTest::newRow("pressure in hPa") << LivePane::Pressure << QStringList{"P_Air"} << "P_Air" << 101325.0
                                         << QList<double>{1013.25};
        QTest::newRow("battery volts") << LivePane::Battery << QStringList{"Battery"} << "battery" << 4096.0
                                       << QList<double>{4.0};
    }
    void eachSeriesHasItsOwnScale()
    {
        QFETCH(LivePane, pane);
        QFETCH(QStringList, keys);
        QFETCH(QString, graph);
        QFETCH(double, raw);
        QFETCH(QList<double>, drawn);
        const SignalTable table = tableShowing(keys);
        const auto panels = livePanePanels(pane, inputs(table));
        const LivePanelLayout &p = panel(panels, graph);
        // The transform count must match the expected count before indexing, and the failing
        // series is named in the message.
        QCOMPARE(int(p.transforms.size()), drawn.size());
        for (int i = 0; i < drawn.size(); ++i)
            QVERIFY2(qFuzzyCompare(p.transforms[std::size_t(i)](raw), drawn[i]), qPrintable(p.seriesIds[i]));
    }

    void windowAndLineWidth_data()
    {
        QTest::addColumn<quint64>("windowMs");
        QTest::addColumn<double>("totalTime");
        QTest::newRow("5 s") << quint64(5000) << 5000.0;
        QTest::newRow("30 s") << quint64(30000) << 30000.0;
        // No selected window gives a total time of zero.
        QTest::newRow("nothing selected") << quint64(0) << 0.0;
        // A window of 2^33 ms does not fit 32 bits, and the layouts' total time is expected to
        // clamp to the largest 32-bit value.
        QTest::newRow("past 32 bits") << (quint64(1) << 33) << double(std::numeric_limits<std::uint32_t>::max());
    }
    void windowAndLineWidth()
    {
        QFETCH(quint64, windowMs);
        // Every key of the fast table is on, so every panel of every pane is checked.
        const SignalTable table = tableShowing(makeFastSignalTable().keys());
        LivePaneInputs in = inputs(table);
        in.windowMs = windowMs;
        in.lineWidth = 2.0;
        for (LivePane p : {LivePane::Raw, LivePane::Motion, LivePane::Magnetic, LivePane::Pressure, LivePane::Temperature,
                           LivePane::Battery}) {
            for (const auto &layout : livePanePanels(p, in)) {
                QTEST(double(layout.totalTime), "totalTime");
                QCOMPARE(layout.lineThickness, 2.0);
            }
        }
    }

    void keysMissingFromTheTableAreNotShown()
    {
        Signal on;
        on.visible = true;
        // A table holding only ECG2 and Gz: keys it lacks give no series, and the motion pane,
        // none of whose keys it holds, shows nothing.
        const SignalTable partial({{QStringLiteral("ECG2"), on}, {QStringLiteral("Gz"), on}});
        QCOMPARE(shownPanels(livePanePanels(LivePane::Raw, inputs(partial))), (QStringList{"ECG:ecg2"}));
        QCOMPARE(shownPanels(livePanePanels(LivePane::Magnetic, inputs(partial))), (QStringList{"g:gz"}));
        QCOMPARE(shownPanels(livePanePanels(LivePane::Motion, inputs(partial))), QStringList{});
    }

    // The object the panes bind to follows the service and the settings.
    void modelFollowsItsInputs()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // The settings pick 5 from the fast choices; the panel later receives a chosen 30 as 30000
        // ms.
        PlotScaleSettings scale(PlotScaleSettings::fastChoices(), 5);
        LineWidthSettings width;
        LivePaneModel raw;
        raw.setPane(LivePaneModel::Raw);
        raw.setService(&s);
        raw.setPlotScale(&scale);
        raw.setLineWidth(&width);
        // The raw pane has its four panels, ECG, Z0, V and SCL, before any data, though none is
        // shown.
        QCOMPARE(raw.panels().size(), 4);
        QVERIFY(!raw.anyShown()); // no data yet

        QSignalSpy shownSpy(&raw, &LivePaneModel::anyShownChanged);
        // The spies attach before the first snapshot so its changes are counted; panel 0 is the
        // ECG panel.
        QSignalSpy ecgChanged(raw.panels()[0], &LivePanel::changed);
        s.setChartSnapshot(snapshotWithBattery());
        QVERIFY(raw.anyShown());
        // The first snapshot with data flips anyShown exactly once.
        QCOMPARE(shownSpy.count(), 1);
        const LivePanel *ecg = raw.panels()[0];
        QVERIFY(ecg->shown());
        QCOMPARE(ecg->seriesIds(), QStringList{"ecg1"}); // an empty series until ECG points come
        QCOMPARE(ecg->seriesTransforms().count(), 1);

        // Further snapshots with data change nothing.
        const int refreshes = raw.refreshCount();
        const int changes = ecgChanged.count();
        s.setChartSnapshot(snapshotWithBattery());
        s.setChartSnapshot(snapshotWithBattery());
        // The refresh count is compared as well as the change signal, so a recompute that emits
        // nothing would still be noticed.
        QCOMPARE(raw.refreshCount(), refreshes);
        QCOMPARE(ecgChanged.count(), changes);

        scale.setSelectedInterval(30);
        // The new interval reaches the panel at once, without a new snapshot.
        QCOMPARE(ecg->totalTime(), 30000.0);
        // LineWidthSettings also selects through setSelectedInterval, here a thickness of 4.0.
        width.setSelectedInterval(4.0);
        QCOMPARE(ecg->lineThickness(), 4.0);

        // Turning ECG2 on adds a series with a transform of its own.
        const SeriesTransforms before = ecg->seriesTransforms();
        s.editPlotSelection([](SignalTable &t) { t.find(QStringLiteral("ECG2"))->visible = true; });
        QCOMPARE(ecg->seriesIds(), (QStringList{"ecg1", "ecg2"}));
        QCOMPARE(ecg->seriesTransforms().count(), 2);
        // The transform list compares unequal once a series is added.
        QVERIFY(ecg->seriesTransforms() != before);

        // The empty snapshot of a recording start hides the pane again.
        s.setChartSnapshot(ChartRenderSnapshot::empty());
        QVERIFY(!raw.anyShown());
        QVERIFY(!ecg->shown());

        // Capabilities: the V panel appears with the channel.
        s.editPlotSelection([](SignalTable &t) { t.find(QStringLiteral("V_source"))->visible = true; });
        s.setChartSnapshot(snapshotWithBattery());
        // V_source is on and data is present, yet panel 2, the V panel, stays hidden until the
        // capabilities report the channel.
        QVERIFY(!raw.panels()[2]->shown());
        DeviceCapabilities caps;
        caps.hasVSource = true;
        s.setDeviceCapabilities(caps);
        QVERIFY(raw.panels()[2]->shown());
        QCOMPARE(raw.panels()[2]->graphID(), QStringLiteral("V"));
        // Three panels: ECG and Z0 from the service's starting selection, and V.
        QCOMPARE(raw.shownCount(), 3);
    }

    // The default panes of a recorder that streams no sensor blocks: the raw pane waits for data
    // as ever, a chosen sensor panel says that its recorder sends no such data instead of
    // staying an empty chart.
    void recorderWithoutSensorBlocks_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("qor7");
        QTest::addColumn<bool>("said");
        // Only a recorder with QOR7 streaming and no legacy block streaming is said to send no
        // sensor blocks; one not yet identified still counts as sending them.
        QTest::newRow("EDA Vorn: QOR7 frames alone") << false << true << true;
        QTest::newRow("Kalo: legacy blocks") << true << false << false;
        QTest::newRow("both transports") << true << true << false;
        QTest::newRow("not identified yet") << false << false << false;
    }
    void recorderWithoutSensorBlocks()
    {
        QFETCH(bool, legacy);
        QFETCH(bool, qor7);
        QFETCH(bool, said);
        DeviceCapabilities caps;
        caps.supportsLegacyBlockStreaming = legacy;
        caps.supportsQor7Streaming = qor7;
        // The row's `said` is the inverse of sendsSensorBlocks.
        QCOMPARE(sendsSensorBlocks(caps), !said);

        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.setDeviceCapabilities(caps);
        LivePaneModel motion;
        motion.setPane(LivePaneModel::Motion);
        motion.setService(&s);
        // The service's own table: "Up Acceleration" on.
        QVERIFY(s.plotSelection().isVisible(QStringLiteral("ax")));
        // The motion pane shows with no snapshot yet, since sensor panes do not wait for data.
        QVERIFY(motion.anyShown());
        const LivePanel *acceleration = motion.panels()[0];
        QCOMPARE(acceleration->graphID(), QStringLiteral("a"));
        QVERIFY(acceleration->shown());
        QCOMPARE(acceleration->noDataText(), said ? QStringLiteral("This recorder sends no such data.") : QString());
        // Hidden panels and the raw pane say nothing.
        QCOMPARE(motion.panels()[1]->noDataText(), QString());
        // Built in a lambda called at once so `in` can stay const; it points at the service's own
        // table, which lives as long as the rig.
        const LivePaneInputs in = [&] {
            LivePaneInputs i = inputs(s.plotSelection());
            i.sendsSensorBlocks = sendsSensorBlocks(caps);
            return i;
        }();
        // The raw pane never carries the no-data text, even when the recorder sends no sensor
        // blocks.
        for (const auto &p : livePanePanels(LivePane::Raw, in))
            QCOMPARE(p.noDataText, QString());
    }

    void sensorPaneTakesNoRoomWhenItsKeysAreHidden()
    {
        ServiceRig rig;
        LivePaneModel magnetic;
        magnetic.setPane(LivePaneModel::Magnetic);
        magnetic.setService(rig.service.get());
        // The service starts with every magnetic key off, so the pane takes no room.
        QVERIFY(!magnetic.anyShown());
        rig.service->editPlotSelection([](SignalTable &t) { t.find(QStringLiteral("Gx"))->visible = true; });
        QVERIFY(magnetic.anyShown()); // before any sample: an empty chart
        QCOMPARE(magnetic.panels()[0]->seriesIds(), QStringList{"gx"});
        // This model was given no PlotScaleSettings, so its window stays zero.
        QCOMPARE(magnetic.panels()[0]->totalTime(), 0.0); // no window settings handed over
    }
};

QTEST_GUILESS_MAIN(TestLivePanes)
#include "tst_livepanes.moc"
