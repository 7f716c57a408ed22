#include "BlockFramer.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace qv;

Q_DECLARE_METATYPE(QList<qv::ParsedBlock>)

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

ParsedBlock block(std::uint32_t header, int start, int end)
{
    return ParsedBlock{std::int32_t(header), start, start + 4, end};
}

// The payload bytes of every framed block, with its header word: what the ingest would decode.
struct Framed
{
    std::int32_t header;
    QByteArray bytes;
    bool operator==(const Framed &) const = default;
};

QList<Framed> framedBlocks(const QByteArray &buffer, const ParsedPacketResult &result)
{
    QList<Framed> out;
    for (const ParsedBlock &b : result.events)
        out.append({b.header, buffer.mid(b.start, b.end - b.start)});
    return out;
}

// Feeds notifications one after another with the carry-over between them, as the stream
// adapter does.
QList<Framed> frameNotifications(const QList<QByteArray> &notifications, QByteArray *finalRemainder)
{
    ParserState state;
    QByteArray leftover;
    QList<Framed> all;
    for (const QByteArray &n : notifications) {
        const QByteArray joined = leftover + n;
        const ParsedPacketResult result = parseBlocks(joined, state);
        all += framedBlocks(joined, result);
        leftover = result.remainder;
    }
    if (finalRemainder)
        *finalRemainder = leftover;
    return all;
}

// A stream of every kind of block the recorders send, with one malformed header in between.
QByteArray mixedStream()
{
    QByteArray s;
    // A record: letter 'A', length 32 (header 41 20 00 00), then 28 payload bytes.
    s += hex("41200000 e8030000 01000000 10270000 20000000 30000000 40000000 50000000");
    // B record: length 12.
    s += hex("420c0000 f2030000 0080 0000");
    // A malformed header (length 2): the framer searches past it for the marker.
    s += hex("49020000");
    // Marker: letter 'I', length 11: time then the text "abc".
    s += hex("490b0000 d0070000 616263");
    // The marker left the stream misaligned by 3 bytes on purpose: a D record, length 16.
    s += hex("44100000 d1070000 01020304 05060708");
    // G record, length 16, with bits 20-31 set in the header.
    s += hex("4710f0ff d2070000 0100 0200 0300 0000");
    // M record, length 24.
    s += hex("4d180000 d3070000 0a00 0b00 0c00 0d00 0e00 0f00 1000 0000");
    // A second A record to close.
    s += hex("41200000 e9030000 01000000 11270000 21000000 31000000 41000000 51000000");
    return s;
}

// Little-endian fields, for records written out by hand from their layouts.
QByteArray le32(std::uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}
QByteArray le16(std::uint16_t v) { return le32(v).left(2); }

// A record: 41 20 00 00, then time, status, Z0, ECG2, V_source, ECG1, raw temperature.
QByteArray aRecord(std::uint32_t time, std::int32_t ecg)
{
    return hex("41200000") + le32(time) + le32(0x0100) + le32(std::uint32_t(1500000 + 3 * ecg))
        + le32(std::uint32_t(-ecg / 2)) + le32(std::uint32_t(300000 + ecg / 8)) + le32(std::uint32_t(ecg))
        + le32(500000);
}

// M record: 4d 18 00 00, then time, temperatureRaw, ax, ay, az, phi x, y, z, two unread bytes.
QByteArray mRecord(std::uint32_t time, std::int16_t motion)
{
    return hex("4d180000") + le32(time) + le16(1325) + le16(std::uint16_t(-2048 + motion)) + le16(1)
        + le16(std::uint16_t(2048 - motion)) + le16(std::uint16_t(-5)) + le16(6) + le16(std::uint16_t(motion * 7))
        + hex("0000");
}

// B record: 42 0c 00 00, then time, voltageRaw, two unread bytes.
QByteArray bRecord(std::uint32_t time) { return hex("420c0000") + le32(time) + le16(2015) + hex("0000"); }

// Marker: 49, the length (time and text, under 256 here), 00 00, then time and the UTF-8 text.
QByteArray marker(std::uint32_t time, const QByteArray &text)
{
    return QByteArray(1, 'I') + char(8 + text.size()) + hex("0000") + le32(time) + text;
}

// A record of a type this app does not know ('Q', 20 bytes): skipped by its length.
QByteArray unknownRecord(std::uint32_t time) { return hex("51140000") + le32(time) + hex("0102030405060708090a0b0c"); }

// A Kalo-like stream: A records at 100 a second with an ECG-like wave, M at 25 a second, one B,
// one marker and, when asked, unknown records between the known ones.
QList<QByteArray> kaloBlocks(bool withUnknown)
{
    QList<QByteArray> blocks;
    for (int i = 0; i < 80; ++i) {
        const auto time = std::uint32_t(3600000 + 10 * i);
        const int phase = i % 25;
        const std::int32_t ecg = phase == 3 ? 24000 : (phase == 4 ? -6000 : 300 * (phase % 7) - 900);
        blocks.append(aRecord(time, ecg));
        if (i % 4 == 0)
            blocks.append(mRecord(time, std::int16_t(37 * i - 900)));
        if (i == 25)
            blocks.append(bRecord(time));
        if (i == 40)
            blocks.append(marker(time, "jump"));
        if (withUnknown && i % 15 == 7)
            blocks.append(unknownRecord(time));
    }
    return blocks;
}

QList<QByteArray> cut(const QByteArray &stream, int packetSize)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at < stream.size(); at += packetSize)
        out.append(stream.mid(at, packetSize));
    return out;
}

std::int32_t headerOf(const QByteArray &block)
{
    return std::int32_t(std::uint8_t(block[0]) | (std::uint8_t(block[1]) << 8) | (std::uint8_t(block[2]) << 16)
                        | (std::uint32_t(std::uint8_t(block[3])) << 24));
}

enum class Damage { none, lost, random, truncated, midStart };

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestBlockFramer : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void countsEveryRun();
    void offsetsAreRelativeToASlice();
    void splitAtEveryOffsetFramesLikeTheWhole();
    void byteByByteFramesLikeTheWhole();
    void partialBlockCompletesInTheNextNotification();
    void cleanStreamFramesEveryNotificationExactly_data();
    void cleanStreamFramesEveryNotificationExactly();
    void damagedStreamLosesOnlyTheDamagedBlocks_data();
    void damagedStreamLosesOnlyTheDamagedBlocks();
    void droppedCarryOverStartsOutOfStep();
    void resumedSearchFramesLikeAFullOne_data();
    void resumedSearchFramesLikeAFullOne();
    void resumedSearchNeedsTheWholeTail();
    void markerFoundBySearchWaitsForTheNextHeader();
    void joinedBlockGoesWithABadHeaderAfterIt();
    void joinedBlockWaitsForTheHeaderAfterIt_data();
    void joinedBlockWaitsForTheHeaderAfterIt();
    void joinedBlockWaitingGoesWhenTheStreamIsLostAfterIt();
    void joinedBlockHoldingRecordsOfItsTimeGoes();
    void joinedBlockWithAKeyAmongItsValuesStays();
};

void TestBlockFramer::frames_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QList<ParsedBlock>>("events");
    QTest::addColumn<QByteArray>("remainder");
    QTest::addColumn<int>("consumed");
    QTest::addColumn<int>("malformed");
    QTest::addColumn<int>("skipped");

    const QByteArray aBlock = hex("41200000 e8030000 00000000 01000000 02000000 03000000 04000000 05000000");
    QCOMPARE(aBlock.size(), 32);

    // A real B record (12 bytes) to follow a damaged header.
    const QByteArray bBlock = hex("420c0000 f2030000 0080 0000");

    QTest::newRow("empty") << QByteArray() << QList<ParsedBlock>{} << QByteArray() << 0 << 0 << 0;
    QTest::newRow("1 byte") << hex("41") << QList<ParsedBlock>{} << hex("41") << 0 << 1 << 0;
    QTest::newRow("2 bytes") << hex("4120") << QList<ParsedBlock>{} << hex("4120") << 0 << 1 << 0;
    QTest::newRow("3 bytes") << hex("412000") << QList<ParsedBlock>{} << hex("412000") << 0 << 1 << 0;
    QTest::newRow("header only of a 32-byte block")
        << hex("41200000") << QList<ParsedBlock>{} << hex("41200000") << 0 << 0 << 0;
    QTest::newRow("exact A block") << aBlock << QList<ParsedBlock>{block(0x2041, 0, 32)} << QByteArray() << 32 << 0 << 0;
    // 'X' is no record this app decodes: a well-formed header of an unknown type.
    QTest::newRow("smallest block, length 5")
        << hex("58050000 7f") << QList<ParsedBlock>{block(0x0558, 0, 5)} << QByteArray() << 5 << 0 << 0;
    QTest::newRow("A block and 10 bytes of the next")
        << aBlock + aBlock.left(10) << QList<ParsedBlock>{block(0x2041, 0, 32)} << aBlock.left(10) << 32 << 0 << 0;
    QTest::newRow("A block and a 3-byte tail")
        << aBlock + hex("412000") << QList<ParsedBlock>{block(0x2041, 0, 32)} << hex("412000") << 32 << 1 << 0;
    // Out of step, the framer searches byte by byte: 1, 2 and 3 bytes into the bad header hold
    // no plausible header, the B record at 4 ends the buffer.
    for (int length = 0; length <= 4; ++length) {
        QByteArray bad = hex("41000000");
        bad[1] = char(length);
        QTest::addRow("length %d skipped, then a block", length)
            << bad + bBlock << QList<ParsedBlock>{block(0x0C42, 4, 16)} << QByteArray() << 16 << 1 << 4;
    }
    QTest::newRow("out of step to the end: the last three bytes are kept")
        << hex("41000000 41040000 4120") << QList<ParsedBlock>{} << hex("004120") << 7 << 1 << 7;
    // Known letters at lengths their records never have, a marker too short for its time, a
    // letter that is no capital: the header cannot be right.
    QTest::newRow("A of 36 bytes, then a block")
        << hex("41240000") + QByteArray(32, '\x11') + bBlock << QList<ParsedBlock>{block(0x0C42, 36, 48)}
        << QByteArray() << 48 << 1 << 36;
    QTest::newRow("B of 5 bytes, then a block")
        << hex("42050000 01") + bBlock << QList<ParsedBlock>{block(0x0C42, 5, 17)} << QByteArray() << 17 << 1 << 5;
    QTest::newRow("marker of 7 bytes, then a block")
        << hex("49070000 e80300") + bBlock << QList<ParsedBlock>{block(0x0C42, 7, 19)} << QByteArray() << 19 << 1 << 7;
    QTest::newRow("lower-case letter, then a block")
        << hex("71080000 01020304") + bBlock << QList<ParsedBlock>{block(0x0C42, 8, 20)} << QByteArray() << 20 << 1 << 8;
    // A marker or an unknown type is believed only when the header after it fits too.
    QTest::newRow("unknown type followed by no header")
        << hex("51080000 01020304 ffffffff") + bBlock << QList<ParsedBlock>{block(0x0C42, 12, 24)} << QByteArray()
        << 24 << 1 << 12;
    QTest::newRow("marker followed by no header")
        << hex("490c0000 e8030000 6a756d70 00000000") + bBlock << QList<ParsedBlock>{block(0x0C42, 16, 28)}
        << QByteArray() << 28 << 1 << 16;
    QTest::newRow("unknown type, then a marker, then a block")
        << hex("51080000 01020304 490c0000 e8030000 6a756d70") + bBlock
        << QList<ParsedBlock>{block(0x0851, 0, 8), block(0x0C49, 8, 20), block(0x0C42, 20, 32)} << QByteArray() << 32
        << 0 << 0;
    QTest::newRow("high bits set frame alike")
        << hex("5805f0ff 07") << QList<ParsedBlock>{block(0xFFF00558u, 0, 5)} << QByteArray() << 5 << 0 << 0;
    QTest::newRow("only bit 20 set")
        << hex("58051000 07") << QList<ParsedBlock>{block(0x00100558u, 0, 5)} << QByteArray() << 5 << 0 << 0;
    QTest::newRow("A block with bits 20-31 set")
        << hex("4120f0ff") + aBlock.mid(4) << QList<ParsedBlock>{block(0xFFF02041u, 0, 32)} << QByteArray() << 32 << 0 << 0;
    QTest::newRow("bits 16-19 belong to the length")
        << hex("58051000 07") + hex("58050100 07") << QList<ParsedBlock>{block(0x00100558u, 0, 5)}
        << hex("58050100 07") << 5 << 0 << 0;

    // Length 4095: header 5a ff 0f 00 and 4091 payload bytes.
    const QByteArray longBlock = hex("5aff0f00") + QByteArray(4091, '\x5a');
    QTest::newRow("length 4095 complete")
        << longBlock << QList<ParsedBlock>{block(0x0FFF5A, 0, 4095)} << QByteArray() << 4095 << 0 << 0;
    QTest::newRow("length 4095 one byte short")
        << longBlock.left(4094) << QList<ParsedBlock>{} << longBlock.left(4094) << 0 << 0 << 0;
    QTest::newRow("length 4095 then a block")
        << longBlock + hex("58050000 01")
        << QList<ParsedBlock>{block(0x0FFF5A, 0, 4095), block(0x0558, 4095, 4100)} << QByteArray() << 4100 << 0 << 0;
}

void TestBlockFramer::frames()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QList<ParsedBlock>, events);
    QFETCH(QByteArray, remainder);
    QFETCH(int, consumed);
    QFETCH(int, malformed);
    QFETCH(int, skipped);

    ParserState state;
    const ParsedPacketResult result = parseBlocks(buffer, state);
    QCOMPARE(result.events, events);
    QCOMPARE(result.remainder, remainder);
    QCOMPARE(result.consumedBytes, consumed);
    QCOMPARE(result.statsDelta.malformedBlocks, malformed);
    QCOMPARE(result.statsDelta.skippedBytes, skipped);
    QCOMPARE(result.statsDelta.droppedPackets, 0);
    QCOMPARE(state.chunksParsed, 1);
}

void TestBlockFramer::countsEveryRun()
{
    ParserState state;
    parseBlocks(QByteArrayView(), state);
    parseBlocks(hex("41"), state);
    parseBlocks(hex("42050000 01"), state);
    QCOMPARE(state.chunksParsed, 3);
}

void TestBlockFramer::offsetsAreRelativeToASlice()
{
    const QByteArray whole = hex("ffffff 58050000 01 59050000 02 9999");
    ParserState state;
    const ParsedPacketResult result = parseBlocks(QByteArrayView(whole).sliced(3, 10), state);
    QCOMPARE(result.events, (QList<ParsedBlock>{block(0x0558, 0, 5), block(0x0559, 5, 10)}));
    QCOMPARE(result.consumedBytes, 10);
    QVERIFY(result.remainder.isEmpty());
}

void TestBlockFramer::splitAtEveryOffsetFramesLikeTheWhole()
{
    const QByteArray stream = mixedStream();
    QByteArray wholeRemainder;
    const QList<Framed> whole = frameNotifications({stream}, &wholeRemainder);
    QCOMPARE(whole.size(), 7);
    QVERIFY(wholeRemainder.isEmpty());

    // The B record (bytes 32 to 44) stands before the malformed header. Cut inside, it reached
    // across a notification border and goes with the header after it, which is not one.
    QList<Framed> withoutB = whole;
    withoutB.removeAt(1);
    for (int cut = 0; cut <= stream.size(); ++cut) {
        QByteArray remainder;
        const QList<Framed> split = frameNotifications({stream.left(cut), stream.mid(cut)}, &remainder);
        const bool insideB = cut > 32 && cut < 44;
        QVERIFY2(split == (insideB ? withoutB : whole), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QVERIFY(remainder.isEmpty());
    }
}

void TestBlockFramer::byteByByteFramesLikeTheWhole()
{
    const QByteArray stream = mixedStream();
    const QList<Framed> whole = frameNotifications({stream}, nullptr);
    QList<QByteArray> bytes;
    for (char c : stream)
        bytes.append(QByteArray(1, c));
    QCOMPARE(frameNotifications(bytes, nullptr), whole);
}

void TestBlockFramer::partialBlockCompletesInTheNextNotification()
{
    // A 12-byte B block followed by the first 10 bytes of a 32-byte A block.
    const QByteArray b = hex("420c0000 f2030000 0080 0000");
    const QByteArray a = hex("41200000 e8030000 00000000 01000000 02000000 03000000 04000000 05000000");
    ParserState state;
    const ParsedPacketResult first = parseBlocks(b + a.left(10), state);
    QCOMPARE(first.events.size(), 1);
    QCOMPARE(first.consumedBytes, 12);
    QCOMPARE(first.remainder, a.left(10));

    const ParsedPacketResult second = parseBlocks(first.remainder + a.mid(10), state);
    QCOMPARE(second.events, QList<ParsedBlock>{block(0x2041, 0, 32)});
    QVERIFY(second.remainder.isEmpty());
    QCOMPARE(state.chunksParsed, 2);
}

void TestBlockFramer::cleanStreamFramesEveryNotificationExactly_data()
{
    QTest::addColumn<bool>("withUnknown");
    QTest::addColumn<int>("packetSize");
    for (const bool unknown : {false, true})
        for (const int size : {1, 3, 20, 31, 182, 244, 5000})
            QTest::addRow("%s, %d-byte notifications", unknown ? "unknown records" : "known records", size)
                << unknown << size;
}

// A clean stream, however it is cut: every run frames exactly the whole blocks of its buffer, keeps
// the first incomplete one from its header on, and counts nothing but a 1-to-3-byte tail. A block
// that began in the bytes carried over waits with what follows it while the header after it cannot
// be judged yet: a 1-to-3-byte tail, or a marker or unknown record not yet whole.
void TestBlockFramer::cleanStreamFramesEveryNotificationExactly()
{
    QFETCH(bool, withUnknown);
    QFETCH(int, packetSize);
    const QList<QByteArray> blocks = kaloBlocks(withUnknown);
    const QByteArray stream = blocks.join();
    QList<qsizetype> starts;
    qsizetype at = 0;
    for (const QByteArray &b : blocks) {
        starts.append(at);
        at += b.size();
    }

    ParserState state;
    QByteArray leftover;
    qsizetype bufferStart = 0; // stream offset of the joined buffer's first byte
    int next = 0;              // the first block not yet framed
    for (const QByteArray &n : cut(stream, packetSize)) {
        const QByteArray joined = leftover + n;
        const ParsedPacketResult result = parseBlocks(joined, state);
        QList<ParsedBlock> expected;
        while (next < blocks.size() && starts[next] + blocks[next].size() <= bufferStart + joined.size()) {
            const int start = int(starts[next] - bufferStart);
            expected.append(block(std::uint32_t(headerOf(blocks[next])), start, start + int(blocks[next].size())));
            ++next;
        }
        // The bytes of the first block not yet whole.
        const qsizetype after = bufferStart + joined.size() - (next < blocks.size() ? starts[next] : stream.size());
        if (!expected.isEmpty() && expected.constLast().start < leftover.size()) {
            const bool weakNext = next < blocks.size() && !QByteArrayLiteral("ABDGM").contains(blocks[next][0]);
            if ((after > 0 && after < 4) || (after >= 4 && weakNext)) {
                expected.removeLast();
                --next;
            }
        }
        const qsizetype kept = (next < blocks.size() ? starts[next] : stream.size()) - bufferStart;
        QCOMPARE(result.events, expected);
        QCOMPARE(result.consumedBytes, int(kept));
        QCOMPARE(result.remainder, joined.mid(kept));
        QCOMPARE(result.statsDelta, (ParsedPacketStatsDelta{0, after > 0 && after < 4 ? 1 : 0, 0}));
        leftover = result.remainder;
        bufferStart += kept;
    }
    QCOMPARE(next, blocks.size());
    QVERIFY(leftover.isEmpty());
}

void TestBlockFramer::damagedStreamLosesOnlyTheDamagedBlocks_data()
{
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("at");    // the damaged notification; for midStart, the first byte fed
    QTest::addColumn<int>("extra"); // truncated: the bytes kept; random: the seed

    const int packets = int(kaloBlocks(false).join().size() + 181) / 182;
    for (int k = 1; k + 1 < packets; ++k)
        QTest::addRow("notification %d of 182 bytes lost", k) << 182 << Damage::lost << k << 0;
    for (int k = 3; k < 140; k += 11)
        QTest::addRow("notification %d of 20 bytes lost", k) << 20 << Damage::lost << k << 0;
    for (int k = 1; k + 1 < packets; ++k)
        for (const int seed : {1, 2, 3})
            QTest::addRow("notification %d replaced by random bytes, seed %d", k, seed)
                << 182 << Damage::random << k << seed;
    for (int k = 2; k + 1 < packets; k += 3)
        for (const int keep : {1, 3, 50, 101, 181})
            QTest::addRow("notification %d cut to %d bytes", k, keep) << 182 << Damage::truncated << k << keep;
    for (int start = 1; start < 64; ++start)
        QTest::addRow("stream starting at byte %d", start) << 182 << Damage::midStart << start << 0;
}

// Against what the clean stream gives: the blocks that come through are the stream's own, in
// order; the only other one is the block a gap split (its header is real, its tail is not), when
// the bytes after the gap happen to go on in step at its end (only the records' times, which the
// ingest reads, show it), and never a marker; every block that does not come through had bytes in
// the damaged stretch, or stood right before it (the header after it was damaged).
void TestBlockFramer::damagedStreamLosesOnlyTheDamagedBlocks()
{
    QFETCH(int, packetSize);
    QFETCH(Damage, damage);
    QFETCH(int, at);
    QFETCH(int, extra);

    const QList<QByteArray> blocks = kaloBlocks(false);
    const QByteArray stream = blocks.join();
    QList<QByteArray> notifications = cut(stream, packetSize);
    qsizetype damagedFrom = qsizetype(at) * packetSize;
    qsizetype damagedTo = damage == Damage::midStart ? at : damagedFrom + notifications[at].size();
    switch (damage) {
    case Damage::none:
        damagedTo = damagedFrom;
        break;
    case Damage::lost:
        notifications.removeAt(at);
        break;
    case Damage::random: {
        QRandomGenerator random{quint32(extra)};
        for (char &c : notifications[at])
            c = char(random.bounded(256));
        break;
    }
    case Damage::truncated:
        notifications[at].truncate(extra);
        damagedFrom += extra;
        break;
    case Damage::midStart:
        notifications = cut(stream.mid(at), packetSize);
        damagedFrom = 0;
        damagedTo = at;
        break;
    }

    QByteArray remainder;
    const QList<Framed> framed = frameNotifications(notifications, &remainder);
    QVERIFY(remainder.isEmpty());

    QList<bool> through(blocks.size(), false);
    qsizetype start = 0;
    int next = 0;
    QList<qsizetype> starts;
    for (const QByteArray &b : blocks) {
        starts.append(start);
        start += b.size();
    }
    // The block the damaged stretch began in, if it began inside one.
    int splitIndex = -1;
    for (int j = 0; j < blocks.size(); ++j)
        if (starts[j] < damagedFrom && starts[j] + blocks[j].size() > damagedFrom)
            splitIndex = j;
    int foreign = 0;
    for (const Framed &f : framed) {
        int j = next;
        while (j < blocks.size() && blocks[j] != f.bytes)
            ++j;
        if (j < blocks.size()) {
            through[j] = true;
            next = j + 1;
            continue;
        }
        // Not one of the stream's blocks: the one the damaged stretch began in, its key intact.
        ++foreign;
        QVERIFY2(blockLetter(std::uint32_t(f.header)) != 'I', "a marker out of damaged bytes");
        QVERIFY(splitIndex >= 0);
        QCOMPARE(blockKey(std::uint32_t(f.header)), blockKey(std::uint32_t(headerOf(blocks[splitIndex]))));
    }
    QVERIFY(foreign <= 1);
    if (damage == Damage::midStart)
        QCOMPARE(foreign, 0);
    // Lost: blocks with damaged bytes, and what the split block, completed from the bytes after
    // the gap, reached into.
    const qsizetype reach = splitIndex >= 0 ? damagedTo + blocks[splitIndex].size() : damagedTo;
    for (int j = 0; j < blocks.size(); ++j) {
        if (through[j])
            continue;
        const qsizetype from = starts[j], to = starts[j] + blocks[j].size();
        QVERIFY2(from < reach && to + 4 > damagedFrom,
                 qPrintable(QStringLiteral("block %1 at %2 lost, damage %3-%4").arg(j).arg(from).arg(damagedFrom).arg(damagedTo)));
    }
}

void TestBlockFramer::droppedCarryOverStartsOutOfStep()
{
    // A B record and the first 10 bytes of an A record: those 10 bytes are handed back.
    const QByteArray b = hex("420c0000 f2030000 0080 0000");
    const QByteArray a = aRecord(3600000, 500);
    ParserState state;
    QCOMPARE(parseBlocks(b + a.left(10), state).remainder, a.left(10));

    // The caller dropped them (its gate was closed): the next bytes begin inside an M record,
    // where "Q" and a length of 260 read like a record of an unknown type.
    // M at 66641 ms (51 04 01 00): temperature 1325, ax -2048, ay 1, az 2048, phi -5, 6, 32767.
    const QByteArray m = hex("4d180000 51040100 2d05 00f8 0100 0008 fbff 0600 ff7f 0000");
    const QByteArray next = m.mid(4) + a + b;
    const ParsedPacketResult result = parseBlocks(next, state);
    QCOMPARE(result.events, (QList<ParsedBlock>{block(0x2041, 20, 52), block(0x0C42, 52, 64)}));
    QCOMPARE(result.statsDelta.skippedBytes, 20);
    QVERIFY(result.remainder.isEmpty());

    // With the tail kept, the same bytes behind it are framed in step.
    ParserState kept;
    parseBlocks(b + a.left(10), kept);
    const ParsedPacketResult joined = parseBlocks(a.left(10) + a.mid(10) + b, kept);
    QCOMPARE(joined.events, (QList<ParsedBlock>{block(0x2041, 0, 32), block(0x0C42, 32, 44)}));
    QCOMPARE(joined.statsDelta.skippedBytes, 0);
}

void TestBlockFramer::resumedSearchFramesLikeAFullOne_data()
{
    // Streams that keep the framer searching, with tails held for markers and blocks of unknown
    // types whose lengths (up to 4 KiB) reach far beyond a notification.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("packetSize");
    QByteArray noise;
    QRandomGenerator random(17);
    for (int i = 0; i < 24000; ++i)
        noise.append(char(random.bounded(256)));
    QByteArray planted = noise;
    // Long markers ("I", 4000 and 600 bytes), a long block of an unknown type ("Z", 2048 bytes)
    // and A records, some with an A header where their blocks end.
    for (int at = 100; at + 40 < planted.size(); at += 457) {
        const QByteArray headers[] = {hex("49a00f00"), hex("49580200"), hex("5a000800"), aRecord(std::uint32_t(at), 7),
                                      aRecord(std::uint32_t(at), 9) + hex("41200000")};
        const QByteArray &h = headers[(at / 457) % 5];
        planted.replace(at, h.size(), h);
    }
    QByteArray mixed;
    const QByteArray clean = kaloBlocks(true).join();
    for (int k = 0; k < 6; ++k)
        mixed += clean + planted.mid(k * 3000, 2500 + 300 * k);
    QTest::newRow("noise, 182-byte notifications") << noise << 182;
    QTest::newRow("planted headers, 20-byte notifications") << planted << 20;
    QTest::newRow("planted headers, 244-byte notifications") << planted << 244;
    QTest::newRow("clean and damaged stretches, 61-byte notifications") << mixed << 61;
}

void TestBlockFramer::resumedSearchFramesLikeAFullOne()
{
    // Each notification framed behind the tail of the one before, once with the state the
    // framer keeps (a search cut short resumes) and once with the search forgotten (the whole
    // tail searched again): the same blocks, tails and counts.
    QFETCH(QByteArray, stream);
    QFETCH(int, packetSize);
    ParserState resuming;
    ParserState full;
    QByteArray leftover;
    int resumed = 0;
    for (const QByteArray &n : cut(stream, packetSize)) {
        const QByteArray joined = leftover + n;
        resumed += resuming.search.from >= 0 ? 1 : 0;
        const ParsedPacketResult a = parseBlocks(joined, resuming);
        full.search = SearchProgress{};
        const ParsedPacketResult b = parseBlocks(joined, full);
        QCOMPARE(a.events, b.events);
        QCOMPARE(a.remainder, b.remainder);
        QCOMPARE(a.statsDelta, b.statsDelta);
        QCOMPARE(a.consumedBytes, b.consumedBytes);
        QCOMPARE(a.carriedBytes, b.carriedBytes);
        leftover = a.remainder;
    }
    // The comparison covered resumed searches.
    QVERIFY(resumed > 10);
}

void TestBlockFramer::resumedSearchNeedsTheWholeTail()
{
    // Out of step, a marker header of 600 bytes is held as the tail (its search looked at the
    // tail's first five bytes). The caller drops it and the next buffer begins with the same four
    // bytes, but an A record follows them: the search starts afresh instead of taking up the
    // dropped tail's, and finds the record at the fifth byte.
    const QByteArray longMarker = hex("49580200") + le32(5000);
    ParserState state;
    const ParsedPacketResult first = parseBlocks(hex("ffffffff") + longMarker, state);
    QCOMPARE(first.remainder, longMarker);
    QVERIFY(state.search.from >= 0);

    const QByteArray a = aRecord(3600000, 500);
    QCOMPARE(state.search.scanned, 5);
    const QByteArray next = hex("49580200") + a + aRecord(3600010, 400);
    const ParsedPacketResult result = parseBlocks(next, state);
    QCOMPARE(result.events, (QList<ParsedBlock>{block(0x2041, 4, 36), block(0x2041, 36, 68)}));
}

void TestBlockFramer::markerFoundBySearchWaitsForTheNextHeader()
{
    // Out of step after a malformed header; the marker that ends the buffer is kept until the
    // header after it shows that it is one.
    const QByteArray jump = hex("490c0000 e8030000 6a756d70");
    const QByteArray b = hex("420c0000 f2030000 0080 0000");
    ParserState state;
    const ParsedPacketResult first = parseBlocks(hex("41000000") + jump, state);
    QVERIFY(first.events.isEmpty());
    QCOMPARE(first.remainder, jump);
    QCOMPARE(first.statsDelta, (ParsedPacketStatsDelta{0, 1, 4}));

    const ParsedPacketResult second = parseBlocks(first.remainder + b, state);
    QCOMPARE(second.events, (QList<ParsedBlock>{block(0x0C49, 0, 12), block(0x0C42, 12, 24)}));
    QCOMPARE(second.statsDelta, (ParsedPacketStatsDelta{}));
    QVERIFY(second.remainder.isEmpty());
}

void TestBlockFramer::joinedBlockGoesWithABadHeaderAfterIt()
{
    // A at 1000, 1010, 1020 and 1030 ms. The first notification ends 10 bytes into the second
    // record; the next one (its other 22 bytes and 20 of the third record) is lost.
    const QByteArray a1 = aRecord(1000, 500), a2 = aRecord(1010, 600), a3 = aRecord(1020, 24000),
                     a4 = aRecord(1030, -6000);
    ParserState state;
    const ParsedPacketResult first = parseBlocks(a1 + a2.left(10), state);
    QCOMPARE(first.events, QList<ParsedBlock>{block(0x2041, 0, 32)});
    QCOMPARE(first.remainder, a2.left(10));

    // The carried head of 1010 is completed by the end of 1020 and the start of 1030, whose
    // time is no header: that block goes, and the search inside it finds 1030.
    const ParsedPacketResult second = parseBlocks(first.remainder + a3.mid(20) + a4, state);
    QCOMPARE(second.carriedBytes, 10);
    QCOMPARE(second.events, QList<ParsedBlock>{block(0x2041, 22, 54)});
    QCOMPARE(second.statsDelta, (ParsedPacketStatsDelta{0, 1, 22}));
    QVERIFY(second.remainder.isEmpty());
}

void TestBlockFramer::joinedBlockWaitsForTheHeaderAfterIt_data()
{
    QTest::addColumn<QByteArray>("next");  // what follows the block in the stream
    QTest::addColumn<int>("tail");         // bytes of it in the second notification
    QTest::addColumn<int>("malformed");    // counted in the second notification

    const QByteArray a3 = aRecord(1020, 300);
    QTest::newRow("2 bytes of a header") << a3 << 2 << 1;
    QTest::newRow("3 bytes of a header") << a3 << 3 << 1;
    QTest::newRow("a marker not yet whole") << marker(1010, "jump") + a3 << 10 << 0;
    QTest::newRow("an unknown record not yet whole") << unknownRecord(1010) + a3 << 12 << 0;
}

void TestBlockFramer::joinedBlockWaitsForTheHeaderAfterIt()
{
    QFETCH(QByteArray, next);
    QFETCH(int, tail);
    QFETCH(int, malformed);

    const QByteArray a1 = aRecord(1000, 500), a2 = aRecord(1010, 600);
    const QByteArray stream = a1 + a2 + next;
    ParserState state;
    const ParsedPacketResult first = parseBlocks(stream.left(52), state);
    QCOMPARE(first.remainder, a2.left(20));

    // 1010 is whole, but what comes after it cannot be judged yet: it waits.
    const ParsedPacketResult second = parseBlocks(first.remainder + stream.mid(52, 12 + tail), state);
    QVERIFY(second.events.isEmpty());
    QCOMPARE(second.remainder, a2 + next.left(tail));
    QCOMPARE(second.statsDelta.malformedBlocks, malformed);

    // In step after it: it comes through with the rest.
    const ParsedPacketResult third = parseBlocks(second.remainder + stream.mid(64 + tail), state);
    QCOMPARE(third.events.size(), next.size() > 32 ? 3 : 2);
    QCOMPARE(third.events.front(), block(0x2041, 0, 32));
    QVERIFY(third.remainder.isEmpty());
}

void TestBlockFramer::joinedBlockWaitingGoesWhenTheStreamIsLostAfterIt()
{
    // As above, 1010 waits on two bytes of the next header; the notification after it is lost,
    // and the next one begins 9 bytes into the record at 1100: the header comes out as an A of
    // 288 bytes. Nothing vouches for the end of 1010, and it goes.
    const QByteArray a2 = aRecord(1010, 600);
    ParserState state;
    const ParsedPacketResult first = parseBlocks(aRecord(1000, 500) + a2.left(20), state);
    const ParsedPacketResult held = parseBlocks(first.remainder + a2.mid(20) + hex("4120"), state);
    QVERIFY(held.events.isEmpty());
    const QByteArray later = aRecord(1100, 900) + aRecord(1110, 800);
    const ParsedPacketResult after = parseBlocks(held.remainder + later.mid(9), state);
    QCOMPARE(after.events, QList<ParsedBlock>{block(0x2041, 34 + 23, 34 + 55)});
    QCOMPARE(after.statsDelta, (ParsedPacketStatsDelta{0, 1, 57}));
}

void TestBlockFramer::joinedBlockHoldingRecordsOfItsTimeGoes()
{
    // A, M and B at 1010 ms, then A at 1020 ms. The first notification ends 12 bytes into the A
    // record; the 36 bytes lost after it end 16 bytes into the M record, so the 20 bytes that
    // complete the A (the end of M and the whole B) end where the next A begins: in step, with
    // nothing in the headers to show it. The B inside it, of the same time, does.
    const QByteArray a = aRecord(1010, 600), m = mRecord(1010, 30), b = bRecord(1010), next = aRecord(1020, 400);
    ParserState state;
    const ParsedPacketResult first = parseBlocks(aRecord(1000, 500) + a.left(12), state);
    QCOMPARE(first.remainder, a.left(12));
    const ParsedPacketResult second = parseBlocks(first.remainder + m.mid(16) + b + next, state);
    QCOMPARE(second.events, (QList<ParsedBlock>{block(0x0C42, 20, 32), block(0x2041, 32, 64)}));
    QCOMPARE(second.statsDelta, (ParsedPacketStatsDelta{0, 1, 20}));
}

void TestBlockFramer::joinedBlockWithAKeyAmongItsValuesStays()
{
    // ECG2 4164 reads as the header of a 16-byte D record that ends where the next A begins; but
    // the time it would have (the V_source reading) is not the stream's.
    const QByteArray a = aRecord(1010, -8328), next = aRecord(1020, 400);
    QCOMPARE(a.mid(16, 4), hex("44100000"));
    ParserState state;
    const ParsedPacketResult first = parseBlocks(aRecord(1000, 500) + a.left(12), state);
    const ParsedPacketResult second = parseBlocks(first.remainder + a.mid(12) + next, state);
    QCOMPARE(second.events, (QList<ParsedBlock>{block(0x2041, 0, 32), block(0x2041, 32, 64)}));
    QCOMPARE(second.statsDelta, ParsedPacketStatsDelta{});
}

QTEST_GUILESS_MAIN(TestBlockFramer)
#include "tst_blockframer.moc"
