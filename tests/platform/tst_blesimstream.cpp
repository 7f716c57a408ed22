// The simulated recorders' streams: encoders against hand-written bytes, recorded streams read
// back with small reference decoders written here from the byte layouts, stream faults, and the
// synthetic ECG against the app's ECG1 filter chain and R-peak detector rules.

#include "BleSimFixture.h"
#include "LegacyStreamEncoder.h"
#include "Qor7FrameEncoder.h"
#include "SyntheticPhysiology.h"

#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace qv;
using namespace qv::ble;
using namespace qv::ble::test;
namespace uuid = qv::ble::sim::uuid;
using sim::LegacyStreamEncoder;
using sim::Qor7FrameEncoder;
using sim::RecorderModel;

namespace {

// Tests the simulated recorders through a fixture that pairs a simulated central with a clock the
// tests advance by hand. Encoder tests compare encoder output with bytes written out by hand.
// Stream tests follow a fixed order: look up characteristics, subscribe, start recording, advance
// the clock, then decode the captured notifications with LegacyReader or readHeader. Detector
// tests feed the synthetic ECG one sample at a time through ReferenceDetector and match each
// detection against the body's true beats. Each slot builds its own fixture, and each onEvent
// lambda captures locals and is cleared before those locals go out of scope.
const QString kId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// The little-endian readers do no bounds check, so each caller must ensure that the offset plus
// the field width stays within the array.
quint32 u32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
qint32 i32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<qint32>(b.constData() + at); }
quint16 u16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint16 i16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<qint16>(b.constData() + at); }
// Reinterprets four little-endian bytes as an IEEE float, so the bytes 00 00 c0 3f give 1.5.
float f32(const QByteArray &b, qsizetype at)
{
    const quint32 bits = u32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A reference reader of the legacy block stream: 32-bit header (letter, 12-bit total length),
// blocks split freely across notifications.
struct LegacyReader
{
    // The field order follows each block's layout after its 4-byte header. An A block holds two
    // unsigned and five signed 32-bit words at offsets 4 to 28, which makes it 32 bytes.
    struct A { quint32 time, status; qint32 z0, ecg2, vSource, ecg1, temp; };
    struct M { quint32 time; qint16 temp, ax, ay, az, px, py, pz; };
    struct D { quint32 time; qint32 p, t; };
    struct G { quint32 time; qint16 x, y, z; };
    struct B { quint32 time; qint16 v; };
    struct I { quint32 time; QString text; };
    QList<A> a;
    QList<M> m;
    QList<D> d;
    QList<G> g;
    QList<B> b;
    QList<I> markers;
    // malformed counts headers whose length is below 5, and skipped counts well-formed blocks
    // whose key matches no known block.
    int malformed = 0;
    int skipped = 0;
    // Counts notifications that arrive while carry still holds part of an unfinished block.
    int notificationsStartingInsideABlock = 0;
    // Holds the bytes not yet parsed, which is at most one incomplete block or header between
    // calls.
    QByteArray carry;

    // Appends the notification to carry, parses every whole block in it, and keeps the incomplete
    // tail for the next call. Blocks may therefore straddle any number of notifications.
    void feed(const QByteArray &notification)
    {
        if (!carry.isEmpty())
            ++notificationsStartingInsideABlock;
        carry += notification;
        qsizetype at = 0;
        // A header needs four bytes; with fewer left over, the loop stops and waits for more data.
        while (carry.size() - at >= 4) {
            const quint32 header = u32(carry, at);
            // The 12 bits from bit 8 give the whole block length, header included. For example,
            // the header word 0x00002041 yields length 0x20 = 32 and the letter 'A'.
            const int length = int((header >> 8) & 0xFFF);
            const char letter = char(header & 0xFF);
            // A length below 5 cannot cover the header plus any content. Only the 4 header bytes
            // are stepped over, and scanning resumes at the next word.
            if (length < 5) {
                ++malformed;
                at += 4;
                continue;
            }
            // The block has not fully arrived, so `at` stays at its header and the block is parsed
            // again once more bytes come in.
            if (at + length > carry.size())
                break;
            const QByteArray blk = carry.mid(at, length);
            at += length;
            // The key joins the letter with the length and ignores bits 20 to 31. A known letter
            // with an unexpected length therefore counts as skipped instead of being read with the
            // wrong layout.
            const quint32 key = header & 0xFFFFF;
            if (letter == 'I' && length >= 8)
                markers.append({u32(blk, 4), QString::fromUtf8(blk.mid(8))});
            else if (key == 0x2041)
                a.append({u32(blk, 4), u32(blk, 8), i32(blk, 12), i32(blk, 16), i32(blk, 20), i32(blk, 24), i32(blk, 28)});
            else if (key == 0x184D)
                m.append({u32(blk, 4), i16(blk, 8), i16(blk, 10), i16(blk, 12), i16(blk, 14), i16(blk, 16), i16(blk, 18), i16(blk, 20)});
            else if (key == 0x1044)
                d.append({u32(blk, 4), i32(blk, 8), i32(blk, 12)});
            else if (key == 0x1047)
                g.append({u32(blk, 4), i16(blk, 8), i16(blk, 10), i16(blk, 12)});
            else if (key == 0x0C42)
                b.append({u32(blk, 4), i16(blk, 8)});
            else
                ++skipped;
        }
        // Drops the consumed bytes and keeps only the incomplete remainder.
        carry = carry.mid(at);
    }
};

// The app's ECG1 chain (0.5 Hz high-pass then 30 Hz low-pass at 100 Hz) and its R-peak rules:
// trigger 25000 decaying to 0.3 × the running maximum (at least 2500), 31-sample refractory time,
// the candidate three samples back must be the window maximum and the newest sample below a third.
struct ReferenceDetector
{
    // hp and prevX hold the state of the one-pole high-pass filter, and lp holds the state of the
    // one-pole low-pass filter that follows it.
    double hp = 0, prevX = 0, lp = 0;
    double trigger = 25000, runningMax = 0;
    // counter starts at -1 so that the first sample lands in ring index 0. sinceLast starts at 0,
    // so samples 1 to 30 can never fire.
    int counter = -1, sinceLast = 0;
    // Holds the last seven filtered values, indexed by counter modulo 7.
    std::array<double, 7> ring{};
    // Exposes the latest filtered value so the test can check R-wave amplitude.
    double lastFiltered = 0;

    bool feed(double raw)
    {
        // The coefficient is RC/(RC+dt) with RC = 1/(2π·0.5 Hz) and dt = 0.01 s. The low-pass gain
        // on the next lines is dt/(RC+dt) with RC = 1/(2π·30 Hz).
        hp = 0.9695409720485788 * (hp + raw - prevX);
        prevX = raw;
        lp = lp + 0.6533742138978953 * (hp - lp);
        const double v = lp;
        lastFiltered = v;
        ++counter;
        ++sinceLast;
        ring[std::size_t(counter % 7)] = v;
        // The running maximum jumps up to any larger sample and otherwise decays by 0.2 % per
        // sample.
        runningMax = runningMax < v ? v : runningMax * 0.998;
        double target = runningMax * 0.3;
        // The target is 0.3 times the running maximum, floored at 2500. For example, a maximum of
        // 30000 gives a target of 9000.
        if (target <= 2500.0)
            target = 2500.0;
        // The trigger only moves down toward the target, by 1 % of the gap per sample. From 25000
        // with a target of 2500, it becomes 24775 after one sample. When the target is at or above
        // the trigger, the trigger is left unchanged.
        if (target < trigger)
            trigger = trigger * 0.99 + target * 0.01;
        if (sinceLast < 31)
            return false;
        // m is the maximum over the seven-sample window.
        const double m = *std::max_element(ring.begin(), ring.end());
        if (!(trigger < m))
            return false;
        // (counter + 4) % 7 equals (counter - 3) % 7, the sample three steps back. With counter
        // 10, the newest sample sits at index 3 and index 0 holds sample 7. Requiring that sample
        // to be the maximum puts the peak in the middle of the window.
        if (ring[std::size_t((counter + 4) % 7)] != m)
            return false;
        // The newest sample must already have dropped below a third of the peak, which admits a
        // steep R-wave and rejects a broad hump.
        if (!(ring[std::size_t(counter % 7)] < m / 3.0))
            return false;
        // A detection restarts the 31-sample refractory count and resets the trigger to 55 % of
        // the peak, floored at 2500. For example, a peak of 30000 gives a trigger of 16500.
        sinceLast = 0;
        trigger = std::max(m * 0.55, 2500.0);
        return true;
    }
};

// Holds the frame header fields in the order readHeader decodes them. The type is at byte 0, the
// version at 1, the payload length at 2–3, the sequence at 4–7, the microsecond timestamp at 8–15
// as two 32-bit halves, and the sample count at 16–17. Bytes 18–19 are not read.
struct Qor7Header
{
    quint8 type, version;
    quint16 payloadLength;
    quint32 sequence;
    quint64 timestampUs;
    quint16 sampleCount;
};

// Returns nullopt for fewer than 20 bytes but does not compare the payload length with the frame
// size; callers check that themselves. The halves 89674523 and 01000000 combine to 0x123456789.
std::optional<Qor7Header> readHeader(const QByteArray &b)
{
    if (b.size() < 20)
        return std::nullopt;
    return Qor7Header{quint8(b[0]), quint8(b[1]), u16(b, 2), u32(b, 4),
                      quint64(u32(b, 8)) | (quint64(u32(b, 12)) << 32), u16(b, 16)};
}

} // namespace

// Each slot sets up its own fixture and recorder, so no state carries over between tests or
// between data rows.
class TestBleSimStream : public QObject
{
    Q_OBJECT
private slots:
    // --- encoders against hand-written bytes

    void legacyBlocks_data()
    {
        // Each row pairs encoder output with bytes written by hand. The first four bytes are the
        // header, made of the letter, then the total length in bits 8–19, so "41200000" is an A
        // block of 32 bytes.
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        sim::LegacyASample a;
        a.time = 1000;
        a.status = 1;
        a.Z0 = 0x00123456;
        a.ECG2 = -2;
        a.V_source = 0x01000000;
        a.ECG1 = 30000;
        a.temperatureRaw = 522418;
        // time 1000 is e8030000, and ECG2 = -2 becomes feffffff in two's complement.
        QTest::newRow("A") << LegacyStreamEncoder::blockA(a)
                           << QByteArray::fromHex("41200000" "e8030000" "01000000" "56341200" "feffffff" "00000001"
                                                  "30750000" "b2f80700");
        // A B block is 12 bytes: the header, the time, one 16-bit value (-32768 is 0080), and two
        // zero bytes that round it up to a multiple of four.
        QTest::newRow("B") << LegacyStreamEncoder::blockB(5, -32768) << QByteArray::fromHex("420c0000" "05000000" "0080" "0000");
        QTest::newRow("D") << LegacyStreamEncoder::blockD(7, -1, 0x26000)
                           << QByteArray::fromHex("44100000" "07000000" "ffffffff" "00600200");
        // A G block carries three 16-bit axes plus two zero bytes, 16 bytes in total.
        QTest::newRow("G") << LegacyStreamEncoder::blockG(9, 1, -1, 0x1234)
                           << QByteArray::fromHex("47100000" "09000000" "0100" "ffff" "3412" "0000");
        sim::LegacyMSample m;
        m.time = 0x01020304;
        m.temperatureRaw = 795;
        m.ax = -2048;
        m.az = 328;
        m.phix = 2;
        m.phiy = -3;
        // Fields left unset, such as ay, px and pz, encode as zero. ax = -2048 is 00f8, and the
        // block length is 0x18 = 24 bytes.
        QTest::newRow("M") << LegacyStreamEncoder::blockM(m)
                           << QByteArray::fromHex("4d180000" "04030201" "1b03" "00f8" "0000" "4801" "0200" "fdff" "0000" "0000");
        // The length is 8 plus the UTF-8 byte count. "Hé" takes 3 bytes, giving 0x0b = 11.
        QTest::newRow("I") << LegacyStreamEncoder::blockI(0x10, QStringLiteral("Hé").toUtf8())
                           << QByteArray::fromHex("490b0000" "10000000" "48c3a9");
        QTest::newRow("I empty") << LegacyStreamEncoder::blockI(1, {}) << QByteArray::fromHex("49080000" "01000000");
        // The third argument fills bits 20–31: 0xABC << 20 | 32 << 8 | 'A' is 0xABC02041, which is
        // 41 20 c0 ab in little-endian order.
        QTest::newRow("header upper bits") << LegacyStreamEncoder::header('A', 32, 0xABC) << QByteArray::fromHex("4120c0ab");
    }

    void legacyBlocks()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        // Comparing spaced hex strings lets a failure message show the mismatch byte by byte.
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    }

    // With false, takePackets returns only full packets and leaves the rest pending; with true, it
    // also flushes the short tail. Ten bytes at size 4 give two packets with 2 bytes pending, and
    // one more byte then flushes as a single 3-byte packet.
    void packetsCutTheByteStream()
    {
        LegacyStreamEncoder e;
        e.append(QByteArray::fromHex("00010203040506070809"));
        QCOMPARE(e.takePackets(4, false), (QList<QByteArray>{QByteArray::fromHex("00010203"), QByteArray::fromHex("04050607")}));
        QCOMPARE(e.pendingBytes(), qsizetype(2));
        e.append(QByteArray::fromHex("0a"));
        QCOMPARE(e.takePackets(4, true), QList<QByteArray>{QByteArray::fromHex("08090a")});
        QCOMPARE(e.pendingBytes(), qsizetype(0));
    }

    void qor7Frames_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        // Type 2, version 1, payload 92 (5c00), sequence 7, the timestamp 0x123456789 split into
        // its low and high words, sample count 1, and two zero bytes that fill the header to 20
        // bytes.
        QTest::newRow("header") << Qor7FrameEncoder::header(2, 92, 7, 0x123456789ull, 1)
                                << QByteArray::fromHex("0201" "5c00" "07000000" "89674523" "01000000" "0100" "0000");
        // Each RAW sample is three 16-bit values, so two samples make a 12-byte payload (0c00).
        // The timestamp 40000 is 409c0000.
        QTest::newRow("RAW") << Qor7FrameEncoder::rawFrame(1, 40000, {{1, -1, 1000}, {2, 0x7FFF, -32768}})
                             << QByteArray::fromHex("0101" "0c00" "01000000" "409c0000" "00000000" "0200" "0000"
                                                    "0100" "ffff" "e803" "0200" "ff7f" "0080");
        sim::Qor7VitalsValues v;
        v.hrValid = true;
        v.acquisitionRunning = true;
        v.status = 1;
        v.hrBpm = 72;
        v.rrMs = 833;
        v.confidence = 92;
        v.lockState = 2;
        v.rejectRatioPct = 3;
        v.ecgSource = 1;
        v.ecgQualityPct = 94;
        // Byte 1, 0x31, holds status 1 in its top three bits plus two flag bits. Next come heart
        // rate 72 (48), RR 833 (4103), confidence 92 (5c), lock 2, reject 3, three zero bytes,
        // source 1, quality 94 (5e), two zero bytes and the fallback reason, 16 bytes in all.
        QTest::newRow("VITALS") << Qor7FrameEncoder::vitals(v) << QByteArray::fromHex("01" "31" "48" "4103" "5c" "02" "03" "000000" "01" "5e" "0000" "00");
        sim::Qor7VitalsValues detached;
        detached.electrodeDetached = true;
        detached.hrHeld = true;
        detached.status = 4;
        detached.fallbackReason = 2;
        QTest::newRow("VITALS detached") << Qor7FrameEncoder::vitals(detached)
                                         << QByteArray::fromHex("01" "86" "00" "0000" "00" "00" "00" "000000" "00" "00" "0000" "02");
        sim::Qor7BeatValues b;
        b.field2 = 1;
        b.field3 = 95;
        b.ibiMs = 833;
        b.beatTimeMs = 0xABCDEF;
        b.sequence = 258;
        // The 12 bytes are the marker 01, a flag byte, field2, field3, the IBI as u16 at offset 4,
        // the beat time as u32 at offset 6, and the sequence as u16 at offset 10 (258 is 0201).
        QTest::newRow("BEAT") << Qor7FrameEncoder::beat(b) << QByteArray::fromHex("01" "01" "01" "5f" "4103" "efcdab00" "0201");
        b.valid = false;
        b.rejectBit2 = true;
        // Clearing valid and setting rejectBit2 changes only the flag byte, from 01 to 04.
        QTest::newRow("BEAT rejected") << Qor7FrameEncoder::beat(b) << QByteArray::fromHex("01" "04" "01" "5f" "4103" "efcdab00" "0201");
    }

    void qor7Frames()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    }

    // The 92-byte payload follows the 20-byte header. Floats sit at payload offsets 40, 52, 68, 76
    // and 84, and the quality byte at 88.
    void metricsPayloadOffsets()
    {
        sim::Qor7MetricsValues m;
        m.lockinMag = 1.5f;
        m.conductanceUs = 1.0f;
        m.phiDeg = -4.0f;
        m.sclUs = 2.5f;
        m.freqHz = 128.0f;
        m.quality = 96;
        const QByteArray frame = Qor7FrameEncoder::metricsFrame(3, 5000, m);
        QCOMPARE(frame.size(), 20 + 92);
        const QByteArray p = frame.mid(20);
        QCOMPARE(p.mid(40, 4).toHex(), QByteArray("0000c03f")); // 1.5
        QCOMPARE(p.mid(52, 4).toHex(), QByteArray("0000803f")); // 1.0
        QCOMPARE(p.mid(68, 4).toHex(), QByteArray("000080c0")); // -4.0
        QCOMPARE(p.mid(76, 4).toHex(), QByteArray("00002040")); // 2.5
        QCOMPARE(p.mid(84, 4).toHex(), QByteArray("00000043")); // 128
        QCOMPARE(quint8(p[88]), quint8(96));
        QCOMPARE(frame.left(4).toHex(), QByteArray("02015c00"));
    }

    // Encodes a pressure and a temperature into raw sensor values with pressureSensor, then
    // decodes them back through the same compensation that pressureFromRaw applies.
    void pressureSensorRoundTrip()
    {
        // The app's compensation of raw values 0 and 0 gives 82807 Pa and 111 °C.
        const auto [p0, t0] = sim::rawunits::pressureFromRaw(0, 0);
        QCOMPARE(p0, 82807.0);
        QCOMPARE(t0, 111.0);
        const auto [rawP, rawT] = sim::rawunits::pressureSensor(101325.0, 30.8);
        const auto [p, t] = sim::rawunits::pressureFromRaw(rawP, rawT);
        QVERIFY2(std::abs(p - 101325.0) < 0.5, qPrintable(QString::number(p)));
        QVERIFY(std::abs(t - 30.8) < 0.01);
    }

    // --- recorded streams

    void legacyStreamOfARecording()
    {
        // The block selection is written before subscribing, and every notification is checked
        // against the peripheral's maximum write length.
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto data = f.characteristic(p, uuid::legacyReadService, uuid::legacyData);
        const auto command = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        const auto blocks = f.characteristic(p, uuid::legacyWriteService, uuid::blockSelection);
        // A letter followed by 't' turns that block on; the next test's "AfMt" leaves A off and M
        // on.
        for (const char *sel : {"At", "Mt", "Gt", "Dt"})
            f.write(p, blocks, sel, 0.0);
        f.subscribe(p, data);
        LegacyReader reader;
        int notifications = 0;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Value && e.characteristic == data) {
                QVERIFY(e.value.size() <= f.central.maximumWriteValueLength(p));
                ++notifications;
                reader.feed(e.value);
            }
        };
        // Recording has not started at the write itself; it is reported only after the clock moves
        // on another 0.5 s.
        f.write(p, command, "r", 0.5);
        QVERIFY(!r.isRecording());
        f.clock.advance(0.5);
        QVERIFY(r.isRecording());
        // startMs lies 400 ms before the device clock at the check, which leaves room for the
        // first A samples stamped before it.
        const quint32 startMs = r.deviceMs() - 400;
        f.clock.advance(5.0);
        const quint32 markerAt = r.deviceMs();
        f.write(p, command, "!MARKER=Measurement started;", 0.0);
        f.clock.advance(5.0);
        f.write(p, command, "s", 1.0);
        QVERIFY(!r.isRecording());
        f.delegate.onEvent = nullptr;

        // About 10.5 s of data at 100, 25, 10, 5 and 1 Hz, packed into full notifications.
        QVERIFY2(reader.a.size() >= 1060 && reader.a.size() <= 1095, qPrintable(QString::number(reader.a.size())));
        QVERIFY(std::abs(reader.m.size() * 4 - reader.a.size()) <= 8);
        QVERIFY(std::abs(reader.g.size() * 10 - reader.a.size()) <= 20);
        QVERIFY(std::abs(reader.d.size() * 20 - reader.a.size()) <= 40);
        QVERIFY(reader.b.size() >= 10 && reader.b.size() <= 12);
        QCOMPARE(reader.malformed, 0);
        QCOMPARE(reader.skipped, 0);
        QVERIFY(reader.carry.isEmpty()); // the last notification ends on a block border
        // More than half the notifications begin mid-block, which shows that blocks are cut
        // wherever a notification fills up rather than at block borders.
        QVERIFY(reader.notificationsStartingInsideABlock > notifications / 2);
        QVERIFY(notifications > 150 && notifications < 300);
        QVERIFY(reader.a.first().time >= startMs);
        // Every consecutive pair of A samples is exactly 10 ms apart, so the 100 Hz stream has
        // neither gaps nor repeats.
        for (int i = 1; i < reader.a.size(); ++i)
            QCOMPARE(reader.a[i].time - reader.a[i - 1].time, 10u);

        // Values in realistic ranges once scaled the way the app scales them.
        for (const auto &s : reader.a) {
            // For example, 25 Ω corresponds to z0 = 25 × 234930 + 5700 = 5878950.
            const double ohm = (s.z0 - 5700.0) / 234930.0;
            QVERIFY(ohm > 22 && ohm < 27);
            const double us = ((s.vSource + 1092.0) * 98.4) / 3419000.0;
            QVERIFY(us > 1 && us < 15);
            // The raw value 522418 from the encoder row scales to 305.03 − 271.53 = 33.5 °C.
            const double celsius = s.temp * 0.0005838822939300112 - 271.530612244898;
            QVERIFY(celsius > 29 && celsius < 33);
            QVERIFY(std::abs(s.ecg1) < 50000);
        }
        for (const auto &s : reader.m) {
            QVERIFY(std::abs(s.temp / 132.48 + 25.0 - 30.2) < 1.0);
            // One count is 1/2048 g, so ax = -2048 maps to exactly +1 g.
            QVERIFY(std::abs(s.ax * -0.00048828125 - 0.985) < 0.05); // "Up Acceleration" ~1 g
        }
        for (const auto &s : reader.d) {
            // This is the same compensation polynomial that pressureFromRaw applies. With p = t =
            // 0, it gives 82807 Pa and 111 °C.
            const double t = s.t / 524288.0, pp = s.p / 253952.0;
            double a = ((-1543 * pp - 10553) * pp - 55829) * pp + 82807;
            a += -2789 * t;
            const double druk = (t * pp) * (108 * pp + 1520) + a;
            QVERIFY(std::abs(druk - 101325.0) < 20);
            QVERIFY(std::abs(t * -288 + 111 - 30.8) < 1.0);
        }
        // Battery volts are v × 1.98 / 1024, so 4.06 V is about 2100 counts.
        for (const auto &s : reader.b)
            QVERIFY(std::abs(s.v * 1.98 / 1024.0 - 4.06) < 0.05);
        for (const auto &s : reader.g)
            QVERIFY(std::abs(s.z / 2048.0 - 0.41) < 0.05);

        // The marker text arrives without its "!MARKER=" prefix and its closing ';'.
        QCOMPARE(reader.markers.size(), 1);
        QCOMPARE(reader.markers.first().text, QStringLiteral("Measurement started"));
        QVERIFY(reader.markers.first().time >= markerAt && reader.markers.first().time < markerAt + 100);
    }

    void blockSelectionDecidesTheBlocks()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto data = f.characteristic(p, uuid::legacyReadService, uuid::legacyData);
        // The selection is written before subscribing and persists. setRecording starts the stream
        // directly, without a command write.
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::blockSelection), "AfMt");
        f.subscribe(p, data);
        r.setRecording(true);
        LegacyReader reader;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Value && e.characteristic == data)
                reader.feed(e.value);
        };
        f.clock.advance(4.0);
        f.delegate.onEvent = nullptr;
        QCOMPARE(reader.a.size(), 0);
        QVERIFY(reader.m.size() > 80);
        QCOMPARE(reader.g.size(), 0);
        QCOMPARE(reader.d.size(), 0);
        QVERIFY(reader.b.size() >= 3); // the battery always goes out

        // No stream without a recording, nor without the subscription.
        r.setRecording(false);
        // The baseline count is taken 0.1 s after stopping, so the check covers only the following
        // 3 s.
        f.clock.advance(0.1);
        const int before = f.delegate.count(BleEvent::Value);
        f.clock.advance(3.0);
        QCOMPARE(f.delegate.count(BleEvent::Value), before);
        // false removes the subscription; after that, starting a recording alone produces no
        // notifications.
        f.subscribe(p, data, false);
        r.setRecording(true);
        f.clock.advance(3.0);
        QCOMPARE(f.delegate.count(BleEvent::Value), before);
    }

    void eachTickPackingAndSmallMtu()
    {
        BleSimFixture f;
        sim::RecorderConfig c;
        c.identifier = kId;
        c.name = QStringLiteral("V2-0002");
        // An ATT MTU of 23 leaves 20 bytes per notification once the 3-byte ATT header is taken
        // off.
        c.attMtu = 23;
        auto &r = f.central.addRecorder(c);
        r.setPacking(sim::Packing::EachTick);
        r.setStreamInterval(0.03);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto data = f.characteristic(p, uuid::legacyReadService, uuid::legacyData);
        f.subscribe(p, data);
        r.setRecording(true);
        LegacyReader reader;
        int shortOnes = 0;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Value && e.characteristic == data) {
                QVERIFY(e.value.size() <= 20);
                if (e.value.size() < 20)
                    ++shortOnes;
                reader.feed(e.value);
            }
        };
        f.clock.advance(2.0);
        f.delegate.onEvent = nullptr;
        // 2 s at 100 Hz is 200 A samples; the range allows for partial ticks at both ends.
        QVERIFY(reader.a.size() >= 195 && reader.a.size() <= 201);
        QVERIFY(shortOnes > 10); // each tick ends with what is left
        QCOMPARE(reader.malformed, 0);
    }

    void legacyStreamFaults()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto data = f.characteristic(p, uuid::legacyReadService, uuid::legacyData);
        f.subscribe(p, data);
        r.setRecording(true);
        LegacyReader reader;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Value && e.characteristic == data)
                reader.feed(e.value);
        };
        f.clock.advance(1.0);
        // Three faults are injected at once; the expected counts are one malformed header and two
        // skipped blocks.
        r.injectLegacyFault(sim::LegacyFault::ShortHeader);
        r.injectLegacyFault(sim::LegacyFault::UnknownBlock);
        r.injectLegacyFault(sim::LegacyFault::WrongLengthA);
        f.clock.advance(1.0);
        // The next A stamp is 5000 ms earlier than it would have been, so the step becomes 10 −
        // 5000 = −4990. Every other step stays at 10.
        r.jumpClockBack(5000);
        f.clock.advance(1.0);
        f.delegate.onEvent = nullptr;
        QCOMPARE(reader.malformed, 1);
        QCOMPARE(reader.skipped, 2);
        int backwards = 0;
        for (int i = 1; i < reader.a.size(); ++i) {
            const qint64 step = qint64(reader.a[i].time) - qint64(reader.a[i - 1].time);
            if (step < 0) {
                ++backwards;
                QCOMPARE(step, qint64(-4990));
            } else {
                QCOMPARE(step, qint64(10));
            }
        }
        QCOMPARE(backwards, 1);
    }

    void qor7StreamOfARecording()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::EdaVorn, kId, QStringLiteral("V7-0001"));
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto raw = f.characteristic(p, uuid::qor7Service, uuid::qor7Raw);
        const auto metrics = f.characteristic(p, uuid::qor7Service, uuid::qor7Metrics);
        f.subscribe(p, raw);
        f.subscribe(p, metrics);
        f.write(p, f.characteristic(p, uuid::qor7Service, uuid::qor7Control), "r", 1.0);
        QVERIFY(r.isRecording());
        QList<QByteArray> raws, metricFrames;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind != BleEvent::Value)
                return;
            if (e.characteristic == raw)
                raws.append(e.value);
            if (e.characteristic == metrics)
                metricFrames.append(e.value);
        };
        // At 25 RAW frames and 5 METRICS frames a second, 10 s gives about 250 and 50.
        f.clock.advance(10.0);
        f.delegate.onEvent = nullptr;
        QVERIFY2(raws.size() >= 248 && raws.size() <= 252, qPrintable(QString::number(raws.size())));
        QVERIFY(metricFrames.size() >= 49 && metricFrames.size() <= 51);
        quint64 lastStamp = 0;
        quint32 lastSeq = 0;
        for (int i = 0; i < raws.size(); ++i) {
            const auto h = readHeader(raws[i]);
            QVERIFY(h);
            QCOMPARE(h->type, quint8(1));
            QCOMPARE(h->sampleCount, quint16(8));
            QCOMPARE(int(h->payloadLength), 48);
            QCOMPARE(raws[i].size(), 68);
            if (i > 0) {
                // Eight samples per 40000 µs means one sample every 5 ms, or 200 Hz. The sequence
                // number rises by exactly one per frame.
                QCOMPARE(h->timestampUs - lastStamp, quint64(40000));
                QCOMPARE(h->sequence, lastSeq + 1);
            }
            lastStamp = h->timestampUs;
            lastSeq = h->sequence;
            // Samples: ECG in µV, skin conductance in nS, acceleration in mg.
            for (int s = 0; s < 8; ++s) {
                // Sample s starts 6·s bytes after the 20-byte header and holds three 16-bit
                // values: ECG, conductance and acceleration.
                const qsizetype at = 20 + s * 6;
                QVERIFY(std::abs(i16(raws[i], at)) < 4000);
                QVERIFY(i16(raws[i], at + 2) > 1000 && i16(raws[i], at + 2) < 15000);
                QVERIFY(std::abs(i16(raws[i], at + 4) - 1000) < 50);
            }
        }
        for (const auto &m : metricFrames) {
            const auto h = readHeader(m);
            QVERIFY(h);
            QCOMPARE(h->type, quint8(2));
            QCOMPARE(int(h->payloadLength), 92);
            QCOMPARE(m.size(), 112);
            const QByteArray pl = m.mid(20);
            // The total at offset 52 must equal the magnitude of the real and imaginary parts at
            // offsets 56 and 60, and it must not fall below the SCL value at offset 76.
            const float scl = f32(pl, 76), total = f32(pl, 52), real = f32(pl, 56), imag = f32(pl, 60);
            QVERIFY(scl > 1 && scl < 15);
            QVERIFY(total >= scl);
            QVERIFY(std::abs(std::hypot(real, imag) - total) < 1e-3);
            QVERIFY(f32(pl, 68) < 0); // phase angle
            QCOMPARE(f32(pl, 84), 128.0f);
            QCOMPARE(quint8(pl[88]), quint8(96));
        }
    }

    void qor7FramesNeedALargerMtu()
    {
        BleSimFixture f;
        sim::RecorderConfig c;
        c.identifier = kId;
        c.name = QStringLiteral("V7-0002");
        c.model = RecorderModel::EdaVorn;
        c.attMtu = 23;
        auto &r = f.central.addRecorder(c);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.subscribe(p, f.characteristic(p, uuid::qor7Service, uuid::qor7Raw));
        f.subscribe(p, f.characteristic(p, uuid::qor7Service, uuid::qor7Metrics));
        r.setRecording(true);
        // A RAW frame is 20 header bytes plus 6 per sample, so a single sample already takes 26
        // bytes. One second yields about 25 RAW and 5 METRICS frames, and all of them are counted
        // as dropped.
        f.clock.advance(1.0);
        // Nothing longer than 20 bytes goes out: a 26-byte RAW frame and the METRICS frames stay.
        QCOMPARE(f.delegate.valuesOf(uuid::qor7Raw).size(), 0);
        QCOMPARE(f.delegate.valuesOf(uuid::qor7Metrics).size(), 0);
        QVERIFY(r.oversizeDropped() > 20);
    }

    void qor7StreamFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("short header") << int(sim::Qor7Fault::ShortHeader);
        QTest::newRow("truncated metrics") << int(sim::Qor7Fault::TruncatedMetrics);
        QTest::newRow("short metrics payload") << int(sim::Qor7Fault::ShortMetricsPayload);
        QTest::newRow("non-finite metric") << int(sim::Qor7Fault::NonFiniteMetrics);
        QTest::newRow("truncated RAW") << int(sim::Qor7Fault::TruncatedRaw);
    }

    void qor7StreamFaults()
    {
        // Each row injects one fault after 0.5 s of normal streaming. The listener is attached
        // only afterwards, and exactly one of the notifications it sees must fail the checks
        // below.
        QFETCH(int, fault);
        BleSimFixture f;
        auto &r = f.add(RecorderModel::EdaVorn, kId, QStringLiteral("V7-0001"));
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto raw = f.characteristic(p, uuid::qor7Service, uuid::qor7Raw);
        const auto metrics = f.characteristic(p, uuid::qor7Service, uuid::qor7Metrics);
        f.subscribe(p, raw);
        f.subscribe(p, metrics);
        r.setRecording(true);
        f.clock.advance(0.5);
        r.injectQor7Fault(sim::Qor7Fault(fault));
        QList<BleEvent> seen;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Value)
                seen.append(e);
        };
        f.clock.advance(1.0);
        f.delegate.onEvent = nullptr;
        int bad = 0;
        for (const auto &e : seen) {
            const auto h = readHeader(e.value);
            // A frame passes only if its header reads, its size covers the declared payload, a
            // METRICS payload reaches 92 bytes with a finite SCL at payload offset 76, and a RAW
            // payload covers 6 bytes per sample.
            bool ok = h.has_value() && e.value.size() >= 20 + h->payloadLength;
            if (ok && e.characteristic == metrics)
                ok = h->payloadLength >= 92 && std::isfinite(f32(e.value, 20 + 76));
            if (ok && e.characteristic == raw)
                ok = h->payloadLength >= 6 * h->sampleCount;
            bad += ok ? 0 : 1;
        }
        QCOMPARE(bad, 1);
    }

    // Scripted stalls: a late lock-in, a metrics pause and a whole-stream pause, each sending
    // nothing of its span and going on afterwards from the time it ends.
    void qor7StreamHolds_data()
    {
        QTest::addColumn<QString>("script");
        // The expected counts follow from the rates. A 4 s late start leaves 6 s of METRICS (30),
        // a 6 s hold leaves 4 s (20), a release at 7 s leaves 3 s (15), and a stream hold of 6 s
        // leaves 4 s of RAW (100).
        QTest::addColumn<int>("raws");     // RAW frames in the 10 s watched
        QTest::addColumn<int>("metrics");  // METRICS frames in the same 10 s
        // 25 RAW and 5 METRICS frames a second.
        QTest::newRow("metrics start 4 s late") << "late" << 250 << 30;
        QTest::newRow("metrics held 6 s") << "metrics" << 250 << 20;
        QTest::newRow("metrics held until released at 7 s") << "metrics-open" << 250 << 15;
        QTest::newRow("streams held 6 s") << "streams" << 100 << 20;
    }

    void qor7StreamHolds()
    {
        QFETCH(QString, script);
        QFETCH(int, raws);
        QFETCH(int, metrics);
        BleSimFixture f;
        sim::RecorderConfig c;
        c.identifier = kId;
        c.name = QStringLiteral("V7-0003");
        c.model = RecorderModel::EdaVorn;
        // Only "late" sets a start delay, and it has to be in the config before the recorder is
        // created.
        if (script == QLatin1String("late"))
            c.metricsStartDelay = 4.0;
        auto &r = f.central.addRecorder(c);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto metricsCharacteristic = f.characteristic(p, uuid::qor7Service, uuid::qor7Metrics);
        f.subscribe(p, f.characteristic(p, uuid::qor7Service, uuid::qor7Raw));
        f.subscribe(p, metricsCharacteristic);
        r.setRecording(true);
        // "metrics" holds for 6 s, while "metrics-open" passes nullopt, so its hold lasts until
        // releaseHolds is called.
        if (script == QLatin1String("metrics") || script == QLatin1String("metrics-open"))
            r.holdMetrics(script == QLatin1String("metrics") ? std::optional<double>(6.0) : std::nullopt);
        if (script == QLatin1String("streams"))
            r.holdStreams(6.0);
        // Every script has to report metrics as held right after recording starts, including the
        // start delay and the whole-stream hold.
        QVERIFY(r.metricsHeld());
        QList<double> metricTimes;
        f.delegate.onEvent = [&](const BleEvent &e) {
            if (e.kind == BleEvent::Value && e.characteristic == metricsCharacteristic)
                metricTimes.append(f.clock.monotonicSeconds());
        };
        const double start = f.clock.monotonicSeconds();
        f.clock.advance(7.0);
        if (script == QLatin1String("metrics-open")) {
            QVERIFY(r.metricsHeld());
            r.releaseHolds();
        }
        f.clock.advance(3.0);
        f.delegate.onEvent = nullptr;
        QVERIFY(!r.metricsHeld());
        QVERIFY(!r.streamsHeld());
        const int rawCount = int(f.delegate.valuesOf(uuid::qor7Raw).size());
        QVERIFY2(std::abs(rawCount - raws) <= 2, qPrintable(QString::number(rawCount)));
        QVERIFY2(std::abs(int(metricTimes.size()) - metrics) <= 1, qPrintable(QString::number(metricTimes.size())));
        // Nothing of a stall comes late: the first frame after it follows within a period.
        if (!metricTimes.isEmpty() && script != QLatin1String("metrics-open")) {
            const double first = metricTimes.front() - start;
            const double expected = script == QLatin1String("late") ? 4.0 : 6.0;
            QVERIFY2(first >= expected && first <= expected + 0.3, qPrintable(QString::number(first)));
        }
    }

    void vitalsAndBeats()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        r.physiology().setHeartRate(75);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        // In this model, the vitals and beat characteristics sit under the legacy read service.
        const auto vitals = f.characteristic(p, uuid::legacyReadService, uuid::qor7Vitals);
        const auto beats = f.characteristic(p, uuid::legacyReadService, uuid::qor7Beat);
        f.subscribe(p, vitals);
        f.subscribe(p, beats);
        r.setRecording(true);
        f.clock.advance(20.0);
        const auto beatFrames = f.delegate.valuesOf(uuid::qor7Beat);
        // 20 s at 75 bpm is 25 beats.
        QVERIFY2(beatFrames.size() >= 22 && beatFrames.size() <= 28, qPrintable(QString::number(beatFrames.size())));
        for (int i = 0; i < beatFrames.size(); ++i) {
            const QByteArray &b = beatFrames[i].value;
            QCOMPARE(b.size(), 12);
            QCOMPARE(quint8(b[0]), quint8(1));
            QCOMPARE(quint8(b[1]) & 0x07, 0x01); // valid, not rejected
            // Beat sequence numbers count up from 1 for the first beat received.
            QCOMPARE(u16(b, 10), quint16(i + 1));
            const int ibi = u16(b, 4);
            // 75 bpm means a mean interval of 800 ms.
            QVERIFY(ibi > 600 && ibi < 1000);
            if (i > 0)
                QVERIFY(std::abs(qint64(u32(b, 6)) - qint64(u32(beatFrames[i - 1].value, 6)) - ibi) <= 1);
        }
        const auto vitalFrames = f.delegate.valuesOf(uuid::qor7Vitals);
        // About one vitals frame per second over the 20 s.
        QVERIFY(vitalFrames.size() >= 19 && vitalFrames.size() <= 20);
        // The status sits in the top three bits of byte 1: 5 on the first frame and 1 on the last.
        QCOMPARE(quint8(vitalFrames.first().value[1]) >> 5, 5); // locking at first
        const QByteArray last = vitalFrames.last().value;
        QCOMPARE(last.size(), 16);
        QCOMPARE(quint8(last[1]) >> 5, 1);
        QVERIFY(quint8(last[1]) & 0x01);
        // The rate is averaged over the last beats: near the set rate on every valid frame,
        // however the single intervals swing with breathing.
        for (const auto &frame : vitalFrames)
            if (quint8(frame.value[1]) >> 5 == 1)
                QVERIFY2(std::abs(int(quint8(frame.value[2])) - 75) <= 5, qPrintable(QString::number(quint8(frame.value[2]))));
        // The RR interval is read as u16 at offset 3 of the vitals frame.
        QVERIFY(u16(last, 3) > 600 && u16(last, 3) < 1000);

        // Within 2 s of the electrode coming loose, the newest frame shows status 4 with bit 0x04
        // set.
        r.setLooseElectrode(true);
        f.clock.advance(2.0);
        const QByteArray detached = f.delegate.valuesOf(uuid::qor7Vitals).last().value;
        QCOMPARE(quint8(detached[1]) >> 5, 4);
        QVERIFY(quint8(detached[1]) & 0x04);
        r.injectQor7Fault(sim::Qor7Fault::BadVitals);
        f.clock.advance(1.0);
        // After the BadVitals fault, the first byte of the newest frame reads 2 instead of 1.
        QCOMPARE(quint8(f.delegate.valuesOf(uuid::qor7Vitals).last().value[0]), quint8(2));
    }

    // A firmware that reports no heart rate of its own sends nothing on the two characteristics.
    void vitalsOnlyWhereReported()
    {
        BleSimFixture f;
        sim::RecorderConfig c;
        c.identifier = kId;
        // The test still expects data on the legacy characteristic, so only the vitals and beat
        // streams are switched off.
        c.name = c.localName = QStringLiteral("V1-0001");
        c.reportsVitals = false;
        sim::SimulatedRecorder &r = f.central.addRecorder(c);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.subscribe(p, f.characteristic(p, uuid::legacyReadService, uuid::qor7Vitals));
        f.subscribe(p, f.characteristic(p, uuid::legacyReadService, uuid::qor7Beat));
        f.subscribe(p, f.characteristic(p, uuid::legacyReadService, uuid::legacyData));
        r.setRecording(true);
        f.clock.advance(10.0);
        QVERIFY(!f.delegate.valuesOf(uuid::legacyData).isEmpty());
        QVERIFY(f.delegate.valuesOf(uuid::qor7Vitals).isEmpty());
        QVERIFY(f.delegate.valuesOf(uuid::qor7Beat).isEmpty());
    }

    void hybridStreamsBothFormats()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Hybrid);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.subscribe(p, f.characteristic(p, uuid::legacyReadService, uuid::legacyData));
        f.subscribe(p, f.characteristic(p, uuid::qor7Service, uuid::qor7Metrics));
        const auto running1 = f.characteristic(p, uuid::legacyReadService, uuid::running);
        // Both services carry a characteristic with the same UUID, so valuesOf(uuid::running)
        // gathers the values from both.
        const auto running2 = f.characteristic(p, uuid::qor7Service, uuid::running);
        f.subscribe(p, running1);
        f.subscribe(p, running2);
        r.setRecording(true);
        f.clock.advance(1.0);
        QVERIFY(f.delegate.valuesOf(uuid::legacyData).size() > 5);
        QVERIFY(f.delegate.valuesOf(uuid::qor7Metrics).size() >= 4);
        // One running value, reported on both characteristics that carry it.
        const auto runs = f.delegate.valuesOf(uuid::running);
        // Exactly one value arrives on each of the two characteristics.
        QCOMPARE(runs.size(), 2);
        QVERIFY(runs[0].characteristic != runs[1].characteristic);
    }

    // --- the synthetic ECG against the app's detector rules

    void everyBeatIsFound_data()
    {
        QTest::addColumn<double>("bpm");
        QTest::addColumn<double>("hrv");
        QTest::newRow("48 bpm") << 48.0 << 0.05;
        QTest::newRow("66 bpm") << 66.0 << 0.035;
        QTest::newRow("110 bpm") << 110.0 << 0.03;
        QTest::newRow("150 bpm") << 150.0 << 0.02;
    }

    void everyBeatIsFound()
    {
        QFETCH(double, bpm);
        QFETCH(double, hrv);
        sim::SyntheticPhysiology body(7);
        body.setHeartRate(bpm);
        body.setHeartRateVariability(hrv);
        ReferenceDetector detector;
        QList<double> detected;
        double maxFiltered = 0;
        // Time is in milliseconds. 90 s at 100 Hz gives 9000 samples, one every 10 ms.
        const double start = 100000.0, seconds = 90.0;
        QList<sim::SyntheticPhysiology::Beat> beats;
        double collected = start + 400; // the detector's first 30 samples are its warm-up
        for (int i = 0; i < int(seconds * 100); ++i) {
            const double t = start + i * 10.0;
            if (i % 100 == 99) { // the true beats so far (the body keeps only a few seconds)
                // The true beats are collected once a second up to 100 ms before the current
                // sample, and collected marks where the next collection starts.
                beats += body.beatsBetween(collected, t - 100);
                collected = t - 100;
            }
            // The ECG in mV is converted to the raw counts that the detector filters.
            if (detector.feed(double(sim::rawunits::ecg(body.ecg(t).lead1Mv))))
                detected.append(t);
            // The maximum is taken only after the first 5 s.
            if (t > start + 5000)
                maxFiltered = std::max(maxFiltered, detector.lastFiltered);
        }
        // The filtered R-waves stand above the detector's starting trigger level, as a real
        // recorder's do, so even the first beat is found.
        QVERIFY2(maxFiltered > 26000 && maxFiltered < 40000, qPrintable(QString::number(maxFiltered)));
        int matched = 0;
        for (const auto &b : beats) {
            // The detector fires three samples after the peak.
            const bool found = std::any_of(detected.begin(), detected.end(),
                                           [&](double d) { return d >= b.timeMs + 20 && d <= b.timeMs + 45; });
            if (!found)
                qWarning() << "missed beat at" << b.timeMs;
            matched += found ? 1 : 0;
        }
        QCOMPARE(matched, int(beats.size()));
        // This counts detections from just after the warm-up up to the last collected beat plus 45
        // ms. Equality with the beat count means there are no extra detections.
        const auto inWindow = std::count_if(detected.begin(), detected.end(),
                                            [&](double d) { return d > start + 420 && d <= collected + 45; });
        QVERIFY2(inWindow == beats.size(),
                 qPrintable(QStringLiteral("%1 detected, %2 beats").arg(detected.size()).arg(beats.size())));
    }

    void heartRateFollowsTheSetting()
    {
        sim::SyntheticPhysiology body(3);
        body.setHeartRate(90);
        // 60 s at 90 bpm should give about 90 beats.
        const auto beats = body.beatsBetween(0, 60000);
        QVERIFY(std::abs(int(beats.size()) - 90) <= 4);
        double sumSq = 0;
        for (int i = 1; i < beats.size(); ++i) {
            // Each beat's rrMs must equal the time since the previous beat.
            QCOMPARE(beats[i].timeMs - beats[i - 1].timeMs, beats[i].rrMs);
            sumSq += std::pow(beats[i].rrMs - beats[i - 1].rrMs, 2);
        }
        // RMSSD is the root mean square of the differences between successive RR intervals.
        const double rmssd = std::sqrt(sumSq / (beats.size() - 1));
        QVERIFY2(rmssd > 8 && rmssd < 80, qPrintable(QString::number(rmssd))); // beat-to-beat variation
        // Same seed, same body.
        sim::SyntheticPhysiology twin(3);
        twin.setHeartRate(90);
        // Seed 3 for both bodies gives the same beat count and the same ECG value at 30 s.
        QCOMPARE(twin.beatsBetween(0, 60000).size(), beats.size());
        QCOMPARE(twin.ecg(30000).lead1Mv, body.ecg(30000).lead1Mv);
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBleSimStream)
#include "tst_blesimstream.moc"
