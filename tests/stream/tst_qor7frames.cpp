/*
 * Checks the QOR7 frame readers against hand-written little-endian byte fixtures. A frame is a
 * 20-byte header followed by a payload whose length the header gives. readQor7Frame picks an
 * action from the channel and the sizes, and it returns the header, a view of the payload inside
 * the caller's bytes and, for bad metrics frames, a malformed reason. That payload then goes to
 * decodeQor7Metrics or countQor7RawSamples, while vitals and beat frames are fixed-length records
 * decoded on their own. The last slots cover the microsecond-to-millisecond clamp, the window
 * cut-off and how appendQor7Metrics trims its graph lists but not its total lists.
 */
#include "Qor7Frames.h"

#include <QtTest>

#include <cmath>
#include <vector>

using namespace qv;

// Registers the channel type and the two enums with the meta-type system so QTest::addColumn and
// QFETCH can carry them.
Q_DECLARE_METATYPE(qv::Qor7Channel)
Q_DECLARE_METATYPE(qv::Qor7FrameResult::Action)
Q_DECLARE_METATYPE(qv::QOR7Vitals::HRStatus)

namespace {

// Fixtures are written by hand from the byte layouts, little-endian, one field a line.
QByteArray hex(const char *text)
{
    // Spaces are removed before QByteArray::fromHex so fixtures can group their bytes freely.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// METRICS frame header: 92-byte payload at 123,456,789,000 µs.
const char *const kMetricsHeader =
    "02"          // byte 0
    "01"          // byte 1
    "5C 00"       // payloadLength 92
    "78 56 34 12" // word 4
    "08 1A 99 BE" // timestampUs, low word  (0x1C_BE99_1A08 = 123456789000)
    "1C 00 00 00" // timestampUs, high word
    "00 00"       // sampleCount 0
    "EE EE";      // bytes 18, 19 (not read)

// METRICS payload, 92 bytes.
const char *const kMetricsPayload =
    "AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA" // 0..19 not interpreted
    "AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA" // 20..39 not interpreted
    "00 00 80 3F" // 40 lockinMag 1.0
    "00 00 00 3F" // 44 lockinPhasic 0.5
    "00 00 80 3E" // 48 gamma2 0.25
    "00 00 20 41" // 52 conductanceUs 10.0
    "00 00 00 41" // 56 conductanceRealUs 8.0
    "00 00 C0 40" // 60 conductanceImagUs 6.0
    "00 00 A0 40" // 64 gInphase 5.0
    "00 00 34 42" // 68 phiDeg 45.0
    "00 00 00 C0" // 72 gFastUs -2.0
    "00 00 48 41" // 76 sclUs 12.5
    "00 00 C0 3F" // 80 conductanceRatio 1.5
    "00 00 C8 42" // 84 freqHz 100.0
    "C8"          // 88 quality 200
    "FF FF FF";   // 89..91 not interpreted

QByteArray metricsFrame()
{
    // 20 header bytes and the 92 payload bytes the header's payloadLength announces: 112 bytes in
    // all.
    return hex(kMetricsHeader) + hex(kMetricsPayload);
}

// A copy of `bytes` with the given bytes written over it at `offset`.
QByteArray patched(QByteArray bytes, int offset, const char *replacement)
{
    // QByteArray::replace with a length equal to the replacement's size overwrites in place, so
    // the result keeps its length; bytes is taken by value, leaving the caller's array as it was.
    const QByteArray b = hex(replacement);
    bytes.replace(offset, b.size(), b);
    return bytes;
}

} // namespace

class TestQor7Frames : public QObject
{
    Q_OBJECT
private slots:
    void headerFields()
    {
        // Every header field gets a distinct byte pattern, so a field read from the wrong offset
        // shows up.
        const auto h = parseQor7Header(byteView(hex("A1 B2"         // bytes 0, 1
                                                    "3C 00"         // payloadLength 60
                                                    "EF BE AD DE"   // word 4
                                                    "FF FF FF FF"   // timestampUs low
                                                    "01 00 00 00"   // timestampUs high
                                                    "0A 00"         // sampleCount 10
                                                    "00 00")));     // bytes 18, 19
        QVERIFY(h);
        QCOMPARE(h->byte0, quint8(0xA1));
        QCOMPARE(h->byte1, quint8(0xB2));
        QCOMPARE(h->payloadLength, quint16(60));
        QCOMPARE(h->word4, 0xDEADBEEFu);
        // The 64-bit timestamp joins its two words, high 0x00000001 over low 0xFFFFFFFF, giving
        // 0x1FFFFFFFF.
        QCOMPARE(h->timestampUs, quint64(0x1FFFFFFFFull));
        QCOMPARE(h->sampleCount, quint16(10));
        // Nineteen bytes, one short of the header, yield no header at all.
        QVERIFY(!parseQor7Header(byteView(hex(kMetricsHeader).left(19))));
    }

    void frameChecks_data()
    {
        QTest::addColumn<Qor7Channel>("channel");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Qor7FrameResult::Action>("action");
        // A reason of −1 marks a result with no malformed value; a payloadSize of 0 also covers an
        // empty payload view.
        QTest::addColumn<int>("reason"); // -1: none
        QTest::addColumn<int>("payloadSize");

        using A = Qor7FrameResult::Action;
        const QByteArray good = metricsFrame();
        const int none = -1;
        // A metrics frame too short for its header is reported as header-parse, while the same
        // bytes on the raw channel are dropped without a reason.
        QTest::newRow("metrics 19 bytes") << Qor7Channel::metrics << good.left(19) << A::reportMalformed
                                          << int(Qor7MalformedReason::headerParse) << 0;
        QTest::newRow("raw 19 bytes dropped silently") << Qor7Channel::raw << good.left(19) << A::drop << none << 0;
        // 20 + 91 = 111 bytes leaves the payload one short of the announced 92, which a metrics
        // frame reports as payload-length.
        QTest::newRow("metrics payload short by one") << Qor7Channel::metrics << good.left(20 + 91) << A::reportMalformed
                                                      << int(Qor7MalformedReason::payloadLength) << 0;
        QTest::newRow("raw payload short dropped") << Qor7Channel::raw << good.left(20 + 91) << A::drop << none << 0;
        QTest::newRow("metrics exact") << Qor7Channel::metrics << good << A::storeMetrics << none << 92;
        // Bytes past the announced length are not part of the payload, which stays 92 bytes.
        QTest::newRow("extra bytes ignored") << Qor7Channel::metrics << good + hex("01 02 03") << A::storeMetrics << none
                                             << 92;
        // Patching payloadLength to 0 makes a bare 20-byte header a complete metrics frame with an
        // empty payload.
        QTest::newRow("header only, empty payload")
            << Qor7Channel::metrics << patched(good.left(20), 2, "00 00") /* payloadLength 0 */ << A::storeMetrics << none << 0;
        QTest::newRow("raw exact") << Qor7Channel::raw << good << A::countRawSamples << none << 92;
        // The other channel drops even a well-formed frame, and the 3-byte row shows that a
        // too-short frame there is not reported as malformed either.
        QTest::newRow("other characteristic") << Qor7Channel::other << good << A::drop << none << 0;
        QTest::newRow("other characteristic, short") << Qor7Channel::other << good.left(3) << A::drop << none << 0;
    }

    void frameChecks()
    {
        QFETCH(Qor7Channel, channel);
        QFETCH(QByteArray, frame);
        QFETCH(Qor7FrameResult::Action, action);
        QFETCH(int, reason);
        QFETCH(int, payloadSize);

        const auto r = readQor7Frame(channel, byteView(frame));
        QCOMPARE(r.action, action);
        QCOMPARE(r.malformed.has_value(), reason >= 0);
        if (reason >= 0)
            QCOMPARE(int(*r.malformed), reason);
        QCOMPARE(int(r.payload.size()), payloadSize);
        // Pointer equality shows that the payload is a view starting right after the 20-byte
        // header in the caller's own buffer, not a copy.
        if (payloadSize > 0)
            QCOMPARE(r.payload.data(), reinterpret_cast<const std::uint8_t *>(frame.constData()) + 20);
    }

    void malformedReport()
    {
        QCOMPARE(qor7MalformedReasonText(Qor7MalformedReason::headerParse), QStringLiteral("header-parse"));
        QCOMPARE(qor7MalformedReasonText(Qor7MalformedReason::payloadLength), QStringLiteral("payload-length"));
        QCOMPARE(qor7MalformedReasonText(Qor7MalformedReason::decodeFailed), QStringLiteral("decode-failed"));
        // The count is printed in full, here the largest quint64.
        QCOMPARE(qor7MalformedMetricsLogText(Qor7MalformedReason::payloadLength, 18446744073709551615ull),
                 QStringLiteral("QOR7 malformed metrics frame (payload-length) count=18446744073709551615"));
    }

    void rawSampleCount_data()
    {
        QTest::addColumn<int>("payloadSize");
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<int>("counted");

        // Each raw sample takes 6 bytes, so 10 samples need 60: 59 bytes count none rather than 9,
        // extra bytes are ignored, and 6 × 65535 = 393210 bytes hold the largest count exactly.
        QTest::newRow("59 bytes for 10") << 59 << 10 << 0;
        QTest::newRow("60 bytes for 10") << 60 << 10 << 10;
        QTest::newRow("more than needed") << 61 << 10 << 10;
        QTest::newRow("no samples") << 60 << 0 << 0;
        QTest::newRow("largest count, exact") << 6 * 65535 << 65535 << 65535;
        QTest::newRow("largest count, short") << 6 * 65535 - 1 << 65535 << 0;
    }

    void rawSampleCount()
    {
        QFETCH(int, payloadSize);
        QFETCH(int, sampleCount);
        QFETCH(int, counted);
        const QByteArray payload(payloadSize, '\x5A');
        QCOMPARE(countQor7RawSamples(byteView(payload), quint16(sampleCount)), quint64(counted));
    }

    void rawFrameEndToEnd()
    {
        // The header announces 60 payload bytes and 10 samples, and exactly 60 bytes follow; the
        // sample count is read back from r.header, so the result carries both.
        const QByteArray frame = hex("01 00"       // bytes 0, 1
                                     "3C 00"       // payloadLength 60
                                     "00 00 00 00" // word 4
                                     "00 00 00 00" // timestampUs low
                                     "00 00 00 00" // timestampUs high
                                     "0A 00"       // sampleCount 10
                                     "00 00")      // bytes 18, 19
                                 + QByteArray(60, '\x01');
        const auto r = readQor7Frame(Qor7Channel::raw, byteView(frame));
        QCOMPARE(r.action, Qor7FrameResult::Action::countRawSamples);
        QCOMPARE(countQor7RawSamples(r.payload, r.header->sampleCount), quint64(10));
    }

    void metricsDecode()
    {
        const QByteArray frame = metricsFrame();
        const auto r = readQor7Frame(Qor7Channel::metrics, byteView(frame));
        QCOMPARE(r.action, Qor7FrameResult::Action::storeMetrics);
        // timeMs comes from the header timestamp passed in: 123456789000 µs / 1000 = 123456789 ms.
        const auto p = decodeQor7Metrics(r.payload, r.header->timestampUs);
        QVERIFY(p);
        QCOMPARE(p->timeMs, 123456789u);
        QCOMPARE(p->lockinMag, 1.0);
        QCOMPARE(p->lockinPhasic, 0.5);
        QCOMPARE(p->gamma2, 0.25);
        QCOMPARE(p->conductanceUs, 10.0);
        QCOMPARE(p->conductanceRealUs, 8.0);
        QCOMPARE(p->conductanceImagUs, 6.0);
        QCOMPARE(p->gInphase, 5.0);
        QCOMPARE(p->phiDeg, 45.0);
        QCOMPARE(p->gFastUs, -2.0);
        QCOMPARE(p->sclUs, 12.5);
        QCOMPARE(p->conductanceRatio, 1.5);
        QCOMPARE(p->freqHz, 100.0);
        // The one-byte quality field, 200, comes out as a double like the float fields.
        QCOMPARE(p->quality, 200.0);

        // 91 bytes cannot hold the quality byte's frame: "decode-failed" for the ingest.
        QVERIFY(!decodeQor7Metrics(r.payload.first(91), 0));
        QVERIFY(decodeQor7Metrics(r.payload.first(92), 0));
    }

    void metricsNonFiniteBecomeNaN()
    {
        QByteArray payload = hex(kMetricsPayload);
        // Offsets 76, 84 and 48 are the sclUs, freqHz and gamma2 slots of the payload layout; the
        // untouched conductanceUs shows that only those changed.
        payload = patched(payload, 76, "00 00 80 7F"); // sclUs +infinity
        payload = patched(payload, 84, "00 00 80 FF"); // freqHz -infinity
        payload = patched(payload, 48, "00 00 C0 7F"); // gamma2 not-a-number
        const auto p = decodeQor7Metrics(byteView(payload), 0);
        QVERIFY(p);
        QVERIFY(std::isnan(p->sclUs));
        QVERIFY(std::isnan(p->freqHz));
        QVERIFY(std::isnan(p->gamma2));
        QCOMPARE(p->conductanceUs, 10.0);
    }

    void timestampClamp_data()
    {
        QTest::addColumn<quint64>("timestampUs");
        QTest::addColumn<quint32>("timeMs");

        // qor7TimeMs divides by 1000, dropping the remainder, and clamps at the 32-bit maximum:
        // 999 µs is 0 ms, 4294967295999 µs is 4294967295.999 ms and so 4294967295, and 1000 × 2^32
        // µs would be 2^32 ms, one past the range, so it clamps.
        QTest::newRow("zero") << quint64(0) << 0u;
        QTest::newRow("just under a millisecond") << quint64(999) << 0u;
        QTest::newRow("largest exact") << quint64(4294967295999ull) << 4294967295u;
        QTest::newRow("1000 x 2^32") << quint64(4294967296000ull) << 4294967295u;
        QTest::newRow("largest") << quint64(18446744073709551615ull) << 4294967295u;
    }

    void timestampClamp()
    {
        QFETCH(quint64, timestampUs);
        QFETCH(quint32, timeMs);
        QCOMPARE(qor7TimeMs(timestampUs), timeMs);
    }

    void timestampClampThroughFrame()
    {
        QByteArray frame = metricsFrame();
        // Offsets 8 and 12 are the header's two timestamp words, so the decoded time has to clamp
        // after passing through readQor7Frame.
        frame = patched(frame, 8, "00 00 00 00");  // timestampUs low
        frame = patched(frame, 12, "E8 03 00 00"); // timestampUs high: 1000 x 2^32
        const auto r = readQor7Frame(Qor7Channel::metrics, byteView(frame));
        QCOMPARE(decodeQor7Metrics(r.payload, r.header->timestampUs)->timeMs, 4294967295u);
    }

    void vitalsFields()
    {
        // Flags 0x37 is 0b00110111: bits 0, 1, 2 and 4 set the four booleans and bits 5–7 hold
        // 001, raw status 1, which is valid.
        const QByteArray frame = hex("01"       // 0 version
                                     "37"       // 1 flags: hrValid, hrHeld, electrodeDetached, acquisitionRunning, status 1
                                     "48"       // 2 hrBpm 72
                                     "41 03"    // 3 rrMs 833
                                     "5A"       // 5 confidence 90
                                     "02"       // 6 lockState
                                     "05"       // 7 rejectRatioPct
                                     "DD DD DD" // 8..10 not interpreted
                                     "01"       // 11 ecgSource
                                     "63"       // 12 ecgQualityPct 99
                                     "DD DD"    // 13, 14 not interpreted
                                     "03");     // 15 fallbackReason
        const auto v = decodeVitalsFrame(byteView(frame));
        QVERIFY(v);
        QCOMPARE(v->version, quint8(1));
        QCOMPARE(v->hrBpm, quint8(72));
        QCOMPARE(v->rrMs, quint16(833));
        QCOMPARE(v->confidence, quint8(90));
        QCOMPARE(v->lockState, quint8(2));
        QCOMPARE(v->rejectRatioPct, quint8(5));
        QCOMPARE(v->ecgSource, quint8(1));
        QCOMPARE(v->ecgQualityPct, quint8(99));
        QCOMPARE(v->fallbackReason, quint8(3));
        QVERIFY(v->hrValid && v->hrHeld && v->electrodeDetached && v->acquisitionRunning);
        QCOMPARE(v->status, QOR7Vitals::HRStatus::valid);
    }

    void vitalsFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QOR7Vitals::HRStatus>("status");
        QTest::addColumn<bool>("hrValid");
        QTest::addColumn<bool>("hrHeld");
        QTest::addColumn<bool>("electrodeDetached");
        QTest::addColumn<bool>("acquisitionRunning");

        using S = QOR7Vitals::HRStatus;
        // Bits 0, 1, 2 and 4 map to the booleans and bit 3 to nothing; bits 5–7 carry the raw
        // status, so 0x40 is raw 2 (held), 0x60 raw 3, 0x80 raw 4, 0xA0 raw 5, and 0xC0 and 0xE0
        // are raws 6 and 7, which have no status and decode as noSignal.
        QTest::newRow("0x00") << 0x00 << S::noSignal << false << false << false << false;
        QTest::newRow("bit 0") << 0x01 << S::noSignal << true << false << false << false;
        QTest::newRow("bit 1") << 0x02 << S::noSignal << false << true << false << false;
        QTest::newRow("bit 2") << 0x04 << S::noSignal << false << false << true << false;
        QTest::newRow("bit 3 ignored") << 0x08 << S::noSignal << false << false << false << false;
        QTest::newRow("bit 4") << 0x10 << S::noSignal << false << false << false << true;
        QTest::newRow("held 0x40") << 0x40 << S::held << false << false << false << false;
        QTest::newRow("stale 0x60") << 0x60 << S::stale << false << false << false << false;
        QTest::newRow("detached 0x80") << 0x80 << S::detached << false << false << false << false;
        QTest::newRow("locking 0xA0") << 0xA0 << S::locking << false << false << false << false;
        QTest::newRow("raw 6 0xC0") << 0xC0 << S::noSignal << false << false << false << false;
        QTest::newRow("raw 7 0xE0") << 0xE0 << S::noSignal << false << false << false << false;
        QTest::newRow("0xFF") << 0xFF << S::noSignal << true << true << true << true;
    }

    void vitalsFlags()
    {
        QFETCH(int, flags);
        QFETCH(QOR7Vitals::HRStatus, status);
        QFETCH(bool, hrValid);
        QFETCH(bool, hrHeld);
        QFETCH(bool, electrodeDetached);
        QFETCH(bool, acquisitionRunning);
        // An all-zero 16-byte vitals frame with version 1, whose flags byte each row overwrites.
        QByteArray frame = hex("01 00 00 0000 00 00 00 000000 00 00 0000 00"); // 16 bytes, version 1
        frame[1] = char(flags);
        const auto v = decodeVitalsFrame(byteView(frame));
        QVERIFY(v);
        QCOMPARE(v->status, status);
        QCOMPARE(v->hrValid, hrValid);
        QCOMPARE(v->hrHeld, hrHeld);
        QCOMPARE(v->electrodeDetached, electrodeDetached);
        QCOMPARE(v->acquisitionRunning, acquisitionRunning);
    }

    void vitalsRejected_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // A vitals frame must be exactly 16 bytes with version 1: one byte fewer or more, version
        // 0 or 2, and an empty array are all refused.
        QTest::newRow("15 bytes") << hex("01 01 48 4103 5A 02 05 DDDDDD 01 63 DDDD");
        QTest::newRow("17 bytes") << hex("01 01 48 4103 5A 02 05 DDDDDD 01 63 DDDD 03 00");
        QTest::newRow("version 0") << hex("00 01 48 4103 5A 02 05 DDDDDD 01 63 DDDD 03");
        QTest::newRow("version 2") << hex("02 01 48 4103 5A 02 05 DDDDDD 01 63 DDDD 03");
        QTest::newRow("empty") << QByteArray();
    }

    void vitalsRejected()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!decodeVitalsFrame(byteView(frame)));
    }

    void hrStatusFromRawValue()
    {
        using S = QOR7Vitals::HRStatus;
        // Raw values 0 to 5 map to a status in order; 6, 7 and 255 have none, which matches those
        // flag patterns falling back to noSignal in vitalsFlags.
        QCOMPARE(QOR7Vitals::statusFromRawValue(0), std::optional<S>(S::noSignal));
        QCOMPARE(QOR7Vitals::statusFromRawValue(1), std::optional<S>(S::valid));
        QCOMPARE(QOR7Vitals::statusFromRawValue(2), std::optional<S>(S::held));
        QCOMPARE(QOR7Vitals::statusFromRawValue(3), std::optional<S>(S::stale));
        QCOMPARE(QOR7Vitals::statusFromRawValue(4), std::optional<S>(S::detached));
        QCOMPARE(QOR7Vitals::statusFromRawValue(5), std::optional<S>(S::locking));
        QVERIFY(!QOR7Vitals::statusFromRawValue(6));
        QVERIFY(!QOR7Vitals::statusFromRawValue(7));
        QVERIFY(!QOR7Vitals::statusFromRawValue(255));
    }

    void beatFields()
    {
        // A 12-byte beat frame; ibiMs 2C 03 reads little-endian as 0x032C = 812.
        const QByteArray frame = hex("01"          // 0 version
                                     "01"          // 1 flags: valid
                                     "11"          // 2 field2
                                     "22"          // 3 field3
                                     "2C 03"       // 4 ibiMs 812
                                     "78 56 34 12" // 6 beatTimeMs 0x12345678
                                     "EF BE");     // 10 sequence 0xBEEF
        const auto b = decodeBeatFrame(byteView(frame));
        QVERIFY(b);
        QVERIFY(b->valid);
        QVERIFY(!b->rejectBit1);
        QVERIFY(!b->rejectBit2);
        QCOMPARE(b->field2, quint8(0x11));
        QCOMPARE(b->field3, quint8(0x22));
        QCOMPARE(b->ibiMs, quint16(812));
        QCOMPARE(b->beatTimeMs, 0x12345678u);
        QCOMPARE(b->sequence, quint16(0xBEEF));
    }

    void beatFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("rejectBit1");
        QTest::addColumn<bool>("rejectBit2");
        // Flag bit 0 is valid and bits 1 and 2 are the reject bits; 0xF8 sets only higher bits,
        // which are ignored.
        QTest::newRow("none") << 0x00 << false << false << false;
        QTest::newRow("reject bits") << 0x06 << false << true << true;
        QTest::newRow("upper bits ignored") << 0xF8 << false << false << false;
        QTest::newRow("all") << 0xFF << true << true << true;
    }

    void beatFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, valid);
        QFETCH(bool, rejectBit1);
        QFETCH(bool, rejectBit2);
        QByteArray frame = hex("01 00 00 00 0000 00000000 0000");
        frame[1] = char(flags);
        const auto b = decodeBeatFrame(byteView(frame));
        QVERIFY(b);
        QCOMPARE(b->valid, valid);
        QCOMPARE(b->rejectBit1, rejectBit1);
        QCOMPARE(b->rejectBit2, rejectBit2);
    }

    void beatRejected_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Beat frames, like vitals frames, must be exactly their length, 12 bytes, and carry
        // version 1.
        QTest::newRow("11 bytes") << hex("01 01 11 22 2C03 78563412 EF");
        QTest::newRow("13 bytes") << hex("01 01 11 22 2C03 78563412 EFBE 00");
        QTest::newRow("version 2") << hex("02 01 11 22 2C03 78563412 EFBE");
        QTest::newRow("version 0") << hex("00 01 11 22 2C03 78563412 EFBE");
    }

    void beatRejected()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!decodeBeatFrame(byteView(frame)));
    }

    void windowCutoff_data()
    {
        QTest::addColumn<quint32>("timeMs");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<quint32>("cutoff");
        // The cut-off is timeMs − seconds × 1000, floored at zero, with the window at least 1 ms:
        // 60001 − 60000 = 1, 70000 − 60000 = 10000, and 0 s gives 5 − 1 = 4.
        QTest::newRow("inside the first window") << 60000u << 60 << 0u;
        QTest::newRow("just past") << 60001u << 60 << 1u;
        QTest::newRow("later") << 70000u << 60 << 10000u;
        QTest::newRow("window at least 1 ms") << 5u << 0 << 4u;
        QTest::newRow("top of the clock") << 4294967295u << 1200 << 4293767295u;
    }

    void windowCutoff()
    {
        QFETCH(quint32, timeMs);
        QFETCH(int, seconds);
        QFETCH(quint32, cutoff);
        QCOMPARE(qor7WindowCutoff(timeMs, seconds), cutoff);
    }

    void storeListsTrimOnlyTheGraphLists()
    {
        // appendQor7Metrics appends each point to a total list and a graph list and its sclUs, as
        // a SlowDataBlock, to another pair, then trims the graph pair to the given 60 s window.
        std::vector<Qor7MetricsPoint> total, graph;
        QList<SlowDataBlock> totalScl, graphScl;
        auto add = [&](quint32 t, double scl) {
            Qor7MetricsPoint p;
            p.timeMs = t;
            p.sclUs = scl;
            appendQor7Metrics(p, 60, total, graph, totalScl, graphScl);
        };
        // The requires-expression picks timeMs for Qor7MetricsPoint lists and time for
        // SlowDataBlock lists.
        auto times = [](const auto &list) {
            QList<quint32> t;
            for (const auto &e : list) {
                if constexpr (requires { e.timeMs; })
                    t << e.timeMs;
                else
                    t << e.time;
            }
            return t;
        };
        add(1000, 1.0);
        add(10000, 2.0);
        add(30000, 3.0);
        add(70000, 4.0); // cut-off 10000: 1000 leaves the window, 10000 (at the cut-off) stays
        QCOMPARE(times(graph), (QList<quint32>{10000, 30000, 70000}));
        QCOMPARE(times(graphScl), (QList<quint32>{10000, 30000, 70000}));
        QCOMPARE(graphScl.last().slowData, 4.0);
        // The total lists keep all four points; only the graph lists were trimmed.
        QCOMPARE(total.size(), std::size_t(4));
        QCOMPARE(totalScl.size(), 4);

        add(5000, 5.0); // the device clock restarted: newer-looking points go
        // A point older than the newest one empties the graph lists down to itself, while the
        // total lists keep arrival order with 5000 at the end.
        QCOMPARE(times(graph), (QList<quint32>{5000}));
        QCOMPARE(times(graphScl), (QList<quint32>{5000}));
        QCOMPARE(times(total), (QList<quint32>{1000, 10000, 30000, 70000, 5000}));
        QCOMPARE(times(totalScl), (QList<quint32>{1000, 10000, 30000, 70000, 5000}));
    }
};

// Builds a QCoreApplication and runs the slots in declaration order; the moc include serves the
// Q_OBJECT class in this .cpp.
QTEST_GUILESS_MAIN(TestQor7Frames)
#include "tst_qor7frames.moc"
