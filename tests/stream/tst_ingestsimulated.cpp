// A minute of the simulated recorders' streams through the notification handler into the store:
// the Kalo's legacy blocks (with the R-peak detector and the beat model behind them) and the EDA
// Vorn's QOR7 frames. The simulator's notifications go straight to the handler.
#include "IBI.h"
#include "PeakFinder.h"
#include "ServiceRig.h"
#include "SimulatedRecorder.h"

#include <QtTest>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

namespace {

// The radio link: every notification reaches the service's stream handler.
struct DirectLink : sim::RecorderLink
{
    // Set by Rig's constructor before the recorder is attached; recorderNotify dereferences it
    // without a check, so no notification may arrive while it is null.
    BluetoothService *service = nullptr;
    // Counts only the notifications the handler accepted; kaloMinute compares it with the
    // recorder's own count, so any rejected notification fails that test.
    int taken = 0;
    void recorderNotify(sim::SimulatedRecorder &, const ble::BleUuid &characteristic, const QByteArray &value) override
    {
        if (service->handleStreamNotification(characteristic, value))
            ++taken;
    }
    // A dropped link is ignored; neither test drops it.
    void recorderDroppedLink(sim::SimulatedRecorder &, const ble::BleError &) override {}
};

// The ServiceRig base is built first, so its scheduler and service already exist when the recorder
// is constructed from that scheduler.
struct Rig : ServiceRig
{
    sim::SimulatedRecorder recorder;
    DirectLink link;

    Rig(sim::RecorderModel model, SerialQueue::Mode mode)
        : ServiceRig(mode), recorder(scheduler, [model] {
              sim::RecorderConfig c;
              c.identifier = QStringLiteral("6F1C0B2A-0000-4000-8000-000000000001");
              c.name = QStringLiteral("v1-0001");
              c.model = model;
              return c;
          }())
    {
        // Order matters: the link must know the service before attach and linkUp can deliver
        // anything, and runPending then settles whatever those steps scheduled.
        link.service = service.get();
        recorder.attach(&link);
        recorder.linkUp();
        service->setRecording(true);
        scheduler.runPending();
    }
    BluetoothService &s() { return *service; }
};

} // namespace

// Lets SerialQueue::Mode be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(qv::SerialQueue::Mode)

class TestIngestSimulated : public QObject
{
    Q_OBJECT

private slots:
    // The shared detector and beat model live for the whole process, so their log lines are
    // silenced once for every test row.
    void initTestCase()
    {
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }

    // Each row varies full-speed mode, packet size, simulated heart rate and whether parsing runs
    // inline or on a thread.
    void kaloMinute_data()
    {
        QTest::addColumn<bool>("fullSpeed");
        QTest::addColumn<int>("packetSize");
        QTest::addColumn<double>("heartRate");
        QTest::addColumn<SerialQueue::Mode>("queue");
        QTest::newRow("parser queue, full packets") << true << 0 << 72.0 << SerialQueue::Mode::Inline;
        QTest::newRow("inline, 20-byte packets") << false << 20 << 58.0 << SerialQueue::Mode::Inline;
        QTest::newRow("parser thread, 20-byte packets") << true << 20 << 95.0 << SerialQueue::Mode::Thread;
    }
    void kaloMinute()
    {
        QFETCH(bool, fullSpeed);
        QFETCH(int, packetSize);
        QFETCH(double, heartRate);
        QFETCH(SerialQueue::Mode, queue);
        Rig rig(sim::RecorderModel::Kalo, queue);
        rig.s().setBleFullSpeedMode(fullSpeed);
        rig.s().setDeviceTransport(DeviceTransport::legacyQor);
        rig.recorder.physiology().setHeartRate(heartRate);
        rig.recorder.setPacking(sim::Packing::EachTick, packetSize);
        rig.recorder.writeValue(sim::uuid::blockSelection, "AtMtGtDt");
        rig.recorder.setSubscribed(sim::uuid::legacyData, true);
        rig.recorder.setRecording(true);
        // One simulated minute; draining the parser queue is what lets thread mode finish, and
        // runPending runs any work posted back afterwards.
        rig.scheduler.advance(60.0);
        rig.s().parserQueue.drain();
        rig.scheduler.runPending();

        BluetoothService &s = rig.s();
        QCOMPARE(std::uint64_t(rig.link.taken), rig.recorder.notificationCount());
        QCOMPARE(s.streamLegacyPacketCount, rig.recorder.notificationCount());
        // 100, 25, 10, 5 and 1 records a second; the last tick may still be on its way.
        auto near = [](std::size_t n, std::size_t expected, std::size_t slack) { return n + slack >= expected && n <= expected + 1; };
        QVERIFY2(near(s.totalAdata.size(), 6000, 3), qPrintable(QString::number(s.totalAdata.size())));
        QVERIFY2(near(s.totalMdata.size(), 1500, 2), qPrintable(QString::number(s.totalMdata.size())));
        QVERIFY(near(s.totalGdata.size(), 600, 2));
        QVERIFY(near(s.totalDdata.size(), 300, 2));
        QVERIFY(near(s.totalBdata.size(), 60, 1));
        // One respiration record per 11 A samples, rounded down by integer division: 6000 samples
        // give 545.
        QCOMPARE(s.totalRespdata.size(), s.totalAdata.size() / 11);
        QCOMPARE(s.decodedLegacySampleCount, std::uint64_t(s.totalAdata.size()));
        QCOMPARE(s.graphDataA().back().time, s.totalAdata.back().time);
        QVERIFY(s.graphDataA().size() <= 600 + 12); // the 5 s window, its 1 s lead and the trim spacing

        // The beat model follows the simulated heart.
        const std::optional<int> hr = sharedIbi().lastDisplayedHR();
        QVERIFY(hr);
        QVERIFY2(std::abs(*hr - heartRate) <= 2.0, qPrintable(QString::number(*hr)));
        // At heartRate beats a minute, a minute of A samples should carry about heartRate beat
        // flags.
        const auto beats = std::count_if(s.totalAdata.begin(), s.totalAdata.end(), [](const A_block &a) { return a.beat; });
        QVERIFY2(std::abs(double(beats) - heartRate) <= 3.0, qPrintable(QString::number(beats)));
    }

    void edaVornMinute()
    {
        // In manual mode, queued parsing runs only when the test drains the queue.
        Rig rig(sim::RecorderModel::EdaVorn, SerialQueue::Mode::Manual);
        rig.s().setDeviceTransport(DeviceTransport::qor7Stream);
        rig.recorder.setSubscribed(sim::uuid::qor7Raw, true);
        rig.recorder.setSubscribed(sim::uuid::qor7Metrics, true);
        rig.recorder.setRecording(true);
        // 600 steps of 0.1 s make 60 s, with a drain after each step so parsing keeps up with the
        // notifications.
        for (int i = 0; i < 600; ++i) {
            rig.scheduler.advance(0.1);
            rig.s().parserQueue.drain();
        }
        rig.scheduler.runPending();

        BluetoothService &s = rig.s();
        QCOMPARE(s.streamRawPacketCount + s.streamMetricsPacketCount, rig.recorder.notificationCount());
        // METRICS at 5 a second, RAW samples at 200 a second.
        QVERIFY2(s.totalQor7Metrics.size() >= 299 && s.totalQor7Metrics.size() <= 300,
                 qPrintable(QString::number(s.totalQor7Metrics.size())));
        QCOMPARE(s.decodedQor7MetricsFrameCount, std::uint64_t(s.totalQor7Metrics.size()));
        // 200 samples a second for 60 s gives 12000; the lower bound leaves room for 40 samples
        // still undelivered.
        QVERIFY2(s.decodedQor7RawSampleCount >= 11'960 && s.decodedQor7RawSampleCount <= 12'000,
                 qPrintable(QString::number(s.decodedQor7RawSampleCount)));
        // Each METRICS frame yields one skin-conductance record.
        QCOMPARE(s.totalSCLdata.size(), s.totalQor7Metrics.size());
        QVERIFY(s.graphDataQor7Metrics().size() <= s.totalQor7Metrics.size());
        QCOMPARE(s.graphDataQor7Metrics().back().timeMs, s.totalQor7Metrics.back().timeMs);
        QCOMPARE(s.malformedQor7MetricsCount(), std::uint64_t(0));
        QVERIFY(s.lastValidQor7MetricsDate());
        // Skin conductance in a plausible range for the simulated wearer.
        QVERIFY(s.totalSCLdata.back().slowData > 1.0 && s.totalSCLdata.back().slowData < 20.0);
        QVERIFY(s.ingestQueueLagEMAms >= 0.0);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestIngestSimulated)
#include "tst_ingestsimulated.moc"
