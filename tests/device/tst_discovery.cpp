// Finding recorders: adapter states, scans, the device list, the scan watchdog and the automatic
// connection to the remembered recorder.
#include "DeviceListModel.h"
#include "LogCapture.h"
#include "ServiceRig.h"
#include "SimulatedServiceRig.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;
using ble::sim::RecorderModel;

namespace {

// Fixed peripheral identifiers, compared as plain strings. The listing test expects the fallback
// name to be built from the first hyphen-separated block of kIdA.
const QString kIdA = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
const QString kIdB = QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");
const QString kIdC = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");
// A service UUID that an advert must carry to be heard in qor7Only mode.
// qor7ScanHearsOnlyQor7Adverts shows that an advert without it is dropped even when its name is a
// valid recorder name.
const ble::BleUuid kQor7 = ble::BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F");

// Builds an advertisement with only the three fields these tests vary. The defaults give a
// connectable advert with no local name and no service UUIDs, which a broad scan accepts.
ble::Advertisement ad(const QString &localName = {}, bool connectable = true, QList<ble::BleUuid> services = {})
{
    ble::Advertisement a;
    a.localName = localName;
    a.connectable = connectable;
    a.serviceUuids = std::move(services);
    return a;
}

// A fake-central rig with the adapter on and a broad scan running.
struct ScanningRig : ServiceRig
{
    // Powering on starts the broad scan and arms the watchdog, as
    // adapterOffClearsWatchdogAndNoteOnly checks. clear() then empties the recorded central calls,
    // so a test counts only the scan or connect calls it causes itself;
    // discoveryRequestWhileScanningOnlyClearsTheNote relies on a scan count of zero here.
    ScanningRig()
    {
        central.setState(ble::ManagerState::PoweredOn);
        central.clear();
    }
    BluetoothService &s() { return *service; }
};

// Reads names from the service's own list, in list order. Tests compare this with modelNames to
// show that the model mirrors the list row for row.
QStringList listedNames(const BluetoothService &s)
{
    QStringList out;
    for (const auto &e : s.PeripheralsNames())
        out << e.name;
    return out;
}

// Reads NameRole from column 0, row by row, giving the order the screens see.
QStringList modelNames(QAbstractItemModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->data(model->index(r, 0), DeviceListModel::NameRole).toString();
    return out;
}

} // namespace

// Each slot builds its own rig, so no scan, list, note or watchdog state carries over between rows
// or tests. Each *_data slot feeds QFETCH rows to the slot of the same name.
class TestDiscovery : public QObject
{
    Q_OBJECT

private slots:
    // --- adapter state

    void scanStartsOnlyWhenPoweredOn_data()
    {
        // Every listed state is one in which the adapter is not usable. Each row must leave the
        // service idle until PoweredOn arrives.
        QTest::addColumn<ble::ManagerState>("state");
        QTest::newRow("unknown") << ble::ManagerState::Unknown;
        QTest::newRow("resetting") << ble::ManagerState::Resetting;
        QTest::newRow("unsupported") << ble::ManagerState::Unsupported;
        QTest::newRow("unauthorized") << ble::ManagerState::Unauthorized;
        QTest::newRow("powered off") << ble::ManagerState::PoweredOff;
    }
    void scanStartsOnlyWhenPoweredOn()
    {
        QFETCH(ble::ManagerState, state);
        LogCapture log;
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // The state is set before start, so the service starts in it rather than seeing a later
        // change.
        rig.central.setAdapterState(state);
        BluetoothService &s = rig.start();
        // Ten simulated seconds is past the 8 s watchdog delay seen in the watchdog tests, so a
        // check armed at start would already have fired. A recovery count of 0 together with an
        // unarmed item shows that none was armed.
        rig.scheduler.advance(10);

        QVERIFY(rig.central.calls(QStringLiteral("scan")).isEmpty());
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::disconnected);
        QCOMPARE(s.discoveryStatusMessage(), std::nullopt);
        QVERIFY(s.PeripheralsNames().empty());
        QVERIFY(!s.scanRecoveryWorkItem.isArmed());
        QCOMPARE(s.scanRecoveryCount(), 0);

        // The power-on change takes effect only once the scheduler runs pending work. After that,
        // exactly one broad scan starts and each log line appears exactly once.
        rig.central.setAdapterState(ble::ManagerState::PoweredOn);
        rig.scheduler.runPending();
        QCOMPARE(log.count(QStringLiteral("Bluetooth powered on"), QtInfoMsg), 1);
        QCOMPARE(log.count(QStringLiteral("Start broad scan (powered-on)"), QtInfoMsg), 1);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        QCOMPARE(s.activeDiscoveryScanMode, DiscoveryScanMode::broad);
        // The simulated recorder is listed within one simulated second of the scan starting.
        rig.scheduler.advance(1);
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("V2-0417")});
    }

    void adapterOffClearsWatchdogAndNoteOnly()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        QVERIFY(s.scanRecoveryWorkItem.isArmed());
        // A note is planted so that the power-off can be seen clearing it.
        s.setDiscoveryStatusMessage(QStringLiteral("Retry complete"));

        // Power-off disarms the watchdog and drops the note at once, but it leaves the status
        // alone. Thirty seconds later the recovery count is still 0, so no check fires while the
        // adapter is off.
        rig.central.setState(ble::ManagerState::PoweredOff);
        QVERIFY(!s.scanRecoveryWorkItem.isArmed());
        QCOMPARE(s.discoveryStatusMessage(), std::nullopt);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning); // left to the connection reports
        rig.scheduler.advance(30);
        QCOMPARE(s.scanRecoveryCount(), 0);

        // Discovery requests are refused while the adapter is off.
        s.startDiscovery(QStringLiteral("select-view-appear-pad"), false);
        // calls was emptied by the rig, so any scan here would have come from this refused
        // request.
        QVERIFY(!rig.central.calls.contains(QStringLiteral("scan")));
    }

    // --- scan modes

    void scanModeFollowsRememberedDevice_data()
    {
        // The value is a QVariant so that an absent (invalid) value can go through the QML setter.
        // Names containing EDA, QOR7 or Vorn expect qor7Only, in any letter case and with
        // surrounding whitespace; a recorder-style name, none or an absent value expect broad.
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<bool>("qor7");
        QTest::newRow("none") << QVariant(QStringLiteral("none")) << false;
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("kalo") << QVariant(QStringLiteral("V2-0417")) << false;
        QTest::newRow("eda") << QVariant(QStringLiteral(" EDA-Vorn 12\n")) << true;
        QTest::newRow("qor7") << QVariant(QStringLiteral("myQOR7")) << true;
        QTest::newRow("vorn") << QVariant(QStringLiteral("Vorn")) << true;
    }
    void scanModeFollowsRememberedDevice()
    {
        QFETCH(QVariant, selected);
        QFETCH(bool, qor7);
        LogCapture log;
        ServiceRig rig;
        // Set before power-on, so the first scan's mode is chosen from this name.
        rig.service->setSelectedDeviceNameQml(selected);
        rig.central.setState(ble::ManagerState::PoweredOn);
        QCOMPARE(rig.service->activeDiscoveryScanMode, qor7 ? DiscoveryScanMode::qor7Only : DiscoveryScanMode::broad);
        QCOMPARE(log.has(QStringLiteral("Start QOR7 scan (powered-on)"), QtInfoMsg), qor7);
        // A screen asks for a broad scan: the running filtered scan is replaced.
        rig.service->startDiscovery(QStringLiteral("select-view-appear-phone"), false);
        // A screen request while scanning forces broad. The restart log line and the second scan
        // call appear only when the mode really changed, so broad rows keep their single power-on
        // scan call; ServiceRig does not clear calls.
        QCOMPARE(rig.service->activeDiscoveryScanMode, DiscoveryScanMode::broad);
        QCOMPARE(log.has(QStringLiteral("Restart scan mode (select-view-appear-phone)"), QtInfoMsg), qor7);
        QCOMPARE(rig.central.calls.count(QStringLiteral("scan")), qor7 ? 2 : 1);
    }

    void qor7ScanHearsOnlyQor7Adverts()
    {
        // The filter is ours whatever the backend: the fake central reports everything.
        ServiceRig rig;
        // A lower-case eda inside the name is enough to choose qor7Only.
        rig.service->setSelectedDeviceName(QStringLiteral("V7-1205 eda"));
        rig.central.setState(ble::ManagerState::PoweredOn);
        BluetoothService &s = *rig.service;
        QCOMPARE(s.activeDiscoveryScanMode, DiscoveryScanMode::qor7Only);
        // The fake central hands over every advert, so dropping the V2 advert shows that the
        // service filters by kQor7 itself. The second advert carries kQor7 and is listed.
        s.centralDidDiscover(makePeripheral(kIdA, QStringLiteral("V2-0417")), ad(), -50);
        QVERIFY(s.PeripheralsNames().empty());
        s.centralDidDiscover(makePeripheral(kIdC, QStringLiteral("V7-1205")), ad({}, true, {kQor7}), -50);
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("V7-1205")});
    }

    void simulatedQor7ScanListsOnlyQor7Recorders()
    {
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // Only this recorder is built with the EdaVorn model, which is the one expected to pass
        // the qor7Only filter.
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdC, QStringLiteral("V7-1205"), RecorderModel::EdaVorn));
        BluetoothService &s = rig.start();
        // startDiscovery with true takes the mode from the remembered name, here qor7Only. The
        // identifier matches no recorder, and after 2 s only the EdaVorn recorder is listed while
        // the V2 one is filtered out.
        s.setSelectedDeviceIdentifier(QStringLiteral("not-seen"));
        s.setSelectedDeviceName(QStringLiteral("EDA 1"));
        s.startDiscovery(QStringLiteral("reconnect"), true);
        QCOMPARE(s.activeDiscoveryScanMode, DiscoveryScanMode::qor7Only);
        rig.scheduler.advance(2);
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("V7-1205")});
    }

    // --- the device list

    void listingRules_data()
    {
        // gapName becomes the peripheral's own name and localName goes into the advert. An empty
        // listedAs means the entry must not appear at all.
        QTest::addColumn<QString>("gapName");
        QTest::addColumn<QString>("localName");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<bool>("connectable");
        QTest::addColumn<QString>("listedAs"); // empty: not listed

        // Without showAll a name is listed only when it is V, one or more digits, a hyphen and
        // exactly four digits, in either case, after trimming. With showAll any connectable name
        // is listed, and a nameless one becomes Unknown- plus the identifier's first block.
        // Non-connectable rows list nothing, and the peripheral's own name is used before the
        // advertised one.
        QTest::newRow("recorder name") << "V12-0417" << "" << false << true << "V12-0417";
        QTest::newRow("lower case") << "v2-0417" << "" << false << true << "v2-0417";
        QTest::newRow("trimmed") << "  V2-0417\n" << "" << false << true << "V2-0417";
        QTest::newRow("three digits") << "V12-041" << "" << false << true << "";
        QTest::newRow("five digits") << "V12-04171" << "" << false << true << "";
        QTest::newRow("letter before") << "AV12-0417" << "" << false << true << "";
        QTest::newRow("no digits after v") << "V-0417" << "" << false << true << "";
        QTest::newRow("other device") << "Acme Band" << "" << false << true << "";
        QTest::newRow("other device, show all") << "Acme Band" << "" << true << true << "Acme Band";
        QTest::newRow("not connectable") << "V2-0417" << "" << false << false << "";
        QTest::newRow("not connectable, show all") << "Acme" << "" << true << false << "";
        QTest::newRow("advertised name") << "" << " V3-1234 " << false << true << "V3-1234";
        QTest::newRow("own name first") << "Acme" << "V3-1234" << false << true << "";
        QTest::newRow("no name") << "" << "" << false << true << "";
        QTest::newRow("no name, show all") << "" << "" << true << true << "Unknown-7D2C4A61";
    }
    void listingRules()
    {
        QFETCH(QString, gapName);
        QFETCH(QString, localName);
        QFETCH(bool, showAll);
        QFETCH(bool, connectable);
        QFETCH(QString, listedAs);
        ScanningRig rig;
        rig.s().setShowAllDiscoveredDevices(showAll);
        // -61 is an odd strength chosen so that the stored value can be checked exactly.
        rig.s().centralDidDiscover(makePeripheral(kIdA, gapName), ad(localName, connectable), -61);
        if (listedAs.isEmpty()) {
            QVERIFY(rig.s().PeripheralsNames().empty());
            return;
        }
        QCOMPARE(listedNames(rig.s()), QStringList{listedAs});
        // The entry keeps the RSSI, the scheduler's current time (not the wall clock) and the
        // peripheral object itself.
        const PeripheralsNamesEntry &e = rig.s().PeripheralsNames().front();
        QCOMPARE(e.signalStrength, -61);
        QCOMPARE(e.lastSeen, rig.scheduler.now());
        QCOMPARE(e.peripheral->identifier(), kIdA);
    }

    void listIsSortedAndTheModelFollowsRowByRow()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        // The list model the screens bind to. It must follow the service's list through
        // fine-grained row signals.
        auto *model = s.deviceList();
        // Spies on every structural signal. The test demands one insert per device, one change,
        // one move and one remove, and no reset at any point.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);

        const auto a = makePeripheral(kIdA, QStringLiteral("V3-0003"));
        const auto b = makePeripheral(kIdB, QStringLiteral("V1-0001"));
        const auto c = makePeripheral(kIdC, QStringLiteral("V2-0002"));
        // The devices are discovered out of name order and with rising strength. The list still
        // sorts by name, so a, at -70, ends up last.
        s.centralDidDiscover(a, ad(), -70);
        s.centralDidDiscover(b, ad(), -60);
        s.centralDidDiscover(c, ad(), -50);
        const QStringList sorted{QStringLiteral("V1-0001"), QStringLiteral("V2-0002"), QStringLiteral("V3-0003")};
        QCOMPARE(listedNames(s), sorted);
        QCOMPARE(modelNames(model), sorted);
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(changed.count(), 0);

        // A fresher signal changes one row and moves nothing.
        rig.scheduler.advance(0.5);
        // a sits at row 2 because V3 sorts last. The fresher sighting gives exactly one
        // dataChanged naming SignalStrengthRole, with the new strength, the current scheduler time
        // and the same identifier, and no new insert.
        s.centralDidDiscover(a, ad(), -40);
        QCOMPARE(changed.count(), 1);
        const QModelIndex top = changed.last().at(0).toModelIndex();
        QCOMPARE(top.row(), 2);
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(DeviceListModel::SignalStrengthRole));
        QCOMPARE(model->data(model->index(2, 0), DeviceListModel::SignalStrengthRole).toInt(), -40);
        QCOMPARE(model->data(model->index(2, 0), DeviceListModel::LastSeenRole).toDateTime(), rig.scheduler.now());
        QCOMPARE(model->data(model->index(2, 0), DeviceListModel::IdentifierRole).toString(), kIdA);
        QCOMPARE(inserted.count(), 3);

        // A rename re-sorts: one moved row.
        a->name = QStringLiteral("V0-0000");
        // The same peripheral object is renamed to V0-0000, which sorts first. The model reports
        // one move rather than a remove followed by an insert.
        s.centralDidDiscover(a, ad(), -40);
        QCOMPARE(listedNames(s).first(), QStringLiteral("V0-0000"));
        QCOMPARE(modelNames(model), listedNames(s));
        QCOMPARE(moved.count(), 1);

        // A device that stops being connectable leaves: one removed row.
        s.centralDidDiscover(c, ad({}, false), -50);
        // A listed device that sends a non-connectable advert is removed. Connectability is
        // therefore checked on later sightings as well as the first.
        QCOMPARE(listedNames(s), (QStringList{QStringLiteral("V0-0000"), QStringLiteral("V1-0001")}));
        QCOMPARE(modelNames(model), listedNames(s));
        QCOMPARE(removed.count(), 1);
        // No reset across the inserts, the update, the move and the remove.
        QCOMPARE(reset.count(), 0);
    }

    // Strengths reach the screen at most once a second, every row's in the same refresh; names
    // and places follow at once.
    void modelShowsStrengthsTogetherAtMostOnceASecond()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        auto *model = s.deviceList();
        const auto a = makePeripheral(kIdA, QStringLiteral("V1-0001"));
        const auto b = makePeripheral(kIdB, QStringLiteral("V2-0002"));
        s.centralDidDiscover(a, ad(), -70);
        s.centralDidDiscover(b, ad(), -60);
        const auto shown = [model](int row) {
            return model->data(model->index(row, 0), DeviceListModel::SignalStrengthRole).toInt();
        };
        const auto bouncing = [model](int row) {
            return model->data(model->index(row, 0), DeviceListModel::AntennaBounceRole).toBool();
        };
        // Two seconds pass since the last shown strength, so the next one shows at once and sets
        // the antenna bounce flag.
        rig.scheduler.advance(2);
        s.centralDidDiscover(a, ad(), -71);
        QCOMPARE(shown(0), -71);
        QVERIFY(bouncing(0));
        // 0.3 s is long enough for this bounce to end.
        rig.scheduler.advance(0.3);
        QVERIFY(!bouncing(0));
        // Inside the same second, b goes to -61 and a goes to -72 and then -73 with a rename.
        s.centralDidDiscover(b, ad(), -61);
        s.centralDidDiscover(a, ad(), -72);
        a->name = QStringLiteral("V3-0003");
        s.centralDidDiscover(a, ad(), -73);
        // The rename re-sorts at once, putting V2 before V3. Both rows still show the strengths
        // from before: b's -60 and a's -71.
        QCOMPARE(modelNames(model), (QStringList{QStringLiteral("V2-0002"), QStringLiteral("V3-0003")}));
        QCOMPARE(shown(0), -60);
        QCOMPARE(shown(1), -71);
        // Created here so that it counts only the batched refresh.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // One second after the strength shown at t=2, both rows take their latest values (-61 and
        // -73, skipping -72) and both bounce together. There is one dataChanged per row.
        rig.scheduler.advance(0.7);
        QCOMPARE(shown(0), -61);
        QCOMPARE(shown(1), -73);
        QVERIFY(bouncing(0) && bouncing(1));
        QCOMPARE(changed.count(), 2);
        rig.scheduler.advance(DeviceListModel::kBounceSeconds);
        QVERIFY(!bouncing(0) && !bouncing(1));
    }

    void modelFollowsAnyWriteOfTheList()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        auto *model = s.deviceList();
        std::vector<PeripheralsNamesEntry> list;
        for (const auto &[id, name] : {std::pair{kIdA, "V1-0001"}, std::pair{kIdB, "V2-0002"}, std::pair{kIdC, "V3-0003"}})
            list.push_back({QString::fromLatin1(name), -50, rig.scheduler.now(), makePeripheral(id, QString::fromLatin1(name))});
        // setPeripheralsNames replaces the whole list. The model has to follow any write, not only
        // the ones made by discovery.
        s.setPeripheralsNames(list);
        QCOMPARE(modelNames(model), listedNames(s));
        // Reversing and then erasing index 1 (B) leaves C, then A. rowOf reports A at row 1 and -1
        // for an identifier that is no longer present.
        std::reverse(list.begin(), list.end());
        list.erase(list.begin() + 1);
        s.setPeripheralsNames(list);
        QCOMPARE(modelNames(model), (QStringList{QStringLiteral("V3-0003"), QStringLiteral("V1-0001")}));
        QCOMPARE(static_cast<DeviceListModel *>(model)->rowOf(kIdA), 1);
        QCOMPARE(static_cast<DeviceListModel *>(model)->rowOf(kIdB), -1);
    }

    void unknownNameNeverReplacesAnAdvertisedOne()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        s.setShowAllDiscoveredDevices(true);
        const auto p = makePeripheral(kIdA, QStringLiteral("Acme"));
        s.centralDidDiscover(p, ad(), -50);
        // An empty name would make the entry fall back to Unknown-. The listed name stays Acme
        // while the strength still updates to -45.
        p->name.clear();
        s.centralDidDiscover(p, ad(), -45);
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("Acme")});
        QCOMPARE(s.PeripheralsNames().front().signalStrength, -45);
    }

    void renamingTheSelectedDeviceCarriesTheSelection()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        s.centralDidDiscover(p, ad(), -50);
        // The selection holds this name but a different identifier. The rename must therefore be
        // matched through the name, and afterwards the selection carries both the new name and
        // this peripheral's identifier.
        s.setSelectedDeviceName(QStringLiteral("V2-0417"));
        s.setSelectedDeviceIdentifier(QStringLiteral("elsewhere"));
        s.lastAutoConnectIdentifier = kIdA; // keep the automatic connection out of this test
        // With the last automatic connection stamped now, the immediate second sighting falls
        // inside the hold-off that autoConnectHoldOff measures.
        s.lastAutoConnectAt = rig.scheduler.now();
        p->name = QStringLiteral("V2-0418");
        s.centralDidDiscover(p, ad(), -50);
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("V2-0418"));
        QCOMPARE(s.selectedDeviceIdentifier(), kIdA);
    }

    void nonConnectableRememberedDeviceIsNotConnected()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        s.setSelectedDeviceName(QStringLiteral("V2-0417"));
        s.setSelectedDeviceIdentifier(kIdA);
        // Both the name and the identifier match, but the non-connectable advert brings no connect
        // call and leaves the status at scanning.
        s.centralDidDiscover(makePeripheral(kIdA, QStringLiteral("V2-0417")), ad({}, false), -50);
        QVERIFY(!rig.central.calls.contains(QStringLiteral("connect ") + kIdA));
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
    }

    // --- pruning

    void pruneKeepsTenSecondsExactly()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        // A is seen at t0 and B at t0+0.5. After 10 more seconds A is 10.5 s old and B exactly 10
        // s old.
        s.centralDidDiscover(makePeripheral(kIdA, QStringLiteral("V1-0001")), ad(), -50);
        rig.scheduler.advance(0.5);
        s.centralDidDiscover(makePeripheral(kIdB, QStringLiteral("V2-0002")), ad(), -50);
        rig.scheduler.advance(10.0);
        QSignalSpy notified(&s, &BluetoothService::PeripheralsNamesChanged);
        s.pruneDiscoveredPeripherals();
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("V2-0002")}); // 10.5 s old went, 10 s stays
        QCOMPARE(notified.count(), 1);
        // A prune that removes nothing still emits PeripheralsNamesChanged.
        s.pruneDiscoveredPeripherals();
        QCOMPARE(notified.count(), 2); // observers hear every prune
    }

    void pruneOnTheScreensThreeSecondCadence()
    {
        // A recorder that was seen once, then switched off, with the screen pruning every 3 s.
        SimulatedServiceRig rig;
        // addRecorder returns a reference, so the same simulated recorder can be powered off
        // later.
        auto &rec = rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5);
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("V2-0417")});
        rec.powerOff();
        // Age is measured from the entry's own lastSeen, not from the power-off, because the last
        // advert may come before it.
        const QDateTime lastSeen = s.PeripheralsNames().front().lastSeen;
        double gone = -1;
        // Acts like a screen: every 3 s it prunes, but only while scanning, and it stops at the
        // first empty list. It runs at most six ticks, 18 s.
        for (int tick = 1; tick <= 6 && gone < 0; ++tick) {
            rig.scheduler.advance(3.0);
            if (s.peripheralStatus() == ConnectionStatus::scanning)
                s.pruneStaleDevices();
            if (s.PeripheralsNames().empty())
                gone = lastSeen.msecsTo(rig.scheduler.now()) / 1000.0;
        }
        // The entry must go strictly after the 10 s keep window and within one 3 s tick of it.
        QVERIFY(gone > 10.0);
        QVERIFY(gone <= 13.0);
        QCOMPARE(s.deviceList()->rowCount(), 0);
    }

    // --- the scan watchdog

    void qor7ScanFindingNothingIsWidenedOnce()
    {
        LogCapture log;
        SimulatedServiceRig rig;
        // The callback sets the name before discovery starts, so the mode is already qor7Only when
        // start returns.
        BluetoothService &s = rig.start([](BluetoothService &svc) { svc.setSelectedDeviceName(QStringLiteral("EDA-7")); });
        QCOMPARE(s.activeDiscoveryScanMode, DiscoveryScanMode::qor7Only);
        QSignalSpy recoveries(&s, &BluetoothService::scanRecoveryCountChanged);
        QSignalSpy empties(&s, &BluetoothService::scanEmptyTimeoutCountChanged);
        // The cycle before recovery. It appears in the critical log line and goes up by one on the
        // widened restart.
        const std::uint64_t cycle = s.scanCycleID;

        // The watchdog fires at 8 s and not before: nothing happens at 7.9 s, and at 8.0 s there
        // is exactly one recovery.
        rig.scheduler.advance(7.9);
        QCOMPARE(s.scanRecoveryCount(), 0);
        rig.scheduler.advance(0.1);
        QCOMPARE(s.scanRecoveryCount(), 1);
        QCOMPARE(s.scanEmptyTimeoutCount(), 1);
        QCOMPARE(recoveries.count(), 1);
        QCOMPARE(empties.count(), 1);
        // scan-start is the reason the check was armed with when the first scan began.
        QCOMPARE(s.lastScanRecoveryReason(), QStringLiteral("scan-start"));
        QCOMPARE(s.discoveryStatusMessage(), QStringLiteral("No QOR7 advert yet, widening scan..."));
        QCOMPARE(s.activeDiscoveryScanMode, DiscoveryScanMode::broad);
        QCOMPARE(s.scanCycleID, cycle + 1);
        QCOMPARE(log.count(QStringLiteral("Scan watchdog recovery cycle=%1 mode=qor7Only reason=scan-start").arg(cycle),
                           QtCriticalMsg),
                 1);
        // Two scan calls: the first qor7Only scan and the broad restart. SimulatedServiceRig keeps
        // every call.
        QCOMPARE(rig.central.calls(QStringLiteral("scan")).size(), 2);

        // The follow-up note one second later.
        rig.scheduler.advance(1.0);
        // At t=9 the list is still empty, so the note becomes Retry complete. Compare
        // followUpClearsTheNoteWhenSomethingWasFound.
        QCOMPARE(s.discoveryStatusMessage(), QStringLiteral("Retry complete"));

        // The check armed by the restart falls inside the 20 s cooldown and does nothing.
        rig.scheduler.advance(8.0);
        // The restart at t=8 armed a check that fires at t=16, only 8 s after the recovery, so it
        // is ignored.
        QCOMPARE(s.scanRecoveryCount(), 1);
        QCOMPARE(rig.central.calls(QStringLiteral("scan")).size(), 2);

        // It acts again only through a check armed by a later scan start, after the cooldown.
        rig.scheduler.advance(5.0); // 22 s after the recovery
        s.restartDiscovery(QStringLiteral("select-device-filter-toggle"));
        rig.scheduler.advance(8.0);
        // The check armed by the restart at t=22 fires at t=30. The scan is already broad, so the
        // note is the plain retry text instead of the widening one.
        QCOMPARE(s.scanRecoveryCount(), 2);
        QCOMPARE(s.lastScanRecoveryReason(), QStringLiteral("scan-start"));
        QCOMPARE(s.discoveryStatusMessage(), QStringLiteral("Still scanning, auto-retrying..."));
    }

    void restartInsideTheCooldownDoesNotRecover()
    {
        SimulatedServiceRig rig;
        BluetoothService &s = rig.start();
        // A broad scan with no recorders recovers at 8 s with the plain retry note.
        rig.scheduler.advance(8.0);
        QCOMPARE(s.scanRecoveryCount(), 1);
        QCOMPARE(s.discoveryStatusMessage(), QStringLiteral("Still scanning, auto-retrying..."));
        rig.scheduler.advance(2.0);
        s.restartDiscovery(QStringLiteral("settings-device-filter-toggle")); // 10 s before the cooldown ends
        // The check from the t=10 restart fires at t=18, within 20 s of the recovery at t=8. The
        // extra 30 s shows that nothing else re-arms on its own.
        rig.scheduler.advance(30.0);
        QCOMPARE(s.scanRecoveryCount(), 1);
    }

    void followUpClearsTheNoteWhenSomethingWasFound()
    {
        SimulatedServiceRig rig;
        BluetoothService &s = rig.start();
        rig.scheduler.advance(8.0);
        QCOMPARE(s.scanRecoveryCount(), 1);
        // A recorder turns up within the second after the restart.
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // At t=9 the follow-up finds a non-empty list and clears the note instead of writing Retry
        // complete.
        rig.scheduler.advance(1.0);
        QVERIFY(!s.PeripheralsNames().empty());
        QCOMPARE(s.discoveryStatusMessage(), std::nullopt);
    }

    void watchdogLeavesAScanThatFoundSomething()
    {
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        // A list with an entry at check time leaves the scan alone: one scan call over 30 s.
        rig.scheduler.advance(30.0);
        QCOMPARE(s.scanRecoveryCount(), 0);
        QCOMPARE(rig.central.calls(QStringLiteral("scan")).size(), 1);
    }

    void discoveryRequestWhileScanningOnlyClearsTheNote()
    {
        ScanningRig rig;
        BluetoothService &s = rig.s();
        const std::uint64_t cycle = s.scanCycleID;
        s.setDiscoveryStatusMessage(QStringLiteral("Retry complete"));
        // A request while already scanning clears the note only. The cycle is the same and no scan
        // call is made.
        s.startDiscovery(QStringLiteral("select-view-appear-pad"), false);
        QCOMPARE(s.discoveryStatusMessage(), std::nullopt);
        QCOMPARE(s.scanCycleID, cycle);
        QCOMPARE(rig.central.calls.count(QStringLiteral("scan")), 0);

        // Once the check has run it is still there: a request leaves it alone.
        s.centralDidDiscover(makePeripheral(kIdA, QStringLiteral("V2-0417")), ad(), -50);
        // Something was found, so the check at 8 s does not recover and ends up disarmed. The next
        // request does not re-arm it.
        rig.scheduler.advance(8.0);
        s.startDiscovery(QStringLiteral("select-view-appear-pad"), false);
        QVERIFY(!s.scanRecoveryWorkItem.isArmed());
        // After a cancel, a request arms a fresh check with its own reason.
        s.centralDidUpdateState(ble::ManagerState::Resetting);
        s.startDiscovery(QStringLiteral("select-view-appear-pad"), false);
        QVERIFY(s.scanRecoveryWorkItem.isArmed());
        s.restartDiscovery(QStringLiteral("x")); // empties the list, new scan
        s.centralDidUpdateState(ble::ManagerState::Resetting);
        s.startDiscovery(QStringLiteral("select-view-appear-pad"), false);
        rig.scheduler.advance(8.0);
        // The recovery reason is the source string of the request that armed the check, not
        // scan-start. The check acts because the restart emptied the list.
        QCOMPARE(s.lastScanRecoveryReason(), QStringLiteral("select-view-appear-pad"));
    }

    void restartWhileNotScanningOnlyEmptiesTheList()
    {
        ServiceRig rig; // adapter state unknown: nothing scans
        BluetoothService &s = *rig.service;
        // A hand-made entry with no scan running; the peripheral is made without a name.
        s.setPeripheralsNames({{QStringLiteral("V1-0001"), -50, rig.scheduler.now(), makePeripheral(kIdA)}});
        s.setDiscoveryStatusMessage(QStringLiteral("Retry complete"));
        // With nothing scanning, the restart empties the list and the note but makes no central
        // call of any kind.
        s.restartDiscovery(QStringLiteral("select-device-filter-toggle"));
        QVERIFY(s.PeripheralsNames().empty());
        QCOMPARE(s.discoveryStatusMessage(), std::nullopt);
        QVERIFY(rig.central.calls.isEmpty());
    }

    // --- the remembered recorder

    void rememberedDeviceIsConnectedOnceWhenSeen()
    {
        LogCapture log;
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdB, QStringLiteral("V2-0388")));
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // The name has a trailing newline and the identifier has a leading space. The padding does
        // not stop the match with A.
        BluetoothService &s = rig.start(
            [](BluetoothService &svc) { svc.loadRememberedDevice(QStringLiteral("V2-0417\n"), QStringLiteral(" ") + kIdA); });
        // Within 2 s there is exactly one connect, to A, while B is ignored. Scanning stops once
        // the connection is made.
        rig.scheduler.advance(2.0);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(s.connectedToPeripheral->identifier(), kIdA);
        QCOMPARE(rig.central.calls(QStringLiteral("connect")).size(), 1);
        QCOMPARE(log.count(QStringLiteral("Connecting to V2-0417 [%1]").arg(kIdA), QtInfoMsg), 1);
        QVERIFY(!rig.central.isScanning());
    }

    void autoConnectHoldOff_data()
    {
        // The hold-off boundary: a second advert 1.2 s or more after the first reaches the connect
        // step again, and anything shorter is ignored.
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("again");
        QTest::newRow("0.5 s") << 0.5 << false;
        QTest::newRow("1.19 s") << 1.19 << false;
        QTest::newRow("1.2 s") << 1.2 << true;
        QTest::newRow("1.3 s") << 1.3 << true;
    }
    void autoConnectHoldOff()
    {
        QFETCH(double, gap);
        QFETCH(bool, again);
        ScanningRig rig;
        BluetoothService &s = rig.s();
        s.setSelectedDeviceName(QStringLiteral("Acme"));
        s.setSelectedDeviceIdentifier(kIdA);
        // Not a listed name, so only the connect operation touches the note below.
        // The same target as last time: no discovery reset between the two advertisements.
        s.setPrevSelectedDeviceName(QStringLiteral("Acme"));
        const auto p = makePeripheral(kIdA, QStringLiteral("Acme"));
        // The first sighting connects, stamps lastAutoConnectAt with the scheduler time and sets
        // the status to connecting.
        s.centralDidDiscover(p, ad(), -50);
        const QDateTime first = rig.scheduler.now();
        QCOMPARE(s.lastAutoConnectAt, first);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        // 1.19 s is just below the hold-off, and 1.2 s is exactly at it and counts.
        rig.scheduler.advance(gap);
        s.setDiscoveryStatusMessage(QStringLiteral("note"));
        s.centralDidDiscover(p, ad(), -50);
        // A second call reaches the connect operation, which clears the note and connects no
        // second time.
        QCOMPARE(s.lastAutoConnectAt, again ? rig.scheduler.now() : first);
        QCOMPARE(s.discoveryStatusMessage(), again ? std::nullopt : std::optional<QString>(QStringLiteral("note")));
        QCOMPARE(rig.central.calls.count(QStringLiteral("connect ") + kIdA), 1);
    }

    void rememberedMatch_data()
    {
        // The identifier matches in any letter case and wins over a mismatching name. Without a
        // usable identifier (absent, empty or none), the name is matched trimmed and in any case.
        // An identifier may also stand in the name field. none, or an absent name, matches
        // nothing.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("identifier");
        QTest::addColumn<bool>("connects");
        QTest::newRow("identifier") << QVariant(QStringLiteral("other")) << QVariant(kIdA.toLower()) << true;
        QTest::newRow("identifier, other device") << QVariant(QStringLiteral("V2-0417")) << QVariant(kIdB) << false;
        QTest::newRow("name, no identifier") << QVariant(QStringLiteral(" v2-0417 ")) << QVariant() << true;
        QTest::newRow("name, empty identifier") << QVariant(QStringLiteral("V2-0417")) << QVariant(QString()) << true;
        QTest::newRow("name, identifier none") << QVariant(QStringLiteral("V2-0417")) << QVariant(QStringLiteral("none")) << true;
        QTest::newRow("identifier in the name") << QVariant(kIdA) << QVariant(kIdB) << true;
        QTest::newRow("nothing remembered") << QVariant(QStringLiteral("none")) << QVariant() << false;
        QTest::newRow("absent name") << QVariant() << QVariant() << false;
    }
    void rememberedMatch()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, identifier);
        QFETCH(bool, connects);
        ScanningRig rig;
        BluetoothService &s = rig.s();
        // The QML setters take QVariant, so absent values can be tried here.
        s.setSelectedDeviceNameQml(name);
        s.setSelectedDeviceIdentifierQml(identifier);
        s.centralDidDiscover(makePeripheral(kIdA, QStringLiteral("V2-0417")), ad(), -50);
        QCOMPARE(rig.central.calls.contains(QStringLiteral("connect ") + kIdA), connects);
    }

    // --- what the screens see

    void qmlListsDevicesAndConnectsOne()
    {
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdB, QStringLiteral("V2-0388")));
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        // The service is exposed to QML as a context property. The component reads deviceList as a
        // model with a count and the name, signalStrength and identifier roles.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("bluetooth"), &s);
        QQmlComponent component(&engine);
        // pick takes the third space-separated field of a row, its identifier, and passes it to
        // connectToDevice; this relies on the recorder names having no spaces. leave calls
        // disconnectDevice.
        component.setData(R"(
            import QtQml
            import QtQml.Models
            QtObject {
                property int rows: bluetooth.deviceList.count
                property string status: bluetooth.peripheralStatus
                property var names: []
                property Instantiator rowsSeen: Instantiator {
                    model: bluetooth.deviceList
                    delegate: QtObject { property string text: name + " " + signalStrength + " " + identifier }
                }
                function pick(row) { return bluetooth.connectToDevice(rowsSeen.objectAt(row).text.split(" ")[2]) }
                function firstRow() { return rowsSeen.objectAt(0).text.split(" ")[0] }
                function leave() { bluetooth.disconnectDevice() }
            }
        )", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // Zero rows before the scheduler runs. After 1 s both recorders are listed in sorted
        // order, with V2-0388 first.
        QCOMPARE(root->property("rows").toInt(), 0);
        rig.scheduler.advance(1.0);
        QCOMPARE(root->property("rows").toInt(), 2);
        QVariant first;
        QMetaObject::invokeMethod(root.get(), "firstRow", Q_RETURN_ARG(QVariant, first));
        QCOMPARE(first.toString(), QStringLiteral("V2-0388"));

        QVariant picked;
        // Row 1 is V2-0417. connectToDevice returns true, and one second later the status reads
        // connected and the selection is that recorder.
        QMetaObject::invokeMethod(root.get(), "pick", Q_RETURN_ARG(QVariant, picked), Q_ARG(QVariant, 1));
        QVERIFY(picked.toBool());
        rig.scheduler.advance(1.0);
        QCOMPARE(root->property("status").toString(), QStringLiteral("connected"));
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("V2-0417"));
        QCOMPARE(s.connectedToPeripheral->identifier(), kIdA);

        // Disconnecting from the screen sets the selected name to none and, once pending work
        // runs, returns the status to scanning.
        QMetaObject::invokeMethod(root.get(), "leave");
        rig.scheduler.runPending();
        QCOMPARE(root->property("status").toString(), QStringLiteral("scanning"));
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("none"));
    }
};

// No widgets or windows are used, so a core application is enough for the QML engine and its
// non-visual types.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
