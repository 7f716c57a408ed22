// The legacy block ingest end to end, from byte fixtures written by hand from the block layouts
// (all little-endian; "|" separates the fields).
#include "GattUuids.h"
#include "DigitalFilter.h"
#include "IBI.h"
#include "LegacyIngest.h"
#include "PeakFinder.h"
#include "ServiceRig.h"

#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

QByteArray hex(const char *text)
{
    QByteArray h(text);
    h.replace(' ', "");
    h.replace('|', "");
    return QByteArray::fromHex(h);
}

// A at 1000 ms: status 1, Z0 1500000, ECG2 -2000, V_source 300000, ECG1 12000, raw temperature 500000.
const char *kA1000 = "41 20 00 00 | e8 03 00 00 | 01 00 00 00 | 60 e3 16 00 | 30 f8 ff ff | e0 93 04 00 | e0 2e 00 00 | 20 a1 07 00";
// B at 1000 ms, voltageRaw -32768, two unread bytes.
const char *kB = "42 0c 00 00 | e8 03 00 00 | 00 80 | 00 00";
// D at 1010 ms with both raw values 0, and at 1020 ms with rawDruk 253952 (p = 1) and rawTemperature 524288 (t = 1).
const char *kD0 = "44 10 00 00 | f2 03 00 00 | 00 00 00 00 | 00 00 00 00";
const char *kD1 = "44 10 00 00 | fc 03 00 00 | 00 e0 03 00 | 00 00 08 00";
// G at 1000 ms: -1, 2, -32768.
const char *kG = "47 10 00 00 | e8 03 00 00 | ff ff | 02 00 | 00 80 | 00 00";
// M at 1000 ms: temperature 1325, ax -2048, ay 1, az 2048, phi -5, 6, 32767.
const char *kM = "4d 18 00 00 | e8 03 00 00 | 2d 05 | 00 f8 | 01 00 | 00 08 | fb ff | 06 00 | ff 7f | 00 00";
// Markers: "jump" at 1000 ms; "sitting" (a phase marker) at 2000 ms; an empty text; "a", 0xFF, "b".
const char *kJump = "49 0c 00 00 | e8 03 00 00 | 6a 75 6d 70";
const char *kSitting = "49 0f 00 00 | d0 07 00 00 | 73 69 74 74 69 6e 67";
const char *kEmptyMarker = "49 08 00 00 | e8 03 00 00";
const char *kBadUtf8 = "49 0b 00 00 | e8 03 00 00 | 61 ff 62";

// An A record at `time` with the other fields zero, as bytes (the header and layout above).
QByteArray aBlock(std::uint32_t time)
{
    QByteArray b = hex("41 20 00 00");
    for (int i = 0; i < 4; ++i)
        b.append(char((time >> (8 * i)) & 0xFF));
    b.append(24, '\0');
    return b;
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
};

} // namespace

class TestIngestLegacy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The detector and the beat model report every beat on the console.
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }

    void gateClosedDropsBytesAndCarryOver_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("active");
        QTest::newRow("not recording") << false << true;
        QTest::newRow("app inactive") << true << false;
    }
    void gateClosedDropsBytesAndCarryOver()
    {
        QFETCH(bool, recording);
        QFETCH(bool, active);
        Rig rig;
        rig.feed(hex(kA1000).left(10));
        QCOMPARE(rig.s().parserLeftoverData->size(), 10);
        const int chunks = rig.s().parserState.chunksParsed;
        const auto version = rig.s().streamDataVersion;

        rig.service->setRecording(recording);
        rig.s().appIsActive = active;
        rig.feed(hex(kA1000).mid(10) + hex(kB));
        QVERIFY(!rig.s().parserLeftoverData);
        QVERIFY(rig.s().totalAdata.empty());
        QVERIFY(rig.s().totalBdata.empty());
        QCOMPARE(rig.s().parserState.chunksParsed, chunks);
        QCOMPARE(rig.s().streamDataVersion, version);
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(0));

        // Open again: the next notification starts without the old half block.
        rig.s().appIsActive = true;
        if (!recording)
            rig.service->setRecording(true);
        rig.feed(hex(kB));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        QVERIFY(rig.s().totalAdata.empty());
    }

    void aRecordDecodedWithDerivedValues()
    {
        Rig rig;
        // The filters are process-wide: the expected values come from copies of their state.
        filter scl = sharedSclLowPassFilter();
        filter resp = sharedRespirationBandPassFilter();
        filter z0Low = sharedZ0LowPassFilter();
        filter z0High = sharedZ0HighPassFilter();
        filter ecg2 = sharedEcg2BandPassFilter();
        Ecg1Chain ecg1 = sharedEcg1Chain();

        rig.feed(hex(kA1000));
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(1));
        const A_block a = rig.s().totalAdata.front();
        QCOMPARE(a.time, 1000u);
        QCOMPARE(a.status, 1u);
        QCOMPARE(a.Z0, 1500000);
        QCOMPARE(a.ECG2, -2000);
        QCOMPARE(a.V_source, 300000);
        QCOMPARE(a.ECG1, 12000);
        QCOMPARE(a.Temperature, 20.41053472010759);
        QCOMPARE(a.scl, scl.step(300000.0));
        QCOMPARE(a.filterdZ0_Resp, resp.step(1500000.0));
        QCOMPARE(a.filterdZ0, z0Low.step(1500000.0));
        QCOMPARE(a.filterdZ0_dZ, z0High.step(1500000.0));
        QCOMPARE(a.filterdECG2, ecg2.step(-2000.0));
        QCOMPARE(a.filterdECG1, ecg1.step(12000.0));
        // The first A record after a reset counts from 0.
        QCOMPARE(a.tickDiff, 1000);
        QCOMPARE(rig.s().parserPrevTimeA, 1000);
        QCOMPARE(rig.s().graphDataA().size(), std::size_t(1));
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(1));
        QVERIFY(!rig.s().parserLeftoverData);
    }

    void otherRecordsDecoded()
    {
        Rig rig;
        const auto version = rig.s().streamDataVersion;
        rig.feed(hex(kB) + hex(kD0) + hex(kD1) + hex(kG) + hex(kM));
        QCOMPARE(rig.s().streamDataVersion, version + 1);
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(0));

        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalBdata.front().time, 1000u);
        QCOMPARE(rig.s().totalBdata.front().voltageRaw, std::int16_t(-32768));
        QCOMPARE(rig.s().totalBdata.front().voltage, -64880.64);

        QCOMPARE(rig.s().totalDdata.size(), std::size_t(2));
        const D_block d0 = rig.s().totalDdata.at(0);
        QCOMPARE(d0.time, 1010u);
        QCOMPARE(d0.druk, 82807.0);
        QCOMPARE(d0.temperature, 111.0);
        QCOMPARE(d0.hoogte, 1573.1967213114756);
        const D_block d1 = rig.s().totalDdata.at(1);
        QCOMPARE(d1.rawDruk, 253952);
        QCOMPARE(d1.rawTemperature, 524288);
        QCOMPARE(d1.druk, 13721.0);
        QCOMPARE(d1.temperature, -177.0);
        QCOMPARE(d1.hoogte, 7235.983606557377);

        QCOMPARE(rig.s().totalGdata.size(), std::size_t(1));
        const G_block g = rig.s().totalGdata.front();
        QCOMPARE(g.gx, std::int16_t(-1));
        QCOMPARE(g.gy, std::int16_t(2));
        QCOMPARE(g.gz, std::int16_t(-32768));

        QCOMPARE(rig.s().totalMdata.size(), std::size_t(1));
        const M_block m = rig.s().totalMdata.front();
        QCOMPARE(m.temperatureRaw, std::int16_t(1325));
        QCOMPARE(m.ax, std::int16_t(-2048));
        QCOMPARE(m.ay, std::int16_t(1));
        QCOMPARE(m.az, std::int16_t(2048));
        QCOMPARE(m.phix, std::int16_t(-5));
        QCOMPARE(m.phiy, std::int16_t(6));
        QCOMPARE(m.phiz, std::int16_t(32767));
        QCOMPARE(m.temperature, 35.00150966183575);

        // Every record also reached its window.
        QCOMPARE(rig.s().graphDataB().size(), std::size_t(1));
        QCOMPARE(rig.s().graphDataD().size(), std::size_t(2));
        QCOMPARE(rig.s().graphDataG().size(), std::size_t(1));
        QCOMPARE(rig.s().graphDataM().size(), std::size_t(1));
    }

    void blockSplitAcrossNotifications()
    {
        Rig rig;
        const QByteArray a = hex(kA1000);
        rig.feed(hex(kB) + a.left(10));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        QVERIFY(rig.s().totalAdata.empty());
        QCOMPARE(*rig.s().parserLeftoverData, a.left(10));
        rig.feed(a.mid(10, 12));
        QVERIFY(rig.s().totalAdata.empty());
        QCOMPARE(rig.s().parserLeftoverData->size(), 22);
        rig.feed(a.mid(22));
        QCOMPARE(rig.s().totalAdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalAdata.front().ECG1, 12000);
        QVERIFY(!rig.s().parserLeftoverData);
    }

    void recordReachingAcrossALossIsNotDecoded_data()
    {
        QTest::addColumn<quint32>("next"); // the time of the record after the one at 1010
        QTest::addColumn<QList<quint32>>("stored");
        QTest::newRow("nothing lost") << 1020u << QList<quint32>{1000, 1010, 1020, 1030};
        // The notification after the first 12 bytes of the record at 1010 was lost, and the next
        // one began 20 bytes before the end of the record at 1090: the bytes go on in step, and
        // only the record after it shows that 80 ms are missing.
        QTest::newRow("a notification lost") << 1100u << QList<quint32>{1000, 1100, 1110};
        QTest::newRow("15 ms later") << 1025u << QList<quint32>{1000, 1010, 1025, 1035};
    }

    void recordReachingAcrossALossIsNotDecoded()
    {
        QFETCH(quint32, next);
        QFETCH(QList<quint32>, stored);
        Rig rig;
        rig.feed(aBlock(1000) + aBlock(1010).left(12));
        // The last 20 bytes of any of these records are the same.
        rig.feed(aBlock(next - 10).mid(12) + aBlock(next) + aBlock(next + 10));
        QList<quint32> times;
        for (const A_block &a : rig.s().totalAdata)
            times.append(a.time);
        QCOMPARE(times, stored);
    }

    void absentCarryOverWorksAsEmpty()
    {
        Rig rig;
        rig.s().parserLeftoverData = QByteArray();
        rig.feed(hex(kB));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        rig.s().parserLeftoverData.reset();
        rig.feed(hex(kB));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(2));
    }

    void otherCharacteristicIgnored()
    {
        Rig rig;
        rig.s().ingestLegacyPacket(qor7RawCharUUID(), hex(kB));
        QVERIFY(rig.s().totalBdata.empty());
        QVERIFY(!rig.s().parserLeftoverData);
    }

    void aBlockOf36BytesSkipped()
    {
        Rig rig;
        // "A" with length 36: an unhandled key, skipped whole; framing goes on after it.
        const QByteArray wrong = hex("41 24 00 00") + QByteArray(32, '\x11');
        const auto version = rig.s().streamDataVersion;
        rig.feed(wrong);
        QVERIFY(rig.s().totalAdata.empty());
        QCOMPARE(rig.s().streamDataVersion, version);
        rig.feed(wrong + hex(kB));
        QVERIFY(rig.s().totalAdata.empty());
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
    }

    void markerLengths_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QString>("text");
        QTest::newRow("8 bytes: empty text") << hex(kEmptyMarker) << true << QString();
        QTest::newRow("7 bytes") << hex("49 07 00 00 | e8 03 00") << false << QString();
        QTest::newRow("6 bytes") << hex("49 06 00 00 | e8 03") << false << QString();
        QTest::newRow("5 bytes") << hex("49 05 00 00 | e8") << false << QString();
        QTest::newRow("jump") << hex(kJump) << true << QStringLiteral("jump");
        QTest::newRow("invalid UTF-8") << hex(kBadUtf8) << true << (QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b"));
        // Kept exactly: blanks and NULs stay in the text.
        QTest::newRow("untrimmed") << hex("49 0c 00 00 | e8 03 00 00 | 20 61 00 20") << true
                                   << (QStringLiteral(" a") + QChar(0) + QStringLiteral(" "));
    }
    void markerLengths()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, decoded);
        QFETCH(QString, text);
        Rig rig;
        // A B record after the marker shows that framing went on.
        rig.feed(block + hex(kB));
        QCOMPARE(rig.s().totalBdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalIdata.size(), std::size_t(decoded ? 1 : 0));
        if (!decoded)
            return;
        const I_block marker = rig.s().totalIdata.front();
        QCOMPARE(marker.time, 1000u);
        QCOMPARE(marker.MarkerText, text);
        QCOMPARE(marker.phaseIndex, 0);
        QCOMPARE(rig.s().graphDataIFast().size(), std::size_t(1));
        QCOMPARE(rig.s().graphDataISlow().size(), std::size_t(1));
    }

    void phaseMarkersOpenAndClose()
    {
        Rig rig;
        const QString sitting = QStringLiteral("sitting");
        QList<int> indices;
        QList<bool> open;
        for (int i = 0; i < 3; ++i) {
            rig.feed(hex(kSitting) + hex(kJump));
            indices << rig.s().totalIdata.at(std::size_t(2 * i)).phaseIndex;
            open << rig.s().activePhaseOpeners.contains(sitting);
            // An ordinary marker always gets 0.
            QCOMPARE(rig.s().totalIdata.at(std::size_t(2 * i + 1)).phaseIndex, 0);
        }
        QCOMPARE(indices, (QList<int>{0, 1, 2}));
        QCOMPARE(open, (QList<bool>{true, false, true}));
        QCOMPARE(rig.s().activePhaseOpeners.value(sitting).phaseIndex, 2);
        QCOMPARE(rig.s().phaseCounters.value(sitting), 3);
        QVERIFY(!rig.s().phaseCounters.contains(QStringLiteral("jump")));

        // Counted by the exact text, styled by the normalised one: " Sitting" is a phase marker of
        // its own count.
        rig.feed(hex("49 10 00 00 | d0 07 00 00 | 20 53 69 74 74 69 6e 67"));
        QCOMPARE(rig.s().totalIdata.back().phaseIndex, 0);
        QVERIFY(rig.s().activePhaseOpeners.contains(QStringLiteral(" Sitting")));

        // A new recording starts counting again.
        rig.service->setRecording(false);
        rig.service->setRecording(true);
        QVERIFY(rig.s().phaseCounters.isEmpty());
        QVERIFY(rig.s().activePhaseOpeners.isEmpty());
    }

    void slowSampleWithEleventhARecordAcrossBuffers()
    {
        Rig rig;
        QCOMPARE(rig.s().parserNA, 0);
        QByteArray first;
        for (std::uint32_t t = 10; t <= 60; t += 10)
            first += aBlock(t);
        rig.feed(first);
        QVERIFY(rig.s().totalRespdata.empty());
        QVERIFY(rig.s().totalSCLdata.empty());
        QByteArray second;
        for (std::uint32_t t = 70; t <= 110; t += 10)
            second += aBlock(t);
        const auto version = rig.s().streamDataVersion;
        rig.feed(second);
        QCOMPARE(rig.s().totalRespdata.size(), std::size_t(1));
        QCOMPARE(rig.s().totalSCLdata.size(), std::size_t(1));
        const A_block eleventh = rig.s().totalAdata.back();
        QCOMPARE(rig.s().totalRespdata.front().time, 110u);
        QCOMPARE(rig.s().totalRespdata.front().slowData, eleventh.filterdZ0_Resp);
        QCOMPARE(rig.s().totalSCLdata.front().slowData, eleventh.scl);
        QCOMPARE(rig.s().graphDataResp().size(), std::size_t(1));
        QCOMPARE(rig.s().grapDataSCL().size(), std::size_t(1));
        QCOMPARE(rig.s().parserNA, 0);
        QCOMPARE(rig.s().streamDataVersion, version + 1);
        QCOMPARE(rig.s().decodedLegacySampleCount, std::uint64_t(11));
        QCOMPARE(rig.s().totalAdata.at(5).tickDiff, 10);
    }

    void tickDiffAcrossSignedBoundary_data()
    {
        QTest::addColumn<std::uint32_t>("previous");
        QTest::addColumn<std::uint32_t>("time");
        QTest::addColumn<std::int32_t>("tickDiff");
        QTest::newRow("ordinary") << 1000u << 1010u << 10;
        QTest::newRow("across 2^31") << 0x7FFFFFFBu << 0x80000005u << 10;
        QTest::newRow("past 2^31") << 0x80000005u << 0x8000000Fu << 10;
        QTest::newRow("across 2^32") << 0xFFFFFFFBu << 0x00000005u << 10;
        // Where the signed subtraction does not overflow, the same result: a time read as
        // negative less 0.
        QTest::newRow("first past 2^31") << 0u << 3000000000u << std::int32_t(-1294967296);
        QTest::newRow("clock went back") << 5000u << 1000u << -4000;
    }
    void tickDiffAcrossSignedBoundary()
    {
        QFETCH(std::uint32_t, previous);
        QFETCH(std::uint32_t, time);
        QFETCH(std::int32_t, tickDiff);
        Rig rig;
        rig.s().parserPrevTimeA = std::int32_t(previous);
        rig.feed(aBlock(time));
        QCOMPARE(rig.s().totalAdata.back().tickDiff, tickDiff);
        QCOMPARE(std::uint32_t(rig.s().parserPrevTimeA), time);
    }

    void bufferWithoutRecordsKeepsVersion()
    {
        Rig rig;
        rig.feed(hex(kB));
        const auto version = rig.s().streamDataVersion;
        // A C record and an unknown letter decode nothing.
        rig.feed(hex("43 10 00 00 | e8 03 00 00 | 00 00 00 00 00 00 00 00") + hex("5a 08 00 00 | 00 00 00 00"));
        QCOMPARE(rig.s().streamDataVersion, version);
        QVERIFY(rig.s().totalCdata.empty());
    }
};

QTEST_GUILESS_MAIN(TestIngestLegacy)
#include "tst_ingestlegacy.moc"
