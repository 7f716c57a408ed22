// The simulated central's contract: posted reports, one outcome per connect, faults, stale
// handles, scanning and state restoration.

#include "BleSimFixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qv;
using namespace qv::ble;
using namespace qv::ble::test;
namespace uuid = qv::ble::sim::uuid;
using sim::RecorderModel;

namespace {
// The identifier BleSimFixture::add uses by default, so tests can look up the recorder they added
// without passing it.
const QString kId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// The app's clock on a main thread that gets to it late: one pass runs everything due by then,
// and work armed during the pass is due at the (late) present, as with the app's timer.
class LateClock final : public Scheduler
{
public:
    // Time moves only when runLate sets it; now() maps the monotonic seconds onto the epoch.
    double monotonicSeconds() const override { return m_now; }
    QDateTime now() const override { return QDateTime::fromSecsSinceEpoch(0, Qt::UTC).addMSecs(qint64(m_now * 1000)); }
    // The thread gets to the clock at `present`, for what was due at `upTo`.
    void runLate(double upTo, double present)
    {
        // The present is set before the pass, so work armed during it is computed from the late
        // time; runDue(upTo) then runs only what was due by upTo. In the test below, runLate(12.5,
        // 13.0) runs the 12 s time-out but evaluates it at 13 s.
        m_now = present;
        runDue(upTo);
    }

private:
    double m_now = 0;
};
} // namespace

class TestBleSimCentral : public QObject
{
    Q_OBJECT
private slots:
    void firstStateReportIsPostedAfterTheDelegateIsSet()
    {
        ManualScheduler clock;
        sim::SimulatedCentral central(clock);
        BleRecordingDelegate d;
        // The change is posted while no delegate is set, and running the clock delivers nothing.
        central.setAdapterState(ManagerState::PoweredOff);
        clock.runPending();
        QVERIFY(d.events.isEmpty());
        // The first report carries the state current at delivery, PoweredOff, not the PoweredOn
        // the central started in.
        central.setDelegate(&d);
        QVERIFY(d.events.isEmpty()); // never from inside the call
        clock.runPending();
        QCOMPARE(d.count(BleEvent::State), 1);
        QCOMPARE_ENUM(d.events.first().state, ManagerState::PoweredOff);
        QCOMPARE(central.backendName(), QStringLiteral("simulated"));
    }

    void adapterStatesAreScriptable()
    {
        BleSimFixture f;
        // The fixture's constructor already ran pending work, so the initial PoweredOn report is
        // present.
        QCOMPARE_ENUM(f.delegate.events.last().state, ManagerState::PoweredOn);
        const QList<ManagerState> states{ManagerState::Resetting, ManagerState::Unsupported, ManagerState::Unauthorized,
                                         ManagerState::PoweredOff, ManagerState::Unknown, ManagerState::PoweredOn};
        for (ManagerState s : states)
            f.central.setAdapterState(s);
        f.central.setAdapterState(ManagerState::PoweredOn); // unchanged: no report
        QCOMPARE(f.delegate.count(BleEvent::State), 1);
        f.clock.runPending();
        const auto reports = f.delegate.ofKind(BleEvent::State);
        // One initial report plus six changes, delivered in the order they were set.
        QCOMPARE(reports.size(), 1 + states.size());
        for (int i = 0; i < states.size(); ++i)
            QCOMPARE_ENUM(reports[i + 1].state, states[i]);
    }

    void scanReportsTheDefaultSet()
    {
        BleSimFixture f;
        for (const auto &c : sim::defaultRecorderSet())
            f.central.addRecorder(c);
        f.central.scanForPeripherals(std::nullopt, false);
        QVERIFY(f.central.isScanning());
        QCOMPARE(f.delegate.count(BleEvent::Discover), 0);
        // The scan call itself reports nothing; discoveries arrive only as the clock advances.
        f.clock.advance(3.0);
        // Without duplicates every device is reported once.
        const auto seen = f.delegate.ofKind(BleEvent::Discover);
        QCOMPARE(seen.size(), 4);
        const QRegularExpression recorderName(QStringLiteral("^v\\d+-\\d{4}$"));
        int recorders = 0;
        bool sawUnnamed = false;
        for (const auto &e : seen) {
            const QString shown = e.peripheral->name.isEmpty() ? e.advertisement.localName : e.peripheral->name;
            if (recorderName.match(shown.toLower()).hasMatch())
                ++recorders;
            if (e.peripheral->name.isEmpty()) {
                sawUnnamed = true;
                QCOMPARE(e.advertisement.localName, QStringLiteral("Acme Band 3"));
            }
            QVERIFY(e.advertisement.connectable);
            // Reported signal strength varies but stays inside this band for every device in the
            // default set.
            QVERIFY(e.rssi < -40 && e.rssi > -90);
        }
        QCOMPARE(recorders, 3);
        QVERIFY(sawUnnamed);

        f.central.stopScan();
        QVERIFY(!f.central.isScanning());
        const auto before = f.delegate.events.size();
        f.clock.advance(5.0);
        // After stopScan five seconds of clock bring no events of any kind.
        QCOMPARE(f.delegate.events.size(), before);
    }

    void scanWithDuplicatesAndServiceFilter()
    {
        BleSimFixture f;
        for (const auto &c : sim::defaultRecorderSet())
            f.central.addRecorder(c);
        // Filtering on this service leaves only the one recorder that advertises it.
        f.central.scanForPeripherals(QList<BleUuid>{uuid::qor7Service}, false);
        f.clock.advance(3.0);
        auto seen = f.delegate.ofKind(BleEvent::Discover);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().peripheral->name, QStringLiteral("V7-1205"));
        QVERIFY(seen.first().advertisement.serviceUuids.contains(uuid::qor7Service));

        // Cleared so ofKind below sees only the second scan's reports.
        f.delegate.events.clear();
        f.central.scanForPeripherals(std::nullopt, true);
        f.clock.advance(3.0);
        // The Kalo advertises every 0.2 s, the unrelated device every second.
        int kalo = 0, other = 0;
        for (const auto &e : f.delegate.ofKind(BleEvent::Discover)) {
            if (e.peripheral->name == QLatin1String("V2-0417"))
                ++kalo;
            if (e.advertisement.localName == QLatin1String("Acme Band 3"))
                ++other;
        }
        // Three seconds at one advertisement per 0.2 s give 15, or 14 depending on where the scan
        // falls in the cycle; the device advertising each second gives 3, or 2 for the same
        // reason.
        QVERIFY2(kalo >= 14 && kalo <= 15, qPrintable(QString::number(kalo)));
        QVERIFY(other >= 2 && other <= 3);
    }

    void recordersAppearChangeRssiAndDisappear()
    {
        BleSimFixture f;
        f.central.scanForPeripherals(std::nullopt, true);
        f.clock.advance(1.0);
        // No recorders yet: the scan runs but finds nothing.
        QCOMPARE(f.delegate.count(BleEvent::Discover), 0);
        auto &r = f.add(RecorderModel::Kalo);
        f.clock.advance(1.0);
        // A recorder added during a scan is found within a second, at least four times with
        // duplicates on.
        QVERIFY(f.delegate.count(BleEvent::Discover) >= 4);
        r.setRssi(-88);
        f.delegate.events.clear();
        f.clock.advance(1.0);
        for (const auto &e : f.delegate.ofKind(BleEvent::Discover))
            QVERIFY(e.rssi <= -85 && e.rssi >= -91);
        r.setInRange(false);
        f.delegate.events.clear();
        f.clock.advance(2.0);
        // Out of range, it sends no advertisement for the whole two seconds.
        QCOMPARE(f.delegate.count(BleEvent::Discover), 0);
        r.setInRange(true);
        f.clock.advance(1.0);
        QVERIFY(f.delegate.count(BleEvent::Discover) > 0);
        f.central.removeRecorder(kId);
        f.delegate.events.clear();
        f.clock.advance(2.0);
        QCOMPARE(f.delegate.count(BleEvent::Discover), 0);
        // Removing the recorder by identifier both ends its advertisements and makes the lookup
        // return null.
        QVERIFY(f.central.recorder(kId) == nullptr);
    }

    void scanIsRefusedWhileNotPoweredOn()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        f.central.setAdapterState(ManagerState::PoweredOff);
        f.central.scanForPeripherals(std::nullopt, true);
        QVERIFY(!f.central.isScanning());
        f.clock.advance(2.0);
        QCOMPARE(f.delegate.count(BleEvent::Discover), 0);
        // The refusal is not reported to the delegate but appears once in the central's call log.
        QVERIFY(f.central.calls(QStringLiteral("refused")).size() == 1);
    }

    void connectEndsInExactlyOneReport_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("expectedConnects");
        QTest::addColumn<int>("expectedFailures");
        QTest::newRow("succeeds") << int(sim::ConnectOutcome::Succeed) << 1 << 0;
        QTest::newRow("fails") << int(sim::ConnectOutcome::Fail) << 0 << 1;
    }

    void connectEndsInExactlyOneReport()
    {
        QFETCH(int, outcome);
        QFETCH(int, expectedConnects);
        QFETCH(int, expectedFailures);
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        r.linkScript().outcome = sim::ConnectOutcome(outcome);
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        // Connecting again while a connect is pending does not start a second attempt, so still
        // only one outcome is reported.
        f.central.connect(p); // joins the pending one
        QCOMPARE_ENUM(p->state, PeripheralState::Connecting);
        // Pending work alone does not deliver the outcome; it comes when the clock reaches the
        // connect's delay.
        f.clock.runPending();
        QCOMPARE(f.delegate.count(BleEvent::Connect) + f.delegate.count(BleEvent::FailToConnect), 0);
        // Thirty seconds is long enough for either scripted outcome, and exactly one of the two
        // reports appears.
        f.clock.advance(30.0);
        QCOMPARE(f.delegate.count(BleEvent::Connect), expectedConnects);
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), expectedFailures);
        // A failed connect leaves the peripheral Disconnected, and the recorder side agrees.
        QCOMPARE_ENUM(p->state, expectedConnects ? PeripheralState::Connected : PeripheralState::Disconnected);
        QCOMPARE(r.isConnected(), expectedConnects == 1);
        if (expectedFailures)
            QCOMPARE(f.delegate.ofKind(BleEvent::FailToConnect).first().error->code, BleError::Code::ConnectionFailed);
    }

    // However late the main thread gets to the clock, a connect is reported in the pass of its own
    // deadline: before anything due later, such as the app's 12 s connection time-out.
    void aLateMainThreadHearsOfTheConnectBeforeLaterDeadlines()
    {
        LateClock clock;
        sim::SimulatedCentral central(clock);
        BleRecordingDelegate delegate;
        central.setDelegate(&delegate);
        sim::RecorderConfig config;
        config.identifier = kId;
        config.name = config.localName = QStringLiteral("V1-0001");
        central.addRecorder(config);
        // Delivers the initial state report at time 0 so it does not mix with the reports checked
        // below.
        clock.runLate(0, 0);
        const PeripheralPtr p = central.peripheral(kId);
        central.connect(p);
        QStringList order;
        delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Connect)
                order << QStringLiteral("didConnect");
        };
        clock.schedule(12.0, [&] { order << QStringLiteral("time-out"); });
        // The thread was busy for 13 s.
        clock.runLate(12.5, 13.0);
        // Both fell due by 12.5 and ran in one pass; the connect's report first shows its deadline
        // was earlier than 12.0, even though the present was already 13.
        QCOMPARE(order, (QStringList{QStringLiteral("didConnect"), QStringLiteral("time-out")}));
    }

    // A cancel that reaches a pending connect too late: the connect is reported at its time all
    // the same, then the link stays (until cancelled again) or goes at once behind the report.
    void aCancelThatComesTooLate_data()
    {
        QTest::addColumn<int>("pendingCancel");
        QTest::addColumn<bool>("drops");
        QTest::newRow("link stays") << int(sim::PendingCancel::TooLate) << false;
        QTest::newRow("link goes") << int(sim::PendingCancel::TooLateThenDrop) << true;
    }
    void aCancelThatComesTooLate()
    {
        QFETCH(int, pendingCancel);
        QFETCH(bool, drops);
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        // The connect is due at 12.33, so a cancel at 12.0 comes before it: nothing at 12.32, the
        // report at 12.33.
        r.linkScript().connectDelay = 12.33;
        r.linkScript().pendingCancel = sim::PendingCancel(pendingCancel);
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        f.clock.advance(12.0);
        f.central.cancelPeripheralConnection(p);
        f.clock.advance(0.32);
        QCOMPARE(f.delegate.count(BleEvent::Connect) + f.delegate.count(BleEvent::FailToConnect), 0);
        f.clock.advance(0.01);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 1);
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 0);
        // With TooLateThenDrop the connect report is followed at once by a disconnect, and the
        // peripheral ends Disconnected.
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), drops ? 1 : 0);
        QCOMPARE_ENUM(p->state, drops ? PeripheralState::Disconnected : PeripheralState::Connected);
        QCOMPARE(r.isConnected(), !drops);
        // A second cancel closes a link that stayed; nothing more comes for one that went.
        f.central.cancelPeripheralConnection(p);
        f.clock.advance(1.0);
        // One disconnect in both rows: the link that stayed closes now, while the one that already
        // went gets no second report.
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 1);
        QVERIFY(!r.isConnected());
        // The next connect is an ordinary one again: its cancel fails it.
        r.linkScript().pendingCancel = sim::PendingCancel::Fails;
        f.central.connect(p);
        f.central.cancelPeripheralConnection(p);
        f.clock.advance(20.0);
        // The cancel straight after the connect gives one failure, and no connect arrives even
        // after 20 s.
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 1);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 1);
    }

    void cancellingASilentConnectReportsAFailure()
    {
        BleSimFixture f;
        // NeverAnswer: the connect stays pending however long the clock runs.
        f.add(RecorderModel::Kalo).linkScript().outcome = sim::ConnectOutcome::NeverAnswer;
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        f.clock.advance(60.0);
        QCOMPARE(f.delegate.count(BleEvent::Connect) + f.delegate.count(BleEvent::FailToConnect), 0);
        f.central.cancelPeripheralConnection(p);
        // The failure is posted, not delivered from inside the cancel.
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 0);
        f.clock.runPending();
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 1);
        // A cancelled connect carries ConnectionCancelled, distinct from the ConnectionFailed of a
        // scripted failure.
        QCOMPARE(f.delegate.events.last().error->code, BleError::Code::ConnectionCancelled);
        f.clock.advance(60.0);
        // After the cancel nothing more comes for this connect.
        QCOMPARE(f.delegate.count(BleEvent::Connect), 0);
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 0);
    }

    void aConnectWaitsForADeviceOutOfRange()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        r.setInRange(false);
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        // A device out of range keeps the connect pending instead of failing it, here for 20 s.
        f.clock.advance(20.0);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 0);
        r.setInRange(true);
        // Once back in range the pending connect completes within a second.
        f.clock.advance(1.0);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 1);
    }

    void nonConnectableAdvertisements()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        r.setConnectable(false);
        f.central.scanForPeripherals(std::nullopt, false);
        f.clock.advance(1.0);
        // Without duplicates the device is reported once, and its advertisement says it cannot be
        // connected.
        QCOMPARE(f.delegate.count(BleEvent::Discover), 1);
        QVERIFY(!f.delegate.events.last().advertisement.connectable);
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        f.clock.advance(10.0);
        // A non-connectable device keeps the connect pending, as an out-of-range one does.
        QCOMPARE(f.delegate.count(BleEvent::Connect), 0);
        r.setConnectable(true);
        f.clock.advance(1.0);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 1);
    }

    void connectToAForeignPeripheralFails()
    {
        BleSimFixture f;
        // A peripheral object made directly rather than handed out by this central is refused with
        // a failure report.
        const auto stranger = std::make_shared<BlePeripheral>(QStringLiteral("not-ours"));
        f.central.connect(stranger);
        f.clock.runPending();
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 1);
    }

    void linkDropsLater()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo).linkScript().dropAfter = 5.0;
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        f.clock.advance(4.0);
        QCOMPARE(f.delegate.count(BleEvent::Connect), 1);
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 0);
        // The drop falls between the 4 s and 6 s marks.
        f.clock.advance(2.0);
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
        const auto d = f.delegate.ofKind(BleEvent::Disconnect).first();
        QVERIFY(d.error.has_value());
        // A drop the app did not ask for carries a ConnectionTimeout error; the app's own cancel
        // below carries none.
        QCOMPARE(d.error->code, BleError::Code::ConnectionTimeout);
        QCOMPARE_ENUM(p->state, PeripheralState::Disconnected);
    }

    void disconnectByCancelAndStaleHandles()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto oldCommand = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        const auto oldBattery = f.characteristic(p, uuid::batteryService, uuid::batteryLevel);
        // Handles from the first connection, kept to be used after it ends.
        const auto oldService = p->services.first();
        QVERIFY(oldCommand && oldBattery);

        f.central.cancelPeripheralConnection(p);
        f.clock.runPending();
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
        QVERIFY(!f.delegate.events.last().error.has_value()); // the app's own disconnect
        QVERIFY(!r.isConnected());

        // Every call on the old handles fails harmlessly.
        f.delegate.events.clear();
        f.central.writeValue(p, oldCommand, "!r;");
        f.central.setNotifyValue(p, true, oldBattery);
        f.central.discoverServices(p, std::nullopt);
        f.central.discoverCharacteristics(p, oldService, std::nullopt);
        f.central.readValue(p, oldBattery);
        f.clock.advance(2.0);
        // The write never reaches the recorder.
        QVERIFY(r.commands().isEmpty());
        // Of the five calls only the read reports back, as a Value with NotConnected and no bytes;
        // the write, the subscription and both discoveries report nothing.
        QCOMPARE(f.delegate.events.size(), 1);
        QCOMPARE(f.delegate.events.first().kind, BleEvent::Value);
        QCOMPARE(f.delegate.events.first().error->code, BleError::Code::NotConnected);
        QVERIFY(f.delegate.events.first().value.isEmpty());

        // After a new connection the old handles are still refused; the new ones work.
        f.connectAndDiscover(kId);
        f.delegate.events.clear();
        f.central.readValue(p, oldBattery);
        f.clock.advance(0.5);
        QCOMPARE(f.delegate.events.size(), 1);
        // After reconnecting the old handle is refused with InvalidHandle, no longer NotConnected.
        QCOMPARE(f.delegate.events.first().error->code, BleError::Code::InvalidHandle);
        const auto battery = f.characteristic(p, uuid::batteryService, uuid::batteryLevel);
        // Discovery on the new link made a new object instead of reusing the old handle.
        QVERIFY(battery && battery != oldBattery);
        QCOMPARE(f.read(p, battery), QByteArray(1, char(84)));
    }

    void reportsOfAReadAreDroppedWhenTheLinkGoesFirst()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto battery = f.characteristic(p, uuid::batteryService, uuid::batteryLevel);
        // The read and the cancel in the same turn: the disconnect is reported and the read's
        // value never arrives.
        f.central.readValue(p, battery);
        f.central.cancelPeripheralConnection(p);
        f.delegate.events.clear();
        f.clock.advance(1.0);
        QCOMPARE(f.delegate.count(BleEvent::Value), 0);
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
    }

    void slowServiceDiscovery()
    {
        BleSimFixture f;
        // Discovery requested at 1 s with a 6 s delay: nothing at 6.9 s, the report by 7.1 s.
        f.add(RecorderModel::Kalo).linkScript().serviceDiscoveryDelay = 6.0;
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        f.clock.advance(1.0);
        f.central.discoverServices(p, QList<BleUuid>{uuid::batteryService, uuid::legacyReadService, uuid::qor7Service});
        f.clock.advance(5.9);
        QCOMPARE(f.delegate.count(BleEvent::Services), 0);
        f.clock.advance(0.2);
        QCOMPARE(f.delegate.count(BleEvent::Services), 1);
        // Only what was asked for and exists, in the device's order.
        QCOMPARE(p->services.size(), 2);
        QCOMPARE(p->services[0]->uuid, uuid::batteryService);
        QCOMPARE(p->services[1]->uuid, uuid::legacyReadService);
    }

    void characteristicDiscoveryFiltersAndKeepsObjects()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.central.peripheral(kId);
        f.central.connect(p);
        f.clock.advance(1.0);
        f.central.discoverServices(p, std::nullopt);
        f.clock.advance(1.0);
        ServicePtr read;
        for (const auto &s : p->services)
            if (s->uuid == uuid::legacyReadService)
                read = s;
        QVERIFY(read);
        // The 16-bit UUID is one the device does not have, so only the other two are found.
        f.central.discoverCharacteristics(p, read, QList<BleUuid>{uuid::memory, uuid::running, BleUuid::from16(0x1234)});
        f.clock.advance(1.0);
        QCOMPARE(read->characteristics.size(), 2);
        QCOMPARE(read->characteristics[0]->uuid, uuid::running); // the device's order
        const auto running = read->characteristics[0];
        f.central.discoverCharacteristics(p, read, std::nullopt);
        f.clock.advance(1.0);
        // Full discovery adds the rest, twelve in all, and keeps the object found earlier instead
        // of replacing it.
        QCOMPARE(read->characteristics.size(), 12);
        QCOMPARE(read->characteristics[0], running);
        QCOMPARE(running->serviceUuid, uuid::legacyReadService);
        // Each characteristic knows its service's UUID and holds its peripheral weakly.
        QCOMPARE(running->peripheral.lock(), p);
    }

    void refusedOperationsOnTheRightHandle()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.delegate.events.clear();
        // The stream characteristic only notifies; the device info only reads.
        const auto data = f.characteristic(p, uuid::legacyReadService, uuid::legacyData);
        const auto model = f.characteristic(p, uuid::deviceInfoService, uuid::modelNumber);
        // Three calls that break the characteristics' properties; only the read reports back, and
        // all three are logged as refused.
        f.central.readValue(p, data);
        f.central.writeValue(p, model, "x");
        f.central.setNotifyValue(p, true, model);
        f.clock.advance(1.0);
        QCOMPARE(f.delegate.count(BleEvent::Value), 1);
        QCOMPARE(f.delegate.events.first().error->code, BleError::Code::ReadNotPermitted);
        // The refused subscription leaves the characteristic not notifying.
        QVERIFY(!model->isNotifying);
        QCOMPARE(f.central.calls(QStringLiteral("refused")).size(), 3);
        // The refused write of "x" did not change the model number.
        QCOMPARE(r.config().modelNumber, QStringLiteral("Kalo"));
    }

    void rssiAndWriteLength()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.central.peripheral(kId);
        // Before any connection the central reports 20; the connected link below reports 182.
        QCOMPARE(f.central.maximumWriteValueLength(p), 20);
        f.central.readRssi(p);
        f.clock.advance(0.5);
        // Reading RSSI without a link reports back with a NotConnected error instead of staying
        // silent.
        QCOMPARE(f.delegate.ofKind(BleEvent::Rssi).last().error->code, BleError::Code::NotConnected);
        f.connectAndDiscover(kId);
        QCOMPARE(f.central.maximumWriteValueLength(p), 182);
        r.setRssi(-70);
        f.central.readRssi(p);
        f.clock.advance(0.5);
        const auto e = f.delegate.ofKind(BleEvent::Rssi).last();
        QVERIFY(!e.error);
        // Around -70 with a couple of dB of jitter.
        QVERIFY(e.rssi >= -72 && e.rssi <= -68);
    }

    void adapterOffEndsLinksAndPendingConnects()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        // A second recorder that never answers, so its connect is still pending when the adapter
        // goes off.
        auto &silent = f.add(RecorderModel::EdaVorn, QStringLiteral("00000000-0000-4000-8000-000000000002"), QStringLiteral("V7-0002"));
        silent.linkScript().outcome = sim::ConnectOutcome::NeverAnswer;
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.central.connect(f.central.peripheral(silent.identifier()));
        f.central.scanForPeripherals(std::nullopt, true);
        f.clock.advance(1.0);
        f.delegate.events.clear();
        f.central.setAdapterState(ManagerState::PoweredOff);
        // Scanning stops at once, inside setAdapterState.
        QVERIFY(!f.central.isScanning());
        f.clock.runPending();
        // The state report comes first; after it the open link is reported disconnected and the
        // pending connect failed.
        QCOMPARE(f.delegate.events.first().kind, BleEvent::State);
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 1);
        QCOMPARE_ENUM(p->state, PeripheralState::Disconnected);
        // While powered off a new connect fails at the next turn.
        f.central.connect(p);
        f.clock.runPending();
        QCOMPARE(f.delegate.count(BleEvent::FailToConnect), 2);
    }

    void stateRestoration()
    {
        ManualScheduler clock;
        sim::SimulatedCentral central(clock);
        for (const auto &c : sim::defaultRecorderSet())
            central.addRecorder(c);
        const QString kalo = sim::defaultRecorderSet().first().identifier;
        // Restoration only happens with an identifier set; the next test sets none and gets only
        // the state report.
        central.setRestorableState({kalo}, {uuid::qor7Service});
        central.setRestorationIdentifier(QStringLiteral("org.qorview.qor.central"));
        BleRecordingDelegate d;
        central.setDelegate(&d);
        clock.runPending();
        // The restore report comes before the first state report.
        QCOMPARE(d.events.size(), 2);
        QCOMPARE(d.events[0].kind, BleEvent::Restore);
        QCOMPARE(d.events[1].kind, BleEvent::State);
        const PeripheralPtr p = d.events[0].restored.value(0);
        QVERIFY(p);
        QCOMPARE(p->identifier(), kalo);
        QCOMPARE_ENUM(p->state, PeripheralState::Connected);
        QCOMPARE(d.events[0].scanServices, QList<BleUuid>{uuid::qor7Service});
        QVERIFY(central.isScanning());
        // A restored peripheral counts as connected, so it is returned for a service it has.
        QCOMPARE(central.retrieveConnectedPeripherals({uuid::legacyReadService}), QList<PeripheralPtr>{p});
        // The restored link works at once, with no connect report.
        central.discoverServices(p, std::nullopt);
        clock.advance(1.0);
        QCOMPARE(d.count(BleEvent::Connect), 0);
        QCOMPARE(d.count(BleEvent::Services), 1);
        QCOMPARE(p->services.size(), 6);
        // The restored scan is filtered on the QOR7 service.
        for (const auto &e : d.ofKind(BleEvent::Discover))
            QCOMPARE(e.peripheral->name, QStringLiteral("V7-1205"));
    }

    void noRestorationWithoutIdentifier()
    {
        ManualScheduler clock;
        sim::SimulatedCentral central(clock);
        central.addRecorder(sim::defaultRecorderSet().first());
        central.setRestorableState({sim::defaultRecorderSet().first().identifier}, {});
        BleRecordingDelegate d;
        central.setDelegate(&d);
        clock.runPending();
        // Restorable state alone is ignored without an identifier: only the state report arrives.
        QCOMPARE(d.events.size(), 1);
        QCOMPARE(d.events[0].kind, BleEvent::State);
    }

    void callLogHoldsCallsAndWrites()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto command = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        f.write(p, command, "!HW_SCL;");
        f.write(p, command, "r");
        // The central logs each write per recorder and characteristic, in order.
        QCOMPARE(f.central.writes(kId, uuid::command), (QList<QByteArray>{"!HW_SCL;", "r"}));
        const QStringList calls = f.central.calls();
        // The call log mixes the app's calls with the names of delivered reports, so their order
        // can be checked.
        QVERIFY(calls.indexOf(QStringLiteral("connect")) < calls.indexOf(QStringLiteral("didConnect")));
        QVERIFY(calls.contains(QStringLiteral("discoverServices")));
        // One characteristic discovery per service, six in all.
        QCOMPARE(f.central.calls(QStringLiteral("discoverCharacteristics")).size(), 6);
    }

    void destroyingTheCentralWithWorkPendingIsHarmless()
    {
        ManualScheduler clock;
        BleRecordingDelegate d;
        {
            // Destroyed with a scan running, a connect pending and its first state report posted.
            sim::SimulatedCentral central(clock);
            central.setDelegate(&d);
            central.addRecorder(sim::defaultRecorderSet().first());
            central.scanForPeripherals(std::nullopt, true);
            central.connect(central.peripheral(sim::defaultRecorderSet().first().identifier));
        }
        clock.advance(5.0);
        // None of the work it left on the clock, the state report included, reached the delegate.
        QVERIFY(d.events.isEmpty());
    }

    void factoryBuildsTheDefaultSet()
    {
        ManualScheduler clock;
        auto central = createSimulatedCentral(clock);
        // The factory returns the central behind the BleCentral interface; the cast gets the
        // simulated type back.
        auto *simCentral = qobject_cast<sim::SimulatedCentral *>(central.get());
        QVERIFY(simCentral);
        const auto recorders = simCentral->recorders();
        QCOMPARE(recorders.size(), 4);
        QCOMPARE_ENUM(recorders[0]->model(), RecorderModel::Kalo);
        QVERIFY(recorders[0]->config().hasSclHardware);
        QCOMPARE_ENUM(recorders[1]->model(), RecorderModel::Kalo);
        QVERIFY(!recorders[1]->config().hasSclHardware);
        QCOMPARE_ENUM(recorders[2]->model(), RecorderModel::EdaVorn);
        QCOMPARE_ENUM(recorders[3]->model(), RecorderModel::Unknown);
        QVERIFY(!recorders[0]->isRecording());
        // The first Kalo streams its blocks only; the second reports its own heart rate too.
        QVERIFY(!recorders[0]->config().reportsVitals);
        QVERIFY(recorders[1]->config().reportsVitals);
        // Nothing alarming unless asked for.
        for (sim::SimulatedRecorder *r : recorders) {
            QVERIFY(!r->looseElectrode());
            // Free memory is more than a tenth of the card.
            QVERIFY(r->memoryFreeMb() * 10 > r->memorySizeMb());
        }
    }

    // The alarms a user should be able to see: low battery, nearly full card, loose electrode.
    void factoryCanStartTheRecordersAlarming()
    {
        ManualScheduler clock;
        // The third argument starts every recorder alarming, the second leaves them not recording.
        auto central = createSimulatedCentral(clock, false, true);
        auto *simCentral = qobject_cast<sim::SimulatedCentral *>(central.get());
        QVERIFY(simCentral);
        for (sim::SimulatedRecorder *r : simCentral->recorders()) {
            QVERIFY(r->looseElectrode());
            // The recorder's battery scale: percent = (raw * 100 - 2000) / 80.
            QVERIFY((int(r->batteryRaw()) * 100 - 2000) / 80 <= 10);
            // Free memory is under a tenth of the card.
            QVERIFY(r->memoryFreeMb() * 100 / r->memorySizeMb() < 10);
        }
    }

    // Recorders started by their own button: recording from power-on, also after being switched
    // off and on again.
    void factoryCanStartTheRecordersRecording()
    {
        ManualScheduler clock;
        // The second argument starts the recorders recording from power-on.
        auto central = createSimulatedCentral(clock, true);
        auto *simCentral = qobject_cast<sim::SimulatedCentral *>(central.get());
        QVERIFY(simCentral);
        sim::SimulatedRecorder *first = simCentral->recorders().first();
        QVERIFY(first->isRecording());
        first->powerOff();
        QVERIFY(!first->isRecording());
        // Thirty-one seconds of clock bring it back on and recording, with no start command
        // written.
        clock.advance(31); // the wearer switches it on again
        QVERIFY(first->isPoweredOn());
        QVERIFY(first->isRecording());
    }
};

QTEST_GUILESS_MAIN(TestBleSimCentral)
#include "tst_blesimcentral.moc"
