// The signal selectors: sections and rows of both tables, taps, "Default" as one change of the
// table, and the skin-conductance refresh on the manual clock.
#include "BluetoothService.h"
#include "ConsoleCapture.h"
#include "FakeCentral.h"
#include "ServiceRig.h"
#include "SignalSelectorModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// UUIDs of the rig's two characteristics. commandSends and commandReads match the central's log
// against the first; defaultAsksTheRecorderOnce expects writes and a read on the second.
const char *kCommand = "5C3A659E-897E-45E1-B016-007107C96DF7";
const char *kBlock = "763A659E-897E-45E1-B016-007107C96DF7";

// "group: key key ..." per section, rows marked "*" when on.
QStringList layout(const std::vector<SignalSelectorSection> &sections)
{
    // Each section becomes one string, so a single QCOMPARE against a QStringList checks section
    // order, row order and on-state together; a section without rows gives "group: ".
    QStringList out;
    for (const SignalSelectorSection &section : sections) {
        QStringList keys;
        for (const SignalSelectorRow &row : section.rows)
            keys << row.key + (row.isOn ? QStringLiteral("*") : QString());
        out << section.group + QStringLiteral(": ") + keys.join(QLatin1Char(' '));
    }
    return out;
}

QStringList visibleKeys(const SignalTable &table)
{
    QStringList out;
    for (const auto &[key, signal] : table)
        if (signal.visible)
            out << key;
    // Sorting makes the result independent of the table's iteration order, so expected lists are
    // written in sorted order, e.g. Breating, ECG, HeartRate.
    out.sort();
    return out;
}

// Extends ServiceRig with a peripheral "P", its two characteristics and a selector model bound to
// the rig's service. With processed true the model works on the slow table: toggles land in
// plotSelectionSlow, and the slow entries are the ones listed.
struct SelectorRig : ServiceRig
{
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("P"));
    ble::CharacteristicPtr command = makeCharacteristic(kCommand, p);
    ble::CharacteristicPtr block = makeCharacteristic(kBlock, p);
    SignalSelectorModel model;

    explicit SelectorRig(bool processed = false)
    {
        model.setService(service.get());
        model.setProcessed(processed);
    }
    BluetoothService &s() { return *service; }
    // Assigns the peripheral and both characteristics straight to the service's fields, so
    // commands reach the fake central's write log without discovery; without this call refresh
    // reports a missing peripheral (refreshWithoutConnection).
    void connectCommandChannel()
    {
        s().QOR_WritePeripheral = p;
        s().sendCommandChar = command;
        s().sendBlockChar = block;
    }
    // Copies the current capabilities and changes only these three flags, so the other fields keep
    // their values; after hasSCL is set, the slow entries list SCL (slowSectionsAndRowTexts).
    void capabilities(bool hasSCL, bool hasVSource, bool legacyBlocks = false)
    {
        DeviceCapabilities caps = s().deviceCapabilities();
        caps.hasSCL = hasSCL;
        caps.hasVSource = hasVSource;
        caps.supportsLegacyBlockStreaming = legacyBlocks;
        s().setDeviceCapabilities(caps);
    }
    // Counts only writes to the command characteristic whose payload contains "HW_SCL"; block
    // writes and other commands are ignored.
    int commandSends() const
    {
        int n = 0;
        for (const auto &w : central.writes)
            if (w.characteristic == command && w.value.contains("HW_SCL"))
                ++n;
        return n;
    }
    // Linear scan of the flat list by KeyRole; -1 means the key is not listed, which
    // sclRowStaysHidden expects for SCL.
    int rowOf(const QString &key) const
    {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.data(model.index(i), SignalSelectorModel::KeyRole).toString() == key)
                return i;
        return -1;
    }
    bool isOnAt(int row) const { return model.data(model.index(row), SignalSelectorModel::IsOnRole).toBool(); }
    // Counts exact "read P <uuid>" entries for the command characteristic, so reads of the block
    // characteristic are left out.
    int commandReads() const { return int(central.calls.count(QStringLiteral("read P ") + command->uuid.toString())); }
};

} // namespace

class TestSignalSelector : public QObject
{
    Q_OBJECT
private slots:
    // ECG/ICG and the three Motility sections are the same in every row; only xAdvanced gains SCL
    // and V_source, each controlled by its own flag. The starred rows (ECG1, Z0, ax) are those on
    // in a fresh fast table.
    void fastSections_data()
    {
        QTest::addColumn<bool>("hasSCL");
        QTest::addColumn<bool>("hasVSource");
        QTest::addColumn<QStringList>("expected");
        const QString ecg = QStringLiteral("ECG/ICG: ECG1* ECG2 Z0* Z0_Filtered");
        const QString motility = QStringLiteral("Motility: Elevation ax* ay az");
        const QString motility1 = QStringLiteral("Motility1: φx φy φz");
        const QString motility2 = QStringLiteral("Motility2: Gx Gy Gz");
        QTest::newRow("neither") << false << false
                                 << QStringList{ecg, motility, motility1, motility2,
                                                QStringLiteral("xAdvanced: Battery P_Air Respiration T_ADC T_Motility "
                                                               "T_Pressure Tickdiff_ADC")};
        QTest::newRow("both") << true << true
                              << QStringList{ecg, motility, motility1, motility2,
                                             QStringLiteral("xAdvanced: Battery P_Air Respiration SCL T_ADC "
                                                            "T_Motility T_Pressure Tickdiff_ADC V_source")};
        QTest::newRow("voltage source only") << false << true
                                             << QStringList{ecg, motility, motility1, motility2,
                                                            QStringLiteral("xAdvanced: Battery P_Air Respiration "
                                                                           "T_ADC T_Motility T_Pressure Tickdiff_ADC "
                                                                           "V_source")};
    }
    void fastSections()
    {
        QFETCH(bool, hasSCL);
        QFETCH(bool, hasVSource);
        QFETCH(QStringList, expected);
        // Calls signalselection::sections directly on a freshly made fast table, with no service
        // or model involved.
        const SignalTable table = makeFastSignalTable();
        QCOMPARE(layout(signalselection::sections(table, hasSCL, hasVSource)), expected);
    }

    void slowSectionsAndRowTexts()
    {
        SelectorRig rig(true);
        // The slow table starts with one ECG/ICG section. After hasSCL is set, SCL joins the end
        // of that section, off. The key Breating and its title Breathing differ, so row titles
        // come from the signal's name rather than its key.
        QCOMPARE(layout(rig.model.visibleSlowSignalEntries()),
                 QStringList{QStringLiteral("ECG/ICG: Breating* ECG* HRV HeartRate* IBI R_PeakHight")});
        rig.capabilities(true, false);
        const auto sections = rig.model.visibleSlowSignalEntries();
        QCOMPARE(layout(sections), QStringList{QStringLiteral("ECG/ICG: Breating* ECG* HRV HeartRate* IBI R_PeakHight SCL")});
        const SignalSelectorRow &breathing = sections.front().rows.front();
        QCOMPARE(breathing.title, QStringLiteral("Breathing"));
        QCOMPARE(breathing.subtitle, QStringLiteral("[\u2126]")); // the ohm sign
        QCOMPARE(sections.front().rows.back().title, QStringLiteral("Skin Conductance"));
    }

    void rowTitles_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // The title falls back to the key "K" when the name is absent or empty; the subtitle is
        // the unit, or empty when none is set.
        QTest::newRow("name and unit") << QVariant(QStringLiteral("Heart")) << QVariant(QStringLiteral("[bpm]"))
                                       << QStringLiteral("Heart") << QStringLiteral("[bpm]");
        QTest::newRow("no name, no unit") << QVariant() << QVariant() << QStringLiteral("K") << QString();
        QTest::newRow("empty name") << QVariant(QString(QLatin1String(""))) << QVariant(QStringLiteral("[s]"))
                                    << QStringLiteral("K") << QStringLiteral("[s]");
    }
    void rowTitles()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, unit);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // One signal in group "g", with both capability flags false, so only this row can appear.
        Signal signal;
        signal.group = QStringLiteral("g");
        if (name.isValid())
            signal.name = name.toString();
        if (unit.isValid())
            signal.unit = unit.toString();
        const SignalTable table({{QStringLiteral("K"), signal}});
        const auto sections = signalselection::sections(table, false, false);
        QCOMPARE(sections.size(), std::size_t(1));
        QCOMPARE(sections.front().rows.front().title, title);
        QCOMPARE(sections.front().rows.front().subtitle, subtitle);
    }

    void emptyTableHasNoSections()
    {
        // An empty table yields no sections, even with both capabilities on.
        QVERIFY(signalselection::sections(SignalTable(), true, true).empty());
    }

    void toggleTwiceRestoresWithOneChangeEach()
    {
        SelectorRig rig;
        // toggle flips visibility in the service's fast table and emits one plotSelectionChanged
        // per flip; the model reports each flip as a dataChanged on that row and never resets.
        QSignalSpy changes(rig.service.get(), &BluetoothService::plotSelectionChanged);
        QSignalSpy rowChanges(&rig.model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&rig.model, &QAbstractItemModel::modelReset);
        const int gx = rig.rowOf(QStringLiteral("Gx"));
        // The row must exist before the toggle, or the row comparison below would mean nothing.
        QVERIFY(gx >= 0);
        rig.model.toggle(QStringLiteral("Gx"));
        QVERIFY(rig.s().plotSelection().isVisible(QStringLiteral("Gx")));
        QVERIFY(rig.isOnAt(gx));
        rig.model.toggle(QStringLiteral("Gx"));
        QVERIFY(!rig.s().plotSelection().isVisible(QStringLiteral("Gx")));
        QVERIFY(!rig.isOnAt(gx));
        QCOMPARE(changes.count(), 2);
        // The row changes in place; the list is not rebuilt.
        QCOMPARE(rowChanges.count(), 2);
        // The first argument of dataChanged is the top-left index; its row must be Gx's.
        QCOMPARE(rowChanges.at(0).at(0).value<QModelIndex>().row(), gx);
        QCOMPARE(resets.count(), 0);
        // A key that left the table: nothing changes, nobody is told.
        rig.model.toggle(QStringLiteral("NoSuchKey"));
        // Still two: the unknown key emitted nothing.
        QCOMPARE(changes.count(), 2);
    }

    void slowToggleLeavesFastTableAlone()
    {
        SelectorRig rig(true);
        // With processed on, toggling HRV writes into the slow table, and the fast table's change
        // signal stays silent.
        QSignalSpy fast(rig.service.get(), &BluetoothService::plotSelectionChanged);
        rig.model.toggle(QStringLiteral("HRV"));
        QVERIFY(rig.s().plotSelectionSlow().isVisible(QStringLiteral("HRV")));
        QCOMPARE(fast.count(), 0);
    }

    void defaults_data()
    {
        QTest::addColumn<bool>("processed");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("expected");
        // before lists the keys made visible first; expected is the sorted visible set after
        // resetToDefaults. SCL, V_source, Gx and HRV are not defaults, so each ends up off.
        QTest::newRow("fast, unlisted SCL and V_source on")
            << false << QStringList{QStringLiteral("SCL"), QStringLiteral("V_source"), QStringLiteral("Gx")}
            << QStringList{QStringLiteral("ECG1"), QStringLiteral("Z0")};
        QTest::newRow("fast, all off") << false << QStringList{} << QStringList{QStringLiteral("ECG1"), QStringLiteral("Z0")};
        QTest::newRow("slow, SCL and HRV on")
            << true << QStringList{QStringLiteral("SCL"), QStringLiteral("HRV")}
            << QStringList{QStringLiteral("Breating"), QStringLiteral("ECG"), QStringLiteral("HeartRate")};
    }
    void defaults()
    {
        QFETCH(bool, processed);
        QFETCH(QStringList, before);
        QFETCH(QStringList, expected);
        SelectorRig rig(processed);
        // Sets every row from before, so any key not listed is turned off.
        auto set = [&](SignalTable &table) {
            for (SignalTable::Row &row : table)
                row.second.visible = before.contains(row.first);
        };
        if (processed)
            rig.s().editPlotSelectionSlow(set);
        else
            rig.s().editPlotSelection(set);
        // The spies start after the setup edit, so only the reset is counted: exactly one change
        // signal on the table that was reset and none on the other, however many rows changed.
        QSignalSpy fast(rig.service.get(), &BluetoothService::plotSelectionChanged);
        QSignalSpy slow(rig.service.get(), &BluetoothService::plotSelectionSlowChanged);
        rig.model.resetToDefaults();
        QCOMPARE(visibleKeys(processed ? rig.s().plotSelectionSlow() : rig.s().plotSelection()), expected);
        QCOMPARE(fast.count(), processed ? 0 : 1);
        QCOMPARE(slow.count(), processed ? 1 : 0);
    }

    void defaultsWithMissingKeys()
    {
        // Only Z0, a default that is present, ends up visible: the absent default ECG1 is not
        // added, and Gx is not visible afterwards.
        SignalTable table({{QStringLiteral("Z0"), Signal{}}, {QStringLiteral("Gx"), Signal{true, {}, {}, {}, {}}}});
        signalselection::resetToDefaults(table, {QStringLiteral("ECG1"), QStringLiteral("Z0")});
        QCOMPARE(visibleKeys(table), QStringList{QStringLiteral("Z0")});
    }

    // On a legacy recorder, "Default" asks for the blocks once, for the final state only.
    void defaultAsksTheRecorderOnce()
    {
        SelectorRig rig;
        rig.connectCommandChannel();
        rig.capabilities(false, false, true);
        // The setup edit runs with setDontTriggerobserver(true), and the log is cleared after it,
        // so the compared calls come only from resetToDefaultSignals.
        rig.s().setDontTriggerobserver(true);
        rig.s().editPlotSelection([](SignalTable &table) {
            for (SignalTable::Row &row : table)
                row.second.visible = row.first == QLatin1String("ax") || row.first == QLatin1String("Gx");
        });
        rig.s().setDontTriggerobserver(false);
        // Before the reset, A is false, M and G are true and D is false. The expected log holds
        // "At", "Mf" and "Gf" on the block characteristic in that order, nothing for D, and a
        // single read of the block characteristic after the writes.
        rig.s().setIsASent(false);
        rig.s().setIsMSent(true);
        rig.s().setIsGSent(true);
        rig.s().setIsDSent(false);
        rig.central.clear();

        rig.model.resetToDefaultSignals();
        const QString blockUuid = rig.block->uuid.toString();
        QCOMPARE(rig.central.calls, (QStringList{QStringLiteral("write P ") + blockUuid + QStringLiteral(" At"),
                                                 QStringLiteral("write P ") + blockUuid + QStringLiteral(" Mf"),
                                                 QStringLiteral("write P ") + blockUuid + QStringLiteral(" Gf"),
                                                 QStringLiteral("read P ") + blockUuid}));
    }

    void refresh_data()
    {
        QTest::addColumn<bool>("processed");
        QTest::addColumn<bool>("notifying");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("sends");
        // sends counts HW_SCL command writes: two per tap on the fast table and one per tap on the
        // slow one. notifying decides whether each tap first re-enables notifications on the
        // command characteristic.
        QTest::newRow("fast, notifications off") << false << false << 1 << 2;
        QTest::newRow("fast, two taps") << false << true << 2 << 4;
        QTest::newRow("slow, notifications off") << true << false << 1 << 1;
        QTest::newRow("slow, two taps") << true << true << 2 << 2;
    }
    void refresh()
    {
        QFETCH(bool, processed);
        QFETCH(bool, notifying);
        QFETCH(int, taps);
        QFETCH(int, sends);
        SelectorRig rig(processed);
        rig.connectCommandChannel();
        rig.command->isNotifying = notifying;
        // Captures the console lines so the log messages can be counted.
        ConsoleCapture console;
        for (int i = 0; i < taps; ++i)
            rig.model.refresh();

        const QString notifyOn = QStringLiteral("notify P %1 on").arg(rig.command->uuid.toString());
        QCOMPARE(int(rig.central.calls.count(notifyOn)), notifying ? 0 : taps);
        QCOMPARE(console.count(QStringLiteral("⚡ sendCommandChar notifications INACTIVE — re-enabling")),
                 notifying ? 0 : taps);
        QCOMPARE(console.count(QStringLiteral("⚡ sendCommandChar notifications active")), notifying ? taps : 0);
        QCOMPARE(rig.commandSends(), sends);
        const QString returned = processed ? QStringLiteral("⚡ sendCommand returned sent")
                                           : QStringLiteral("⚡ sendCommandToDevice(raw) + sendCommand returned sent");
        QCOMPARE(console.count(returned), taps);

        const QString after = QStringLiteral("⚡ After: hwScl=false sclRecieved=false hasSCL=false");
        // The manual clock: at 0.99 s no read has happened; adding 0.02 brings it to 1.01 s, with
        // one command read per tap; the "After" line only appears once a further 1.0 s brings it
        // to 2.01 s, and then no rechecks are left pending.
        rig.scheduler.advance(0.99);
        QCOMPARE(rig.commandReads(), 0);
        rig.scheduler.advance(0.02);
        QCOMPARE(rig.commandReads(), taps);
        QCOMPARE(console.count(after), 0);
        rig.scheduler.advance(1.0);
        QCOMPARE(console.count(after), taps);
        QCOMPARE(rig.s().pendingHardwareSclRechecks(), std::size_t(0));
    }

    void refreshWithoutConnection()
    {
        // Without connectCommandChannel the missing peripheral is reported at once and the delayed
        // read is never issued, yet after 2 s the "After" line is still logged once.
        SelectorRig rig;
        ConsoleCapture console;
        rig.model.refresh();
        QCOMPARE(console.lines.mid(0, 2),
                 (QStringList{QStringLiteral("⚡ sendCommandChar or peripheral is nil!"),
                              QStringLiteral("⚡ sendCommandToDevice(raw) + sendCommand returned missingPeripheral")}));
        rig.scheduler.advance(2.0);
        QVERIFY(!rig.central.calls.join(QLatin1Char('\n')).contains(QStringLiteral("read")));
        QCOMPARE(console.count(QStringLiteral("⚡ After: hwScl=false sclRecieved=false hasSCL=false")), 1);
    }

    // The delayed steps belong to the service: a closed panel does not stop them, and a service
    // that goes away takes them with it.
    void refreshStepsOutliveThePanelNotTheService()
    {
        ManualScheduler *scheduler = nullptr;
        {
            SelectorRig rig;
            scheduler = &rig.scheduler;
            {
                SignalSelectorModel panel;
                panel.setService(rig.service.get());
                panel.refresh();
            }
            // The panel is already destroyed, yet the service still holds the two pending rechecks
            // its one refresh scheduled.
            QCOMPARE(rig.s().pendingHardwareSclRechecks(), std::size_t(2));
            // Destroying the service leaves nothing pending on the scheduler.
            rig.service.reset();
            QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0));
        }
        Q_UNUSED(scheduler);
    }

    // A recorder that confirms skin conductance: the row appears, off, and the open panel is told.
    void sclRowAppearsAfterConfirmation()
    {
        SelectorRig rig;
        rig.connectCommandChannel();
        rig.s().setSelectedDeviceIdentifier(QStringLiteral("P"));
        // True only when SCL is listed and off; false when it is absent.
        auto listsScl = [&] {
            for (const auto &section : rig.model.visibleSignalEntries())
                for (const auto &row : section.rows)
                    if (row.key == QLatin1String("SCL"))
                        return !row.isOn;
            return false;
        };
        QVERIFY(!listsScl());
        QSignalSpy count(&rig.model, &SignalSelectorModel::countChanged);
        rig.model.refresh();
        // The reply is handed straight to the service, as if the recorder had answered the
        // refresh.
        rig.s().handleHwSclReply(QStringLiteral("HW_SCL=1"));
        rig.scheduler.advance(2.0);
        QVERIFY(rig.s().hasSCL());
        QVERIFY(listsScl());
        // countChanged fires once, after the list gains the SCL row.
        QCOMPARE(count.count(), 1);
        const int scl = rig.rowOf(QStringLiteral("SCL"));
        QVERIFY(scl >= 0);
        QCOMPARE(rig.model.data(rig.model.index(scl), SignalSelectorModel::GroupRole).toString(),
                 QStringLiteral("xAdvanced"));
        // The fast table titles this row "Skin conductance", while the slow table's SCL row reads
        // "Skin Conductance" (slowSectionsAndRowTexts).
        QCOMPARE(rig.model.data(rig.model.index(scl), SignalSelectorModel::TitleRole).toString(),
                 QStringLiteral("Skin conductance"));
    }

    // Answers that do not confirm skin conductance leave the row out, after the refresh too.
    void sclRowStaysHidden_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("no") << QStringLiteral("HW_SCL=0");
        QTest::newRow("malformed") << QStringLiteral("HW_SCL=maybe");
        QTest::newRow("silent") << QString();
    }
    void sclRowStaysHidden()
    {
        QFETCH(QString, reply);
        SelectorRig rig(true);
        rig.connectCommandChannel();
        rig.s().setSelectedDeviceIdentifier(QStringLiteral("P"));
        rig.model.refresh();
        // An empty reply means handleHwSclReply is never called, as with a recorder that does not
        // answer.
        if (!reply.isEmpty())
            rig.s().handleHwSclReply(reply);
        rig.scheduler.advance(2.0);
        QVERIFY(!rig.s().hasSCL());
        QCOMPARE(rig.rowOf(QStringLiteral("SCL")), -1);
        // Six rows: the slow ECG/ICG section without SCL, i.e. Breating, ECG, HRV, HeartRate, IBI
        // and R_PeakHight.
        QCOMPARE(rig.model.rowCount(), 6);
    }
};

// Runs every slot in declaration order under a QCoreApplication; no GUI is created.
QTEST_GUILESS_MAIN(TestSignalSelector)
#include "tst_signalselector.moc"
