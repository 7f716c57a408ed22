// QOR7 RAW and METRICS frames through the stream adapter into the metrics store, from byte
// fixtures written by hand from the frame layouts (little-endian; "|" separates the fields).
#include "GattUuids.h"
#include "LogCapture.h"
#include "PlotScaleSettings.h"
#include "ServiceRig.h"
#include "SignalStore.h"

#include <QtTest>

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Spaces and "|" are removed before fromHex, so fixtures can be laid out field by field; "00 00 |
// 80 3f" gives four bytes.
QByteArray hex(const char *text)
{
    QByteArray h(text);
    h.replace(' ', "");
    h.replace('|', "");
    return QByteArray::fromHex(h);
}

// Header: bytes 0 and 1, payloadLength, word 4, timestampUs (low, high), sampleCount, two bytes.
QByteArray header(std::uint16_t payloadLength, std::uint64_t timestampUs, std::uint16_t sampleCount)
{
    // The header is 2 + 2 + 4 + 8 + 2 + 2 = 20 bytes, which is why offsets into the payload
    // elsewhere add 20.
    QByteArray h = hex("01 02");
    // Little-endian, low byte first: a payloadLength of 92 gives 5C 00.
    h.append(char(payloadLength & 0xFF)).append(char(payloadLength >> 8));
    h.append(hex("07 00 00 00"));
    for (int i = 0; i < 8; ++i)
        h.append(char((timestampUs >> (8 * i)) & 0xFF));
    h.append(char(sampleCount & 0xFF)).append(char(sampleCount >> 8));
    h.append(hex("00 00"));
    return h;
}

// The 92-byte METRICS payload: 40 bytes not read, then lockinMag 1.0, lockinPhasic 2.0, gamma2
// 0.5, conductance 4.0, real 3.0, imaginary -1.0, gInphase 0.25, phi -4.5, gFast 0.125, scl 3.5,
// ratio 0.75, frequency 128.0, quality 96, three bytes.
QByteArray metricsPayload()
{
    // 40 unread bytes + 12 four-byte floats + the quality byte + 3 bytes = 92, matching the
    // payloadLength that metricsFrame writes; sclUs, the tenth float, sits at 40 + 36 = 76.
    return QByteArray(40, '\x33')
           + hex("00 00 80 3f | 00 00 00 40 | 00 00 00 3f | 00 00 80 40 | 00 00 40 40 | 00 00 80 bf"
                 "| 00 00 80 3e | 00 00 90 c0 | 00 00 00 3e | 00 00 60 40 | 00 00 40 3f | 00 00 00 43"
                 "| 60 | 00 00 00");
}

QByteArray metricsFrame(std::uint64_t timestampUs) { return header(92, timestampUs, 0) + metricsPayload(); }

// Recording is switched on and pending work is run in the constructor, so every test starts with
// the storage gate open.
struct Rig : ServiceRig
{
    Rig()
    {
        service->setRecording(true);
        scheduler.runPending();
    }
    BluetoothService &s() { return *service; }
    // metrics() runs the scheduler after each frame, so stores and counters are read after any
    // deferred work; raw() does not, and rawSamplesCounted reads the counter straight after
    // ingest.
    void metrics(const QByteArray &bytes)
    {
        s().qor7StreamAdapter.ingest(qor7MetricsCharUUID(), bytes, s());
        scheduler.runPending();
    }
    void raw(const QByteArray &bytes) { s().qor7StreamAdapter.ingest(qor7RawCharUUID(), bytes, s()); }
};

} // namespace

class TestIngestQor7 : public QObject
{
    Q_OBJECT

private slots:
    void validMetricsFrameStored()
    {
        Rig rig;
        const auto version = rig.s().streamDataVersion;
        // Bytes after the promised payload are ignored.
        rig.metrics(metricsFrame(5'000'999) + hex("ee ee"));
        QCOMPARE(rig.s().totalQor7Metrics.size(), std::size_t(1));
        const Qor7MetricsPoint p = rig.s().totalQor7Metrics.front();
        // 5'000'999 µs becomes 5000 ms: the sub-millisecond part is dropped, not rounded up.
        QCOMPARE(p.timeMs, 5000u);
        QCOMPARE(p.lockinMag, 1.0);
        QCOMPARE(p.lockinPhasic, 2.0);
        QCOMPARE(p.gamma2, 0.5);
        QCOMPARE(p.conductanceUs, 4.0);
        QCOMPARE(p.conductanceRealUs, 3.0);
        QCOMPARE(p.conductanceImagUs, -1.0);
        QCOMPARE(p.gInphase, 0.25);
        QCOMPARE(p.phiDeg, -4.5);
        QCOMPARE(p.gFastUs, 0.125);
        QCOMPARE(p.sclUs, 3.5);
        QCOMPARE(p.conductanceRatio, 0.75);
        QCOMPARE(p.freqHz, 128.0);
        QCOMPARE(p.quality, 96.0);
        QCOMPARE(rig.s().graphDataQor7Metrics().size(), std::size_t(1));
        // The frame's sclUs value also goes into the SCL list as slowData, with the same
        // millisecond time.
        QCOMPARE(rig.s().totalSCLdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalSCLdata.front().time, 5000u);
        QCOMPARE(rig.s().totalSCLdata.front().slowData, 3.5);
        QCOMPARE(rig.s().grapDataSCL().size(), std::size_t(1));
        QCOMPARE(rig.s().streamDataVersion, version + 1);
        QCOMPARE(rig.s().decodedQor7MetricsFrameCount, std::uint64_t(1));
        // The date is the rig scheduler's clock, so it must equal now() exactly.
        QCOMPARE(rig.s().lastValidQor7MetricsDate(), std::optional<QDateTime>(rig.scheduler.now()));
        QCOMPARE(rig.s().malformedQor7MetricsCount(), std::uint64_t(0));
    }

    void malformedMetricsCountedAndLogged_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<std::uint64_t>("decoded");
        // 19 bytes cannot hold the 20-byte header; the second row promises 92 payload bytes but
        // carries 91; the third matches its promised 91, passes framing and is counted as decoded,
        // yet fails because METRICS needs 92.
        QTest::newRow("19 bytes") << header(92, 1000, 0).left(19) << QStringLiteral("header-parse") << std::uint64_t(0);
        QTest::newRow("promises more") << header(92, 1000, 0) + metricsPayload().left(91) << QStringLiteral("payload-length")
                                       << std::uint64_t(0);
        QTest::newRow("91-byte payload") << header(91, 1000, 0) + metricsPayload().left(91) << QStringLiteral("decode-failed")
                                         << std::uint64_t(1);
    }
    void malformedMetricsCountedAndLogged()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, reason);
        QFETCH(std::uint64_t, decoded);
        Rig rig;
        test::LogCapture log;
        // One emission is expected for each malformed frame.
        QSignalSpy spy(rig.service.get(), &BluetoothService::malformedQor7MetricsCountChanged);
        const auto version = rig.s().streamDataVersion;
        // Sending the same frame twice shows that the counter accumulates and that each log line
        // carries the running count.
        rig.metrics(frame);
        rig.metrics(frame);
        QCOMPARE(rig.s().malformedQor7MetricsCount(), std::uint64_t(2));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(log.linesOf(QStringLiteral("ble.parser")), (QStringList{QStringLiteral("error QOR7 malformed metrics frame (%1) count=1").arg(reason),
                                          QStringLiteral("error QOR7 malformed metrics frame (%1) count=2").arg(reason)}));
        QCOMPARE(rig.s().decodedQor7MetricsFrameCount, 2 * decoded);
        // A malformed frame stores nothing, leaves the version unchanged and sets no last-valid
        // date.
        QVERIFY(rig.s().totalQor7Metrics.empty());
        QCOMPARE(rig.s().streamDataVersion, version);
        QVERIFY(!rig.s().lastValidQor7MetricsDate());
    }

    void badRawFramesDroppedSilently()
    {
        Rig rig;
        test::LogCapture log;
        // A RAW frame cut inside its header and one a byte short of its promised 60 are both
        // dropped without a log line; the malformed counter only follows METRICS frames.
        rig.raw(header(60, 1000, 10).left(19));
        rig.raw(header(60, 1000, 10) + QByteArray(59, '\0'));
        rig.scheduler.runPending();
        QVERIFY(log.linesOf(QStringLiteral("ble.parser")).isEmpty());
        QCOMPARE(rig.s().malformedQor7MetricsCount(), std::uint64_t(0));
        QCOMPARE(rig.s().decodedQor7RawSampleCount, std::uint64_t(0));
    }

    void rawSamplesCounted_data()
    {
        QTest::addColumn<std::uint16_t>("payloadLength");
        QTest::addColumn<std::uint16_t>("sampleCount");
        QTest::addColumn<std::uint64_t>("counted");
        // Only the first row is counted: a 59-byte payload for 10 samples and a frame with no
        // samples add nothing.
        QTest::newRow("60 bytes for 10") << std::uint16_t(60) << std::uint16_t(10) << std::uint64_t(10);
        QTest::newRow("59 bytes for 10") << std::uint16_t(59) << std::uint16_t(10) << std::uint64_t(0);
        QTest::newRow("no samples") << std::uint16_t(60) << std::uint16_t(0) << std::uint64_t(0);
    }
    void rawSamplesCounted()
    {
        QFETCH(std::uint16_t, payloadLength);
        QFETCH(std::uint16_t, sampleCount);
        QFETCH(std::uint64_t, counted);
        Rig rig;
        const auto version = rig.s().streamDataVersion;
        rig.raw(header(payloadLength, 1000, sampleCount) + QByteArray(payloadLength, '\x05'));
        QCOMPARE(rig.s().decodedQor7RawSampleCount, counted);
        // RAW samples are counted only; nothing is stored, so the version stays put.
        QCOMPARE(rig.s().streamDataVersion, version);
    }

    void gateClosedStoresNothing()
    {
        Rig rig;
        // With recording off the frame is still decoded, counted and dated, but nothing reaches
        // the lists or the version.
        rig.service->setRecording(false);
        const auto version = rig.s().streamDataVersion;
        rig.metrics(metricsFrame(5'000'000));
        QVERIFY(rig.s().totalQor7Metrics.empty());
        QVERIFY(rig.s().totalSCLdata.empty());
        QCOMPARE(rig.s().streamDataVersion, version);
        QCOMPARE(rig.s().decodedQor7MetricsFrameCount, std::uint64_t(1));
        QVERIFY(rig.s().lastValidQor7MetricsDate());

        rig.service->setRecording(true);
        // An inactive app also keeps the gate closed, even while recording.
        rig.s().appIsActive = false;
        rig.metrics(metricsFrame(5'200'000));
        QVERIFY(rig.s().totalQor7Metrics.empty());
        QCOMPARE(rig.s().decodedQor7MetricsFrameCount, std::uint64_t(2));
    }

    void nonFiniteStoredAsNaN()
    {
        Rig rig;
        QByteArray frame = metricsFrame(1'000'000);
        // sclUs (payload offset 76) becomes +infinity.
        frame.replace(20 + 76, 4, hex("00 00 80 7f"));
        rig.metrics(frame);
        QVERIFY(std::isnan(rig.s().totalQor7Metrics.front().sclUs));
        QVERIFY(std::isnan(rig.s().totalSCLdata.front().slowData));
    }

    void chartListsFollowTheSlowWindow()
    {
        Rig rig;
        // The slow chart window comes from the plot-scale settings and is checked to be 60 s after
        // the loop.
        const int slow = slowPlotScale().selectedInterval();
        // Points every 10 s over two minutes: the 60 s window keeps the last six and the new one.
        for (std::uint64_t t = 0; t <= 120; t += 10)
            rig.metrics(metricsFrame((t + 1) * 1'000'000));
        QCOMPARE(slow, 60);
        QCOMPARE(rig.s().totalQor7Metrics.size(), std::size_t(13));
        QCOMPARE(rig.s().graphDataQor7Metrics().size(), std::size_t(7));
        QCOMPARE(rig.s().graphDataQor7Metrics().front().timeMs, 61000u);
        QCOMPARE(rig.s().grapDataSCL().size(), std::size_t(7));
    }

    void clockGoingBackKeepsTheNewRun()
    {
        Rig rig;
        // Five frames from 100 s to 104 s.
        for (std::uint64_t t = 100; t < 105; ++t)
            rig.metrics(metricsFrame(t * 1'000'000)); // a second apart
        QCOMPARE(rig.s().totalQor7Metrics.size(), std::size_t(5));
        // The recorder restarts its clock: the new run is taken once it has gone on for a few
        // points (until then they could be strays).
        const int confirm = store::clockStepConfirmCount;
        // The size is checked before each new frame: after confirm - 1 frames of the restarted
        // clock the old run is still whole, and the last frame switches to the new run and drops
        // the old one.
        for (int i = 0; i < confirm; ++i) {
            QCOMPARE(rig.s().totalQor7Metrics.size(), std::size_t(5));
            rig.metrics(metricsFrame(2'000'000 + std::uint64_t(i) * 200'000));
        }
        QCOMPARE(rig.s().totalQor7Metrics.size(), std::size_t(confirm));
        QCOMPARE(rig.s().totalQor7Metrics.front().timeMs, 2000u);
        QCOMPARE(rig.s().totalSCLdata.size(), std::size_t(confirm));
        QCOMPARE(rig.s().graphDataQor7Metrics().size(), std::size_t(confirm));
        QCOMPARE(rig.s().grapDataSCL().size(), std::size_t(confirm));
        // Points held back while waiting for confirmation are kept in the new run, not counted as
        // strays.
        QCOMPARE(rig.s().droppedTimeStrays, std::uint64_t(0));
    }

    void completeListsBoundedByLongestWindow()
    {
        Rig rig;
        // Five frames a second for 30 minutes: the complete lists keep the last 20 minutes.
        const std::uint64_t frames = 5 * 60 * 30;
        for (std::uint64_t i = 0; i < frames; ++i)
            rig.s().qor7StreamAdapter.ingest(qor7MetricsCharUUID(), metricsFrame(1'000'000 + i * 200'000), rig.s());
        rig.scheduler.runPending();
        const std::uint32_t newest = rig.s().totalQor7Metrics.back().timeMs;
        // The 20-minute cut is inclusive at both ends: 1'200'000 / 200 = 6000 steps, so there are
        // 6001 points.
        QCOMPARE(rig.s().totalQor7Metrics.front().timeMs, newest - 1'200'000);
        QCOMPARE(rig.s().totalQor7Metrics.size(), std::size_t(5 * 1200 + 1));
        QCOMPARE(rig.s().totalSCLdata.size(), std::size_t(5 * 1200 + 1));
        // Every frame counts as decoded, including those later trimmed from the lists.
        QCOMPARE(rig.s().decodedQor7MetricsFrameCount, frames);
    }
};

QTEST_GUILESS_MAIN(TestIngestQor7)
#include "tst_ingestqor7.moc"
