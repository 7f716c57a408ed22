// The signal store's windows, trims, rebuild and clears, driven through the legacy ingest.
#include "GattUuids.h"
#include "DigitalFilter.h"
#include "IBI.h"
#include "LegacyStreamEncoder.h"
#include "PlotScaleSettings.h"
#include "PeakFinder.h"
#include "ServiceRig.h"
#include "SyntheticPhysiology.h"

#include <QtTest>

#include <algorithm>

using namespace qv;
using namespace qv::test;
using qv::ble::sim::LegacyStreamEncoder;

namespace {

QByteArray aBlock(std::uint32_t time, std::int32_t z0 = 0)
{
    ble::sim::LegacyASample s;
    s.time = time;
    s.Z0 = z0;
    return LegacyStreamEncoder::blockA(s);
}

QByteArray mBlock(std::uint32_t time)
{
    ble::sim::LegacyMSample s;
    s.time = time;
    return LegacyStreamEncoder::blockM(s);
}

QByteArray aRun(std::uint32_t from, std::uint32_t to, std::uint32_t step)
{
    QByteArray out;
    for (std::uint32_t t = from; t <= to; t += step)
        out += aBlock(t);
    return out;
}

template<class List>
bool ascending(const List &list)
{
    return std::is_sorted(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.time < b.time; });
}

struct Rig : ServiceRig
{
    Rig()
    {
        service->setRecording(true);
        scheduler.runPending();
    }
    BluetoothService &s() { return *service; }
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

    void cleanup()
    {
        fastPlotScale().setSelectedInterval(PlotScaleSettings::fastDefault);
        slowPlotScale().setSelectedInterval(PlotScaleSettings::slowDefault);
    }

    void completeTrimThreshold()
    {
        Rig rig;
        // 12000 A records 200 ms apart: 40 minutes, twice the longest window.
        rig.feed(mBlock(100));
        for (std::uint32_t i = 0; i < 120; ++i)
            rig.feed(aRun(200 + i * 20000, 200 + i * 20000 + 19800, 200));
        rig.feed(mBlock(2'000'000));
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(12000));
        rig.maintain();
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(12000));
        QCOMPARE(rig.s().totalAdata.front().time, 200u);
        QCOMPARE(rig.s().lastBufferTrimTime, 0u);

        // One more: 12001 records, and 1500 ms since the last trim.
        rig.feed(aBlock(2'400'200));
        rig.maintain();
        const std::uint32_t cutoff = 2'400'200 - 1'200'000;
        QCOMPARE(rig.s().totalAdata.front().time, cutoff);
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(6001));
        QCOMPARE(rig.s().totalMdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalMdata.front().time, 2'000'000u);
        QVERIFY(rig.s().totalRespdata.front().time >= cutoff);
        QVERIFY(rig.s().totalSCLdata.front().time >= cutoff);
        QCOMPARE(rig.s().lastBufferTrimTime, 2'400'200u);
    }

    void windowsAfterTrimWithDefaults()
    {
        Rig rig;
        rig.feed(aRun(10, 70'000, 10));
        rig.maintain();
        const std::uint32_t newest = 70'000;
        QCOMPARE(rig.s().lastGraphTrimTime, newest);
        QCOMPARE(rig.s().graphDataA().front().time, newest - 4750);
        QCOMPARE(rig.s().graphDataA().size(), std::size_t(476));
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
        QTest::newRow("100 Hz") << 10u << std::size_t(2850) << 28'490u;
        QTest::newRow("500 Hz: 6000 points at most") << 2u << std::size_t(6000) << 11'998u;
    }
    void windowChangeRebuildsFromCompleteLists()
    {
        QFETCH(std::uint32_t, spacing);
        QFETCH(std::size_t, points);
        QFETCH(std::uint32_t, firstBack);
        Rig rig;
        const std::uint32_t newest = 40'000;
        rig.feed(aRun(spacing, newest, spacing) + mBlock(newest - 20'000) + mBlock(newest - 1000));
        rig.maintain();
        QCOMPARE(rig.s().graphDataM().size(), std::size_t(1));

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
        // The window is the 9500 ms before the newest record, on both sides of 2^31 ms.
        QCOMPARE(rig.s().graphDataA().size(), std::size_t(950));
        QCOMPARE(rig.s().graphDataA().front().time, boundary - 7490);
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
        rig.maintain();
        const std::uint32_t newest = rig.s().totalMdata.back().time;
        QVERIFY(rig.s().totalMdata.front().time >= newest - 1'200'000 - 1500);
        QVERIFY(rig.s().totalMdata.size() <= 30'000 + 40);
        QVERIFY(rig.s().graphDataM().size() <= 4750 / 40 + 1);
    }

    void markersWithoutARecordsRebuiltAgainstNewestMarker()
    {
        Rig rig;
        for (std::uint32_t t : {1000u, 50'000u, 100'000u})
            rig.feed(LegacyStreamEncoder::blockI(t, "note"));
        slowPlotScale().setSelectedInterval(30);
        rig.maintain();
        // The slow window ends at the newest marker: 100000 - 30000.
        QCOMPARE(rig.s().graphDataISlow().size(), std::size_t(1));
        QCOMPARE(rig.s().graphDataISlow().front().time, 100'000u);
        QCOMPARE(rig.s().graphDataIFast().size(), std::size_t(1));
        QCOMPARE(rig.s().totalIdata.size(), std::size_t(3));
    }

    void clearStreamDataEmptiesAndRestartsRespirationFilter()
    {
        Rig rig;
        rig.feed(aRun(10, 2000, 10) + LegacyStreamEncoder::blockI(500, "sitting") + mBlock(20));
        QVERIFY(!rig.s().totalRespdata.empty());
        QVERIFY(!rig.s().activePhaseOpeners.isEmpty());
        rig.s().setDroppedRenderFrames(3);
        rig.s().parserPrevTimeA = 2000;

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
        QCOMPARE(rig.s().totalAdata.front().filterdZ0_Resp, fresh.step(123456.0));
        QCOMPARE(rig.s().totalAdata.front().tickDiff, 1000);
    }

    void deviceChangeClearKeepsFilterAndDecimation()
    {
        Rig rig;
        rig.feed(aRun(10, 150, 10));
        const int na = rig.s().parserNA;
        QVERIFY(sharedRespirationBandPassFilter().lastFilteredData());
        {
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
        rig.feed(aRun(90'000, 100'000, 10) + mBlock(95'000) + LegacyStreamEncoder::blockI(95'000, "jump"));
        rig.maintain();
        QCOMPARE(rig.s().lastGraphTrimTime, 100'000u);

        // The recorder starts its clock again.
        rig.feed(aRun(0, 500, 10));
        rig.feed(aRun(510, 1000, 10) + mBlock(900));
        QCOMPARE(rig.s().lastGraphTrimTime, 500u);
        QCOMPARE(rig.s().totalAdata.front().time, 0u);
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
        QCOMPARE(rig.s().graphDataA().front().time, 20'000u - 4750);
    }

    void beatHistoryTrimmedAndRestarted()
    {
        IBI ibi;
        ibi.setLogSink([](const QString &) {});
        for (std::uint32_t t = 1000; t <= 20'000; t += 800)
            ibi.addPeak(t, {}, 1.0);
        QVERIFY(ibi.allPeaks().size() > 20);
        QVERIFY(!ibi.hrvHistory().isEmpty());
        ibi.trimHistory(10'000);
        QVERIFY(ibi.allPeaks().front().time >= 10'000);
        QVERIFY(ibi.hrvHistory().front().time >= 10'000);

        // A new clock: only the beats after the step back stay.
        for (std::uint32_t t = 500; t <= 3000; t += 800)
            ibi.addPeak(t, {}, 1.0);
        ibi.keepNewestRun(3000);
        QCOMPARE(ibi.allPeaks().size(), qsizetype(4));
        QCOMPARE(ibi.allPeaks().front().time, 460u);
        QVERIFY(ibi.ibis().isEmpty() || ibi.ibis().front().time < 3000);
    }

    void dayLongRecordingStaysBounded()
    {
        Rig rig;
        ble::sim::SyntheticPhysiology body(7);
        body.setHeartRate(70);
        const std::uint32_t start = 3'600'000;
        const QByteArray minute = minuteOfStream(body, start);
        std::size_t maxA = 0, maxM = 0, maxResp = 0, maxSCL = 0, maxI = 0, maxGraphA = 0, maxGraphResp = 0;
        qsizetype maxPeaks = 0, maxIbis = 0, maxHrv = 0;
        for (std::uint32_t m = 0; m < 24 * 60; ++m) {
            QByteArray bytes = minute;
            shiftTimes(bytes, m * 60'000);
            if (m % 10 == 0)
                bytes += LegacyStreamEncoder::blockI(start + m * 60'000 + 59'995, m % 20 ? "sitting" : "jump");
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
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(24 * 60 * 6000));
        // 20 minutes and the trim spacing, whatever the length of the recording.
        QVERIFY2(maxA <= 120'000 + 150 + 100, qPrintable(QString::number(maxA)));
        QVERIFY(maxM <= 30'000 + 40 + 30);
        QVERIFY(maxResp <= 11'000 && maxSCL <= 11'000);
        QVERIFY(maxI <= 3);
        QVERIFY(maxGraphA <= 500 + 30);
        QVERIFY(maxGraphResp <= 560);
        QVERIFY2(maxPeaks > 1000 && maxPeaks <= 1500, qPrintable(QString::number(maxPeaks)));
        QVERIFY2(maxIbis <= 1500 && maxHrv <= 1500, qPrintable(QString::number(maxIbis) + " " + QString::number(maxHrv)));
        const std::optional<int> hr = sharedIbi().lastDisplayedHR();
        QVERIFY(hr && std::abs(*hr - 70) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestSignalStore)
#include "tst_signalstore.moc"
