/*
 * Unit tests for BluetoothService, each built on a fresh ServiceRig whose fake scheduler, BLE
 * central, preferences, app state and keep-awake objects the tests drive and inspect, so no state
 * carries from one slot to the next. They pin the defaults of a new service and the setter
 * notification rules: equal scalars stay quiet, while lists, vitals and signal tables notify on
 * every write. They also cover how livedata and the app's active state together suspend or resume
 * the render timer and hold a keep-awake. The remaining tests cover capability-gated
 * characteristic writes, per-device preference storage, the session-number step on recording stop,
 * and teardown leaving no armed scheduler work.
 */
#include "ServiceRig.h"
#include "EdaLiveSummary.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {
// Characteristic identifiers handed to makeCharacteristic; the assertions compare the resulting
// characteristic objects, never these strings.
const char *kPhaseUuid = "6C3A659E-897E-45E1-B016-007107C96DF7";
const char *kSessionUuid = "6E3A659E-897E-45E1-B016-007107C96DF7";
} // namespace

class TestBluetoothService : public QObject
{
    Q_OBJECT
private slots:
    // Pins the observable defaults of a freshly built service in one place, so a changed initial
    // value fails here first.
    void freshObjectHasItsInitialValues()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;

        QCOMPARE(s.peripheralStatus(), ConnectionStatus::disconnected);
        QCOMPARE(s.selectedDeviceName(), std::optional<QString>(QStringLiteral("none")));
        QCOMPARE(s.prevSelectedDeviceName(), std::optional<QString>(QStringLiteral("none")));
        QVERIFY(!s.selectedDeviceIdentifier());
        QCOMPARE(s.BatteryPercentValue(), 200);
        QCOMPARE(s.heartRate(), -100.0f);
        QCOMPARE(int(s.respirationPhase()), 45);
        QCOMPARE(s.rssi(), 100.0);
        QVERIFY(s.viewProcessedActive());
        QVERIFY(s.appIsActive);
        QCOMPARE(s.manufactureName(), QStringLiteral("Zarivor Eduru Company"));
        QCOMPARE(s.firmwareRevision(), QStringLiteral("Zuzaduz"));
        QCOMPARE(s.ModelName(), QStringLiteral("ZureRivev"));
        // The initial device time is the rig clock plus 10'000'000'000 seconds (about 317 years
        // ahead); exact equality holds only because the fake clock has not moved since
        // construction.
        QCOMPARE(s.deviceTime(), rig.scheduler.now().addSecs(10'000'000'000LL));
        QCOMPARE(s.deviceProfile(), DeviceProfile::unknown);
        QCOMPARE(s.deviceTransport(), DeviceTransport::unknown);
        QCOMPARE(s.deviceCapabilities(), DeviceCapabilities{});
        QVERIFY(!s.recording());
        QVERIFY(!s.livedata());
        QVERIFY(!s.qor7Vitals());
        QVERIFY(s.PeripheralsNames().empty());
        QCOMPARE(s.plotSelection().size(), 23);
        QCOMPARE(s.plotSelectionSlow().size(), 7);
        // Both cooldown dates start over a thousand years back, so any comparison against now
        // finds them long expired.
        QVERIFY(s.scanRecoveryCooldownUntil < rig.scheduler.now().addYears(-1000));
        QVERIFY(s.lastLowBatteryNotificationDate < rig.scheduler.now().addYears(-1000));
        QCOMPARE(BluetoothService::scanRecoveryTimeoutSeconds, 8.0);
        QCOMPARE(BluetoothService::scanRecoveryCooldownSeconds, 20.0);
        QCOMPARE(BluetoothService::lowLevelNotificationCooldown, 300.0);
        // Exact equality again relies on the fake monotonic clock standing still between
        // construction and this check.
        QCOMPARE(s.lastSnapshotPublishTime, rig.scheduler.monotonicSeconds());
        QCOMPARE(s.chartSnapshot(), ChartRenderSnapshot::empty()); // until the render loop publishes
        QCOMPARE(s.edaLiveSummary(), EdaLiveSummary::empty());

        // Preferences fall back to their defaults and nothing is written at creation.
        QVERIFY(s.bleFullSpeedMode());
        // Reading a preference returns its default without storing it, which the following
        // contains() check proves for bleFullSpeedMode.
        QVERIFY(!s.showAllDiscoveredDevices());
        QVERIFY(!rig.preferences.contains(QStringLiteral("bleFullSpeedMode")));

        // Queues, central and render timer.
        QCOMPARE(s.parserQueue.label(), QStringLiteral("org.qorview.qor.ble.parser"));
        QCOMPARE(s.snapshotQueue.label(), QStringLiteral("org.qorview.qor.chart.snapshot"));
        QCOMPARE(s.centralManager(), &rig.central);
        // The service registers itself as the central's delegate at construction; the static_cast
        // yields the delegate base subobject, whose address can differ from the BluetoothService
        // address under multiple inheritance.
        QCOMPARE(rig.central.delegate(), static_cast<ble::BleCentralDelegate *>(&s));
        QCOMPARE(rig.central.restorationIdentifier(), QStringLiteral("org.qorview.qor.central"));
        QVERIFY(s.renderTimer);
        // The render timer is created suspended and both its own state and the service's
        // renderTimerSuspended flag must agree; noCentralTrafficBeforePowerOn relies on this to
        // find nothing scheduled.
        QVERIFY(s.renderTimer->isSuspended());
        QVERIFY(s.renderTimerSuspended);
    }

    // Sixty seconds of fake time with the central never reporting powered on, then a powered-off
    // state, must produce no call on the central and no armed scheduler entry.
    void noCentralTrafficBeforePowerOn()
    {
        ServiceRig rig;
        rig.scheduler.advance(30.0);
        rig.central.setState(ble::ManagerState::PoweredOff);
        rig.scheduler.advance(30.0);
        // On failure the recorded central calls are printed, joined by commas.
        QVERIFY2(rig.central.calls.isEmpty(), qPrintable(rig.central.calls.join(", ")));
        QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0)); // the suspended timer arms nothing
    }

    // Optional text properties reach the meta-object layer as an invalid QVariant when empty and
    // as a string otherwise; writing an empty QVariant maps back to nullopt, and enums read as
    // their names.
    void qmlSeesOptionalTextsAsUndefinedOrText()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        QVERIFY(!s.property("PP_ID").isValid());
        QVERIFY(s.setProperty("PP_ID", QStringLiteral("P-12")));
        QCOMPARE(s.PP_ID(), std::optional<QString>(QStringLiteral("P-12")));
        QVERIFY(s.setProperty("PP_ID", QVariant()));
        QVERIFY(!s.PP_ID());
        QCOMPARE(s.property("peripheralStatus").toString(), QStringLiteral("disconnected"));
        QCOMPARE(s.property("deviceTransport").toString(), QStringLiteral("unknown"));
        QCOMPARE(s.property("selectedDeviceName").toString(), QStringLiteral("none"));
        // respirationPhase is held in a narrow unsigned type, so the test compares it through int.
        QCOMPARE(s.property("respirationPhase").toInt(), 45);
    }

    // Scalar and optional setters notify only on a real change (two emits for A1, A1, nullopt,
    // nullopt), whereas graph lists, qor7Vitals and the peripheral name list notify on every
    // write, even of an equal or already-empty value.
    void equalValuesDoNotNotifyListsAlwaysDo()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;

        QSignalSpy ppId(&s, &BluetoothService::PP_IDChanged);
        s.setPP_ID(QStringLiteral("A1"));
        s.setPP_ID(QStringLiteral("A1"));
        QCOMPARE(ppId.count(), 1);
        s.setPP_ID(std::nullopt);
        s.setPP_ID(std::nullopt);
        QCOMPARE(ppId.count(), 2);

        QSignalSpy graph(&s, &BluetoothService::graphDataAChanged);
        s.setGraphDataA({});
        s.setGraphDataA({});
        QCOMPARE(graph.count(), 2);
        // editGraphDataA mutates the stored deque in place through the callback and then emits
        // exactly once.
        s.editGraphDataA([](std::deque<A_block> &list) { list.push_back(A_block{}); });
        QCOMPARE(graph.count(), 3);
        QCOMPARE(s.graphDataA().size(), std::size_t(1));

        QSignalSpy vitals(&s, &BluetoothService::qor7VitalsChanged);
        s.setQor7Vitals(std::nullopt);
        QCOMPARE(vitals.count(), 1);

        QSignalSpy names(&s, &BluetoothService::PeripheralsNamesChanged);
        s.setPeripheralsNames({});
        QCOMPARE(names.count(), 1);

        QSignalSpy caps(&s, &BluetoothService::deviceCapabilitiesChanged);
        DeviceCapabilities c;
        // A default-constructed capability set equals the initial one, so no notification.
        s.setDeviceCapabilities(c);
        QCOMPARE(caps.count(), 0);
        c.supportsQor7Streaming = true; // the last flag counts too
        s.setDeviceCapabilities(c);
        QCOMPARE(caps.count(), 1);
    }

    // rssi is stored as a double, so the int -61 and -61.0 compare equal and only the first of
    // them notifies; writing the initial 100.0 notifies nothing.
    void rssiComparesTheNumber()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        QSignalSpy spy(&s, &BluetoothService::rssiChanged);
        s.setRssi(100.0); // the same number as the initial one
        QCOMPARE(spy.count(), 0);
        s.setRssi(-61);
        s.setRssi(-61.0);
        QCOMPARE(spy.count(), 1);
    }

    // The characteristic setter compares pointers, not contents: b carries the same UUID as a but
    // is a separate object, so it notifies.
    void looseElectrodeCharacteristicComparesByIdentity()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        QSignalSpy spy(&s, &BluetoothService::LooseElectrodeDetectionCharChanged);
        auto a = makeCharacteristic("6A3A659E-897E-45E1-B016-007107C96DF7");
        auto b = makeCharacteristic("6A3A659E-897E-45E1-B016-007107C96DF7"); // equal contents, other object
        s.setLooseElectrodeDetectionChar(a);
        s.setLooseElectrodeDetectionChar(a);
        QCOMPARE(spy.count(), 1);
        s.setLooseElectrodeDetectionChar(b);
        QCOMPARE(spy.count(), 2);
    }

    // The first argument picks the table (true for plotSelection, false for plotSelectionSlow);
    // either table notifies on every edit, even when the row already has the requested visibility.
    void signalTableEditsAlwaysNotify()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        QSignalSpy fast(&s, &BluetoothService::plotSelectionChanged);
        QSignalSpy slow(&s, &BluetoothService::plotSelectionSlowChanged);
        s.setSignalVisible(true, QStringLiteral("ECG1"), true); // already visible
        QCOMPARE(fast.count(), 1);
        s.setSignalVisible(false, QStringLiteral("SCL"), true);
        QCOMPARE(slow.count(), 1);
        QVERIFY(s.plotSelectionSlow().isVisible(QStringLiteral("SCL")));
        QVERIFY(!s.plotSelection().isVisible(QStringLiteral("SCL"))); // separate rows
    }

    // While the app is inactive, turning livedata on takes the live-data keep-awake hold but
    // leaves the timer suspended; later app-state changes resume or suspend it through the
    // service's own subscription.
    void livedataWhileInactiveLeavesTheTimerSuspended()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        rig.appState.setActive(false);
        QVERIFY(!s.appIsActive);
        s.setLivedata(true);
        QVERIFY(s.renderTimer->isSuspended());
        QVERIFY(s.renderTimerSuspended);
        QVERIFY(rig.keepAwake.isHeld(BluetoothService::liveDataAwakeHolder()));

        // Becoming active resumes it; resigning suspends it again.
        rig.appState.setActive(true);
        QVERIFY(!s.renderTimer->isSuspended());
        QVERIFY(!s.renderTimerSuspended);
        rig.appState.setActive(false);
        QVERIFY(s.renderTimer->isSuspended());
        QVERIFY(s.renderTimerSuspended);
    }

    // Setting appIsActive directly bypasses the app-state handler, so only the livedata observer
    // can resume the timer here.
    void rewritingLivedataTrueStillResumes()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        rig.appState.setActive(false);
        s.setLivedata(true);
        QVERIFY(s.renderTimerSuspended);
        // The app counts as active again without its handler having resumed the timer.
        s.appIsActive = true;
        QSignalSpy spy(&s, &BluetoothService::livedataChanged);
        // An unchanged write still runs the observer: it resumes the timer even though no
        // livedataChanged is emitted.
        s.setLivedata(true);
        QCOMPARE(spy.count(), 0); // unchanged value: no notification, but the observer ran
        QVERIFY(!s.renderTimer->isSuspended());
        QVERIFY(!s.renderTimerSuspended);
    }

    // Turning livedata off cancels the armed tick, and a second off must leave the suspended timer
    // and the flag as they were, without releasing anything twice.
    void livedataOffTwiceSuspendsOnce()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.setLivedata(true);
        QVERIFY(!s.renderTimer->isSuspended());
        QVERIFY(rig.scheduler.pendingCount() > 0); // the running timer has its next tick armed
        s.setLivedata(false);
        QVERIFY(s.renderTimer->isSuspended());
        QVERIFY(s.renderTimerSuspended);
        // Zero pending entries shows that suspension disarms the next tick rather than letting it
        // fire once more.
        QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0));
        s.setLivedata(false);
        QVERIFY(s.renderTimer->isSuspended());
        QVERIFY(s.renderTimerSuspended);
        QVERIFY(!rig.keepAwake.isHeld(BluetoothService::liveDataAwakeHolder()));
    }

    // Keep-awake holds are keyed by holder name; the service releases only its own
    // liveDataAwakeHolder, so the other "timedMeasurement" hold keeps the device awake.
    void livedataReleasesOnlyItsOwnAwakeHold()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        rig.keepAwake.setHeld(QStringLiteral("timedMeasurement"), true);
        s.setLivedata(true);
        s.setLivedata(false);
        QVERIFY(rig.keepAwake.isAwake());
        rig.keepAwake.setHeld(QStringLiteral("timedMeasurement"), false);
        s.setLivedata(true);
        // A repeated release of the other holder must not drop the live-data hold taken just
        // before.
        rig.keepAwake.setHeld(QStringLiteral("timedMeasurement"), false);
        QVERIFY(rig.keepAwake.isAwake());
    }

    // With supportsRespPhaseWrite set, the phase is written as decimal text to PP_Phase on
    // QOR_ReadPeripheral, once for two equal values.
    void respirationPhaseWritesOnceThroughTheGatedWriter()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        auto device = makePeripheral(QStringLiteral("dev-1"));
        s.QOR_ReadPeripheral = device;
        s.PP_Phase = makeCharacteristic(kPhaseUuid, device);
        DeviceCapabilities caps;
        caps.supportsRespPhaseWrite = true;
        s.setDeviceCapabilities(caps);

        s.setRespirationPhase(50);
        s.setRespirationPhase(50);
        QCOMPARE(rig.central.writes.size(), 1);
        // The payload is the two ASCII digits "50", not a single byte holding 50.
        QCOMPARE(rig.central.writes[0].value, QByteArray("50"));
        QCOMPARE(rig.central.writes[0].characteristic, s.PP_Phase);
        QCOMPARE(rig.central.writes[0].peripheral, device);

        // Without the capability the writer refuses; the value is stored all the same.
        s.setDeviceCapabilities(DeviceCapabilities{});
        // ignoreMessage both silences and requires the critical log; if the writer logs nothing,
        // the test fails.
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: unsupported capability");
        // The rejection happens after the value is stored, so respirationPhase still becomes 7
        // with no new write.
        s.setRespirationPhase(7);
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(int(s.respirationPhase()), 7);
    }

    // Gated writers check in order capability, then peripheral, then characteristic, and return
    // the first failing reason; writeCommandData has no capability gate and fails straight on the
    // missing peripheral.
    void gatedWritersCheckCapabilityThenPeripheralThenCharacteristic()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        auto device = makePeripheral(QStringLiteral("dev-1"));
        auto ch = makeCharacteristic("773A659E-897E-45E1-B016-007107C96DF7", device);
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: unsupported capability");
        QCOMPARE(s.writeDataIfRunningStatesSupported("x", {}, {}), CommandRouteResult::unsupportedCapability);
        DeviceCapabilities caps;
        caps.supportsRunningStates = true;
        s.setDeviceCapabilities(caps);
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing peripheral");
        QCOMPARE(s.writeDataIfRunningStatesSupported("x", {}, {}), CommandRouteResult::missingPeripheral);
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing characteristic");
        QCOMPARE(s.writeDataIfRunningStatesSupported("x", device, {}), CommandRouteResult::missingCharacteristic);
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: unsupported capability");
        // Only supportsRunningStates is set, so the legacy block streaming writer refuses even
        // with a peripheral and characteristic present.
        QCOMPARE(s.writeDataIfLegacyBlockStreamingSupported("At", device, ch), CommandRouteResult::unsupportedCapability);
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing peripheral");
        QCOMPARE(s.writeCommandData("s", {}, ch), CommandRouteResult::missingPeripheral);
        QVERIFY(rig.central.writes.isEmpty());
        // With every check passing the raw byte 0x06 goes to the central unchanged.
        QCOMPARE(s.writeDataIfRunningStatesSupported(QByteArray(1, '\x06'), device, ch), CommandRouteResult::sent);
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(rig.central.writes[0].value, QByteArray(1, '\x06'));
    }

    // The flag lives in preferences under "hwScl_" followed by the selected identifier (AAAA-1
    // gives hwScl_AAAA-1); without an identifier the write is dropped and reads give false, and a
    // false write never clears a stored true.
    void hardwareSclRememberedNeedsAnIdentifier()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        QVERIFY(!s.hardwareSclRemembered());
        s.setHardwareSclRemembered(true); // no identifier: ignored
        QVERIFY(!s.hardwareSclRemembered());
        QVERIFY(!rig.preferences.contains(QStringLiteral("hwScl_")));

        s.setSelectedDeviceIdentifier(QStringLiteral("AAAA-1"));
        QVERIFY(!s.hardwareSclRemembered());
        s.setHardwareSclRemembered(true);
        QVERIFY(s.hardwareSclRemembered());
        QVERIFY(rig.preferences.boolValue(QStringLiteral("hwScl_AAAA-1"), false));

        s.setHardwareSclRemembered(false); // only true is ever stored
        QVERIFY(s.hardwareSclRemembered());

        s.setSelectedDeviceIdentifier(QStringLiteral("BBBB-2"));
        QVERIFY(!s.hardwareSclRemembered()); // per device
        s.setSelectedDeviceIdentifier(QStringLiteral("AAAA-1"));
        QVERIFY(s.hardwareSclRemembered());
        s.setSelectedDeviceIdentifier(std::nullopt);
        QVERIFY(!s.hardwareSclRemembered());
    }

    // Rows for the session-number step on recording stop: the text is read as a signed 64-bit
    // decimal with an optional leading plus ("-3" becomes "-2"); a parse failure (letters, a bare
    // sign, a leading blank, empty, null, out of range) gives "1", and so does the largest 64-bit
    // value, so the step cannot overflow.
    void recordingStopRaisesTheSessionNumber_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("7") << QVariant("7") << "8";
        QTest::newRow("plus") << QVariant("+7") << "8";
        QTest::newRow("minus") << QVariant("-3") << "-2";
        QTest::newRow("letters") << QVariant("x7") << "1";
        QTest::newRow("sign only") << QVariant("+") << "1";
        QTest::newRow("blank") << QVariant(" 7") << "1";
        QTest::newRow("empty") << QVariant("") << "1";
        QTest::newRow("none") << QVariant() << "1";
        QTest::newRow("beyond 64 bits") << QVariant("99999999999999999999") << "1";
        QTest::newRow("largest") << QVariant("9223372036854775807") << "1";
    }

    void recordingStopRaisesTheSessionNumber()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, after);
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // Recording is turned on first so that the false write is a real change; an unchanged
        // write does nothing.
        s.setRecording(true);
        // setSessionNrQml takes a QVariant as QML would pass it, so QVariant() stands for
        // undefined.
        s.setSessionNrQml(before);
        s.setRecording(false);
        QCOMPARE(s.SessionNr(), std::optional<QString>(after));
    }

    // Starting a recording raises recordingStartToken from 0 to 1 and turns livedata on. Stopping
    // clears isStoppingRecording and copies the non-empty text fields into their last*
    // counterparts. It also steps SessionNr from 4 to 5 and writes "5" to SessionNrChar.
    void recordingStopKeepsTheFieldsAndWritesTheSession()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        auto device = makePeripheral(QStringLiteral("dev-1"));
        s.QOR_ReadPeripheral = device;
        s.SessionNrChar = makeCharacteristic(kSessionUuid, device);
        QSignalSpy token(&s, &BluetoothService::recordingStartTokenChanged);
        s.setRecording(true);
        QCOMPARE(s.recordingStartToken(), 1);
        QCOMPARE(token.count(), 1);
        QVERIFY(s.livedata());
        s.setRecording(true); // unchanged: nothing happens
        QCOMPARE(s.recordingStartToken(), 1);

        s.setPP_ID(QStringLiteral("P7"));
        s.setElectrodeDistance(QString());
        s.setStudy_ID(QStringLiteral("S1"));
        s.setSessionNr(QStringLiteral("4"));
        s.setIsStoppingRecording(true);
        s.setRecording(false);
        QVERIFY(!s.isStoppingRecording());
        QCOMPARE(s.lastPP_ID(), std::optional<QString>(QStringLiteral("P7")));
        QVERIFY(!s.lastElectrodeDistance()); // empty is not copied
        QCOMPARE(s.lastStudy_ID(), std::optional<QString>(QStringLiteral("S1")));
        QCOMPARE(s.SessionNr(), std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(rig.central.writes[0].value, QByteArray("5"));
        QCOMPARE(rig.central.writes[0].characteristic, s.SessionNrChar);
    }

    // Destroying the service with a suspended timer leaves nothing scheduled and unregisters the
    // delegate; the app-state flips and the advance afterwards would reach any callback still
    // bound to the destroyed service.
    void teardownWithASuspendedTimerLeavesNothingArmed()
    {
        ServiceRig rig;
        QVERIFY(rig.service->renderTimerSuspended);
        rig.service.reset();
        QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0));
        QVERIFY(!rig.central.delegate());
        rig.appState.setActive(false); // no subscription outlives the service
        rig.appState.setActive(true);
        rig.scheduler.advance(1.0);
    }

    // A running timer's armed tick must be cancelled by destruction too, checked by advancing past
    // it.
    void teardownWithARunningTimerLeavesNothingArmed()
    {
        ServiceRig rig;
        rig.service->setLivedata(true);
        QVERIFY(rig.scheduler.pendingCount() > 0);
        rig.service.reset();
        QCOMPARE(rig.scheduler.pendingCount(), std::size_t(0));
        rig.scheduler.advance(1.0);
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, enough for signals and timers without a GUI.
QTEST_GUILESS_MAIN(TestBluetoothService)
#include "tst_bluetoothservice.moc"
