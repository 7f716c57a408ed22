/*
 * Tests for resetSessionState, which clears per-connection state while keeping the connection,
 * selection, user options and display state. dirty() gives members a non-reset value so each reset
 * value is visible, and characteristicReferences lists the characteristic slots for bulk
 * assignment and checking. Further tests cover a reset during an active recording (stopped once,
 * with the session written to the old device), the respiration phase written only when it changes,
 * and a second reset emitting only three signals.
 */
#include "ServiceRig.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

const char *kPhaseUuid = "6C3A659E-897E-45E1-B016-007107C96DF7";
const char *kSessionUuid = "6E3A659E-897E-45E1-B016-007107C96DF7";

// Gives every member the reset touches a value other than its reset value.
void dirty(BluetoothService &s)
{
    // Four, so the check after reset can show the generation is incremented to 5 rather than
    // zeroed.
    s.metadataFetchGeneration = 4;
    s.lastBufferTrimTime = 77;
    s.recordInfoRetryCount = 3;
    // No-op closures armed at 0.5, 0.8 and 0.6 seconds; after the 0.1-second advance in
    // resetForgetsTheConnection none has fired, so isArmed being false afterwards comes from the
    // reset.
    s.recordInfoRetryWorkItem.arm(0.5, [] {});
    s.startConfirmationWorkItem.arm(0.8, [] {});
    s.stopConfirmationWorkItem.arm(0.6, [] {});
    s.setDeviceTime(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    s.setDeviceTimeInSync(true);
    s.setManufactureName(QStringLiteral("Maker"));
    s.setFirmwareRevision(QStringLiteral("1.10"));
    s.setHeartRate(72.0f);
    s.setHeartRateBodySensorLocation(1);
    s.setModelName(QStringLiteral("Kalo"));
    s.setRssi(-58);
    s.setBatteryPercentValue(81);
    s.setMemoryAvailableOnCard(QStringLiteral("12 GB"));
    s.setDiskFree(12);
    s.setDiskSize(32);
    s.setPP_ID(QStringLiteral("P1"));
    s.setElectrodeDistance(QStringLiteral("40"));
    s.setLooseElectrodeDetection(true);
    s.setShowLooseElectrodeDetection(true);
    s.setStudy_ID(QStringLiteral("S9"));
    s.setSessionNr(QStringLiteral("3"));
    s.setRemark(QStringLiteral("note"));
    s.setIsStartingRecording(true);
    s.setIsStoppingRecording(true);
    s.parserNA = 9;
    s.parserPrevTimeA = 1234;
    s.parserLeftoverData = QByteArray("\x41\x10", 2);
    s.parserState.chunksParsed = 17;
    s.parserState.carriedSize = 2;
    s.parserState.carriedHead = {'\x41', '\x10', 0, 0};
    s.parserState.carriedWhileSearching = true;
    s.setIsASent(true);
    s.setIsMSent(false);
    s.setIsGSent(true);
    s.setIsDSent(false);
    s.streamNotificationCount = 5;
    s.streamLegacyPacketCount = 5;
    s.streamRawPacketCount = 5;
    s.streamMetricsPacketCount = 5;
    s.streamBytesReceived = 500;
    s.setDecodedSampleRateHz(250);
    s.setMetricsFrameRateHz(10);
    s.setIngestQueueLagMs(3);
    s.setRenderFPS(30);
    s.setDroppedRenderFrames(4);
    s.decodedLegacySampleCount = 1;
    s.decodedQor7RawSampleCount = 2;
    s.decodedQor7MetricsFrameCount = 3;
    s.lastDecodedLegacySamples = 4;
    s.lastDecodedRawSamples = 5;
    s.lastDecodedMetricsFrames = 6;
    // Negative so that the reset value, the rig's current monotonic seconds, differs from it.
    s.telemetryLastSampleTime = -1;
    s.ingestQueueLagEMAms = 2.5;
    s.streamDataVersion = 11;
    s.lastSnapshotDataVersion = 10;
    s.didProbeHwSclThisConnection = true;
    s.dataStreamActive = true;
    s.lastGraphTrimTime = 99;
    s.discoveredServiceUUIDs.insert(ble::BleUuid::of("180F"));
    s.discoveredCharacteristicUUIDs.insert(ble::BleUuid::of("2A19"));
    s.setQor7Vitals(QOR7Vitals{});
    s.lastBeatSequence = 8;
    s.totalQor7Metrics.push_back(Qor7MetricsPoint{});
    s.setGraphDataQor7Metrics({Qor7MetricsPoint{}});
    s.setDeviceProfile(DeviceProfile::kalo);
    s.setDeviceTransport(DeviceTransport::legacyQor);
    DeviceCapabilities caps;
    caps.hasSCL = true;
    caps.supportsLegacyBlockStreaming = true;
    s.setDeviceCapabilities(caps);
}

// Pointers to the member slots let the test assign every characteristic and later check every one
// through the same list; LooseElectrodeDetectionChar is a property with its own setter and is
// handled separately.
QList<ble::CharacteristicPtr *> characteristicReferences(BluetoothService &s)
{
    return {&s.batterySensorChar, &s.modelNumberStringChar, &s.manufactureNameStringChar,
            &s.firmwareRevisionStringChar, &s.bodySensorLocationChar, &s.heartRateMeasurmentChar,
            &s.MemoryAvailableOnCardChar, &s.RunningChar, &s.PP_IDChar, &s.ElectrodeDistanceChar,
            &s.StudyIDChar, &s.SessionNrChar, &s.remarkChar, &s.DataChar, &s.PP_Phase,
            &s.currentTimeChar, &s.signalChar, &s.sendCommandChar, &s.sendBlockChar,
            &s.runningStatesChar, &s.autostopChar, &s.qor7RawChar, &s.qor7MetricsChar,
            &s.qor7ControlChar, &s.qor7VitalsChar, &s.qor7BeatChar};
}

} // namespace

class TestSessionReset : public QObject
{
    Q_OBJECT
private slots:
    void resetForgetsTheConnection()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        dirty(s);
        for (auto *ref : characteristicReferences(s))
            *ref = makeCharacteristic("2A19");
        s.setLooseElectrodeDetectionChar(makeCharacteristic("6A3A659E-897E-45E1-B016-007107C96DF7"));
        rig.scheduler.advance(0.1);

        s.resetSessionState();

        QCOMPARE(s.metadataFetchGeneration, std::uint64_t(5));
        QCOMPARE(s.lastBufferTrimTime, 0u);
        QCOMPARE(s.recordInfoRetryCount, 0);
        QVERIFY(!s.recordInfoRetryWorkItem.isArmed());
        QVERIFY(!s.startConfirmationWorkItem.isArmed());
        QVERIFY(!s.stopConfirmationWorkItem.isArmed());

        // The device time returns to the construction value, but the three info strings reset to
        // "x" rather than to their initial texts.
        QCOMPARE(s.deviceTime(), rig.scheduler.now().addSecs(10'000'000'000LL));
        QVERIFY(!s.deviceTimeInSync());
        QCOMPARE(s.manufactureName(), QStringLiteral("x"));
        QCOMPARE(s.firmwareRevision(), QStringLiteral("x"));
        QCOMPARE(s.ModelName(), QStringLiteral("x"));
        QCOMPARE(s.heartRate(), -100.0f);
        QCOMPARE(int(s.heartRateBodySensorLocation()), 0);
        QCOMPARE(s.rssi(), 100.0);
        QCOMPARE(s.BatteryPercentValue(), 200);
        QVERIFY(!s.MemoryAvailableOnCard());
        QVERIFY(!s.diskFree());
        QVERIFY(!s.diskSize());

        QVERIFY(!s.PP_ID());
        QVERIFY(!s.ElectrodeDistance());
        QVERIFY(!s.LooseElectrodeDetection());
        QVERIFY(!s.showLooseElectrodeDetection());
        QVERIFY(!s.Study_ID());
        QVERIFY(!s.SessionNr());
        QVERIFY(!s.remark());
        QVERIFY(!s.isStartingRecording());
        QVERIFY(!s.isStoppingRecording());
        QVERIFY(!s.recording());
        QCOMPARE(int(s.respirationPhase()), 45);

        QCOMPARE(s.parserNA, 0);
        QCOMPARE(s.parserPrevTimeA, 0);
        QVERIFY(!s.parserLeftoverData);
        QCOMPARE(s.parserState.chunksParsed, 0);
        // The framer forgets the dropped carry-over too, or the next recorder's stream would
        // begin out of step.
        QCOMPARE(s.parserState.carriedSize, 0);
        QVERIFY(!s.parserState.carriedWhileSearching);
        QVERIFY(!s.isASent() && !s.isMSent() && !s.isGSent() && !s.isDSent());

        QCOMPARE(s.streamNotificationCount + s.streamLegacyPacketCount + s.streamRawPacketCount
                     + s.streamMetricsPacketCount + s.streamBytesReceived,
                 std::uint64_t(0));
        QCOMPARE(s.decodedSampleRateHz(), 0.0);
        QCOMPARE(s.metricsFrameRateHz(), 0.0);
        QCOMPARE(s.ingestQueueLagMs(), 0.0);
        QCOMPARE(s.renderFPS(), 0.0);
        QCOMPARE(s.droppedRenderFrames(), std::uint64_t(0));
        QCOMPARE(s.decodedLegacySampleCount + s.decodedQor7RawSampleCount + s.decodedQor7MetricsFrameCount
                     + s.lastDecodedLegacySamples + s.lastDecodedRawSamples + s.lastDecodedMetricsFrames,
                 std::uint64_t(0));
        // Equals the rig's monotonic seconds because the clock has not advanced since the
        // 0.1-second step.
        QCOMPARE(s.telemetryLastSampleTime, rig.scheduler.monotonicSeconds());
        QCOMPARE(s.ingestQueueLagEMAms, 0.0);
        QCOMPARE(s.streamDataVersion, std::uint64_t(0));
        QCOMPARE(s.lastSnapshotDataVersion, std::uint64_t(0));
        QVERIFY(!s.didProbeHwSclThisConnection);
        QVERIFY(!s.dataStreamActive);
        QCOMPARE(s.lastGraphTrimTime, 0u);
        QVERIFY(s.discoveredServiceUUIDs.isEmpty());
        QVERIFY(s.discoveredCharacteristicUUIDs.isEmpty());

        for (auto *ref : characteristicReferences(s))
            QVERIFY(!*ref);
        QVERIFY(!s.LooseElectrodeDetectionChar());

        QVERIFY(!s.qor7Vitals());
        QCOMPARE(s.lastBeatSequence, std::uint16_t(0));
        QVERIFY(s.totalQor7Metrics.empty());
        QVERIFY(s.graphDataQor7Metrics().empty());
        QCOMPARE(s.deviceProfile(), DeviceProfile::unknown);
        QCOMPARE(s.deviceTransport(), DeviceTransport::unknown);
        QCOMPARE(s.deviceCapabilities(), DeviceCapabilities{});
    }

    // Peripheral references, connection status, device selection, the stored hardware SCL flag,
    // recording options, display switches, stream generation, device-info and reconnect work
    // items, scan state and the A-block data must all survive a reset.
    void resetLeavesTheRestAlone()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        auto device = makePeripheral(QStringLiteral("dev-1"));
        s.connectedToPeripheral = device;
        s.QOR_ReadPeripheral = device;
        s.QOR_WritePeripheral = device;
        s.BatteryPeripheral = device;
        s.TimePeripheral = device;
        s.DevInfoPeripheral = device;
        s.SignalPeripheral = device;
        s.setPeripheralStatus(ConnectionStatus::connected);
        s.setSelectedDeviceName(QStringLiteral("v1-0001"));
        s.setSelectedDeviceIdentifier(QStringLiteral("dev-1"));
        s.setPrevSelectedDeviceName(QStringLiteral("v1-0002"));
        s.setSclRecieved(true);
        s.setHardwareSclRemembered(true);
        s.setAutoStart(true);
        s.setAutoStop(true);
        s.setAutoStopTime(std::uint16_t(60));
        s.setStopTimeLeft(std::uint16_t(30));
        s.setLedDim(QStringLiteral("2"));
        s.setLedPercent(QStringLiteral("50"));
        s.setCommandResult(QStringLiteral("ok"));
        s.setLastPP_ID(QStringLiteral("old"));
        s.setRecordingStartToken(3);
        s.setLivedata(true);
        s.setViewProcessedActive(false);
        s.setDontTriggerobserver(true);
        s.setMarkerViewActive(true);
        s.setSignalVisible(true, QStringLiteral("ECG2"), true);
        s.streamProcessingGeneration = 6;
        s.deviceInfoRetryCount = 2;
        s.deviceInfoRetryWorkItem.arm(1.0, [] {});
        s.reconnectWorkItem.arm(2.0, [] {});
        s.scanCycleID = 12;
        s.totalAdata.push_back(A_block{});
        s.setGraphDataA({A_block{}});
        s.setMalformedQor7MetricsCount(2);
        s.setScanRecoveryCount(1);
        // Captured before the reset: the reset neither suspends nor resumes the render timer.
        const bool timerSuspended = s.renderTimerSuspended;

        s.resetSessionState();

        QCOMPARE(s.connectedToPeripheral, device);
        QCOMPARE(s.QOR_ReadPeripheral, device);
        QCOMPARE(s.QOR_WritePeripheral, device);
        QCOMPARE(s.BatteryPeripheral, device);
        QCOMPARE(s.TimePeripheral, device);
        QCOMPARE(s.DevInfoPeripheral, device);
        QCOMPARE(s.SignalPeripheral, device);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(s.selectedDeviceName(), std::optional<QString>(QStringLiteral("v1-0001")));
        QCOMPARE(s.selectedDeviceIdentifier(), std::optional<QString>(QStringLiteral("dev-1")));
        QCOMPARE(s.prevSelectedDeviceName(), std::optional<QString>(QStringLiteral("v1-0002")));
        QVERIFY(s.sclRecieved());
        QVERIFY(s.hardwareSclRemembered());
        QVERIFY(s.autoStart() && s.autoStop());
        QCOMPARE(s.autoStopTime(), std::optional<std::uint16_t>(60));
        QCOMPARE(s.stopTimeLeft(), std::optional<std::uint16_t>(30));
        QCOMPARE(s.ledDim(), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(s.ledPercent(), std::optional<QString>(QStringLiteral("50")));
        QCOMPARE(s.commandResult(), std::optional<QString>(QStringLiteral("ok")));
        QCOMPARE(s.lastPP_ID(), std::optional<QString>(QStringLiteral("old")));
        QCOMPARE(s.recordingStartToken(), 3);
        QVERIFY(s.livedata());
        QVERIFY(!s.viewProcessedActive());
        QVERIFY(s.dontTriggerobserver());
        QVERIFY(s.MarkerViewActive());
        QVERIFY(s.plotSelection().isVisible(QStringLiteral("ECG2")));
        QCOMPARE(s.streamProcessingGeneration, std::uint64_t(6));
        QCOMPARE(s.deviceInfoRetryCount, 2);
        QVERIFY(s.deviceInfoRetryWorkItem.isArmed());
        QVERIFY(s.reconnectWorkItem.isArmed());
        QCOMPARE(s.scanCycleID, std::uint64_t(12));
        QCOMPARE(s.totalAdata.size(), std::size_t(1));
        QCOMPARE(s.graphDataA().size(), std::size_t(1));
        QCOMPARE(s.malformedQor7MetricsCount(), std::uint64_t(2));
        QCOMPARE(s.scanRecoveryCount(), 1);
        QCOMPARE(s.renderTimerSuspended, timerSuspended);
    }

    // A reset during recording emits recordingChanged exactly once and runs the stop path with the
    // fields already cleared.
    void resetWhileRecordingStopsItOnce()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        auto device = makePeripheral(QStringLiteral("dev-1"));
        s.QOR_ReadPeripheral = device;
        s.SessionNrChar = makeCharacteristic(kSessionUuid, device);
        s.setRecording(true);
        s.setPP_ID(QStringLiteral("P1"));
        s.setElectrodeDistance(QStringLiteral("40"));
        s.setStudy_ID(QStringLiteral("S1"));
        s.setSessionNr(QStringLiteral("6"));
        s.setLastPP_ID(QStringLiteral("earlier"));
        // Clears the central's log so that only the reset's own writes are counted.
        rig.central.clear();
        QSignalSpy recording(&s, &BluetoothService::recordingChanged);

        s.resetSessionState();

        QCOMPARE(recording.count(), 1);
        QVERIFY(!s.recording());
        // The fields were cleared before the stop: nothing reaches the previous values and the
        // session starts over at 1, written to the old device's characteristic.
        QCOMPARE(s.lastPP_ID(), std::optional<QString>(QStringLiteral("earlier")));
        QVERIFY(!s.lastElectrodeDistance());
        QVERIFY(!s.lastStudy_ID());
        QCOMPARE(s.SessionNr(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(rig.central.writes[0].value, QByteArray("1"));
        QCOMPARE(rig.central.writes[0].peripheral, device);
        QVERIFY(!s.SessionNrChar); // dropped afterwards with the other references
    }

    // Without SessionNrChar the session number still restarts at "1", but nothing is written.
    void resetWhileRecordingWithoutTheSessionCharacteristicWritesNothing()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.QOR_ReadPeripheral = makePeripheral(QStringLiteral("dev-1"));
        s.setRecording(true);
        s.resetSessionState();
        QCOMPARE(s.SessionNr(), std::optional<QString>(QStringLiteral("1")));
        QVERIFY(rig.central.writes.isEmpty());
    }

    // Rows: a phase already at 45 needs no write; phase 3 leads to one write of "45".
    void resetWritesTheRespirationPhaseOnlyWhenItChanges_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("writes");
        QTest::newRow("already 45") << 45 << 0;
        QTest::newRow("other phase") << 3 << 1;
    }

    void resetWritesTheRespirationPhaseOnlyWhenItChanges()
    {
        QFETCH(int, phase);
        QFETCH(int, writes);
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        auto device = makePeripheral(QStringLiteral("dev-1"));
        DeviceCapabilities caps;
        caps.supportsRespPhaseWrite = true;
        s.setDeviceCapabilities(caps);
        s.QOR_ReadPeripheral = device;
        s.PP_Phase = makeCharacteristic(kPhaseUuid, device);
        s.setRespirationPhase(std::uint8_t(phase));
        // Drops the write made by setRespirationPhase so only the reset's write is counted.
        rig.central.clear();

        s.resetSessionState();

        QCOMPARE(rig.central.writes.size(), writes);
        if (writes) {
            QCOMPARE(rig.central.writes[0].value, QByteArray("45"));
            QCOMPARE(rig.central.writes[0].peripheral, device);
        }
        QCOMPARE(int(s.respirationPhase()), 45);
    }

    // After one reset and a clock step, a second reset emits only deviceTimeChanged (its reset
    // value derives from now) and the two members that notify on every write.
    void aSecondResetNotifiesOnlyTheDateAndTheAlwaysMembers()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        dirty(s);
        s.resetSessionState();
        rig.scheduler.advance(1.0); // a new date for deviceTime

        const QMetaObject *meta = s.metaObject();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        QStringList names;
        // Starting at methodOffset spies only on signals BluetoothService declares, skipping those
        // inherited from QObject; names is filled in step so index i names spies[i].
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            spies.push_back(std::make_unique<QSignalSpy>(&s, m));
            names << QString::fromLatin1(m.name());
        }

        s.resetSessionState();

        QStringList notified;
        for (std::size_t i = 0; i < spies.size(); ++i) {
            if (spies[i]->count() > 0)
                notified << names[int(i)];
        }
        // Sorting makes the comparison independent of declaration and emission order.
        notified.sort();
        QCOMPARE(notified, (QStringList{"deviceTimeChanged", "graphDataQor7MetricsChanged", "qor7VitalsChanged"}));
    }
};

QTEST_GUILESS_MAIN(TestSessionReset)
#include "tst_bluetoothservicereset.moc"
