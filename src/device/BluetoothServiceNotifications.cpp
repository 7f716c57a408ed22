// Stream notifications: counting, routing to the parser queue or inline decoding, the ingest-lag
// average, the telemetry rates and the reset of the per-connection stream state.
#include "GattUuids.h"
#include "BluetoothService.h"

#include "Preferences.h"

#include <algorithm>

namespace qv {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Lets a queued task mark itself finished however it ends.
struct PendingWork
{
    std::atomic<int> &count;
    ~PendingWork() { count.fetch_sub(1); }
};

} // namespace

bool BluetoothService::handleStreamNotification(const ble::CharacteristicPtr &characteristic, const QByteArray &data)
{
    if (!characteristic)
        return false;
    return handleStreamNotification(characteristic->uuid, data);
}

bool BluetoothService::handleStreamNotification(const ble::BleUuid &uuid, const QByteArray &data)
{
    // 1. Counted on the main thread only.
    const bool legacy = uuid == legacyDataCharUUID();
    const bool raw = uuid == qor7RawCharUUID();
    const bool metrics = uuid == qor7MetricsCharUUID();
    if (legacy || raw || metrics) {
        streamNotificationCount += 1;
        streamBytesReceived += std::uint64_t(data.size());
        if (legacy)
            streamLegacyPacketCount += 1;
        else if (raw)
            streamRawPacketCount += 1;
        else
            streamMetricsPacketCount += 1;
    }

    // 2. Full speed: the characteristic alone picks the adapter.
    if (currentFullSpeedMode()) {
        if (StreamAdapter *adapter = streamAdapterForCharacteristic(uuid)) {
            const double enqueuedAt = m_scheduler.monotonicSeconds();
            // Only this thread writes the generation (under the lock), so reading it here needs
            // no lock and never waits for a decode.
            const std::uint64_t generation = streamProcessingGeneration;
            m_parserWorkPending.fetch_add(1);
            parserQueue.async([this, life = std::weak_ptr<IngestLifetime>(m_ingestLifetime.state), generation,
                               enqueuedAt, adapter, uuid, data] {
                const std::shared_ptr<IngestLifetime> alive = life.lock();
                if (!alive)
                    return;
                std::lock_guard guard(alive->mutex);
                if (!alive->alive)
                    return;
                PendingWork done{m_parserWorkPending};
                runQueuedIngest(generation, enqueuedAt, adapter, uuid, data);
            });
            return true;
        }
    }
    // 3.
    return decodeInline(uuid, data);
}

bool BluetoothService::currentFullSpeedMode()
{
    if (!m_fullSpeedModeCache)
        m_fullSpeedModeCache = bleFullSpeedMode();
    return *m_fullSpeedModeCache;
}

void BluetoothService::runQueuedIngest(std::uint64_t generation, double enqueuedAt, StreamAdapter *adapter,
                                       const ble::BleUuid &uuid, const QByteArray &data)
{
    // 2. Work of a connection that has been reset since it was queued does nothing.
    {
        Lock lock(streamDataLock);
        if (streamProcessingGeneration != generation)
            return;
    }
    // 3-4. A clock step backwards counts as no wait.
    const double lag = std::max(0.0, (m_scheduler.monotonicSeconds() - enqueuedAt) * 1000.0);
    {
        Lock lock(streamDataLock);
        const double average = ingestQueueLagEMAms;
        ingestQueueLagEMAms = average > 0 ? 0.88 * average + 0.12 * lag : lag;
    }
    // 5.
    adapter->ingest(uuid, data, *this);
}

bool BluetoothService::decodeInline(const ble::BleUuid &uuid, const QByteArray &data)
{
    const bool legacy = uuid == legacyDataCharUUID();
    const bool qor7 = uuid == qor7RawCharUUID() || uuid == qor7MetricsCharUUID();
    // Inline decoding also asks the characteristic to fit the device's transport.
    bool takeLegacy = false;
    bool takeQor7 = false;
    switch (deviceTransport()) {
    case DeviceTransport::legacyQor:
        takeLegacy = legacy;
        break;
    case DeviceTransport::qor7Stream:
        takeQor7 = qor7;
        break;
    case DeviceTransport::unknown:
        takeLegacy = legacy;
        takeQor7 = qor7;
        break;
    }
    if (!takeLegacy && !takeQor7)
        return false;

    auto decode = [this, takeLegacy, uuid, data] {
        if (takeLegacy)
            ingestLegacyPacket(uuid, data);
        else
            ingestQor7Frame(uuid, data);
    };
    // Work still queued from full-speed mode goes first: decoding this one now would put it
    // before older notifications (and wait on the lock behind them).
    if (m_parserWorkPending.load() > 0) {
        const std::uint64_t generation = streamProcessingGeneration;
        m_parserWorkPending.fetch_add(1);
        parserQueue.async([this, life = std::weak_ptr<IngestLifetime>(m_ingestLifetime.state), generation, decode] {
            const std::shared_ptr<IngestLifetime> alive = life.lock();
            if (!alive)
                return;
            std::lock_guard guard(alive->mutex);
            if (!alive->alive)
                return;
            PendingWork done{m_parserWorkPending};
            {
                Lock lock(streamDataLock);
                if (streamProcessingGeneration != generation)
                    return;
            }
            decode();
        });
        return true;
    }
    decode();
    return true;
}

void BluetoothService::updateTelemetry(double now)
{
    // 1.
    const double dt = now - telemetryLastSampleTime;
    if (!(dt > 0.0001))
        return;
    // 2. The render tick must not wait for a decode: when one holds the lock, the next call
    // takes the sample over the longer interval.
    std::unique_lock<std::recursive_mutex> lock(streamDataLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const std::uint64_t legacySamples = decodedLegacySampleCount;
    const std::uint64_t rawSamples = decodedQor7RawSampleCount;
    const std::uint64_t metricsFrames = decodedQor7MetricsFrameCount;
    const double lagAverage = ingestQueueLagEMAms;
    lock.unlock();
    // 3-5.
    setDecodedSampleRateHz(double((legacySamples - lastDecodedLegacySamples) + (rawSamples - lastDecodedRawSamples)) / dt);
    setMetricsFrameRateHz(double(metricsFrames - lastDecodedMetricsFrames) / dt);
    setIngestQueueLagMs(lagAverage);
    // 6.
    telemetryLastSampleTime = now;
    lastDecodedLegacySamples = legacySamples;
    lastDecodedRawSamples = rawSamples;
    lastDecodedMetricsFrames = metricsFrames;
}

void BluetoothService::resetStreamSessionState()
{
    // 1.
    const double now = m_scheduler.monotonicSeconds();
    // 2. Pending metadata and device-information retries stop.
    metadataFetchGeneration += 1;
    recordInfoRetryWorkItem.cancel();
    deviceInfoRetryWorkItem.cancel();
    recordInfoRetryCount = 0;
    deviceInfoRetryCount = 0;
    // 3.
    {
        Lock lock(streamDataLock);
        parserLeftoverData.reset();
        parserPrevTimeA = 0;
        // With the carry-over, the framer's memory of it (see resetSessionState).
        parserState = ParserState{};
        dataStreamActive = false;
        snapshotBuildInFlight = false;
        streamDataVersion = 0;
        lastSnapshotDataVersion = 0;
        streamProcessingGeneration += 1;
        decodedLegacySampleCount = 0;
        decodedQor7RawSampleCount = 0;
        decodedQor7MetricsFrameCount = 0;
        lastDecodedLegacySamples = 0;
        lastDecodedRawSamples = 0;
        lastDecodedMetricsFrames = 0;
        ingestQueueLagEMAms = 0;
    }
    // 4.
    publishEmptySnapshot();
    // 5.
    setDecodedSampleRateHz(0);
    setMetricsFrameRateHz(0);
    setIngestQueueLagMs(0);
    setRenderFPS(0);
    setDroppedRenderFrames(0);
    setSnapshotBuildMsEMA(0);
    setSnapshotTotalPointCount(0);
    setSnapshotDropRate(0);
    // 6.
    renderFramesInWindow = 0;
    lastRenderFPSUpdate = now;
    lastSnapshotPublishTime = now;
    telemetryLastSampleTime = now;
}

} // namespace qv
