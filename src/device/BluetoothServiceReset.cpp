// The reset run when a connection is made: forget what the previous connection taught.
#include "BluetoothService.h"

#include "IBI.h"

namespace qv {

void BluetoothService::resetSessionState()
{
    // 1. A metadata retry armed for the previous connection finds a newer generation.
    metadataFetchGeneration += 1;
    // 2.
    lastBufferTrimTime = 0;
    // 3-4. Pending metadata and confirmation work.
    recordInfoRetryWorkItem.cancel();
    recordInfoRetryCount = 0;
    startConfirmationWorkItem.cancel();
    stopConfirmationWorkItem.cancel();
    // A start command still waiting must not reach the next device.
    cancelPendingStartCommand();

    // 5. Device information and status values.
    setDeviceTime(unsyncedDeviceTime());
    setDeviceTimeInSync(false);
    setManufactureName(QStringLiteral("x"));
    setFirmwareRevision(QStringLiteral("x"));
    setHeartRate(-100.0f);
    setHeartRateBodySensorLocation(0);
    setModelName(QStringLiteral("x"));
    setRssi(100.0);
    setBatteryPercentValue(200);
    setMemoryAvailableOnCard(std::nullopt);
    setDiskFree(std::nullopt);
    setDiskSize(std::nullopt);

    // 6. Participant fields and flags, cleared before the recording flag so that a running
    // recording's stop below copies nothing into the previous values.
    setPP_ID(std::nullopt);
    setElectrodeDistance(std::nullopt);
    setLooseElectrodeDetection(false);
    setShowLooseElectrodeDetection(false);
    setStudy_ID(std::nullopt);
    setSessionNr(std::nullopt);
    setRemark(std::nullopt);
    setIsStartingRecording(false);
    setIsStoppingRecording(false);

    // 7. A recording that was running stops now, while the characteristic references still
    // point at the old device.
    writeRecording(false, RecordingWriter::sessionReset);
    // 8. Writes the phase to the device only when it was not 45 already.
    setRespirationPhase(45);

    {
        // The ingest writes these on the parser queue under the lock; the connect path has
        // already moved to a new processing generation, but a job may still be running.
        std::lock_guard lock(streamDataLock);
        // 9. Parser state. The framer's memory of the dropped carry-over goes with it: kept, it
        // would take the next recorder's first notification for a stream out of step.
        parserNA = 0;
        parserPrevTimeA = 0;
        parserLeftoverData.reset();
        parserState = ParserState{};
    }

    // 10. Block reports.
    setIsASent(std::nullopt);
    setIsMSent(std::nullopt);
    setIsGSent(std::nullopt);
    setIsDSent(std::nullopt);

    // 11. Notification counters (main thread only).
    streamNotificationCount = 0;
    streamLegacyPacketCount = 0;
    streamRawPacketCount = 0;
    streamMetricsPacketCount = 0;
    streamBytesReceived = 0;

    // 12. Published telemetry.
    setDecodedSampleRateHz(0);
    setMetricsFrameRateHz(0);
    setIngestQueueLagMs(0);
    setRenderFPS(0);
    setDroppedRenderFrames(0);

    {
        std::lock_guard lock(streamDataLock);
        // 13. Decode counters.
        decodedLegacySampleCount = 0;
        decodedQor7RawSampleCount = 0;
        decodedQor7MetricsFrameCount = 0;
        lastDecodedLegacySamples = 0;
        lastDecodedRawSamples = 0;
        lastDecodedMetricsFrames = 0;
        // 14.
        telemetryLastSampleTime = m_scheduler.monotonicSeconds();
        ingestQueueLagEMAms = 0;
        streamDataVersion = 0;
        lastSnapshotDataVersion = 0;
        // 15.
        didProbeHwSclThisConnection = false;
        dataStreamActive = false;
        lastGraphTrimTime = 0;
    }

    // 16.
    discoveredServiceUUIDs.clear();
    discoveredCharacteristicUUIDs.clear();

    // 17. Characteristic references (the peripheral references stay until the connection
    // handling replaces them).
    batterySensorChar.reset();
    modelNumberStringChar.reset();
    manufactureNameStringChar.reset();
    firmwareRevisionStringChar.reset();
    bodySensorLocationChar.reset();
    heartRateMeasurmentChar.reset();
    MemoryAvailableOnCardChar.reset();
    RunningChar.reset();
    PP_IDChar.reset();
    ElectrodeDistanceChar.reset();
    StudyIDChar.reset();
    SessionNrChar.reset();
    remarkChar.reset();
    setLooseElectrodeDetectionChar(nullptr);
    DataChar.reset();
    PP_Phase.reset();
    currentTimeChar.reset();
    signalChar.reset();
    sendCommandChar.reset();
    sendBlockChar.reset();
    runningStatesChar.reset();
    autostopChar.reset();
    qor7RawChar.reset();
    qor7MetricsChar.reset();
    qor7ControlChar.reset();
    qor7VitalsChar.reset();
    qor7BeatChar.reset();

    // 18.
    setQor7Vitals(std::nullopt);
    lastBeatSequence = 0;
    // A number still owed to a recorder outlives the reset; the new connection's run state does not.
    m_runningReported = false;

    // 19. The beat model keeps its beats; only the device-reported heart rate goes.
    sharedIbi().resetDeviceHeartRate();

    // 20. The QOR7 metrics store.
    {
        std::lock_guard lock(streamDataLock);
        totalQor7Metrics.clear();
        setGraphDataQor7Metrics({});
    }

    // 21. The device is unknown again.
    setDeviceProfile(DeviceProfile::unknown);
    setDeviceTransport(DeviceTransport::unknown);
    setDeviceCapabilities(DeviceCapabilities{});
}

} // namespace qv
