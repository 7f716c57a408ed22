// Stream notifications: counting, routing (transport x characteristic x full-speed mode), stale
// work after a reset, the ingest-lag average, telemetry and the stream adapters' subscriptions.
#include "EdaLiveSummary.h"
#include "GattUuids.h"
#include "LogCapture.h"
#include "ServiceRig.h"

#include <QtTest>

#include <future>
#include <thread>

using namespace qv;
using namespace qv::test;

namespace {

// Turns the readable hex constants below into bytes. Spaces and '|' separators are stripped before
// QByteArray::fromHex, so they only group fields for the reader and never reach the decoders.
QByteArray hex(const char *text)
{
    QByteArray h(text);
    h.replace(' ', "");
    h.replace('|', "");
    return QByteArray::fromHex(h);
}

// A 16-bit characteristic outside the stream set. It checks that a notification on any other UUID
// is rejected, left uncounted and never queued.
const ble::BleUuid kBattery = ble::BleUuid::from16(0x2A19);

// The first three bytes of a B block: decoded, they stay behind as the carry-over.
const char *kPartialB = "42 0c 00";
// A complete 12-byte B block (4 + 4 + 2 + 2 bytes). Decoding it adds one entry to totalBdata and
// leaves no carry-over, unlike kPartialB.
const char *kWholeB = "42 0c 00 00 | e8 03 00 00 | 10 00 | 00 00";
// A RAW frame of one 6-byte sample.
const char *kRawOne = "01 02 | 06 00 | 00 00 00 00 | e8 03 00 00 00 00 00 00 | 01 00 | 00 00 | 01 02 03 04 05 06";
// A METRICS notification of 19 bytes: reported as "header-parse".
const char *kShortMetrics = "01 02 5c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// One observable outcome per stream decoder, so a routing row can name which decoder, if any,
// consumed the notification.
enum class Effect { none, legacy, raw, metrics };

// The default Manual parser queue holds work queued at full speed until the test drains it, so a
// test decides when queued decoding happens.
struct Rig : ServiceRig
{
    // Turns recording on and then runs the scheduler's pending work, so anything setRecording
    // scheduled has already run before the test body starts.
    explicit Rig(SerialQueue::Mode mode = SerialQueue::Mode::Manual) : ServiceRig(mode)
    {
        service->setRecording(true);
        scheduler.runPending();
    }
    BluetoothService &s() { return *service; }

    // Checks in a fixed order and returns the first match. A 3-byte carry-over means the legacy
    // parser took kPartialB. One decoded RAW sample means the RAW decoder ran. One malformed
    // METRICS frame means the metrics decoder ran. None of them means nothing was decoded.
    Effect effect() const
    {
        if (service->parserLeftoverData && service->parserLeftoverData->size() == 3)
            return Effect::legacy;
        if (service->decodedQor7RawSampleCount == 1)
            return Effect::raw;
        if (service->malformedQor7MetricsCount() == 1)
            return Effect::metrics;
        return Effect::none;
    }
};

} // namespace

// Custom types must be registered as metatypes before QTest::addColumn and QFETCH can carry them
// through data rows.
Q_DECLARE_METATYPE(DeviceTransport)
Q_DECLARE_METATYPE(Effect)

class TestStreamRouting : public QObject
{
    Q_OBJECT

private slots:
    // Builds 24 rows: three transports times four characteristics times two modes. The expected
    // columns encode the routing table that routing() checks row by row.
    void routing_data()
    {
        QTest::addColumn<DeviceTransport>("transport");
        QTest::addColumn<QString>("characteristic");
        QTest::addColumn<bool>("fullSpeed");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<Effect>("effect");

        const QList<std::pair<DeviceTransport, const char *>> transports{
            {DeviceTransport::legacyQor, "legacy"}, {DeviceTransport::qor7Stream, "qor7"}, {DeviceTransport::unknown, "unknown"}};
        for (const auto &entry : transports) {
            const DeviceTransport transport = entry.first;
            const char *const name = entry.second;
            // Only the opposite transport excludes a characteristic. An unknown transport fits
            // both, so inline it accepts legacy data as well as RAW and METRICS.
            const bool legacyFits = transport != DeviceTransport::qor7Stream;
            const bool qor7Fits = transport != DeviceTransport::legacyQor;
            // Captures name and transport by reference. It is called only inside the same
            // iteration, so each row takes the current entry. Row names read like "qor7 raw
            // inline".
            auto row = [&](const char *c, bool fullSpeed, bool handled, bool queued, Effect effect) {
                QTest::addRow("%s %s %s", name, c, fullSpeed ? "full speed" : "inline")
                    << transport << QString::fromLatin1(c) << fullSpeed << handled << queued << effect;
            };
            // Full speed: the characteristic alone picks the adapter, on the parser queue.
            row("data", true, true, true, Effect::legacy);
            row("raw", true, true, true, Effect::raw);
            row("metrics", true, true, true, Effect::metrics);
            // At full speed an unrelated characteristic is neither handled nor queued, even though
            // the other three go to the queue whatever the transport.
            row("battery", true, false, false, Effect::none);
            // Inline: the characteristic must fit the device's transport.
            row("data", false, legacyFits, false, legacyFits ? Effect::legacy : Effect::none);
            row("raw", false, qor7Fits, false, qor7Fits ? Effect::raw : Effect::none);
            row("metrics", false, qor7Fits, false, qor7Fits ? Effect::metrics : Effect::none);
            row("battery", false, false, false, Effect::none);
        }
    }
    void routing()
    {
        QFETCH(DeviceTransport, transport);
        QFETCH(QString, characteristic);
        QFETCH(bool, fullSpeed);
        QFETCH(bool, handled);
        QFETCH(bool, queued);
        QFETCH(Effect, effect);
        Rig rig;
        rig.s().setDeviceTransport(transport);
        rig.s().setBleFullSpeedMode(fullSpeed);
        // The battery entry carries the same bytes as the legacy data entry, so only the UUID
        // decides whether the legacy parser is reached.
        const QHash<QString, std::pair<ble::BleUuid, QByteArray>> notifications{
            {QStringLiteral("data"), {legacyDataCharUUID(), hex(kPartialB)}},
            {QStringLiteral("raw"), {qor7RawCharUUID(), hex(kRawOne)}},
            {QStringLiteral("metrics"), {qor7MetricsCharUUID(), hex(kShortMetrics)}},
            {QStringLiteral("battery"), {kBattery, hex(kPartialB)}},
        };
        // value() would return a default pair for an unknown key. Every characteristic named in
        // routing_data is present here.
        const auto [uuid, bytes] = notifications.value(characteristic);

        QCOMPARE(rig.s().handleStreamNotification(uuid, bytes), handled);
        // Read before draining. Handled full-speed notifications wait in the Manual queue, while
        // inline ones are decoded at once and leave the queue empty.
        QCOMPARE(rig.s().parserQueue.queuedCount(), std::size_t(queued ? 1 : 0));
        // Drains queued decoding and then runs follow-up scheduled work, so effect() sees the
        // final state in both modes.
        rig.s().parserQueue.drain();
        rig.scheduler.runPending();
        QCOMPARE(rig.effect(), effect);
    }

    void countersOnlyForStreamCharacteristics()
    {
        Rig rig;
        rig.s().setBleFullSpeedMode(false);
        rig.s().handleStreamNotification(legacyDataCharUUID(), hex(kPartialB));
        rig.s().handleStreamNotification(qor7RawCharUUID(), hex(kRawOne));
        rig.s().handleStreamNotification(qor7RawCharUUID(), hex(kRawOne));
        rig.s().handleStreamNotification(qor7MetricsCharUUID(), hex(kShortMetrics));
        QVERIFY(!rig.s().handleStreamNotification(kBattery, hex(kWholeB)));
        // The four stream notifications are counted. The rejected battery one adds to no counter
        // and no byte total. The byte total is 3 for kPartialB, plus 26 twice for kRawOne
        // (2+2+4+8+2+2+6), plus 19 for kShortMetrics, which makes 74.
        QCOMPARE(rig.s().streamNotificationCount, std::uint64_t(4));
        QCOMPARE(rig.s().streamLegacyPacketCount, std::uint64_t(1));
        QCOMPARE(rig.s().streamRawPacketCount, std::uint64_t(2));
        QCOMPARE(rig.s().streamMetricsPacketCount, std::uint64_t(1));
        QCOMPARE(rig.s().streamBytesReceived, std::uint64_t(3 + 26 + 26 + 19));
    }

    // Exercises the overload that takes a characteristic pointer. A characteristic carrying the
    // legacy data UUID is decoded inline like the UUID overload, and a null pointer is rejected
    // with false.
    void characteristicOverload()
    {
        Rig rig;
        rig.s().setBleFullSpeedMode(false);
        const auto data = makeCharacteristic("5F3A659E-897E-45E1-B016-007107C96DF7");
        QVERIFY(rig.s().handleStreamNotification(data, hex(kWholeB)));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        QVERIFY(!rig.s().handleStreamNotification(ble::CharacteristicPtr(), hex(kWholeB)));
    }

    void staleWorkDroppedAfterReset()
    {
        Rig rig;
        rig.s().setBleFullSpeedMode(true);
        QVERIFY(rig.s().handleStreamNotification(legacyDataCharUUID(), hex(kWholeB)));
        // Leaves the queued notification waiting for 10 ms of scheduler time, so a lag would be
        // measurable if the item were still processed.
        rig.scheduler.advance(0.010);
        // The connection ends before the queue gets to the notification.
        rig.s().resetStreamSessionState();
        // The drained item belongs to the session that was reset. It stores no block, measures no
        // lag and does not bump streamDataVersion.
        rig.s().parserQueue.drain();
        QVERIFY(rig.s().totalBdata.empty());
        QCOMPARE(rig.s().ingestQueueLagEMAms, 0.0);
        QCOMPARE(rig.s().streamDataVersion, std::uint64_t(0));

        // Work queued after the reset runs.
        QVERIFY(rig.s().handleStreamNotification(legacyDataCharUUID(), hex(kWholeB)));
        // A notification queued after the reset carries the new session and is decoded normally.
        rig.s().parserQueue.drain();
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
    }

    void lagAverage()
    {
        Rig rig;
        rig.s().setBleFullSpeedMode(true);
        rig.s().handleStreamNotification(qor7RawCharUUID(), hex(kRawOne));
        // The 20 ms of scheduler time between enqueue and drain is the measured queue lag.
        rig.scheduler.advance(0.020);
        rig.s().parserQueue.drain();
        // The first lag after a reset becomes the average unchanged.
        QCOMPARE(rig.s().ingestQueueLagEMAms, 20.0);
        rig.s().handleStreamNotification(qor7RawCharUUID(), hex(kRawOne));
        rig.scheduler.advance(0.005);
        rig.s().parserQueue.drain();
        // The expected 18.2 equals 20 + 0.12 × (5 − 20). The second lag of 5 ms pulls the average
        // down with a weight of 0.12.
        QCOMPARE(rig.s().ingestQueueLagEMAms, 18.2);

        // Inline decoding measures no lag.
        rig.s().setBleFullSpeedMode(false);
        // The transport is set so a RAW notification fits inline decoding.
        rig.s().setDeviceTransport(DeviceTransport::qor7Stream);
        // If inline decoding measured lag, this half second would show up in the average.
        rig.scheduler.advance(0.5);
        rig.s().handleStreamNotification(qor7RawCharUUID(), hex(kRawOne));
        QCOMPARE(rig.s().ingestQueueLagEMAms, 18.2);
        // Two queued RAW samples plus one decoded inline make 3.
        QCOMPARE(rig.s().decodedQor7RawSampleCount, std::uint64_t(3));
    }

    void inlineDecodingWaitsForQueuedWork()
    {
        Rig rig;
        rig.s().setDeviceTransport(DeviceTransport::legacyQor);
        const QByteArray block = hex(kWholeB);
        rig.s().setBleFullSpeedMode(true);
        // The first 5 of the block's 12 bytes, queued at full speed.
        QVERIFY(rig.s().handleStreamNotification(legacyDataCharUUID(), block.left(5)));
        // Full speed switched off while the first half still waits in the queue: the second half
        // must not be decoded before it.
        rig.s().setBleFullSpeedMode(false);
        QVERIFY(rig.s().handleStreamNotification(legacyDataCharUUID(), block.mid(5)));
        // Both halves are queued. An inline notification that arrives while the queue still holds
        // work goes in behind it rather than being decoded ahead of it.
        QCOMPARE(rig.s().parserQueue.queuedCount(), std::size_t(2));
        QVERIFY(rig.s().totalBdata.empty());
        rig.s().parserQueue.drain();
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        // Decoded in order, the two halves join into one block with nothing carried over.
        QVERIFY(!rig.s().parserLeftoverData);

        // With the queue empty, inline decoding is immediate again.
        QVERIFY(rig.s().handleStreamNotification(legacyDataCharUUID(), block));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(2));
    }

    void telemetryRates()
    {
        Rig rig;
        // Rates come from count differences over the time since this baseline.
        const double t0 = rig.s().telemetryLastSampleTime;
        rig.s().decodedLegacySampleCount = 200;
        rig.s().decodedQor7RawSampleCount = 100;
        rig.s().decodedQor7MetricsFrameCount = 10;
        rig.s().ingestQueueLagEMAms = 3.5;
        rig.s().updateTelemetry(t0 + 2.0);
        // 200 legacy plus 100 RAW samples over 2 s gives 150 Hz. 10 metrics frames over 2 s gives
        // 5 Hz. The lag is reported as the stored average.
        QCOMPARE(rig.s().decodedSampleRateHz(), 150.0);
        QCOMPARE(rig.s().metricsFrameRateHz(), 5.0);
        QCOMPARE(rig.s().ingestQueueLagMs(), 3.5);
        QCOMPARE(rig.s().telemetryLastSampleTime, t0 + 2.0);
        // The counts are remembered, so the next call sees only growth since this sample.
        QCOMPARE(rig.s().lastDecodedLegacySamples, std::uint64_t(200));

        // Within 0.1 ms of the last sample: nothing changes.
        rig.s().decodedLegacySampleCount = 300;
        // Only 0.05 ms after the last sample, under the 0.1 ms minimum, so the sample is ignored
        // and the baseline kept.
        rig.s().updateTelemetry(t0 + 2.00005);
        QCOMPARE(rig.s().decodedSampleRateHz(), 150.0);
        QCOMPARE(rig.s().telemetryLastSampleTime, t0 + 2.0);
        rig.s().updateTelemetry(t0 + 3.0);
        // Only legacy grew: (300 − 200) plus 0 RAW over 1 s gives 100 Hz. The unchanged metrics
        // count gives 0 Hz.
        QCOMPARE(rig.s().decodedSampleRateHz(), 100.0);
        QCOMPARE(rig.s().metricsFrameRateHz(), 0.0);
    }

    void telemetryNeverWaitsForADecode()
    {
        Rig rig;
        const double t0 = rig.s().telemetryLastSampleTime;
        rig.s().decodedLegacySampleCount = 100;
        std::promise<void> locked;
        std::promise<void> release;
        // The thread holds streamDataLock until release is set. Waiting on locked guarantees the
        // lock is held before updateTelemetry runs.
        std::thread decoder([&] {
            std::lock_guard lock(rig.s().streamDataLock);
            locked.set_value();
            release.get_future().wait();
        });
        locked.get_future().wait();
        // A decode holds the lock: the sample is skipped, not waited for.
        rig.s().updateTelemetry(t0 + 1.0);
        QCOMPARE(rig.s().decodedSampleRateHz(), 0.0);
        QCOMPARE(rig.s().telemetryLastSampleTime, t0);
        release.set_value();
        decoder.join();
        // The next call covers the whole interval.
        rig.s().updateTelemetry(t0 + 2.0);
        // The skipped call left the baseline at t0, so this call covers 100 samples over 2 s,
        // which gives 50 Hz.
        QCOMPARE(rig.s().decodedSampleRateHz(), 50.0);
    }

    void resetStreamSessionState()
    {
        // Every piece of session state is set away from its default so each reset is visible.
        // Advancing 3 s makes the timestamps the reset writes differ from the earlier ones.
        Rig rig;
        BluetoothService &s = rig.s();
        s.parserLeftoverData = QByteArray("\x42", 1);
        s.parserPrevTimeA = 77;
        s.parserState.chunksParsed = 5;
        s.parserState.carriedSize = 1;
        s.parserState.carriedHead = {'\x42', 0, 0, 0};
        s.dataStreamActive = true;
        s.snapshotBuildInFlight = true;
        s.streamDataVersion = 9;
        s.lastSnapshotDataVersion = 8;
        s.decodedLegacySampleCount = 1;
        s.decodedQor7RawSampleCount = 2;
        s.decodedQor7MetricsFrameCount = 3;
        s.lastDecodedLegacySamples = 1;
        s.ingestQueueLagEMAms = 4;
        s.metadataFetchGeneration = 2;
        s.recordInfoRetryCount = 3;
        s.deviceInfoRetryCount = 4;
        s.deviceInfoRetryWorkItem.arm(0.5, [] {});
        s.setDecodedSampleRateHz(10);
        s.setRenderFPS(30);
        s.setDroppedRenderFrames(2);
        s.setSnapshotTotalPointCount(100);
        s.renderFramesInWindow = 12;
        s.streamNotificationCount = 6;
        s.totalBdata.push_back(B_block{});
        const auto generation = s.streamProcessingGeneration;
        rig.scheduler.advance(3.0);

        s.resetStreamSessionState();
        QVERIFY(!s.parserLeftoverData);
        QCOMPARE(s.parserPrevTimeA, 0);
        QCOMPARE(s.parserState.chunksParsed, 0);
        QCOMPARE(s.parserState.carriedSize, 0);
        QVERIFY(!s.dataStreamActive && !s.snapshotBuildInFlight);
        QCOMPARE(s.streamDataVersion, std::uint64_t(0));
        QCOMPARE(s.lastSnapshotDataVersion, std::uint64_t(0));
        // The processing generation moves up by one instead of returning to zero, as does
        // metadataFetchGeneration below (2 becomes 3).
        QCOMPARE(s.streamProcessingGeneration, generation + 1);
        QCOMPARE(s.decodedLegacySampleCount + s.decodedQor7RawSampleCount + s.decodedQor7MetricsFrameCount, std::uint64_t(0));
        QCOMPARE(s.lastDecodedLegacySamples, std::uint64_t(0));
        QCOMPARE(s.ingestQueueLagEMAms, 0.0);
        QCOMPARE(s.metadataFetchGeneration, std::uint64_t(3));
        QCOMPARE(s.recordInfoRetryCount + s.deviceInfoRetryCount, 0);
        QVERIFY(!s.deviceInfoRetryWorkItem.isArmed());
        QCOMPARE(s.decodedSampleRateHz(), 0.0);
        QCOMPARE(s.renderFPS(), 0.0);
        QCOMPARE(s.droppedRenderFrames(), std::uint64_t(0));
        QCOMPARE(s.snapshotTotalPointCount(), 0);
        QCOMPARE(s.renderFramesInWindow, std::uint64_t(0));
        const double now = rig.scheduler.monotonicSeconds();
        QCOMPARE(s.telemetryLastSampleTime, now);
        QCOMPARE(s.lastRenderFPSUpdate, now);
        QCOMPARE(s.lastSnapshotPublishTime, now);
        QCOMPARE(s.chartSnapshot(), ChartRenderSnapshot::empty());
        QCOMPARE(s.edaLiveSummary(), EdaLiveSummary::empty());
        // Left alone: the store and the notification counters.
        QCOMPARE(s.totalBdata.size(), std::size_t(1));
        QCOMPARE(s.streamNotificationCount, std::uint64_t(6));
    }

    void legacyAdapterSubscription()
    {
        Rig rig;
        // Captures log lines by category while the test runs.
        test::LogCapture log;
        BluetoothService &s = rig.s();
        s.legacyStreamAdapter.start(s);
        s.legacyStreamAdapter.start(s);
        // Two rejected starts log two identical errors, so nothing about a rejected start is
        // remembered between calls.
        QCOMPARE(log.linesOf(QStringLiteral("ble.command")), QStringList(2, QStringLiteral("error Legacy stream start rejected: missing data characteristic/peripheral")));
        QVERIFY(rig.central.calls.isEmpty());
        // Stop with nothing subscribed makes no central call.
        s.legacyStreamAdapter.stop(s);
        QVERIFY(rig.central.calls.isEmpty());

        s.QOR_ReadPeripheral = makePeripheral(QStringLiteral("R"));
        // A data characteristic tied to the read peripheral named "R". The expected call text
        // below names that peripheral and the UUID.
        s.DataChar = makeCharacteristic("5F3A659E-897E-45E1-B016-007107C96DF7", s.QOR_ReadPeripheral);
        s.legacyStreamAdapter.start(s);
        s.legacyStreamAdapter.stop(s);
        // Start enables notifications on the data characteristic and stop disables the same one.
        QCOMPARE(rig.central.calls, (QStringList{QStringLiteral("notify R 5F3A659E-897E-45E1-B016-007107C96DF7 on"),
                                                  QStringLiteral("notify R 5F3A659E-897E-45E1-B016-007107C96DF7 off")}));
        // The successful start and stop add no log lines beyond the two earlier errors.
        QCOMPARE(log.linesOf(QStringLiteral("ble.command")).size(), 2);
        QCOMPARE(s.legacyStreamAdapter.transport(), DeviceTransport::legacyQor);
    }

    void qor7AdapterSubscription()
    {
        Rig rig;
        test::LogCapture log;
        BluetoothService &s = rig.s();
        // The expected call strings are built from these two UUIDs.
        const QString raw = QStringLiteral("326B4A0E-9B21-0A9E-B649-C3646A7B894F");
        const QString metrics = QStringLiteral("336B4A0E-9B21-0A9E-B649-C3646A7B894F");
        s.qor7RawChar = makeCharacteristic("326B4A0E-9B21-0A9E-B649-C3646A7B894F");
        s.qor7StreamAdapter.start(s);
        // Without a connected peripheral the start is rejected, even though the RAW characteristic
        // exists.
        QCOMPARE(log.linesOf(QStringLiteral("ble.command")), QStringList{QStringLiteral("error QOR7 stream start rejected: missing peripheral")});
        QVERIFY(rig.central.calls.isEmpty());

        // RAW alone is enough, without a log line.
        log.clear();
        s.connectedToPeripheral = makePeripheral(QStringLiteral("Q"));
        s.qor7StreamAdapter.start(s);
        QCOMPARE(rig.central.calls, QStringList{QStringLiteral("notify Q %1 on").arg(raw)});
        QVERIFY(log.linesOf(QStringLiteral("ble.command")).isEmpty());

        rig.central.clear();
        s.qor7MetricsChar = makeCharacteristic("336B4A0E-9B21-0A9E-B649-C3646A7B894F");
        s.qor7StreamAdapter.start(s);
        s.qor7StreamAdapter.stop(s);
        // Start enables RAW then METRICS, and stop disables them in the same order.
        QCOMPARE(rig.central.calls, (QStringList{QStringLiteral("notify Q %1 on").arg(raw), QStringLiteral("notify Q %1 on").arg(metrics),
                                                  QStringLiteral("notify Q %1 off").arg(raw), QStringLiteral("notify Q %1 off").arg(metrics)}));

        rig.central.clear();
        s.qor7RawChar.reset();
        s.qor7MetricsChar.reset();
        s.qor7StreamAdapter.start(s);
        s.qor7StreamAdapter.stop(s);
        QVERIFY(rig.central.calls.isEmpty());
        // With neither characteristic, start logs a single error and stop makes no calls.
        QCOMPARE(log.linesOf(QStringLiteral("ble.command")), QStringList{QStringLiteral("error QOR7 stream start rejected: missing RAW/METRICS characteristics")});
        QCOMPARE(s.qor7StreamAdapter.transport(), DeviceTransport::qor7Stream);
    }

    void serviceGoneBeforeQueuedWorkRuns()
    {
        // A worker-thread queue: the service waits for the decode that runs and drops the rest.
        auto rig = std::make_unique<Rig>(SerialQueue::Mode::Thread);
        rig->s().setBleFullSpeedMode(true);
        for (int i = 0; i < 50; ++i)
            rig->s().handleStreamNotification(legacyDataCharUUID(), hex(kWholeB));
        rig.reset();
    }
};

// A QCoreApplication-based main: the tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestStreamRouting)
#include "tst_streamrouting.moc"
