// The signal store's windows, trims, rebuild and clears, driven through the legacy ingest.
#include "GattUuids.h"
#include "DigitalFilter.h"
#include "IBI.h"
#include "LogCapture.h"
#include "MarkerStyles.h"
#include "LegacyStreamEncoder.h"
#include "PlotScaleSettings.h"
#include "PeakFinder.h"
#include "ServiceRig.h"
#include "SignalStore.h"
#include "SyntheticPhysiology.h"

#include <QtTest>

#include <algorithm>
#include <random>

using namespace qv;
using namespace qv::test;
using qv::ble::sim::LegacyStreamEncoder;

namespace {

// One encoded legacy A record with only its device time and Z0 set; every other field keeps
// LegacyASample's default.
QByteArray aBlock(std::uint32_t time, std::int32_t z0 = 0)
{
    ble::sim::LegacyASample s;
    s.time = time;
    s.Z0 = z0;
    return LegacyStreamEncoder::blockA(s);
}

// One encoded legacy M record carrying only its device time.
QByteArray mBlock(std::uint32_t time)
{
    ble::sim::LegacyMSample s;
    s.time = time;
    return LegacyStreamEncoder::blockM(s);
}

// A records from `from` to `to` inclusive, `step` apart: aRun(10, 70000, 10) yields 7000 records.
QByteArray aRun(std::uint32_t from, std::uint32_t to, std::uint32_t step)
{
    QByteArray out;
    for (std::uint32_t t = from; t <= to; t += step)
        out += aBlock(t);
    return out;
}

// Non-decreasing by time: equal neighbours still pass, since std::is_sorted rejects only an
// element strictly smaller than the one before it.
template<class List>
bool ascending(const List &list)
{
    return std::is_sorted(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.time < b.time; });
}

struct Rig : ServiceRig
{
    // Switches recording on and runs the scheduler's queued work, so the service is recording
    // before a test feeds its first bytes.
    Rig()
    {
        service->setRecording(true);
        scheduler.runPending();
    }
    BluetoothService &s() { return *service; }
    // Delivers the bytes as one notification on the legacy data characteristic, the ingest path
    // every test here uses.
    void feed(const QByteArray &bytes) { s().ingestLegacyPacket(legacyDataCharUUID(), bytes); }
    // Runs the window maintenance alone: a notification without bytes.
    void maintain() { feed(QByteArray()); }
};

// One minute of a realistic stream from a synthetic wearer: A at 100 Hz, M at 25 Hz, G at 10 Hz,
// D at 5 Hz and B at 1 Hz, in time order.
QByteArray minuteOfStream(ble::sim::SyntheticPhysiology &body, std::uint32_t startMs)
{
    using namespace ble::sim;
    QByteArray out;
    // 6000 steps of 10 ms make one minute; the modulo tests place M on every 4th step (40 ms), G
    // on every 10th, D on every 20th and B on every 100th, so every block shares an A record's
    // time.
    for (int i = 0; i < 6000; ++i) {
        const double t = double(startMs) + i * 10.0;
        const auto ecg = body.ecg(t);
        LegacyASample a;
        a.time = std::uint32_t(t);
        a.Z0 = rawunits::impedance(body.thoraxImpedanceOhm(t));
        a.ECG1 = rawunits::ecg(ecg.lead1Mv);
        a.ECG2 = rawunits::ecg(ecg.lead2Mv);
        a.V_source = rawunits::skinConductance(body.skinConductanceUs(t));
        a.temperatureRaw = rawunits::adcTemperature(30.0);
        out += LegacyStreamEncoder::blockA(a);
        if (i % 4 == 0) {
            LegacyMSample m;
            m.time = a.time;
            m.az = rawunits::acceleration(1.0);
            out += LegacyStreamEncoder::blockM(m);
        }
        if (i % 10 == 0)
            out += LegacyStreamEncoder::blockG(a.time, 100, 200, 300);
        if (i % 20 == 0)
            out += LegacyStreamEncoder::blockD(a.time, 250000, 300000);
        if (i % 100 == 0)
            out += LegacyStreamEncoder::blockB(a.time, 1500);
    }
    return out;
}

// Moves every block's device time (offset 4 of each block) on by `deltaMs`.
void shiftTimes(QByteArray &blocks, std::uint32_t deltaMs)
{
    // Walks the blocks by their own lengths: the low 12 bits of bytes 1–2 give a block's length
    // and bytes 4–7 its little-endian time, which is rewritten plus deltaMs, wrapping modulo 2^32.
    // A trailing fragment shorter than 8 bytes is left alone.
    auto *p = reinterpret_cast<unsigned char *>(blocks.data());
    qsizetype pos = 0;
    while (pos + 8 <= blocks.size()) {
        const int length = int((p[pos + 1] | (p[pos + 2] << 8)) & 0xFFF);
        std::uint32_t t = std::uint32_t(p[pos + 4]) | (std::uint32_t(p[pos + 5]) << 8) | (std::uint32_t(p[pos + 6]) << 16)
                          | (std::uint32_t(p[pos + 7]) << 24);
        t += deltaMs;
        for (int i = 0; i < 4; ++i)
            p[pos + 4 + i] = (t >> (8 * i)) & 0xFF;
        pos += length;
    }
}

// A stream of A records every 10 ms and M records every 40 ms over [from, to), in time order.
QByteArray amStream(std::uint32_t from, std::uint32_t to)
{
    // Unlike cleanStream, the M records are spaced from `from`, not from time zero.
    QByteArray out;
    for (std::uint32_t t = from; t < to; t += 10) {
        out += aBlock(t);
        if ((t - from) % 40 == 0)
            out += mBlock(t);
    }
    return out;
}

// Blocks as a recorder with a slipping clock sent them: an A or M record with the device time
// 0xF0000000 (byte layout: header, time, then zeros).
QByteArray strayA() { return QByteArray::fromHex("41200000" "000000f0") + QByteArray(24, '\0'); }
// The M stray is 24 bytes long, the A stray 32, both with the same far-ahead time.
QByteArray strayM() { return QByteArray::fromHex("4d180000" "000000f0") + QByteArray(16, '\0'); }

template<class List>
bool holdsTimeAtOrAfter(const List &list, std::uint32_t t)
{
    return std::any_of(list.begin(), list.end(), [&](const auto &e) { return e.time >= t; });
}

template<class List>
QList<std::uint32_t> timesIn(const List &list)
{
    QList<std::uint32_t> out;
    for (const auto &e : list)
        out.append(e.time);
    return out;
}

// A clean stream over [from, to): A every 10 ms, M every 40, G every 100, D every 200 and B every
// 1000 ms, in time order.
QByteArray cleanStream(std::uint32_t from, std::uint32_t to)
{
    // Every kind sits on multiples of absolute time, so consecutive chunks join into one seamless
    // stream; Z0 cycles through t % 977 so the values vary.
    QByteArray out;
    for (std::uint32_t t = from; t < to; t += 10) {
        out += aBlock(t, std::int32_t(t % 977));
        if (t % 40 == 0)
            out += mBlock(t);
        if (t % 100 == 0)
            out += LegacyStreamEncoder::blockG(t, 1, 2, 3);
        if (t % 200 == 0)
            out += LegacyStreamEncoder::blockD(t, 250000, 300000);
        if (t % 1000 == 0)
            out += LegacyStreamEncoder::blockB(t, 1500);
    }
    return out;
}

// Whole blocks of any kind whose times and values came out of a radio error: random.
QByteArray randomBlocks(std::mt19937 &random, int count)
{
    // Times span the whole 32-bit range and the kind is picked from five; with a fixed seed in the
    // caller the blocks repeat from run to run.
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const auto t = std::uint32_t(random());
        const auto v = std::int32_t(random() % 100000);
        switch (random() % 5) {
        case 0: out += aBlock(t, v); break;
        case 1: out += mBlock(t); break;
        case 2: out += LegacyStreamEncoder::blockG(t, v, v, v); break;
        case 3: out += LegacyStreamEncoder::blockD(t, v, v); break;
        default: out += LegacyStreamEncoder::blockB(t, v); break;
        }
    }
    return out;
}

// What a stream leaves in the store, list by list.
struct StoreTimes
{
    // Only the respiration count is kept, since those points come from the A records rather than
    // being fed in; the defaulted operator== compares every member.
    QList<std::uint32_t> a, m, g, d, b, windowA, windowM;
    qsizetype resp = 0;
    friend bool operator==(const StoreTimes &, const StoreTimes &) = default;
};

StoreTimes storeTimes(const BluetoothService &s)
{
    return {timesIn(s.totalAdata), timesIn(s.totalMdata), timesIn(s.totalGdata), timesIn(s.totalDdata),
            timesIn(s.totalBdata), timesIn(s.graphDataA()), timesIn(s.graphDataM()), qsizetype(s.totalRespdata.size())};
}

} // namespace

class TestSignalStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The detector and the beat model report every beat on the console.
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }

    // The plot scales are process-wide, so a window chosen in one slot would carry into the next;
    // restoring a scale that had moved also counts as a change on it.
    void cleanup()
    {
        fastPlotScale().setSelectedInterval(PlotScaleSettings::fastDefault);
        slowPlotScale().setSelectedInterval(PlotScaleSettings::slowDefault);
    }

    void completeTrimThreshold()
    {
        // Each run holds 100 records from i × 20000 + 200 to i × 20000 + 20000, so the last record
        // is at 2,400,000; at exactly 12000 records a maintenance pass neither trims nor moves
        // lastBufferTrimTime.
        Rig rig;
        // 12000 A records 200 ms apart: 40 minutes, twice the longest window.
        rig.feed(mBlock(100));
        for (std::uint32_t i = 0; i < 120; ++i)
            rig.feed(aRun(200 + i * 20000, 200 + i * 20000 + 19800, 200));
        rig.feed(mBlock(2'399'000)); // a kind a little behind the newest A record
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(12000));
        rig.maintain();
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(12000));
        QCOMPARE(rig.s().totalAdata.front().time, 200u);
        QCOMPARE(rig.s().lastBufferTrimTime, 0u);

        // One more: 12001 records, and 1500 ms since the last trim.
        rig.feed(aBlock(2'400'200));
        rig.maintain();
        // The cut is the newest time less the 20-minute longest slow window, 2,400,200 − 1,200,000
        // = 1,200,200, and from there to 2,400,200 at 200 ms is 6001 records. The M record at 100
        // goes and the one at 2,399,000 stays, while the derived respiration and SCL lists are cut
        // at the same time.
        const std::uint32_t cutoff = 2'400'200 - 1'200'000;
        QCOMPARE(rig.s().totalAdata.front().time, cutoff);
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(6001));
        QCOMPARE(rig.s().totalMdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalMdata.front().time, 2'399'000u);
        QVERIFY(rig.s().totalRespdata.front().time >= cutoff);
        QVERIFY(rig.s().totalSCLdata.front().time >= cutoff);
        QCOMPARE(rig.s().lastBufferTrimTime, 2'400'200u);
    }

    void windowsAfterTrimWithDefaults()
    {
        // With the default 5 s fast and 60 s slow windows, 601 A records at 10 ms span 6000 ms,
        // the window plus its lead. The respiration window starts within 110 ms after newest − 60
        // s, and the SCL window holds as many points.
        Rig rig;
        rig.feed(aRun(10, 70'000, 10));
        rig.maintain();
        const std::uint32_t newest = 70'000;
        QCOMPARE(rig.s().lastGraphTrimTime, newest);
        // The fast window and the lead a sweep's previous lap needs.
        QCOMPARE(rig.s().graphDataA().front().time, newest - 5000 - store::fastWindowLeadMs);
        QCOMPARE(rig.s().graphDataA().size(), std::size_t(601));
        QVERIFY(rig.s().graphDataResp().front().time >= newest - 60'000);
        QVERIFY(rig.s().graphDataResp().front().time < newest - 60'000 + 110);
        QCOMPARE(rig.s().graphDataResp().size(), rig.s().grapDataSCL().size());
        // The complete lists keep everything: fewer than 12000 records.
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(7000));
    }

    void windowChangeRebuildsFromCompleteLists_data()
    {
        QTest::addColumn<std::uint32_t>("spacing");
        QTest::addColumn<std::size_t>("points");
        QTest::addColumn<std::uint32_t>("firstBack");
        // The 30 s window and the 1 s lead a sweep's previous lap needs.
        QTest::newRow("100 Hz") << 10u << std::size_t(3100) << 30'990u;
        // At 500 Hz the same span would hold 15,500 records, so the cap of 6200 applies and the
        // first one is 6199 × 2 = 12,398 ms back.
        QTest::newRow("500 Hz: 6200 points at most") << 2u << std::size_t(6200) << 12'398u;
    }
    void windowChangeRebuildsFromCompleteLists()
    {
        QFETCH(std::uint32_t, spacing);
        QFETCH(std::size_t, points);
        QFETCH(std::uint32_t, firstBack);
        Rig rig;
        const std::uint32_t newest = 40'000;
        // M records sit at 20,000 and 39,000: the default 6 s span keeps only the second, the 31 s
        // span both.
        rig.feed(aRun(spacing, newest - 20'000, spacing) + mBlock(newest - 20'000)
                 + aRun(newest - 20'000 + spacing, newest, spacing) + mBlock(newest - 1000));
        rig.maintain();
        QCOMPARE(rig.s().graphDataM().size(), std::size_t(1));

        // The new selection bumps the fast scale's changeCount; the next pass finds it differs
        // from lastFastChangeCount, rebuilds the graph lists once, emits graphDataAChanged once
        // and raises streamDataVersion by one.
        fastPlotScale().setSelectedInterval(30);
        QSignalSpy spyA(rig.service.get(), &BluetoothService::graphDataAChanged);
        const auto version = rig.s().streamDataVersion;
        rig.maintain();
        QCOMPARE(rig.s().streamDataVersion, version + 1);
        QCOMPARE(spyA.count(), 1);
        QCOMPARE(rig.s().graphDataA().size(), points);
        QCOMPARE(rig.s().graphDataA().front().time, newest - firstBack);
        QCOMPARE(rig.s().graphDataA().back().time, newest);
        QCOMPARE(rig.s().graphDataM().size(), std::size_t(2));
        QCOMPARE(rig.s().lastFastChangeCount, fastPlotScale().changeCount());

        // Nothing changed since: no second rebuild.
        const auto after = rig.s().streamDataVersion;
        // With lastFastChangeCount now equal to the scale's count, a further pass leaves the
        // version where it was.
        rig.maintain();
        QCOMPARE(rig.s().streamDataVersion, after);
    }

    void rebuildAcrossSignedBoundary()
    {
        Rig rig;
        const std::uint32_t boundary = 0x80000000u;
        rig.feed(aRun(boundary - 20'000, boundary + 2000, 10));
        rig.maintain();
        fastPlotScale().setSelectedInterval(10);
        rig.maintain();
        // The window (and its lead) is the 11,000 ms before the newest record, on both sides of
        // 2^31 ms.
        QCOMPARE(rig.s().graphDataA().size(), std::size_t(1100));
        // 11,000 ms at 10 ms is 1100 records, the first at boundary + 2000 − 10,990 = boundary −
        // 8990, and the list must stay ascending across 2^31.
        QCOMPARE(rig.s().graphDataA().front().time, boundary - 8990);
        QCOMPARE(rig.s().graphDataA().back().time, boundary + 2000);
        QVERIFY(ascending(rig.s().graphDataA()));
    }

    void streamWithoutARecordsStaysBounded()
    {
        Rig rig;
        // Motion records alone, 25 a second for 30 minutes.
        for (std::uint32_t second = 0; second < 1800; ++second) {
            QByteArray bytes;
            for (std::uint32_t k = 0; k < 25; ++k)
                bytes += mBlock(1000 + second * 1000 + k * 40);
            rig.feed(bytes);
        }
        // 1800 s × 25 = 45,000 M records and no A record at all; the complete M list must still be
        // cut to 20 minutes plus the 1500 ms trim spacing, and the fast window to its 40 ms-spaced
        // share of 5 s plus lead.
        rig.maintain();
        const std::uint32_t newest = rig.s().totalMdata.back().time;
        QVERIFY(rig.s().totalMdata.front().time >= newest - 1'200'000 - 1500);
        QVERIFY(rig.s().totalMdata.size() <= 30'000 + 40);
        QVERIFY(rig.s().graphDataM().size() <= (5000 + store::fastWindowLeadMs) / 40 + 1);
    }

    void markersWithoutARecordsRebuiltAgainstNewestMarker()
    {
        Rig rig;
        // Markers alone, with no A record to give the store a newest time.
        for (std::uint32_t t : {1000u, 50'000u, 100'000u})
            rig.feed(LegacyStreamEncoder::blockI(t, "note"));
        slowPlotScale().setSelectedInterval(30);
        rig.maintain();
        // The slow window ends at the newest marker: 100000 - 30000.
        QCOMPARE(rig.s().graphDataISlow().size(), std::size_t(1));
        QCOMPARE(rig.s().graphDataISlow().front().time, 100'000u);
        // The fast window holds only the newest marker as well, while the complete marker list
        // keeps all three.
        QCOMPARE(rig.s().graphDataIFast().size(), std::size_t(1));
        QCOMPARE(rig.s().totalIdata.size(), std::size_t(3));
    }

    void clearStreamDataEmptiesAndRestartsRespirationFilter()
    {
        Rig rig;
        rig.feed(aRun(10, 2000, 10) + LegacyStreamEncoder::blockI(500, "sitting") + mBlock(20));
        QVERIFY(!rig.s().totalRespdata.empty());
        QVERIFY(!rig.s().activePhaseOpeners.isEmpty());
        // Set by hand so the clear can be seen resetting them.
        rig.s().setDroppedRenderFrames(3);
        rig.s().parserPrevTimeA = 2000;

        // clearStreamData empties the complete and graph lists, the phase bookkeeping and
        // sharedIbi's beats, zeroes the dropped-frame count and parserNA, resets the chart
        // snapshot and leaves the shared respiration filter with no last value.
        rig.s().clearStreamData();
        QVERIFY(rig.s().totalAdata.empty() && rig.s().totalMdata.empty() && rig.s().totalIdata.empty());
        QVERIFY(rig.s().totalRespdata.empty() && rig.s().totalSCLdata.empty());
        QVERIFY(rig.s().graphDataA().empty() && rig.s().graphDataM().empty() && rig.s().graphDataIFast().empty());
        QVERIFY(rig.s().graphDataISlow().empty() && rig.s().graphDataResp().empty() && rig.s().grapDataSCL().empty());
        QVERIFY(rig.s().phaseCounters.isEmpty() && rig.s().activePhaseOpeners.isEmpty());
        QVERIFY(sharedIbi().allPeaks().isEmpty() && sharedIbi().ibis().isEmpty());
        QCOMPARE(rig.s().droppedRenderFrames(), std::uint64_t(0));
        QCOMPARE(rig.s().chartSnapshot(), ChartRenderSnapshot::empty());
        QCOMPARE(rig.s().parserNA, 0);
        QVERIFY(!sharedRespirationBandPassFilter().lastFilteredData());
        // Left alone by the clear.
        QCOMPARE(rig.s().parserPrevTimeA, 2000);

        // The first A record starts the respiration filter afresh, in the steady state of its value.
        filter fresh = makeSharedFilter(filtercoefficients::respirationBandPassA, filtercoefficients::respirationBandPassB, true);
        rig.feed(aBlock(3000, 123456));
        // The reference filter, built fresh with its steady-state start, gives the exact value the
        // store's first filtered Z0 must match.
        QCOMPARE(rig.s().totalAdata.front().filterdZ0_Resp, fresh.step(123456.0));
        // tickDiff 1000 is 3000 − 2000, measured from the parserPrevTimeA the clear kept.
        QCOMPARE(rig.s().totalAdata.front().tickDiff, 1000);
    }

    void deviceChangeClearKeepsFilterAndDecimation()
    {
        Rig rig;
        rig.feed(aRun(10, 150, 10));
        const int na = rig.s().parserNA;
        QVERIFY(sharedRespirationBandPassFilter().lastFilteredData());
        {
            // clearSignalStore is called with streamDataLock held, as here; unlike clearStreamData
            // it keeps parserNA and the respiration filter's state.
            std::lock_guard lock(rig.s().streamDataLock);
            rig.s().clearSignalStore();
        }
        QVERIFY(rig.s().totalAdata.empty() && rig.s().graphDataA().empty() && rig.s().totalRespdata.empty());
        QCOMPARE(rig.s().parserNA, na);
        QVERIFY(sharedRespirationBandPassFilter().lastFilteredData());
    }

    void clockGoingBackKeepsOnlyTheNewRun()
    {
        Rig rig;
        // Ten seconds of A records up to 100,000, with an M record and a marker at 95,000.
        rig.feed(aRun(90'000, 100'000, 10) + mBlock(95'000) + LegacyStreamEncoder::blockI(95'000, "jump"));
        rig.maintain();
        QCOMPARE(rig.s().lastGraphTrimTime, 100'000u);

        // The recorder starts its clock again.
        rig.feed(aRun(0, 500, 10));
        rig.feed(aRun(510, 1000, 10) + mBlock(900));
        // lastGraphTrimTime reads 500, the newest time of the first feed after the step back, and
        // the second feed leaves it there.
        QCOMPARE(rig.s().lastGraphTrimTime, 500u);
        QCOMPARE(rig.s().totalAdata.front().time, 0u);
        // 0 to 1000 at 10 ms is 101 A records; the old M and marker are gone, the M at 900 stays,
        // and no respiration point lies past 1000.
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(101));
        QVERIFY(ascending(rig.s().totalAdata));
        QCOMPARE(rig.s().totalMdata.size(), std::size_t(1));
        QVERIFY(rig.s().totalIdata.empty());
        QVERIFY(rig.s().graphDataIFast().empty() && rig.s().graphDataISlow().empty());
        QVERIFY(ascending(rig.s().graphDataA()));
        QCOMPARE(rig.s().graphDataA().front().time, 0u);
        QVERIFY(ascending(rig.s().totalRespdata));
        QVERIFY(rig.s().totalRespdata.back().time <= 1000);

        // The windows are cut again as the new clock runs on.
        rig.feed(aRun(1010, 20'000, 10));
        rig.maintain();
        QCOMPARE(rig.s().graphDataA().front().time, 20'000u - 5000 - store::fastWindowLeadMs);
    }

    void beatHistoryTrimmedAndRestarted()
    {
        // A separate IBI object, fed a peak every 800 ms from 1000 to 20,000: 24 peaks.
        IBI ibi;
        ibi.setLogSink([](const QString &) {});
        for (std::uint32_t t = 1000; t <= 20'000; t += 800)
            ibi.addPeak(t, {}, 1.0);
        QVERIFY(ibi.allPeaks().size() > 20);
        QVERIFY(!ibi.hrvHistory().isEmpty());
        // trimHistory drops peaks and HRV history older than the given time.
        ibi.trimHistory(10'000);
        QVERIFY(ibi.allPeaks().front().time >= 10'000);
        QVERIFY(ibi.hrvHistory().front().time >= 10'000);

        // A new clock: only the beats after the step back stay.
        for (std::uint32_t t = 500; t <= 3000; t += 800)
            ibi.addPeak(t, {}, 1.0);
        // Peaks at 500, 1300, 2100 and 2900 follow the step back; keepNewestRun keeps just those
        // four, the first reading 460 rather than the 500 passed in.
        ibi.keepNewestRun(3000);
        QCOMPARE(ibi.allPeaks().size(), qsizetype(4));
        QCOMPARE(ibi.allPeaks().front().time, 460u);
        QVERIFY(ibi.ibis().isEmpty() || ibi.ibis().front().time < 3000);
    }

    void leadingTrimPassesStrays_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("times");
        QTest::addColumn<std::uint32_t>("cutoff");
        QTest::addColumn<std::uint32_t>("newest");
        QTest::addColumn<QList<std::uint32_t>>("kept");
        // leadingTrim cuts the front of a time-ordered list at the cut-off, judged against
        // `newest`: 10 and 20 fall below 25, 20 stays at a cut-off of 20, and 70 stays in the
        // later-kind row since it lies past the cut-off.
        QTest::newRow("in order") << QList<std::uint32_t>{10, 20, 30, 40} << 25u << 40u << QList<std::uint32_t>{30, 40};
        QTest::newRow("at the cut-off stays") << QList<std::uint32_t>{10, 20, 30} << 20u << 30u << QList<std::uint32_t>{20, 30};
        QTest::newRow("nothing inside: the older ones go") << QList<std::uint32_t>{10, 20} << 50u << 60u << QList<std::uint32_t>{};
        QTest::newRow("a later kind runs ahead") << QList<std::uint32_t>{10, 70} << 50u << 60u << QList<std::uint32_t>{70};
        // A stray far ahead in the middle no longer holds the trim up; left first, it makes the
        // list end older than it starts, and the newest run is kept.
        QTest::newRow("stray in the middle") << QList<std::uint32_t>{10, 20, 4000000000u, 30, 40} << 25u << 40u << QList<std::uint32_t>{30, 40};
        QTest::newRow("stray first") << QList<std::uint32_t>{4000000000u, 30, 40, 50} << 20u << 50u << QList<std::uint32_t>{30, 40, 50};
        QTest::newRow("stray last") << QList<std::uint32_t>{10, 20, 30, 4000000000u} << 15u << 30u << QList<std::uint32_t>{20, 30, 4000000000u};
        // An empty list stays empty.
        QTest::newRow("empty") << QList<std::uint32_t>{} << 15u << 30u << QList<std::uint32_t>{};
    }
    void leadingTrimPassesStrays()
    {
        QFETCH(QList<std::uint32_t>, times);
        QFETCH(std::uint32_t, cutoff);
        QFETCH(std::uint32_t, newest);
        QFETCH(QList<std::uint32_t>, kept);
        std::deque<SlowDataBlock> list;
        for (std::uint32_t t : times)
            list.push_back(SlowDataBlock{t, 0.0});
        store::leadingTrim(list, cutoff, newest);
        QList<std::uint32_t> left;
        for (const SlowDataBlock &e : list)
            left.append(e.time);
        QCOMPARE(left, kept);
    }

    void strayRecordIsDropped_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<int>("position"); // of the stray among the notification's 11 blocks
        QTest::newRow("A first") << strayA() << 0;
        QTest::newRow("A in the middle") << strayA() << 5;
        QTest::newRow("A last") << strayA() << 10;
        QTest::newRow("M first") << strayM() << 0;
        QTest::newRow("M in the middle") << strayM() << 5;
        QTest::newRow("M last") << strayM() << 10;
    }
    void strayRecordIsDropped()
    {
        QFETCH(QByteArray, stray);
        QFETCH(int, position);
        Rig rig;
        LogCapture log;
        const std::uint32_t start = 3'600'000;
        // Three minutes of a normal stream, then one notification with the stray among ten
        // blocks, then the stream goes on as before.
        std::uint32_t t = start;
        for (; t < start + 180'000; t += 1000)
            rig.feed(amStream(t, t + 1000));
        // 80 ms of amStream gives eight A and two M blocks, so with the stray the notification
        // holds 11.
        const QByteArray around = amStream(t, t + 80);
        QByteArray notification;
        qsizetype at = 0;
        for (int i = 0; i < 11; ++i) {
            if (i == position) {
                notification += stray;
                continue;
            }
            // Copies `around` block by block using each block's length byte, so the stray sits
            // between whole blocks.
            const qsizetype length = around.at(at + 1) & 0xFF;
            notification += around.mid(at, length);
            at += length;
        }
        rig.feed(notification);
        t += 80;
        rig.feed(amStream(t, t + 920));
        t += 920;
        // The history before the stray is all there, and the charts still show the last seconds.
        QCOMPARE(rig.s().totalAdata.front().time, start);
        // 181 s of records, one every 10 ms from start: 18,100 A records, none of them the stray.
        QCOMPARE(rig.s().totalAdata.size(), std::size_t((t - start) / 10));
        QVERIFY(ascending(rig.s().totalAdata) && ascending(rig.s().totalMdata));
        rig.maintain();
        // The fast windows keep at least 470 A and 115 M records, so the stray neither emptied nor
        // reset them.
        QVERIFY(rig.s().graphDataA().size() >= 470);
        QVERIFY(rig.s().graphDataM().size() >= 115);

        // Twenty-five more minutes: the trims keep cutting.
        for (; t < start + 1'680'000; t += 1000)
            rig.feed(amStream(t, t + 1000));
        rig.maintain();
        const std::uint32_t newest = t - 10;
        // Exactly one record was dropped, and it was logged once under the ble.parser category.
        QCOMPARE(rig.s().droppedTimeStrays, std::uint64_t(1));
        QCOMPARE(log.linesOf(QStringLiteral("ble.parser")).size(), 1);
        QVERIFY(!holdsTimeAtOrAfter(rig.s().totalAdata, 0xF0000000u) && !holdsTimeAtOrAfter(rig.s().totalMdata, 0xF0000000u));
        QVERIFY(!holdsTimeAtOrAfter(rig.s().graphDataA(), 0xF0000000u) && !holdsTimeAtOrAfter(rig.s().graphDataM(), 0xF0000000u));
        // After 28 minutes in all, the complete lists are still cut to 20 minutes plus the 1500 ms
        // trim spacing.
        QVERIFY(rig.s().totalAdata.front().time >= newest - 1'200'000 - 1500);
        QVERIFY(rig.s().totalMdata.front().time >= newest - 1'200'000 - 1500);
        QVERIFY(rig.s().totalAdata.size() <= 120'000 + 150 + 100);
        QVERIFY(rig.s().graphDataA().size() <= 600 + 30);
        QVERIFY(rig.s().graphDataM().size() <= 150 + 10);
        QCOMPARE(rig.s().graphDataA().back().time, newest);
    }

    // Strays among four minutes of a clean stream fed in 200 ms notifications: each costs only
    // itself, and the store ends as the clean stream leaves it.
    void straysCostOnlyThemselves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        // Consecutive A records whose time has its top bit flipped, at a notification's end.
        QTest::newRow("burst of 1 far-future record") << "future" << 1;
        QTest::newRow("burst of 2 far-future records") << "future" << 2;
        QTest::newRow("burst of 5 far-future records") << "future" << 5;
        // A notification of whole blocks with random times and values every 10 s.
        QTest::newRow("a random notification every 10 s") << "random" << 4;
        QTest::newRow("a record 5 minutes ahead") << "ahead" << 1;
        QTest::newRow("a record from a minute ago") << "past" << 1;
    }
    void straysCostOnlyThemselves()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        const std::uint32_t start = 3'600'000;
        const std::uint32_t end = start + 240'000;
        const std::uint32_t chunk = 200;
        StoreTimes clean;
        {
            // The reference run lives in its own scope, so its rig is gone before the second rig
            // is built.
            Rig rig;
            for (std::uint32_t t = start; t < end; t += chunk)
                rig.feed(cleanStream(t, t + chunk));
            rig.maintain();
            clean = storeTimes(rig.s());
            // 240 s at 100 Hz is 24,000 A records.
            QCOMPARE(clean.a.size(), qsizetype(24'000));
        }
        Rig rig;
        // The fixed seed 40 keeps the random blocks the same on every run.
        std::mt19937 random(40);
        std::uint64_t strays = 0;
        for (std::uint32_t t = start; t < end; t += chunk) {
            QByteArray notification = cleanStream(t, t + chunk);
            const std::uint32_t last = t + chunk - 10;
            // Single strays go into the notification 120 s in, after its last clean record:
            // "future" flips the top bit of times just past its end, "ahead" lies 300,000 ms on,
            // and "past" lies 60,000 ms back.
            if (t == start + 120'000) {
                if (kind == QLatin1String("future")) {
                    for (int i = 0; i < count; ++i)
                        notification += aBlock((last + 10 * std::uint32_t(i + 1)) ^ 0x8000'0000u);
                    strays += std::uint64_t(count);
                } else if (kind == QLatin1String("ahead")) {
                    notification += aBlock(last + 300'000);
                    strays += 1;
                } else if (kind == QLatin1String("past")) {
                    notification += aBlock(last - 60'000);
                    strays += 1;
                }
            }
            rig.feed(notification);
            // Random notifications come as separate feeds at 5 s, 15 s and so on, 24 of them over
            // 240 s, and every block in them is expected to be counted as dropped.
            if (kind == QLatin1String("random") && (t - start) % 10'000 == 5'000) {
                rig.feed(randomBlocks(random, count));
                strays += std::uint64_t(count);
            }
        }
        rig.maintain();
        QCOMPARE(rig.s().droppedTimeStrays, strays);
        const StoreTimes left = storeTimes(rig.s());
        // Each list must match the clean run entry for entry, so a stray cost nothing but itself.
        QCOMPARE(left.a, clean.a);
        QCOMPARE(left.m, clean.m);
        QCOMPARE(left.g, clean.g);
        QCOMPARE(left.d, clean.d);
        QCOMPARE(left.b, clean.b);
        QCOMPARE(left.windowA, clean.windowA);
        QCOMPARE(left.windowM, clean.windowM);
        QCOMPARE(left.resp, clean.resp);
    }

    void clockJumpAheadIsTakenAsTheNewBase_data()
    {
        QTest::addColumn<bool>("jumpEndsANotification");
        QTest::newRow("jump inside a notification") << false;
        QTest::newRow("jump at a notification's end") << true;
    }
    void clockJumpAheadIsTakenAsTheNewBase()
    {
        QFETCH(bool, jumpEndsANotification);
        Rig rig;
        const std::uint32_t start = 3'600'000;
        std::uint32_t t = start;
        for (; t < start + 60'000; t += 1000)
            rig.feed(amStream(t, t + 1000));
        // The recorder's clock jumps two hours ahead for good.
        const std::uint32_t jumped = t + 7'200'000;
        if (jumpEndsANotification) {
            rig.feed(aBlock(jumped));
            rig.feed(amStream(jumped + 10, jumped + 1000));
        } else {
            // Inside a notification: five A records on the old clock, then the new clock in the
            // same bytes.
            rig.feed(aRun(t, t + 40, 10) + amStream(jumped, jumped + 1000));
        }
        for (t = jumped + 1000; t < jumped + 30'000; t += 1000)
            rig.feed(amStream(t, t + 1000));
        rig.maintain();
        // A jump that the stream then keeps to is not counted as strays.
        QCOMPARE(rig.s().droppedTimeStrays, std::uint64_t(0));
        QVERIFY(ascending(rig.s().totalAdata));
        // Every record after the jump is kept; the charts show the new base.
        const auto firstAfter = std::find_if(rig.s().totalAdata.begin(), rig.s().totalAdata.end(),
                                             [&](const A_block &a) { return a.time >= jumped; });
        QCOMPARE(firstAfter->time, jumped);
        // 30 s after the jump at 100 Hz: 3000 A records, every one kept.
        QCOMPARE(std::size_t(rig.s().totalAdata.end() - firstAfter), std::size_t(3000));
        QCOMPARE(rig.s().graphDataA().back().time, t - 10);
        QCOMPARE(rig.s().graphDataA().front().time, t - 10 - 5000 - store::fastWindowLeadMs);
    }

    void stuckClockStaysWithinTheCaps_data()
    {
        QTest::addColumn<int>("longestSlowWindow");
        QTest::newRow("20-minute window") << 1200;
        QTest::newRow("10-minute window: the cap is reached") << 600;
    }
    void stuckClockStaysWithinTheCaps()
    {
        QFETCH(int, longestSlowWindow);
        const QList<int> choices = slowPlotScale().intervalChoices();
        slowPlotScale().setIntervalChoices({30, 60, longestSlowWindow});
        // QCOMPARE returns from the slot on failure, so the scope guard restores the shared
        // choices either way.
        auto restore = qScopeGuard([&] { slowPlotScale().setIntervalChoices(choices); });
        Rig rig;
        // Thirty minutes of a recorder whose clock never runs: every record at one time.
        const std::uint32_t stuck = 5'000'000;
        QByteArray second;
        for (int i = 0; i < 100; ++i) {
            second += aBlock(stuck);
            if (i % 4 == 0)
                second += mBlock(stuck);
        }
        // 1800 feeds of 100 A and 25 M records at one time make 180,000 A and 45,000 M, which no
        // time-based trim can cut, so only the count caps bound the lists.
        for (int s = 0; s < 1800; ++s)
            rig.feed(second);
        rig.feed(LegacyStreamEncoder::blockI(stuck, "note"));
        rig.maintain();
        // countCap gives a bound from a window in seconds and a record rate; a complete list stops
        // at it, or keeps every record if fewer arrived.
        const std::size_t cap = store::countCap(longestSlowWindow, store::fastRecordsPerSecond);
        const std::size_t windowCap = store::countCap(fastPlotScale().largestInterval(), store::fastRecordsPerSecond);
        QCOMPARE(rig.s().totalAdata.size(), std::min<std::size_t>(cap, 180'000));
        QCOMPARE(rig.s().totalMdata.size(), std::min<std::size_t>(cap, 45'000));
        QVERIFY(rig.s().totalRespdata.size() <= store::countCap(longestSlowWindow, store::slowRecordsPerSecond));
        QCOMPARE(rig.s().graphDataA().size(), windowCap);
        QVERIFY(rig.s().graphDataM().size() <= windowCap);
        QVERIFY(rig.s().graphDataResp().size() <= store::countCap(longestSlowWindow, store::slowRecordsPerSecond));
        // The decoded count still sees all 180,000 A records, stored or not.
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(180'000));
        QCOMPARE(rig.s().totalIdata.size(), std::size_t(1));
    }

    void phaseTextsAreBounded()
    {
        Rig rig;
        const std::uint32_t start = 3'600'000;
        rig.feed(LegacyStreamEncoder::blockI(start, "sitting"));
        rig.feed(aRun(start, start + 60'000, 10));
        // Ten thousand texts that all read as "sitting": case variants with trailing NULs.
        for (int i = 0; i < 10'000; ++i) {
            QString text = QStringLiteral("sitting");
            // Bit c of i upper-cases letter c of the seven, giving 128 spellings, and i / 128 + 1
            // NULs (1 to 79) are appended, so all 10,000 strings differ.
            for (int c = 0; c < 7; ++c)
                if (i & (1 << c))
                    text[c] = text[c].toUpper();
            text += QString(i / 128 + 1, QChar(0));
            QVERIFY(markerStyle(text).isPhase);
            rig.feed(LegacyStreamEncoder::blockI(start + 60'000 + std::uint32_t(i), text.toUtf8()));
        }
        // However many distinct texts read as one phase, the three phase tables stay within
        // phaseTextCap.
        QVERIFY(rig.s().phaseCounters.size() <= store::phaseTextCap);
        QVERIFY(rig.s().activePhaseOpeners.size() <= store::phaseTextCap);
        QVERIFY(rig.s().phaseTextOrder.size() <= store::phaseTextCap);
        const ChartSnapshotSource after = rig.s().makeChartSnapshotSource();
        QVERIFY(after.markersSlow.size() <= rig.s().graphDataISlow().size() + std::size_t(store::phaseTextCap));

        // A phase whose opening marker leaves the store leaves the charts with it.
        rig.s().clearStreamData();
        // A fresh store with one A record and a "sitting" opener at start + 10.
        rig.feed(aRun(start, start + 10, 10) + LegacyStreamEncoder::blockI(start + 10, "sitting"));
        QCOMPARE(rig.s().activePhaseOpeners.size(), qsizetype(1));
        // A records run on to start + 1,300,000, more than 20 minutes past the opener, so the
        // marker is trimmed away and its opener goes with it.
        for (std::uint32_t t = start + 20; t < start + 1'300'000; t += 10'000)
            rig.feed(aRun(t, t + 9990, 10));
        rig.maintain();
        QVERIFY(rig.s().totalIdata.empty());
        QVERIFY(rig.s().activePhaseOpeners.isEmpty());
        // The counter stays: the next "sitting" closes the phase.
        rig.feed(LegacyStreamEncoder::blockI(start + 1'300'000, "sitting"));
        QCOMPARE(rig.s().totalIdata.back().phaseIndex, 1);
        QVERIFY(rig.s().activePhaseOpeners.isEmpty());
    }

    void dayLongRecordingStaysBounded()
    {
        Rig rig;
        ble::sim::SyntheticPhysiology body(7);
        body.setHeartRate(70);
        const std::uint32_t start = 3'600'000;
        const QByteArray minute = minuteOfStream(body, start);
        // The list sizes are sampled after every minute, the beat history sizes once an hour.
        std::size_t maxA = 0, maxM = 0, maxResp = 0, maxSCL = 0, maxI = 0, maxGraphA = 0, maxGraphResp = 0;
        qsizetype maxPeaks = 0, maxIbis = 0, maxHrv = 0;
        for (std::uint32_t m = 0; m < 24 * 60; ++m) {
            QByteArray bytes = minute;
            // The same minute of blocks, moved on by m minutes on each pass.
            shiftTimes(bytes, m * 60'000);
            // A marker every ten minutes, 5 ms before the minute's end: "jump" when m is a
            // multiple of 20, "sitting" otherwise.
            if (m % 10 == 0)
                bytes += LegacyStreamEncoder::blockI(start + m * 60'000 + 59'995, m % 20 ? "sitting" : "jump");
            // 244-byte slices cut blocks across notifications; the decoded count below checks that
            // no A record is lost to the splits.
            for (qsizetype off = 0; off < bytes.size(); off += 244)
                rig.feed(bytes.mid(off, 244));
            maxA = std::max(maxA, rig.s().totalAdata.size());
            maxM = std::max(maxM, rig.s().totalMdata.size());
            maxResp = std::max(maxResp, rig.s().totalRespdata.size());
            maxSCL = std::max(maxSCL, rig.s().totalSCLdata.size());
            maxI = std::max(maxI, rig.s().totalIdata.size());
            maxGraphA = std::max(maxGraphA, rig.s().graphDataA().size());
            maxGraphResp = std::max(maxGraphResp, rig.s().graphDataResp().size());
            if (m % 60 == 59) {
                maxPeaks = std::max(maxPeaks, sharedIbi().allPeaks().size());
                maxIbis = std::max(maxIbis, sharedIbi().ibis().size());
                maxHrv = std::max(maxHrv, sharedIbi().hrvHistory().size());
            }
        }
        // 1440 minutes × 6000 A records.
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(24 * 60 * 6000));
        // 20 minutes and the trim spacing, whatever the length of the recording.
        QVERIFY2(maxA <= 120'000 + 150 + 100, qPrintable(QString::number(maxA)));
        QVERIFY(maxM <= 30'000 + 40 + 30);
        QVERIFY(maxResp <= 11'000 && maxSCL <= 11'000);
        // One marker every 10 minutes in a store of 20 minutes leaves at most 3.
        QVERIFY(maxI <= 3);
        QVERIFY(maxGraphA <= 600 + 30); // the 5 s window, its 1 s lead and the trim spacing
        QVERIFY(maxGraphResp <= 560);
        // At 70 beats a minute, 20 minutes of history is about 1400 peaks, inside (1000, 1500].
        QVERIFY2(maxPeaks > 1000 && maxPeaks <= 1500, qPrintable(QString::number(maxPeaks)));
        QVERIFY2(maxIbis <= 1500 && maxHrv <= 1500, qPrintable(QString::number(maxIbis) + " " + QString::number(maxHrv)));
        const std::optional<int> hr = sharedIbi().lastDisplayedHR();
        // The displayed heart rate ends within 2 bpm of the synthetic wearer's 70.
        QVERIFY(hr && std::abs(*hr - 70) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestSignalStore)
#include "tst_signalstore.moc"
