// The beats of a Kalo-like legacy stream through the whole notification path, with one
// notification lost, garbled or cut short every 10 s, against the same stream undamaged: the
// R-peak list and the intervals keep nearly every beat of the clean stream and gain none. A
// damaged notification costs only the beats it cuts into, whatever the notification size.
#include "DamagedLegacyStream.h"
#include "GattUuids.h"
#include "IBI.h"
#include "LegacyIngest.h"
#include "PeakFinder.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <optional>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

namespace {

struct Run
{
    QList<IBII> peaks;
    QList<IBII> intervals;
    std::uint64_t sentA = 0;
    std::uint64_t decodedA = 0;
    double largestFilteredEcg = 0.0;
};

constexpr std::uint32_t startMs = 3'600'000;
constexpr int minutes = 30;

// `minutes` of the stream in notifications of `packetSize` bytes, one of them damaged as asked
// every 10 s from the 5th second on. At the end the beat model's lists hold the last 20 minutes.
Run stream(StreamDamage damage, int packetSize)
{
    // The detector, the ECG chain before it and the beat model's lists are the process's: each
    // run starts them as at creation, so that runs compare beat for beat.
    sharedPeakFinder() = peakFinder();
    sharedPeakFinder().setLogSink([](const QString &) {});
    sharedEcg1Chain() = Ecg1Chain();
    sharedIbi().clearAllPeaks();
    sharedIbi().clearIbis();

    Run run;
    LegacyStreamRig rig;
    DamagedLegacyStream source(damage, packetSize, startMs);
    for (int i = 0; i < minutes * 6000; ++i) {
        source.appendStep(i);
        for (const QByteArray &packet : source.takeNotifications(i))
            rig.s().handleStreamNotification(legacyDataCharUUID(), packet);
    }
    for (const QByteArray &packet : source.takeRest())
        rig.s().handleStreamNotification(legacyDataCharUUID(), packet);
    run.sentA = source.sentA();
    rig.scheduler.runPending();

    run.decodedA = rig.s().decodedLegacySampleCount;
    for (const A_block &a : rig.s().totalAdata)
        run.largestFilteredEcg = std::max(run.largestFilteredEcg, a.filterdECG1);
    run.peaks = sharedIbi().allPeaks();
    run.intervals = sharedIbi().ibis();
    return run;
}

// The entries of `list` at or after `from`.
QList<IBII> from(const QList<IBII> &list, std::uint32_t from)
{
    QList<IBII> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out), [from](const IBII &b) { return b.time >= from; });
    return out;
}

// The entry of the time-ordered `clean` within one sample (10 ms) of `beat`, if any.
std::optional<IBII> counterpart(const QList<IBII> &clean, const IBII &beat)
{
    const std::uint32_t earliest = beat.time - std::min<std::uint32_t>(beat.time, 10);
    auto it = std::lower_bound(clean.begin(), clean.end(), earliest,
                               [](const IBII &b, std::uint32_t t) { return b.time < t; });
    if (it != clean.end() && it->time <= beat.time + 10)
        return *it;
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(StreamDamage)

class TestIngestLegacyBeats : public QObject
{
    Q_OBJECT

    std::map<int, Run> m_clean; // by notification size

    const Run &clean(int packetSize)
    {
        auto it = m_clean.find(packetSize);
        if (it == m_clean.end())
            it = m_clean.emplace(packetSize, stream(StreamDamage::none, packetSize)).first;
        return it->second;
    }

private slots:
    void initTestCase() { sharedIbi().setLogSink([](const QString &) {}); }

    void beatsSurviveADamagedNotificationEveryTenSeconds_data()
    {
        QTest::addColumn<StreamDamage>("damage");
        QTest::addColumn<int>("packetSize");
        // 20 bytes: the smallest notification; 182 and 244: the usual ones (244 is a multiple
        // of four, like every block, so the bytes after a loss may go on in step).
        for (const int size : {20, 182, 244}) {
            QTest::addRow("lost, %d-byte notifications", size) << StreamDamage::lost << size;
            QTest::addRow("random bytes, %d-byte notifications", size) << StreamDamage::random << size;
            QTest::addRow("cut short, %d-byte notifications", size) << StreamDamage::truncated << size;
        }
    }

    void beatsSurviveADamagedNotificationEveryTenSeconds()
    {
        QFETCH(StreamDamage, damage);
        QFETCH(int, packetSize);
        const Run &reference = clean(packetSize);
        const Run run = stream(damage, packetSize);

        // The same window of both runs, inside the 20 minutes the beat lists hold.
        const std::uint32_t window = startMs + std::uint32_t(minutes - 19) * 60'000;
        const QList<IBII> cleanPeaks = from(reference.peaks, window);
        const QList<IBII> cleanIntervals = from(reference.intervals, window);
        const QList<IBII> peaks = from(run.peaks, window);
        const QList<IBII> intervals = from(run.intervals, window);
        QVERIFY(cleanPeaks.size() > 1200);
        QVERIFY(cleanIntervals.size() > 1200);

        int foreignPeaks = 0;
        for (const IBII &p : peaks)
            foreignPeaks += counterpart(cleanPeaks, p) ? 0 : 1;
        int foreignIntervals = 0;
        for (const IBII &b : intervals) {
            const std::optional<IBII> c = counterpart(cleanIntervals, b);
            const bool same = c && (c->interval == 0) == (b.interval == 0)
                && std::abs(std::int64_t(c->interval) - std::int64_t(b.interval)) <= 10;
            foreignIntervals += same ? 0 : 1;
        }
        qInfo("A records decoded %.2f %%; R peaks %lld of %lld (%.2f %%), intervals %lld of %lld (%.2f %%)",
              100.0 * double(run.decodedA) / double(run.sentA), qlonglong(peaks.size()),
              qlonglong(cleanPeaks.size()), 100.0 * double(peaks.size()) / double(cleanPeaks.size()),
              qlonglong(intervals.size()), qlonglong(cleanIntervals.size()),
              100.0 * double(intervals.size()) / double(cleanIntervals.size()));

        QVERIFY(double(peaks.size()) >= 0.97 * double(cleanPeaks.size()));
        QVERIFY(double(intervals.size()) >= 0.97 * double(cleanIntervals.size()));
        QCOMPARE(foreignPeaks, 0);
        QCOMPARE(foreignIntervals, 0);
        // No record made of another record's bytes reached the ECG filter.
        QVERIFY2(run.largestFilteredEcg <= 1.01 * reference.largestFilteredEcg,
                 qPrintable(QString::number(run.largestFilteredEcg)));
        QVERIFY(double(run.decodedA) >= 0.99 * double(run.sentA));
    }
};

QTEST_GUILESS_MAIN(TestIngestLegacyBeats)
#include "tst_ingestlegacybeats.moc"
