// The whole notification path on one long-lived service, as the fuzz target drives it: after one
// recorder has streamed and the next has connected, the next recorder's stream must give the
// snapshot and EDA summary that a new service gives for it alone. Anything the connection path
// leaves behind would make a fuzz finding depend on the inputs run before it.
#include "ChartRenderSnapshot.h"
#include "ConsoleCapture.h"
#include "Digest.h"
#include "EdaLiveSummary.h"
#include "GattUuids.h"
#include "IBI.h"
#include "LegacyStreamEncoder.h"
#include "NotificationFeed.h"
#include "Qor7FrameEncoder.h"
#include "SyntheticPhysiology.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

namespace {

// Set-up byte: bits 0-3 the transport (modulo 3: legacy, QOR7, unknown), bit 4 an EDA Vorn,
// bit 5 full-speed mode, bit 6 recording.
constexpr std::uint8_t kLegacy = 0x00, kQor7 = 0x01, kUnknownTransport = 0x02;
constexpr std::uint8_t kEdaVorn = 0x10, kFullSpeed = 0x20, kRecording = 0x40;

// An input in the feed's format, written entry by entry.
class Input
{
public:
    explicit Input(std::uint8_t setUp) { m_bytes.append(char(setUp)); }

    // One notification, arriving 2^repeatsLog2 times.
    Input &notify(const ble::BleUuid &uuid, const QByteArray &value, int repeatsLog2 = 0)
    {
        const auto &all = NotificationFeed::characteristics();
        const auto pick = std::find(all.begin(), all.end(), uuid) - all.begin();
        Q_ASSERT(pick < qsizetype(all.size()) && value.size() <= 255);
        m_bytes.append(char(pick)).append(char(repeatsLog2)).append(char(value.size())).append(value);
        return *this;
    }
    // A legacy byte stream, cut into notifications without regard for block borders.
    Input &stream(const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size(); at += 200)
            notify(legacyDataCharUUID(), bytes.mid(at, 200));
        return *this;
    }
    // Lets the clock run 2^log2 hundredths of a second.
    Input &wait(int log2)
    {
        m_bytes.append(char(NotificationFeed::characteristics().size())).append(char(log2)).append(char(0));
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// `seconds` of a Kalo's legacy stream from device time `startMs`: A records at 100 a second with
// a beating heart, M at 25, G and D at 10, B at 1, and the markers given (device time, text).
QByteArray legacyStream(std::uint32_t startMs, int seconds, std::uint64_t seed,
                        const QList<std::pair<std::uint32_t, QByteArray>> &markers = {})
{
    sim::SyntheticPhysiology body(seed);
    body.setHeartRate(72);
    QByteArray out;
    for (int k = 0; k < seconds * 100; ++k) {
        const std::uint32_t t = startMs + std::uint32_t(k) * 10;
        const sim::SyntheticPhysiology::Ecg ecg = body.ecg(double(k) * 10.0);
        sim::LegacyASample a;
        a.time = t;
        a.ECG1 = sim::rawunits::ecg(ecg.lead1Mv);
        a.ECG2 = sim::rawunits::ecg(ecg.lead2Mv);
        a.Z0 = sim::rawunits::impedance(body.thoraxImpedanceOhm(double(k) * 10.0));
        a.V_source = sim::rawunits::skinConductance(body.skinConductanceUs(double(k) * 10.0));
        a.temperatureRaw = sim::rawunits::adcTemperature(33.0);
        out += sim::LegacyStreamEncoder::blockA(a);
        if (k % 4 == 0) {
            sim::LegacyMSample m;
            m.time = t;
            m.ax = std::int16_t(100 + k % 50);
            m.az = 2048;
            out += sim::LegacyStreamEncoder::blockM(m);
        }
        if (k % 10 == 0) {
            out += sim::LegacyStreamEncoder::blockG(t, std::int16_t(k % 7), 2, 3);
            const auto [druk, temperature] = sim::rawunits::pressureSensor(101300.0 - k % 30, 31.0);
            out += sim::LegacyStreamEncoder::blockD(t, druk, temperature);
        }
        if (k % 100 == 0)
            out += sim::LegacyStreamEncoder::blockB(t, sim::rawunits::batteryVoltage(3.9));
        for (const auto &[markerTime, text] : markers) {
            if (markerTime == t)
                out += sim::LegacyStreamEncoder::blockI(t, text);
        }
    }
    return out;
}

QByteArray metricsFrame(std::uint32_t sequence, std::uint32_t timeMs, float scl)
{
    sim::Qor7MetricsValues m;
    m.sclUs = scl;
    m.conductanceUs = scl * 1.1f;
    m.conductanceRealUs = scl;
    m.conductanceImagUs = 0.2f;
    m.gamma2 = 0.8f;
    m.freqHz = 16.0f;
    m.quality = 90;
    m.lockinMag = 1.5f;
    return sim::Qor7FrameEncoder::metricsFrame(sequence, std::uint64_t(timeMs) * 1000, m);
}

QByteArray beat(std::uint16_t sequence, std::uint16_t ibiMs, std::uint32_t timeMs)
{
    sim::Qor7BeatValues b;
    b.sequence = sequence;
    b.ibiMs = ibiMs;
    b.beatTimeMs = timeMs;
    return sim::Qor7FrameEncoder::beat(b);
}

QByteArray vitals(std::uint8_t status, std::uint8_t bpm)
{
    sim::Qor7VitalsValues v;
    v.status = status;
    v.hrValid = status == 1;
    v.hrBpm = bpm;
    v.rrMs = 800;
    return sim::Qor7FrameEncoder::vitals(v);
}

QString optionalText(const std::optional<double> &v) { return v ? QString::number(*v, 'g', 17) : QStringLiteral("none"); }

QString seriesLine(const QString &name, const std::vector<DataBlock> &list)
{
    Digest d;
    d.points(list);
    return QStringLiteral("%1 %2 %3").arg(name).arg(list.size()).arg(d.h, 16, 16, QLatin1Char('0'));
}

// Everything the charts and the EDA card read, one line per part, except the wall-clock times
// of the builds.
QStringList describe(const ChartRenderSnapshot &s, const EdaLiveSummary &e)
{
    QStringList lines;
    lines << QStringLiteral("dataVersion %1 start %2 latest %3").arg(s.dataVersion).arg(s.recordingStartTime).arg(s.latestStreamTime);
    for (const auto &[name, markers] : {std::pair{"markersFast", &s.markersFast}, std::pair{"markersSlow", &s.markersSlow}}) {
        QStringList texts;
        for (const I_block &m : *markers)
            texts << QStringLiteral("%1:%2:%3").arg(m.time).arg(m.MarkerText).arg(m.phaseIndex);
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name), texts.join(QLatin1Char(' ')));
    }
    for (int i = 0; i < kSnapshotSeriesCount; ++i)
        lines << seriesLine(seriesName(SeriesId(i)), s.series(SeriesId(i)));
    Digest peaks;
    for (const IBII &b : s.graphDataPeaks) {
        peaks.u64(b.time);
        peaks.u64(b.interval);
        peaks.f64(b.valueTop);
    }
    lines << QStringLiteral("graphDataPeaks %1 %2").arg(s.graphDataPeaks.size()).arg(peaks.h, 16, 16, QLatin1Char('0'));

    lines << QStringLiteral("eda latest %1 %2 %3 %4 %5")
                 .arg(optionalText(e.latestSclUs), optionalText(e.latestConductanceUs), optionalText(e.latestQuality),
                      optionalText(e.latestGamma2), optionalText(e.latestFreqHz));
    lines << QStringLiteral("eda 60 s %1 %2 %3 %4 %5")
                 .arg(optionalText(e.sclDelta60s), optionalText(e.conductanceDelta60s), optionalText(e.qualityMean60s),
                      optionalText(e.gamma2Mean60s), optionalText(e.freqMean60s));
    lines << seriesLine(QStringLiteral("sclTrend"), e.sclTrend) << seriesLine(QStringLiteral("conductanceTrend"), e.conductanceTrend)
          << seriesLine(QStringLiteral("qualityTrend"), e.qualityTrend) << seriesLine(QStringLiteral("gamma2Trend"), e.gamma2Trend)
          << seriesLine(QStringLiteral("freqTrend"), e.freqTrend);
    return lines;
}

// A service on the fake central, fed as the fuzz target feeds it.
struct FeedRig : ServiceParts
{
    FakeCentral central;
    NotificationFeed feed{*this, central};
    ~FeedRig() { service.reset(); }
};

// The service's properties as the screens read them, times as offsets from the clock's now.
// Left out: which of the two recorders is connected, the objects it hands out, and the two members
// the app keeps across connections on purpose (the last command reply, the count of recording
// starts).
QStringList properties(const BluetoothService &s)
{
    static const QStringList which{"selectedDeviceName", "selectedDeviceIdentifier", "prevSelectedDeviceName",
                                   "commandResult", "recordingStartToken"};
    const QDateTime now = s.scheduler().now();
    QStringList lines;
    const QMetaObject *meta = s.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant v = p.read(&s);
        if (which.contains(QLatin1String(p.name())) || v.metaType().flags().testFlag(QMetaType::PointerToQObject))
            continue;
        QString value;
        if (v.metaType() == QMetaType::fromType<QDateTime>())
            value = QStringLiteral("now %1 ms").arg(now.msecsTo(v.toDateTime()));
        else
            QDebug(&value) << v;
        lines << QStringLiteral("%1 %2").arg(QLatin1String(p.name()), value);
    }
    return lines;
}

QStringList outcome(NotificationFeed &feed)
{
    const std::shared_ptr<const ChartRenderSnapshot> snapshot = feed.service().buildChartSnapshot();
    const std::shared_ptr<const EdaLiveSummary> summary = feed.service().buildEdaLiveSummary(*snapshot);
    return describe(*snapshot, *summary);
}

// A recorder that leaves as much behind as it can: a legacy stream with beats, phase markers, a
// record far ahead held as a possible stray and half a block at the end; QOR7 metrics, beats and
// vitals; every kind of value (alarms, the loose electrode, a running recording, command replies);
// and a clock that ran.
QByteArray busyRecorder(std::uint8_t setUp)
{
    const std::uint32_t t0 = 4'000'000;
    QByteArray legacy = legacyStream(t0, 20, 7,
                                     {{t0 + 2000, "sitting"}, {t0 + 5000, "jump"}, {t0 + 9000, "sitting"},
                                      {t0 + 15000, "sitting"}, {t0 + 19000, "note"}});
    sim::LegacyASample ahead;
    ahead.time = t0 + 3'000'000;
    legacy += sim::LegacyStreamEncoder::blockA(ahead);
    legacy += sim::LegacyStreamEncoder::blockA(sim::LegacyASample{}).left(10);

    Input in(setUp);
    in.notify(modelNumberCharUUID(), "EDA Vorn")
        .notify(firmwareRevisionCharUUID(), "2.1.0")
        .notify(batteryLevelCharUUID(), QByteArray(1, char(5)))
        .notify(memoryCharUUID(), "1MB 400MB (of 400MB)")
        .notify(looseElectrodeCharUUID(), QByteArray(1, char(1)))
        .notify(commandCharUUID(), "HW_SCL 1")
        .notify(commandCharUUID(), "LED_DIM 3")
        .notify(heartRateMeasurementCharUUID(), QByteArray::fromHex("0048"))
        .notify(respirationPhaseCharUUID(), QByteArray(1, char(3)))
        .stream(legacy);
    for (std::uint16_t k = 0; k < 30; ++k) {
        in.notify(qor7MetricsCharUUID(), metricsFrame(k, t0 + 500u * k, 4.0f + 0.01f * k))
            .notify(qor7BeatCharUUID(), beat(k + 100, 820, t0 + 820u * k));
        if (k % 10 == 0)
            in.notify(qor7VitalsCharUUID(), vitals(k == 20 ? 4 : 1, 70));
    }
    in.notify(runningCharUUID(), QByteArray(1, char(1))).wait(6);
    return in.bytes();
}

// The recorder after it: its clock begins a second after the busy one's, so that anything left
// of the last recorder's beats, windows or parser state would meet its records.
QByteArray nextRecorder(std::uint8_t setUp)
{
    const std::uint32_t t0 = 4'021'000;
    Input in(setUp);
    in.notify(modelNumberCharUUID(), "Kalo").stream(legacyStream(t0, 12, 11, {{t0 + 9000, "sitting"}}));
    for (std::uint16_t k = 0; k < 12; ++k) {
        in.notify(qor7MetricsCharUUID(), metricsFrame(k, t0 + 500u * k, 5.0f - 0.02f * k))
            .notify(qor7BeatCharUUID(), beat(k + 129, 790, t0 + 790u * k));
    }
    in.notify(qor7VitalsCharUUID(), vitals(3, 0)).wait(3);
    return in.bytes();
}

} // namespace

class TestNotificationFeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false")); }

    void theNextRecorderStartsAsOnANewService_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("legacy, then legacy") << int(kLegacy | kRecording) << int(kLegacy | kRecording);
        QTest::newRow("full speed, then unknown") << int(kFullSpeed | kRecording | kEdaVorn) << int(kUnknownTransport | kRecording);
        QTest::newRow("QOR7, then not recording") << int(kQor7 | kRecording | kEdaVorn) << int(kFullSpeed);
        QTest::newRow("not recording, then full speed") << int(kUnknownTransport) << int(kFullSpeed | kRecording);
    }

    void theNextRecorderStartsAsOnANewService()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        ConsoleCapture console;
        const QByteArray next = nextRecorder(std::uint8_t(after));

        FeedRig fresh;
        fresh.feed.feed(next);
        const QStringList expected = outcome(fresh.feed);

        FeedRig reused;
        NotificationFeed &feed = reused.feed;
        feed.feed(busyRecorder(std::uint8_t(before)));
        const QStringList afterBusy = outcome(feed);
        feed.connectNextRecorder();
        feed.feed(next);

        QCOMPARE(outcome(feed), expected);
        QCOMPARE(properties(reused.feed.service()), properties(fresh.feed.service()));
        // The busy recorder did reach the store, so the comparison means something.
        QVERIFY(afterBusy != expected);
    }

    void theBeatModelForgetsTheLastRecordersLastBeat()
    {
        // The process-wide beat model forgets its last beat time, interval and rejections when
        // the next recorder connects: otherwise a recorder whose first beats follow the last
        // recorder's last beat closely (in device time) would get an interval measured across
        // the two.
        ConsoleCapture console;
        FeedRig rig;
        rig.feed.feed(busyRecorder(kLegacy | kRecording));
        QVERIFY(sharedIbi().previousBeatTime() != 0);
        QVERIFY(sharedIbi().lastIBI());
        rig.feed.connectNextRecorder();
        QCOMPARE(sharedIbi().previousBeatTime(), 0u);
        QCOMPARE(sharedIbi().previousIBI(), IBI::initialPreviousIBI);
        QCOMPARE(sharedIbi().consecutiveRejects(), 0);
        QVERIFY(!sharedIbi().lastIBI());
    }

    void theNextRecorderStreamsWhatTheComparisonCovers()
    {
        ConsoleCapture console;
        FeedRig rig;
        NotificationFeed &feed = rig.feed;
        feed.feed(nextRecorder(kUnknownTransport | kRecording));
        const std::shared_ptr<const ChartRenderSnapshot> s = feed.service().buildChartSnapshot();
        QVERIFY(!s->ecg1.empty());
        QVERIFY(!s->ax.empty());
        QVERIFY(!s->pAir.empty());
        QVERIFY(!s->battery.empty());
        QVERIFY(!s->rPeakHeights.empty());
        QVERIFY(!s->ibiIntervals.empty());
        QVERIFY(!s->edaScl.empty());
        QVERIFY(!s->markersFast.empty());
        QVERIFY(feed.service().buildEdaLiveSummary(*s)->latestSclUs);
    }

    void aConnectionLeavesNothingForTheNextInput()
    {
        // After the switch, nothing of the busy recorder is left to draw.
        ConsoleCapture console;
        FeedRig rig;
        NotificationFeed &feed = rig.feed;
        const QStringList empty = outcome(feed);
        feed.feed(busyRecorder(kLegacy | kRecording));
        feed.connectNextRecorder();
        QCOMPARE(outcome(feed), empty);
    }
};

QTEST_GUILESS_MAIN(TestNotificationFeed)
#include "tst_notificationfeed.moc"
