// The EDA charts screen's model on a device service with a fake central and the manual clock:
// empty-card texts, chart values, line thickness, the reset token, card order, legend actions and
// the analysis sheet.

#include "EdaChartsViewModel.h"
#include "EdaRules.h"
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "ServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

// Registers the three device enums with Qt's meta-type system so the data-driven rows of
// emptyChartMessage can carry them as QTest columns and read them back with QFETCH.
Q_DECLARE_METATYPE(DeviceTransport)
Q_DECLARE_METATYPE(DeviceProfile)
Q_DECLARE_METATYPE(ConnectionStatus)

namespace {

// Fixed wall-clock instant for every rig. emptyChartMessage also measures frame ages against it,
// so each expected age text comes out the same on every run.
const QDateTime base(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Wires one EdaChartsViewModel to a ServiceRig and two settings objects. Members are destroyed in
// reverse declaration order, so the model goes first and never outlives the service, scale and
// width objects it holds pointers to.
struct Rig
{
    ServiceRig service;
    // Slow scale choices with the slow default. chartValuesFollowTheWindow reads this default as a
    // 60000 ms window.
    PlotScaleSettings plotScale{PlotScaleSettings::slowChoices(), PlotScaleSettings::slowDefault};
    LineWidthSettings lineWidth;
    EdaChartsViewModel model;

    // The clock is set before the scheduler is handed over, and setActive(true) comes last.
    // Activation reloads the stored layout (see everyShowingReloadsTheStore) and drives the
    // once-a-second tick, so both already find the store, scheduler and service attached.
    Rig()
    {
        service.scheduler.setWallClock(base);
        model.setPlotScale(&plotScale);
        model.setLineWidthSettings(&lineWidth);
        model.setScheduler(&service.scheduler);
        model.setPreferenceStore(&service.preferences);
        model.setService(service.service.get());
        model.setActive(true);
    }
    BluetoothService &dev() { return *service.service; }
    // The edaVorn profile on the qor7Stream transport while connected is the combination for which
    // the empty-card text moves past "Waiting for stream connection" to the metrics-age texts.
    void connectEdaVorn()
    {
        dev().setDeviceProfile(DeviceProfile::edaVorn);
        dev().setDeviceTransport(DeviceTransport::qor7Stream);
        dev().setPeripheralStatus(ConnectionStatus::connected);
    }
    // Builds a new snapshot with the recording start and latest stream time in milliseconds, lets
    // the caller fill series, then hands it to the service.
    // aCardDrawsWhenOneVisibleSeriesHasPoints relies on each publish replacing the previous
    // snapshot, so any series the caller leaves unfilled has no points.
    void publish(std::uint32_t start, std::uint32_t latest, const std::function<void(ChartRenderSnapshot &)> &fill = {})
    {
        auto s = std::make_shared<ChartRenderSnapshot>();
        s->recordingStartTime = start;
        s->latestStreamTime = latest;
        if (fill)
            fill(*s);
        dev().setChartSnapshot(std::move(s));
    }
    EdaCardModel *card(EdaChartKind kind) { return model.card(kind); }
    // Lists the cards' kinds in display order, in the same comma-free form as the stored layout
    // order, so it can be compared with stored strings.
    QStringList order()
    {
        QStringList out;
        for (EdaCardModel *c : model.cards()->cards())
            out << c->kind();
        return out;
    }
};

} // namespace

// Drives the charts view model through the rig. Each slot builds its own Rig, so no state carries
// over between tests.
class TestEdaChartsViewModel : public QObject
{
    Q_OBJECT

private slots:
    // The hosts show the metrics card (and the cards wait for metrics) for a QOR7 or EDA Vorn
    // recorder, read from the service's text forms.
    void streamsEdaMetrics_data()
    {
        // The columns are the service's text forms, not the enums. Either the qor7Stream transport
        // or the edaVorn profile is enough to stream metrics, and the "wrong case" row shows the
        // match is case-sensitive.
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("streams");
        QTest::newRow("qor7 kalo") << "qor7Stream" << "kalo" << true;
        QTest::newRow("legacy eda vorn") << "legacyQor" << "edaVorn" << true;
        QTest::newRow("unknown eda vorn") << "unknown" << "edaVorn" << true;
        QTest::newRow("legacy kalo") << "legacyQor" << "kalo" << false;
        QTest::newRow("not yet known") << "unknown" << "unknown" << false;
        QTest::newRow("wrong case") << "QOR7Stream" << "edavorn" << false;
    }
    void streamsEdaMetrics()
    {
        QFETCH(QString, transport);
        QFETCH(QString, profile);
        QFETCH(bool, streams);
        QCOMPARE(EdaRules::streamsEdaMetrics(transport, profile), streams);
    }

    void pickerRowsCarryTheIndex()
    {
        // Each picker row is a map with a display "text" and its index as a string "value".
        // choosePresetIndex(2) selects "All" and leaves layout edit mode. Index 7 is past the
        // three rows and is ignored, so the preset stays "All".
        const QVariantList rows = EdaChartsViewModel::presetRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].toMap().value("text").toString(), QStringLiteral("All"));
        QCOMPARE(rows[2].toMap().value("value").toString(), QStringLiteral("2"));
        Rig rig;
        rig.model.setLayoutEditMode(true);
        rig.model.choosePresetIndex(2);
        QCOMPARE(rig.model.preset(), QStringLiteral("All"));
        QVERIFY(!rig.model.layoutEditMode());
        rig.model.choosePresetIndex(7);
        QCOMPARE(rig.model.preset(), QStringLiteral("All"));
    }

    void emptyChartMessage_data()
    {
        QTest::addColumn<DeviceTransport>("transport");
        QTest::addColumn<DeviceProfile>("profile");
        QTest::addColumn<ConnectionStatus>("status");
        QTest::addColumn<double>("ageSeconds"); // NaN: no valid frame yet; negative: clock set back
        QTest::addColumn<int>("malformed");
        QTest::addColumn<QString>("expected");
        // This text is the fallback whenever neither waiting text applies: a device that does not
        // stream metrics, a valid frame younger than 11 s, or a valid frame dated after now.
        const QString noScl = QStringLiteral("No EDA SCL metrics available");
        QTest::newRow("kalo, connected") << DeviceTransport::legacyQor << DeviceProfile::kalo << ConnectionStatus::connected
                                         << 1.0 << 0 << noScl;
        QTest::newRow("not identified, disconnected") << DeviceTransport::unknown << DeviceProfile::unknown
                                                      << ConnectionStatus::disconnected << qQNaN() << 0 << noScl;
        QTest::newRow("eda vorn, disconnected") << DeviceTransport::unknown << DeviceProfile::edaVorn
                                                << ConnectionStatus::disconnected << 1.0 << 0
                                                << QStringLiteral("Waiting for stream connection");
        QTest::newRow("qor7 connecting") << DeviceTransport::qor7Stream << DeviceProfile::unknown
                                         << ConnectionStatus::connecting << qQNaN() << 0
                                         << QStringLiteral("Waiting for stream connection");
        QTest::newRow("10.9 s") << DeviceTransport::qor7Stream << DeviceProfile::edaVorn << ConnectionStatus::connected
                                << 10.9 << 0 << noScl;
        // 11.0 s is the first age that switches to the waiting text, while 10.9 s does not. The 4
        // malformed frames are not mentioned because a valid frame exists.
        QTest::newRow("11.0 s") << DeviceTransport::qor7Stream << DeviceProfile::edaVorn << ConnectionStatus::connected
                                << 11.0 << 4 << QStringLiteral("Waiting for new metrics (11s since last frame)");
        QTest::newRow("clock set back") << DeviceTransport::qor7Stream << DeviceProfile::edaVorn
                                        << ConnectionStatus::connected << -3600.0 << 0 << noScl;
        QTest::newRow("3 malformed") << DeviceTransport::qor7Stream << DeviceProfile::edaVorn << ConnectionStatus::connected
                                     << qQNaN() << 3 << QStringLiteral("Waiting for first metrics (3 malformed frames)");
        QTest::newRow("0 malformed") << DeviceTransport::qor7Stream << DeviceProfile::edaVorn << ConnectionStatus::connected
                                     << qQNaN() << 0 << QStringLiteral("Waiting for first metrics frame");
    }
    void emptyChartMessage()
    {
        QFETCH(DeviceTransport, transport);
        QFETCH(DeviceProfile, profile);
        QFETCH(ConnectionStatus, status);
        QFETCH(double, ageSeconds);
        QFETCH(int, malformed);
        QFETCH(QString, expected);
        // Built positionally as transport, profile, status, last valid metrics date (empty),
        // malformed frame count.
        EdaStreamState state{transport, profile, status, std::nullopt, std::uint64_t(malformed)};
        // NaN leaves the date empty ("no valid frame yet"). Otherwise the date lies the given age
        // before base: 11.0 gives 11000 ms earlier, and -3600 gives a frame one hour after base.
        if (!qIsNaN(ageSeconds))
            state.lastValidMetricsDate = base.addMSecs(qint64(-ageSeconds * 1000));
        QCOMPARE(qv::emptyChartMessage(EdaChartKind::scl, state, base), expected);
    }

    // The model's own tick recomputes the empty-card text from scheduler time. Only the clock
    // moves here, and no snapshot is published.
    void staleMetricsAreNoticedWithoutNewSnapshots()
    {
        Rig r;
        r.connectEdaVorn();
        // A valid frame dated exactly now, so the age starts at 0 and the card shows its plain "no
        // metrics" text.
        r.dev().setLastValidQor7MetricsDate(r.service.scheduler.now());
        QCOMPARE(r.card(EdaChartKind::conductance)->emptyMessage(), QStringLiteral("No conductance metrics available"));
        // The stream stops: nothing is published, yet the text moves on once a second.
        r.service.scheduler.advance(11.0);
        QCOMPARE(r.card(EdaChartKind::conductance)->emptyMessage(),
                 QStringLiteral("Waiting for new metrics (11s since last frame)"));
        r.service.scheduler.advance(2.0);
        QCOMPARE(r.card(EdaChartKind::scl)->emptyMessage(), QStringLiteral("Waiting for new metrics (13s since last frame)"));
        // Off screen the tick stops.
        r.model.setActive(false);
        r.service.scheduler.advance(5.0);
        QCOMPARE(r.card(EdaChartKind::scl)->emptyMessage(), QStringLiteral("Waiting for new metrics (13s since last frame)"));
    }

    // Trace: windowStart is the later of the recording start and latest minus the window. For
    // 5000/35000: 35000 - 60000 is negative, so the start is 5000. For 105000: 105000 - 60000 =
    // 45000. clockReferenceTime follows the latest stream time.
    void chartValuesFollowTheWindow()
    {
        Rig r;
        r.publish(5000, 35000);
        QCOMPARE(r.model.windowStart(), 5000.0);
        QCOMPARE(r.model.totalTime(), 60000.0);
        QCOMPARE(r.model.clockReferenceTime(), 35000.0);
        r.publish(5000, 105000);
        QCOMPARE(r.model.windowStart(), 45000.0);
        // The interval is in seconds: 300 becomes a 300000 ms window, and 105000 - 300000 falls
        // before the recording start, so the window starts at 5000 again.
        r.plotScale.setSelectedInterval(300);
        QCOMPARE(r.model.windowStart(), 5000.0);
        QCOMPARE(r.model.totalTime(), 300000.0);
    }

    // At a selected width of 0.5 the card line stays 0.5, but both analysis lines are raised: the
    // secondary to 1.2 and the primary to 1.15 × 1.2.
    void lineThickness()
    {
        Rig r;
        r.lineWidth.setSelectedInterval(0.5);
        QCOMPARE(r.model.cardLineThickness(), 0.5);
        QCOMPARE(r.model.primaryLineThickness(), 1.15 * 1.2);
        QCOMPARE(r.model.secondaryLineThickness(), 1.2);
        // The multiplier scales the card line (4.0 × 2.0 = 8.0) and the primary (1.15 × 8.0).
        r.model.setLineWidthMultiplier(2.0);
        r.lineWidth.setSelectedInterval(4.0);
        QCOMPARE(r.model.cardLineThickness(), 8.0);
        QCOMPARE(r.model.primaryLineThickness(), 1.15 * 4.0 * 2.0);
    }

    // The card chart height is 180 at scale 1 and scales linearly (1.5 gives 270). Both texts are
    // formatted with two decimals, the scale with an "x" suffix.
    void chartHeightsFollowTheCardScale()
    {
        Rig r;
        QCOMPARE(r.model.cardChartHeight(), 180.0);
        r.model.setCardScale(1.5);
        QCOMPARE(r.model.cardChartHeight(), 270.0);
        QCOMPARE(r.model.cardScaleText(), QStringLiteral("1.50x"));
        r.model.setGridOpacity(0.7);
        QCOMPARE(r.model.gridOpacityText(), QStringLiteral("0.70"));
    }

    // A card draws if at least one of its visible series has points. The series ids take the
    // snapshot field names, and there is one color per visible series (two here).
    void aCardDrawsWhenOneVisibleSeriesHasPoints()
    {
        Rig r;
        r.connectEdaVorn();
        r.model.setVisibleSeries(QStringLiteral("conductance"), {"conductanceTotal", "conductanceImag"});
        r.publish(0, 1000, [](ChartRenderSnapshot &s) { s.edaConductanceImag = {{500, 1.5}}; });
        EdaCardModel *card = r.card(EdaChartKind::conductance);
        QVERIFY(card->showsChart());
        QCOMPARE(card->seriesIds(), (QStringList{"edaConductanceTotal", "edaConductanceImag"}));
        QCOMPARE(card->colors().size(), 2);
        // Only Real has points, and Real is hidden: the card says why it is empty.
        r.publish(0, 1000, [](ChartRenderSnapshot &s) { s.edaConductanceReal = {{500, 1.5}}; });
        QVERIFY(!card->showsChart());
    }

    // The first external token is only remembered and leaves the counter at 0. Each later,
    // different value adds one (8 and 9 give 2), a repeated 9 adds nothing, and each resetViewport
    // adds one (giving 4). The spy's count of 4 shows the signal fires only on real increments.
    void resetTokens()
    {
        Rig r;
        QSignalSpy spy(&r.model, &EdaChartsViewModel::chartViewportResetTokenChanged);
        r.model.setExternalResetToken(7); // the creator's first value
        QCOMPARE(r.model.chartViewportResetToken(), 0);
        r.model.setExternalResetToken(8);
        r.model.setExternalResetToken(9);
        QCOMPARE(r.model.chartViewportResetToken(), 2);
        r.model.setExternalResetToken(9);
        r.model.resetViewport();
        r.model.resetViewport();
        QCOMPARE(r.model.chartViewportResetToken(), 4);
        QCOMPARE(spy.count(), 4);
    }

    // Each preset keeps its own card order. A move made under Advanced survives the trip through
    // "All" (five cards), and switching presets leaves layout edit mode.
    void presetChangeLeavesEditModeAndRebuildsTheList()
    {
        Rig r;
        QCOMPARE(r.order(), (QStringList{"scl", "conductance", "qualityFreq", "lockinStability"}));
        r.model.setLayoutEditMode(true);
        r.model.moveChart(2, 0);
        QCOMPARE(r.order(), (QStringList{"qualityFreq", "scl", "conductance", "lockinStability"}));
        QVERIFY(r.model.layoutEditMode());
        r.model.choosePreset(QStringLiteral("All"));
        QVERIFY(!r.model.layoutEditMode());
        QCOMPARE(r.order().size(), 5);
        r.model.choosePreset(QStringLiteral("Advanced"));
        QCOMPARE(r.order(), (QStringList{"qualityFreq", "scl", "conductance", "lockinStability"}));
        // Here the target is the row the card ends on: row 0 to 3 puts qualityFreq last.
        // EdaViewSettings::moveCharts instead takes an insert-before position (see its
        // moveCharts_data). Edit mode is already off at this point and the move still applies.
        r.model.moveChart(0, 3);
        QCOMPARE(r.order(), (QStringList{"scl", "conductance", "lockinStability", "qualityFreq"}));
    }

    // Alt+Up and Alt+Down on a card's handle move it one row in layout edit, within the list, and
    // store the order as a drag does; any other key, or the keys outside layout edit, move nothing.
    void keyboardMovesACard_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("movedTo");
        QTest::addColumn<QStringList>("order");
        const QStringList start{"scl", "conductance", "qualityFreq", "lockinStability"};
        // The keypad row shows that an extra KeypadModifier next to Alt still counts, while
        // Ctrl+Alt does not.
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+Up") << true << 2 << int(Qt::Key_Up) << alt << 1
                                << QStringList{"scl", "qualityFreq", "conductance", "lockinStability"};
        QTest::newRow("Alt+Down") << true << 0 << int(Qt::Key_Down) << alt << 1
                                  << QStringList{"conductance", "scl", "qualityFreq", "lockinStability"};
        QTest::newRow("keypad Alt+Down") << true << 2 << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::KeypadModifier)
                                         << 3 << QStringList{"scl", "conductance", "lockinStability", "qualityFreq"};
        // At the edges the target is the row itself, not -1: the key is taken but the order does
        // not change. -1 means the key is not handled.
        QTest::newRow("Alt+Up on the first") << true << 0 << int(Qt::Key_Up) << alt << 0 << start;
        QTest::newRow("Alt+Down on the last") << true << 3 << int(Qt::Key_Down) << alt << 3 << start;
        QTest::newRow("Down alone") << true << 1 << int(Qt::Key_Down) << 0 << -1 << start;
        QTest::newRow("Ctrl+Alt+Up") << true << 1 << int(Qt::Key_Up) << int(Qt::AltModifier | Qt::ControlModifier) << -1
                                     << start;
        QTest::newRow("Alt+Left") << true << 1 << int(Qt::Key_Left) << alt << -1 << start;
        QTest::newRow("row past the end") << true << 4 << int(Qt::Key_Up) << alt << -1 << start;
        QTest::newRow("not editing") << false << 2 << int(Qt::Key_Up) << alt << -1 << start;
    }
    // Each row first asks for the target, then moves, and compares both results with the same
    // movedTo. This checks that asking and moving agree.
    void keyboardMovesACard()
    {
        QFETCH(bool, editing);
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, movedTo);
        QFETCH(QStringList, order);
        Rig r;
        r.model.setLayoutEditMode(editing);
        // The target is known before the move (the list shows that row first), and asking moves nothing.
        const QStringList before = r.order();
        QCOMPARE(r.model.chartKeyMoveTarget(row, key, modifiers), movedTo);
        QCOMPARE(r.order(), before);
        QCOMPARE(r.model.moveChartByKey(row, key, modifiers), movedTo);
        QCOMPARE(r.order(), order);
        // Rows that move nothing still find the full default order stored, because the first
        // showing writes every preset's complete order. A move rewrites the same key.
        const QString stored = r.service.preferences.stringValue(QStringLiteral("eda.layout.order.advanced"), QString());
        QCOMPARE(stored, order.join(QLatin1Char(',')));
    }

    // Legend chips follow the series order of the card, and at(1) is the Real chip. Its
    // accessibility value flips between "visible" and "hidden" with the stored visible set. Solo
    // leaves only that series.
    void legendChipsFollowTheVisibleSet()
    {
        Rig r;
        EdaCardModel *card = r.card(EdaChartKind::conductance);
        auto *real = qobject_cast<EdaLegendChipModel *>(card->legend().at(1));
        QCOMPARE(real->accessibilityId(), QStringLiteral("eda-legend-conductance-conductanceReal"));
        QCOMPARE(real->accessibilityValue(), QStringLiteral("visible"));
        r.model.toggleSeries(QStringLiteral("conductance"), QStringLiteral("conductanceReal"));
        QCOMPARE(real->accessibilityValue(), QStringLiteral("hidden"));
        QCOMPARE(card->seriesIds(), (QStringList{"edaConductanceTotal", "edaConductanceImag"}));
        r.model.soloSeries(QStringLiteral("conductance"), QStringLiteral("conductanceReal"));
        QCOMPARE(card->seriesIds(), (QStringList{"edaConductanceReal"}));
        QCOMPARE(real->accessibilityValue(), QStringLiteral("visible"));
    }

    // Expanding conductance makes it the primary. The compare falls to scl because the stored
    // compare equals the new primary (see expandRules in tst_edaviewsettings). offeredCharts lists
    // the preset's four charts in card order, with the primary and compare flags on their entries.
    void expandOpensTheSheetWithItsCharts()
    {
        Rig r;
        r.model.expandChart(QStringLiteral("conductance"));
        QVERIFY(r.model.analysisModeActive());
        QCOMPARE(r.model.primaryCard()->kind(), QStringLiteral("conductance"));
        QCOMPARE(r.model.secondaryCard()->kind(), QStringLiteral("scl"));
        const QVariantList offered = r.model.offeredCharts();
        QCOMPARE(offered.size(), 4);
        QVERIFY(offered.at(1).toMap().value("isPrimary").toBool());
        QVERIFY(offered.at(0).toMap().value("isCompare").toBool());
        r.model.selectSecondaryChart(QStringLiteral("lockinStability"));
        QCOMPARE(r.model.secondaryCard()->kind(), QStringLiteral("lockinStability"));
        r.model.closeAnalysisMode();
        QVERIFY(!r.model.analysisModeActive());
    }

    // While inactive the store gets an order naming only lockinStability. Reactivating reloads it
    // and appends the missing charts in default order, the same repair as
    // storedOrdersAreFilteredOnLoad.
    void everyShowingReloadsTheStore()
    {
        Rig r;
        r.model.setActive(false);
        r.service.preferences.setValue(QStringLiteral("eda.layout.order.advanced"), QStringLiteral("lockinStability"));
        r.model.setActive(true);
        QCOMPARE(r.order(), (QStringList{"lockinStability", "scl", "conductance", "qualityFreq"}));
    }
};

QTEST_MAIN(TestEdaChartsViewModel)
#include "tst_edachartsviewmodel.moc"
