// The link to a recorder: connect, time-out, failure, loss and reconnect with back-off, the
// user's disconnect, the idle shutdown, stale reports and state restoration.
#include "LogCapture.h"
#include "ServiceRig.h"
#include "SimulatedServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;
using ble::sim::ConnectOutcome;
using ble::sim::RecorderModel;

namespace {

// The two recorder identifiers used throughout; expected log lines are built from them with arg(),
// so any text the service logs with an identifier must contain them exactly as given here.
const QString kIdA = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
const QString kIdB = QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");
// The command characteristic is found by this UUID in the simulated recorder, and the idle
// shutdown is expected to write to a characteristic made from it.
const char *kCommandUuid = "5C3A659E-897E-45E1-B016-007107C96DF7";

// A fake-central rig with the adapter on, scanning.
struct FakeRig : ServiceRig
{
    // Powering the fake adapter on puts the service into its scan before any test step runs.
    // clear() then empties the fake's record, so checks such as calls.isEmpty() or
    // writes.isEmpty() count only what a test itself causes.
    FakeRig()
    {
        central.setState(ble::ManagerState::PoweredOn);
        central.clear();
    }
    // Returns a reference to the service the rig owns; it is valid only while rig.service still
    // holds it.
    BluetoothService &s() { return *service; }
    // Connects `p` as a row tap would and reports the link up.
    void connectAndReport(const ble::PeripheralPtr &p)
    {
        // The selection is set before the connect, as a row tap would, so the service sees p as
        // the chosen recorder when connectToPeripheral runs.
        service->setSelectedDeviceName(p->name);
        service->setSelectedDeviceIdentifier(p->identifier());
        service->connectToPeripheral(p, p->name);
        // The peripheral is marked Connected before centralDidConnect, so the report and the
        // peripheral's own state agree.
        p->state = ble::PeripheralState::Connected;
        service->centralDidConnect(p);
    }
};

// A simulated Kalo the user picks from the list; returns once it is connected.
struct ConnectedSimRig : SimulatedServiceRig
{
    // Points into the simulated central's list of recorders; it stays usable only as long as the
    // rig's central lives.
    ble::sim::SimulatedRecorder *rec = nullptr;
    // The first 0.5 s of scanning lets the recorder be listed, and connectToDevice accepts only
    // listed identifiers. The second 0.5 s lets the simulated link come up, so every test built on
    // this rig starts connected.
    explicit ConnectedSimRig(RecorderModel model = RecorderModel::Kalo)
    {
        rec = &central.addRecorder(recorder(kIdA, QStringLiteral("V2-0417"), model));
        start();
        scheduler.advance(0.5);
        service->connectToDevice(kIdA);
        scheduler.advance(0.5);
    }
};

} // namespace

// Each slot builds its own rig, so nothing carries over between slots. FakeRig slots call the
// central's callbacks on the service directly; SimulatedServiceRig slots let the scheduler deliver
// them in simulated time.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void pickedDeviceConnectsAndDiscoversServices()
    {
        LogCapture log;
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // start() hands back the service. The 0.5 s advance lets the scan list the recorder before
        // it is picked.
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5);
        // The spy is attached after start(), so the final count covers only the changes the pick
        // causes.
        QSignalSpy statuses(&s, &BluetoothService::peripheralStatusChanged);
        QVERIFY(s.connectToDevice(kIdA));
        // An identifier the scan never listed is refused, and the selection stays on kIdA, as the
        // checks after it show.
        QVERIFY(!s.connectToDevice(kIdB)); // not listed
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("V2-0417"));
        QCOMPARE(s.selectedDeviceIdentifier(), kIdA);
        QCOMPARE(s.prevSelectedDeviceName(), QStringLiteral("V2-0417"));
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        // Starting a connect stops the scan and leaves discovery-scan mode.
        QVERIFY(!rig.central.isScanning());
        QVERIFY(!s.activeDiscoveryScanMode);

        // 0.3 s is enough for the simulated link to come up; no report arrives before the
        // scheduler advances.
        rig.scheduler.advance(0.3);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(log.count(QStringLiteral("didConnect id=%1 name=V2-0417").arg(kIdA), QtInfoMsg), 1);
        QCOMPARE(log.count(QStringLiteral("Connected to V2-0417"), QtInfoMsg), 1);
        // Looks for a debug line of the form "MTU=<n>" with n above zero. For example, "MTU=185"
        // gives mid(4) = "185", which is 185, so the check passes.
        QVERIFY(std::any_of(log.lines().begin(), log.lines().end(), [](const LogCapture::Line &l) {
            return l.type == QtDebugMsg && l.text.startsWith(QLatin1String("MTU=")) && l.text.mid(4).toInt() > 0;
        }));
        // Once connected, the idle shutdown is the only timer armed; the connect time-out and the
        // scan recovery are both disarmed.
        QCOMPARE(log.count(QStringLiteral("Shutdown timer armed"), QtDebugMsg), 1);
        QVERIFY(s.idleDisconnectWorkItem.isArmed());
        QVERIFY(!s.connectionTimeoutWorkItem.isArmed());
        QVERIFY(!s.scanRecoveryWorkItem.isArmed());

        // Service discovery asks for the seven services in order.
        const auto &calls = rig.central.callLog();
        // Takes the first discoverServices entry in the fake's call log; its detail is the
        // comma-joined list of UUIDs the service asked for.
        const auto it = std::find_if(calls.begin(), calls.end(), [](const auto &l) { return l.call == "discoverServices"; });
        QVERIFY(it != calls.end());
        QCOMPARE(it->detail, QStringLiteral("59462F12-9543-9999-12C8-58B459A2712D,60462F12-9543-9999-12C8-58B459A2712D,"
                                            "316B4A0E-9B21-0A9E-B649-C3646A7B894F,180F,180A,1805,1804"));
        QCOMPARE(statuses.count(), 2); // connecting, connected
    }

    void connectTimesOutAfterTwelveSeconds()
    {
        LogCapture log;
        SimulatedServiceRig rig;
        auto &rec = rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // NeverAnswer keeps the connect pending forever, so only the service's own time-out can
        // end it.
        rec.linkScript().outcome = ConnectOutcome::NeverAnswer;
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5);
        s.connectToDevice(kIdA);
        // The connect started at 0.5 s. At 11.9 s after it nothing is cancelled yet, and the next
        // 0.1 s step reaches exactly 12 s.
        rig.scheduler.advance(11.9);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        QVERIFY(rig.central.calls(QStringLiteral("cancel")).isEmpty());
        rig.scheduler.advance(0.1);
        const QString timeoutLine = QStringLiteral("Connection timeout – cancelling pending connect to %1").arg(kIdA);
        // Matched at critical level and character for character, including the dash in the text.
        QCOMPARE(log.count(timeoutLine, QtCriticalMsg), 1);
        QCOMPARE(rig.central.calls(QStringLiteral("cancel")).size(), 1);
        // The cancel makes the simulated central report a failure; runPending delivers it.
        rig.scheduler.runPending();
        // The central's failure report follows: error, a new scan and a reconnect attempt.
        QVERIFY(log.has(QStringLiteral("Connect failed [%1]: The connection was cancelled.").arg(kIdA), QtCriticalMsg));
        // A time-out ends through the ordinary failure path: scanning again, with reconnect
        // attempt 1 armed.
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        QVERIFY(s.reconnectWorkItem.isArmed());
        QCOMPARE(s.reconnectAttempt, 1);
    }

    // The link comes up while the time-out's cancel is on its way: its report comes 10 or 330 ms
    // after the time-out, or with the link's disconnect right behind it. It is closed at once and
    // never taken: no "Connected", no session; the report of the cancel ends the attempt and the
    // remembered recorder is tried again by the back-off, for a recorder remembered from an
    // earlier start and for one the user tapped alike.
    void connectReportedAfterTheTimeoutIsClosed_data()
    {
        // remembered chooses a recorder loaded from storage or one tapped in the list. late is how
        // many seconds after the 12 s time-out the link comes up. cancel is a PendingCancel value.
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<double>("late");
        QTest::addColumn<int>("cancel");
        for (bool remembered : {true, false}) {
            const char *who = remembered ? "remembered" : "tapped";
            // The enum goes into an int column and is cast back with
            // ble::sim::PendingCancel(cancel) when the row runs.
            QTest::addRow("%s, 10 ms after", who) << remembered << 0.01 << int(ble::sim::PendingCancel::TooLate);
            QTest::addRow("%s, 330 ms after", who) << remembered << 0.33 << int(ble::sim::PendingCancel::TooLate);
            QTest::addRow("%s, with a disconnect", who) << remembered << 0.01
                                                        << int(ble::sim::PendingCancel::TooLateThenDrop);
        }
    }
    void connectReportedAfterTheTimeoutIsClosed()
    {
        QFETCH(bool, remembered);
        QFETCH(double, late);
        QFETCH(int, cancel);
        LogCapture log;
        SimulatedServiceRig rig;
        auto &rec = rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // For example, late = 0.33 gives a connect delay of 12.33 s, which is 0.33 s after the
        // time-out fires.
        rec.linkScript().connectDelay = 12.0 + late;
        rec.linkScript().pendingCancel = ble::sim::PendingCancel(cancel);
        // In the remembered case the service starts its connect by itself, so status is already
        // connecting without the tap below.
        BluetoothService &s = rig.start([&](BluetoothService &service) {
            if (remembered)
                service.loadRememberedDevice(QStringLiteral("V2-0417"), kIdA);
        });
        QList<ConnectionStatus> statuses;
        // Records every status in order, so the exact sequence after the back-off can be compared.
        connect(&s, &BluetoothService::peripheralStatusChanged, this, [&] { statuses << s.peripheralStatus(); });
        rig.scheduler.advance(0.5);
        if (!remembered)
            QVERIFY(s.connectToDevice(kIdA));
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        // Clearing the log here means the discoverServices check below covers only calls made
        // after the connect began.
        rig.central.clearLog();
        // 12.5 s spans the 12 s time-out, the latest report at 12.33 s, and the drop that may
        // follow.
        rig.scheduler.advance(12.5);

        QCOMPARE(log.count(QStringLiteral("Connection timeout – cancelling pending connect to %1").arg(kIdA)), 1);
        QCOMPARE(log.count(QStringLiteral("Closing %1: it connected after the connection timeout").arg(kIdA)), 1);
        QVERIFY(!statuses.contains(ConnectionStatus::connected));
        QVERIFY(!log.has(QStringLiteral("Connected to V2-0417")));
        QVERIFY(rig.central.calls(QStringLiteral("discoverServices")).isEmpty());
        QVERIFY(!rec.isConnected());
        // Ended as an unexpected disconnect of a remembered recorder: waiting for the reconnect,
        // and no scan claimed while none runs.
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::disconnected);
        QVERIFY(!rig.central.isScanning());
        QVERIFY(s.reconnectWorkItem.isArmed());
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("V2-0417"));
        QVERIFY(!s.idleDisconnectWorkItem.isArmed());

        // The back-off brings it back.
        rec.linkScript() = {};
        statuses.clear();
        // The first back-off delay is 1 s; the rest of the 2 s covers the scan and the connect.
        rig.scheduler.advance(2.0);
        QCOMPARE(log.count(QStringLiteral("Reconnect attempt #1")), 1);
        // A reconnect attempt scans first, then connects; connected appears only once the link is
        // taken.
        QCOMPARE(statuses, (QList<ConnectionStatus>{ConnectionStatus::scanning, ConnectionStatus::connecting,
                                                    ConnectionStatus::connected}));
        QCOMPARE(log.count(QStringLiteral("Connected to V2-0417")), 1);
    }

    void timeoutDoesNothingOnceConnected()
    {
        ConnectedSimRig rig;
        QCOMPARE(rig.service->peripheralStatus(), ConnectionStatus::connected);
        // 20 s is well past the 12 s time-out; no cancel shows that the time-out was disarmed when
        // the link came up.
        rig.scheduler.advance(20);
        QVERIFY(rig.central.calls(QStringLiteral("cancel")).isEmpty());
    }

    void failedConnectLogsAndRetries()
    {
        LogCapture log;
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        s.setSelectedDeviceName(QStringLiteral("V2-0417"));
        // The connect and its failure are reported back to back; no scheduler time passes, so no
        // timer can interfere.
        s.connectToPeripheral(p, p->name);
        s.centralDidFailToConnect(p, ble::BleError{ble::BleError::Code::ConnectionFailed, QStringLiteral("boom")});
        // Both the raw callback line and the handler's summary are logged at critical level, each
        // carrying the error text.
        QCOMPARE(log.count(QStringLiteral("didFailToConnect id=%1 err=boom").arg(kIdA), QtCriticalMsg), 1);
        QCOMPARE(log.count(QStringLiteral("Connect failed [%1]: boom").arg(kIdA), QtCriticalMsg), 1);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        // The broad scan names its cause in parentheses; the reasons checked across these slots
        // are connect-failed, reconnect, manual-disconnect and disconnect.
        QVERIFY(log.has(QStringLiteral("Start broad scan (connect-failed)")));
        QVERIFY(!s.connectionTimeoutWorkItem.isArmed());
        QVERIFY(s.reconnectWorkItem.isArmed());
        QCOMPARE(s.connectedToPeripheral, p); // kept after a failure

        // Without an error text.
        s.connectToPeripheral(p, p->name);
        // A missing error is written as "none" in the callback line and as "no error" in the
        // summary.
        s.centralDidFailToConnect(p, std::nullopt);
        QVERIFY(log.has(QStringLiteral("didFailToConnect id=%1 err=none").arg(kIdA)));
        QVERIFY(log.has(QStringLiteral("Connect failed [%1]: no error").arg(kIdA)));
    }

    void reconnectBacksOff()
    {
        // A drop, then every attempt fails: 1, 2, 4, 8, 15, 15 s.
        LogCapture log;
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        p->state = ble::PeripheralState::Disconnected;
        // connectAndReport left a name selected, so this drop counts as the loss of a remembered
        // recorder: disconnected, with a reconnect armed.
        s.centralDidDisconnect(p, ble::BleError{ble::BleError::Code::ConnectionTimeout, QStringLiteral("lost")});
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::disconnected);

        // Each delay doubles from 1 s and stops at 15 s: after 8 the next would be 16, so it is
        // 15, and it stays 15.
        const QList<double> delays{1, 2, 4, 8, 15, 15};
        for (int i = 0; i < delays.size(); ++i) {
            const QString attempt = QStringLiteral("Reconnect attempt #%1").arg(i + 1);
            // Stopping 10 ms short of each delay proves the attempt does not fire early; the next
            // 10 ms step crosses the deadline.
            rig.scheduler.advance(delays[i] - 0.01);
            QVERIFY2(!log.has(attempt), qPrintable(attempt));
            rig.scheduler.advance(0.01);
            QCOMPARE(log.count(attempt, QtInfoMsg), 1);
            QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
            QVERIFY(log.has(QStringLiteral("Start broad scan (reconnect)")));
            // The recorder is seen and the connection fails again.
            s.connectToPeripheral(p, p->name);
            s.centralDidFailToConnect(p, std::nullopt);
        }
        // reconnectAttempt holds the number of the attempt now pending. Six attempts failed, so
        // attempt 7 is waiting.
        QCOMPARE(s.reconnectAttempt, 7);

        // A connection that succeeds resets the count.
        s.connectToPeripheral(p, p->name);
        p->state = ble::PeripheralState::Connected;
        s.centralDidConnect(p);
        // A successful connect sets the count back to 0 and disarms the pending attempt.
        QCOMPARE(s.reconnectAttempt, 0);
        QVERIFY(!s.reconnectWorkItem.isArmed());
    }

    void lostLinkReconnectsThroughTheSimulator()
    {
        LogCapture log;
        ConnectedSimRig rig;
        BluetoothService &s = *rig.service;
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        // dropLink ends the simulated link; runPending delivers the central's disconnect report.
        rig.rec->dropLink();
        rig.scheduler.runPending();
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::disconnected);
        QVERIFY(log.has(QStringLiteral("Disconnected from V2-0417"), QtCriticalMsg));
        // The current peripheral is cleared on the loss, and the idle timer ends with it.
        QVERIFY(!s.connectedToPeripheral);
        QVERIFY(!s.idleDisconnectWorkItem.isArmed());
        QVERIFY(s.reconnectWorkItem.isArmed());
        // After the 1 s back-off the attempt fires. The next second lets the scan find the
        // recorder and connect it.
        rig.scheduler.advance(1.0);
        QCOMPARE(log.count(QStringLiteral("Reconnect attempt #1"), QtInfoMsg), 1);
        rig.scheduler.advance(1.0);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(s.reconnectAttempt, 0);
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("V2-0417"));
    }

    void usersDisconnectForgetsTheRecorderAndScansAtOnce()
    {
        LogCapture log;
        ConnectedSimRig rig;
        BluetoothService &s = *rig.service;
        // The selection is cleared at once and the manual flag is set. The flag is consumed when
        // the central's disconnect report arrives, which happens inside runPending.
        s.disconnectDevice();
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("none"));
        QCOMPARE(s.selectedDeviceIdentifier(), std::nullopt);
        QVERIFY(s.isManualDisconnect);
        rig.scheduler.runPending();
        QVERIFY(!s.isManualDisconnect);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        QVERIFY(log.has(QStringLiteral("Start broad scan (manual-disconnect)")));
        // With nothing remembered, no reconnect is armed.
        QVERIFY(!s.reconnectWorkItem.isArmed());
        // The recorder keeps advertising, but nothing connects it any more.
        rig.scheduler.advance(60);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        QCOMPARE(rig.central.calls(QStringLiteral("connect")).size(), 1);
        QVERIFY(!log.has(QStringLiteral("Reconnect attempt #1")));
        // The recorder stays in the list of names even though it is never connected again.
        QCOMPARE(s.PeripheralsNames().size(), std::size_t(1));
    }

    void disconnectWithoutRememberedDeviceScansAtOnce_data()
    {
        // name is given as a QVariant so that an invalid value, with no name at all, can be tried
        // next to the string "none".
        QTest::addColumn<QVariant>("name");
        QTest::newRow("none") << QVariant(QStringLiteral("none"));
        QTest::newRow("absent") << QVariant(); // treated as none
    }
    void disconnectWithoutRememberedDeviceScansAtOnce()
    {
        QFETCH(QVariant, name);
        LogCapture log;
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        // Replacing the selection after the connect makes the following disconnect one of a
        // recorder that is not remembered.
        s.setSelectedDeviceNameQml(name);
        s.centralDidDisconnect(p, std::nullopt);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        QVERIFY(log.has(QStringLiteral("Start broad scan (disconnect)")));
        QVERIFY(!s.reconnectWorkItem.isArmed());
        QVERIFY(log.has(QStringLiteral("didDisconnect id=%1 err=none").arg(kIdA), QtCriticalMsg));
        QVERIFY(log.has(QStringLiteral("Disconnected from V2-0417"), QtCriticalMsg));
        // The discovery state is reset with the reason "disconnect", logged at info level.
        QVERIFY(log.has(QStringLiteral("Discovery state reset (disconnect)"), QtInfoMsg));
    }

    void pickingAnotherRecorderWhileConnected()
    {
        LogCapture log;
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdB, QStringLiteral("V2-0388")));
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5);
        QVERIFY(s.connectToDevice(kIdA));
        rig.scheduler.advance(0.5);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);

        // kIdB is still in the list from the scan before the first connect, although scanning
        // stopped then.
        QVERIFY(s.connectToDevice(kIdB)); // still listed from the scan before
        QVERIFY(log.has(QStringLiteral("Discovery state reset (target-device-changed)"), QtInfoMsg));
        // kIdA's disconnect, caused by the switch, arrives only here; by then kIdB is current, so
        // that report is stale.
        rig.scheduler.runPending();
        // The old link's report is stale: logged, nothing else.
        QCOMPARE(log.count(QStringLiteral("Ignoring didDisconnect for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        rig.scheduler.advance(0.5);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(s.connectedToPeripheral->identifier(), kIdB);
        QCOMPARE(s.selectedDeviceName(), QStringLiteral("V2-0388"));
        // Both the current and the previous selection now follow the new recorder.
        QCOMPARE(s.prevSelectedDeviceName(), QStringLiteral("V2-0388"));
        QVERIFY(!rig.central.recorder(kIdA)->isConnected());
        QVERIFY(rig.central.recorder(kIdB)->isConnected());
    }

    void disconnectWithAdapterOffWaitsForPowerOn()
    {
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        // The adapter goes off while connected; clear() makes the scan check below see only calls
        // after the switch-off.
        rig.central.setState(ble::ManagerState::PoweredOff);
        rig.central.clear();
        s.centralDidDisconnect(p, std::nullopt);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::disconnected);
        // While the adapter is off, no reconnect is armed and no scan is started; the disconnected
        // status holds.
        QVERIFY(!s.reconnectWorkItem.isArmed());
        QVERIFY(!rig.central.calls.contains(QStringLiteral("scan")));
        // Powering on again starts the scan by itself, without any new report.
        rig.central.setState(ble::ManagerState::PoweredOn);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
    }

    void disconnectTearsDownTheSession()
    {
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        const auto command = makeCharacteristic(kCommandUuid, p);
        // Every piece of session state is filled in, so the checks below can show which of them
        // the disconnect clears.
        s.QOR_WritePeripheral = p;
        s.QOR_ReadPeripheral = p;
        s.DevInfoPeripheral = p;
        s.sendCommandChar = command;
        s.qor7RawChar = makeCharacteristic("326B4A0E-9B21-0A9E-B649-C3646A7B894F", p);
        s.discoveredServiceUUIDs.insert(ble::BleUuid::from16(0x180F));
        s.setDeviceTransport(DeviceTransport::legacyQor);
        s.setSclRecieved(true);
        s.setRecording(true);

        // A single disconnect report of the current peripheral runs the whole teardown.
        s.centralDidDisconnect(p, std::nullopt);
        QVERIFY(!s.connectedToPeripheral);
        QVERIFY(!s.QOR_WritePeripheral);
        QVERIFY(!s.QOR_ReadPeripheral);
        QVERIFY(!s.DevInfoPeripheral);
        QVERIFY(!s.qor7RawChar);
        QCOMPARE(s.sendCommandChar, command); // stays until the next connection resets it
        QVERIFY(s.discoveredServiceUUIDs.isEmpty());
        QCOMPARE(s.deviceTransport(), DeviceTransport::unknown);
        QVERIFY(!s.sclRecieved());
        QVERIFY(s.recording()); // unchanged
        QVERIFY(!s.idleDisconnectWorkItem.isArmed());
        QVERIFY(!s.connectionTimeoutWorkItem.isArmed());

        // The old reference is harmless: without the write peripheral nothing is sent.
        rig.central.clear();
        // With the write peripheral cleared, sendCommand answers missingPeripheral and no write
        // reaches the fake central.
        QCOMPARE(s.sendCommand(QStringLiteral("r")), CommandRouteResult::missingPeripheral);
        QVERIFY(rig.central.writes.isEmpty());
    }

    void oldCharacteristicsAreRefusedAfterADisconnect()
    {
        ConnectedSimRig rig;
        BluetoothService &s = *rig.service;
        const ble::PeripheralPtr p = rig.central.peripheral(kIdA);
        // Take the command characteristic of this connection by hand.
        rig.scheduler.advance(0.2);
        ble::ServicePtr writeService;
        for (const auto &svc : p->services)
            if (svc->uuid == ble::BleUuid::of("60462F12-9543-9999-12C8-58B459A2712D"))
                writeService = svc;
        QVERIFY(writeService);
        // Characteristic discovery is started by hand for the write service; the following 0.2 s
        // delivers its result.
        rig.central.discoverCharacteristics(p, writeService, std::nullopt);
        rig.scheduler.advance(0.2);
        ble::CharacteristicPtr command;
        for (const auto &c : writeService->characteristics)
            if (c->uuid == ble::BleUuid::of(kCommandUuid))
                command = c;
        QVERIFY(command);
        s.sendCommandChar = command;
        s.QOR_WritePeripheral = p;

        // After the drop, sendCommandChar still holds the old characteristic, as the check after
        // it shows.
        rig.rec->dropLink();
        rig.scheduler.runPending();
        QCOMPARE(s.sendCommandChar, command);

        // Every use of the old reference is refused and answered at most with an error report,
        // which the service ignores as stale.
        // Discovery reads every characteristic once, and the recorder refuses reads of its
        // write-only ones: count the refusals of the old command reference only.
        auto refusedOnCommand = [&] {
            int n = 0;
            for (const auto &e : rig.central.callLog())
                n += e.call == QLatin1String("refused") && e.characteristic == command->uuid;
            return n;
        };
        const int refusedBefore = refusedOnCommand();
        rig.central.writeValue(p, command, QByteArrayLiteral("Q"));
        rig.central.readValue(p, command);
        rig.central.setNotifyValue(p, true, command);
        rig.scheduler.runPending();
        // Three refusals: one for the write, one for the read, and one for the notify request.
        QCOMPARE(refusedOnCommand(), refusedBefore + 3);

        // Reconnected, the old reference still belongs to the old link.
        rig.scheduler.advance(2.0);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        rig.central.writeValue(p, command, QByteArrayLiteral("Q"));
        rig.scheduler.runPending();
        // One more refusal: a reference from the earlier link is refused on the new link too. The
        // recorder is still powered on, so the "Q" write had no effect.
        QCOMPARE(refusedOnCommand(), refusedBefore + 4);
        QVERIFY(rig.rec->isPoweredOn());
    }

    void idleShutdown_data()
    {
        // The expected shutdown letter depends on the transport: "Q" for legacyQor and for
        // unknown, "s" for qor7Stream.
        QTest::addColumn<DeviceTransport>("transport");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("legacy") << DeviceTransport::legacyQor << QByteArray("Q");
        QTest::newRow("unknown") << DeviceTransport::unknown << QByteArray("Q");
        QTest::newRow("qor7") << DeviceTransport::qor7Stream << QByteArray("s");
    }
    void idleShutdown()
    {
        QFETCH(DeviceTransport, transport);
        QFETCH(QByteArray, command);
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        const auto commandChar = makeCharacteristic(kCommandUuid, p);
        s.QOR_WritePeripheral = p;
        s.sendCommandChar = commandChar;
        // One characteristic serves both command paths, so the final checks fix the letter sent
        // and where it goes, whichever path the transport selects.
        s.qor7ControlChar = commandChar;
        s.setDeviceTransport(transport);
        rig.central.clear();
        // The idle timer armed at connect fires 600 s later: nothing at 599.9 s, and exactly one
        // write after another 0.1 s.
        rig.scheduler.advance(599.9);
        QVERIFY(rig.central.writes.isEmpty());
        rig.scheduler.advance(0.1);
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(rig.central.writes.first().value, command);
        QCOMPARE(rig.central.writes.first().characteristic, commandChar);
    }

    void noIdleShutdownWhileRecording()
    {
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        s.QOR_WritePeripheral = p;
        s.sendCommandChar = makeCharacteristic(kCommandUuid, p);
        // Recording spans the 600 s idle deadline. The 1200 s after recording stops show that
        // stopping it does not start a new idle period in the same connection.
        s.setRecording(true);
        rig.scheduler.advance(600);
        s.setRecording(false);
        rig.scheduler.advance(1200); // not re-armed in this connection
        for (const auto &w : rig.central.writes)
            QVERIFY(w.value != "Q");
    }

    void simulatedRecorderIsSwitchedOffWhenIdle()
    {
        ConnectedSimRig rig;
        BluetoothService &s = *rig.service;
        // Until the GATT handling fills them in, the command path is set by hand.
        const ble::PeripheralPtr p = rig.central.peripheral(kIdA);
        // Discovery first needs 0.2 s to list the services; the characteristics of the write
        // service then need another 0.2 s.
        rig.scheduler.advance(0.2);
        for (const auto &svc : p->services)
            if (svc->uuid == ble::BleUuid::of("60462F12-9543-9999-12C8-58B459A2712D"))
                rig.central.discoverCharacteristics(p, svc, std::nullopt);
        rig.scheduler.advance(0.2);
        for (const auto &svc : p->services)
            for (const auto &c : svc->characteristics)
                if (c->uuid == ble::BleUuid::of(kCommandUuid))
                    s.sendCommandChar = c;
        s.QOR_WritePeripheral = p;
        QVERIFY(s.sendCommandChar);
        // Connect happened about 0.4 s before this advance, so 600 s passes the idle deadline.
        rig.scheduler.advance(600);
        // Discovery's skin-conductance probe also used the command characteristic; the power-off
        // letter goes out once, last.
        const QList<QByteArray> commands = rig.central.writes(kIdA, ble::BleUuid::of(kCommandUuid));
        QCOMPARE(commands.count(QByteArray("Q")), 1);
        QCOMPARE(commands.last(), QByteArray("Q"));
    }

    // --- picking again, stale reports

    void pickingTheConnectingDeviceAgainChangesNothing()
    {
        LogCapture log;
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        // A reconnect armed with a 5 s no-op shows whether connectToPeripheral disarms it.
        s.reconnectWorkItem.arm(5, [] {});
        s.setDiscoveryStatusMessage(QStringLiteral("note"));
        rig.central.clear();
        log.clear();
        // Picking the peripheral that is already current disarms the reconnect and idle timers and
        // clears the status message. It makes no central call, logs no "Connecting" line and
        // leaves the status connected.
        s.connectToPeripheral(p, p->name);
        QVERIFY(!s.reconnectWorkItem.isArmed());
        QVERIFY(!s.idleDisconnectWorkItem.isArmed());
        QCOMPARE(s.discoveryStatusMessage(), std::nullopt);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QVERIFY(rig.central.calls.isEmpty());
        QVERIFY(!log.has(QStringLiteral("Connecting to V2-0417 [%1]").arg(kIdA)));
    }

    void reconnectingToTheSameTargetSkipsTheTargetReset()
    {
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto p = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        rig.connectAndReport(p);
        // The recorder drops and is connected again under the same name, so the target is
        // unchanged and the stream generation stays as it was.
        s.centralDidDisconnect(p, std::nullopt);
        const std::uint64_t generation = s.streamProcessingGeneration;
        s.connectToPeripheral(p, p->name);
        QCOMPARE(s.streamProcessingGeneration, generation);
        // Another recorder under another name is a new target.
        const auto q = makePeripheral(kIdB, QStringLiteral("V2-0388"));
        // Another name is selected before the connect, so the connect counts as a new target: the
        // generation rises by one and the previous name and identifier follow it.
        s.setSelectedDeviceName(q->name);
        s.connectToPeripheral(q, q->name);
        QCOMPARE(s.streamProcessingGeneration, generation + 1);
        QCOMPARE(s.prevSelectedDeviceName(), QStringLiteral("V2-0388"));
        QCOMPARE(s.selectedDeviceIdentifier(), kIdB);
    }

    void lateConnectOfTheOldPeripheralIsCancelled()
    {
        LogCapture log;
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto a = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        const auto b = makePeripheral(kIdB, QStringLiteral("V2-0388"));
        s.connectToPeripheral(a, a->name);
        // Starting a connect to b while a's connect is still pending cancels a; the fake records
        // that cancel as "cancel " followed by the identifier.
        s.connectToPeripheral(b, b->name);
        QVERIFY(rig.central.calls.contains(QStringLiteral("cancel ") + kIdA));
        rig.central.clear();

        // a's late connect is logged, cancelled again, and changes neither the status nor the
        // current peripheral.
        s.centralDidConnect(a);
        QCOMPARE(log.count(QStringLiteral("Ignoring didConnect for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(rig.central.calls, QStringList{QStringLiteral("cancel ") + kIdA});
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        QCOMPARE(s.connectedToPeripheral, b);

        // The old peripheral's failure is stale too, but it ends the new connection's time-out.
        s.centralDidFailToConnect(a, std::nullopt);
        QCOMPARE(log.count(QStringLiteral("Ignoring didFailToConnect for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connecting);
        QVERIFY(!s.connectionTimeoutWorkItem.isArmed());
        s.centralDidDisconnect(a, std::nullopt);
        QCOMPARE(log.count(QStringLiteral("Ignoring didDisconnect for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(s.connectedToPeripheral, b);

        // b's own report is still taken, so rejecting a's report did not disturb b's connect.
        b->state = ble::PeripheralState::Connected;
        s.centralDidConnect(b);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
    }

    void lateConnectWithNoCurrentPeripheralIsCancelled()
    {
        FakeRig rig;
        const auto a = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        // With nothing current, a connect report is cancelled and the service keeps scanning.
        rig.s().centralDidConnect(a);
        QCOMPARE(rig.central.calls, QStringList{QStringLiteral("cancel ") + kIdA});
        QCOMPARE(rig.s().peripheralStatus(), ConnectionStatus::scanning);
    }

    void reportsWithNoCurrentPeripheralAreHandledAsCurrent()
    {
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto a = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        QSignalSpy statuses(&s, &BluetoothService::peripheralStatusChanged);
        rig.central.stopScan(); // as a connect request would have
        // With no current peripheral the failure is handled as the current one's: an error status,
        // then scanning again.
        s.centralDidFailToConnect(a, std::nullopt);
        QCOMPARE(statuses.count(), 2); // error, then scanning again
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
        rig.central.stopScan();
        // The disconnect is handled the same way: the status changes to disconnected, then a new
        // scan starts.
        s.centralDidDisconnect(a, std::nullopt);
        QCOMPARE(statuses.count(), 4); // disconnected, then a new scan
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning);
    }

    void stalePeripheralReportsAreIgnored()
    {
        LogCapture log;
        FakeRig rig;
        BluetoothService &s = rig.s();
        const auto a = makePeripheral(kIdA, QStringLiteral("V2-0417"));
        const auto b = makePeripheral(kIdB, QStringLiteral("V2-0388"));
        QVERIFY(!s.isCurrentPeripheral(a)); // nothing is current
        rig.connectAndReport(b);
        QVERIFY(s.isCurrentPeripheral(b));
        // Matching is by identifier: a peripheral built with kIdB and no name still counts as
        // current.
        QVERIFY(s.isCurrentPeripheral(makePeripheral(kIdB))); // by identifier
        QVERIFY(!s.isCurrentPeripheral(a));
        QVERIFY(!s.isCurrentPeripheral(nullptr));

        const auto characteristic = makeCharacteristic(kCommandUuid, a);
        auto service = std::make_shared<ble::BleService>();
        service->uuid = ble::BleUuid::from16(0x180F);
        service->characteristics = {characteristic};
        // Each of a's reports is dropped before it touches any state.
        s.peripheralDidDiscoverServices(a, std::nullopt);
        s.peripheralDidDiscoverCharacteristics(a, service, std::nullopt);
        s.peripheralDidUpdateValue(a, characteristic, QByteArrayLiteral("\x01"), std::nullopt);
        const double rssiBefore = s.rssi();
        // An RSSI report from a stale peripheral leaves the value alone and logs nothing about
        // RSSI, as the loop below checks.
        s.peripheralDidReadRssi(a, -40, std::nullopt);
        QCOMPARE(log.count(QStringLiteral("Ignoring services for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(log.count(QStringLiteral("Ignoring characteristics for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(log.count(QStringLiteral("Ignoring value update for stale peripheral %1").arg(kIdA), QtDebugMsg), 1);
        QCOMPARE(s.rssi(), rssiBefore);
        QVERIFY(s.discoveredServiceUUIDs.isEmpty());
        QVERIFY(s.discoveredCharacteristicUUIDs.isEmpty());
        for (const auto &line : log.lines())
            QVERIFY2(!line.text.contains(QLatin1String("RSSI"), Qt::CaseInsensitive), qPrintable(line.text));

        // After a disconnect every peripheral report is stale.
        s.centralDidDisconnect(b, std::nullopt);
        s.peripheralDidDiscoverServices(b, std::nullopt);
        QCOMPARE(log.count(QStringLiteral("Ignoring services for stale peripheral %1").arg(kIdB), QtDebugMsg), 1);
    }

    // --- state restoration

    void restorationAdoptsAConnectedRecorder()
    {
        LogCapture log;
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // A restorable state that names kIdA makes start() adopt that recorder as the current
        // peripheral.
        rig.central.setRestorableState({kIdA}, {});
        BluetoothService &s = rig.start();
        // Adopted while already connected: services are discovered once, and no scan, timer or
        // "Connecting" line follows.
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QVERIFY(s.connectedToPeripheral);
        QCOMPARE(s.connectedToPeripheral->identifier(), kIdA);
        QCOMPARE(rig.central.calls(QStringLiteral("discoverServices")).size(), 1);
        // Powered on while connected: no scan; no time-out, idle shutdown or session reset.
        QVERIFY(rig.central.calls(QStringLiteral("scan")).isEmpty());
        QVERIFY(!s.connectionTimeoutWorkItem.isArmed());
        QVERIFY(!s.idleDisconnectWorkItem.isArmed());
        QVERIFY(!log.has(QStringLiteral("Connecting to V2-0417 [%1]").arg(kIdA)));

        // A later loss is handled like any other.
        rig.central.recorder(kIdA)->dropLink();
        rig.scheduler.runPending();
        // Nothing was remembered, so the loss leads to a scan rather than a reconnect.
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning); // nothing remembered: scan
    }

    void restorationOfAnUnreachableRecorder()
    {
        SimulatedServiceRig rig;
        auto &rec = rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // Out of range, the restored recorder becomes current but never connects, so discovery
        // scanning runs and no services are asked for.
        rec.setInRange(false);
        rig.central.setRestorableState({kIdA}, {});
        BluetoothService &s = rig.start();
        QVERIFY(s.connectedToPeripheral);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::scanning); // not connected: discovery runs
        QVERIFY(rig.central.calls(QStringLiteral("discoverServices")).isEmpty());
    }

    // --- the remembered recorder's storage

    void rememberedDeviceStorage_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedIdentifier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("identifier");
        // Both stored strings are trimmed, and empty or blank values read back as the name "none"
        // and no identifier. For example, " V2-0417\n" becomes "V2-0417".
        QTest::newRow("plain") << "V2-0417" << kIdA << "V2-0417" << QVariant(kIdA);
        QTest::newRow("white space") << " V2-0417\n" << "\t" + kIdA + " " << "V2-0417" << QVariant(kIdA);
        QTest::newRow("empty") << "" << "" << "none" << QVariant();
        QTest::newRow("blank") << " \n " << "  " << "none" << QVariant();
    }
    void rememberedDeviceStorage()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, storedIdentifier);
        QFETCH(QString, name);
        QFETCH(QVariant, identifier);
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.loadRememberedDevice(storedName, storedIdentifier);
        QCOMPARE(s.selectedDeviceName(), name);
        QCOMPARE(s.selectedDeviceIdentifierQml(), identifier);
        // The stored form converts back the same way. A missing identifier is stored as an empty
        // string, and a missing name is stored as "none".
        QCOMPARE(BluetoothService::storedSelectedDeviceName(s.selectedDeviceName()), name);
        QCOMPARE(BluetoothService::storedSelectedDeviceIdentifier(s.selectedDeviceIdentifier()),
                 identifier.isValid() ? identifier.toString() : QString());
        QCOMPARE(BluetoothService::storedSelectedDeviceName(std::nullopt), QStringLiteral("none"));
    }

    // --- lifetime

    void nothingOutlivesTheService()
    {
        SimulatedServiceRig rig;
        auto &rec = rig.central.addRecorder(SimulatedServiceRig::recorder(kIdA, QStringLiteral("V2-0417")));
        // kIdA never answers, while kIdB connects, drops and leaves a reconnect pending.
        rec.linkScript().outcome = ConnectOutcome::NeverAnswer;
        rig.central.addRecorder(SimulatedServiceRig::recorder(kIdB, QStringLiteral("V2-0388")));
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5);
        s.connectToDevice(kIdB);
        rig.scheduler.advance(0.5);
        rig.central.recorder(kIdB)->dropLink(); // a reconnect attempt is pending
        rig.scheduler.runPending();
        QVERIFY(s.reconnectWorkItem.isArmed());
        // The service is destroyed while its reconnect is armed. 700 s is past the 12 s time-out,
        // the 600 s idle deadline and every back-off delay, so any leftover item would run. The
        // central must also no longer point at a delegate.
        rig.service.reset();
        rig.scheduler.advance(700); // no item of the service runs (it would crash)
        QVERIFY(!rig.central.delegate());
    }
};

// QTEST_GUILESS_MAIN runs the slots with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
