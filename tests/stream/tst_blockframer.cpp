#include "BlockFramer.h"

#include <QtTest>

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
    // A malformed header (length 2), skipped by four bytes.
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

} // namespace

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
};

void TestBlockFramer::frames_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QList<ParsedBlock>>("events");
    QTest::addColumn<QByteArray>("remainder");
    QTest::addColumn<int>("consumed");
    QTest::addColumn<int>("malformed");

    const QByteArray aBlock = hex("41200000 e8030000 00000000 01000000 02000000 03000000 04000000 05000000");
    QCOMPARE(aBlock.size(), 32);

    QTest::newRow("empty") << QByteArray() << QList<ParsedBlock>{} << QByteArray() << 0 << 0;
    QTest::newRow("1 byte") << hex("41") << QList<ParsedBlock>{} << hex("41") << 0 << 1;
    QTest::newRow("2 bytes") << hex("4120") << QList<ParsedBlock>{} << hex("4120") << 0 << 1;
    QTest::newRow("3 bytes") << hex("412000") << QList<ParsedBlock>{} << hex("412000") << 0 << 1;
    QTest::newRow("header only of a 32-byte block")
        << hex("41200000") << QList<ParsedBlock>{} << hex("41200000") << 0 << 0;
    QTest::newRow("exact A block") << aBlock << QList<ParsedBlock>{block(0x2041, 0, 32)} << QByteArray() << 32 << 0;
    QTest::newRow("smallest block, length 5")
        << hex("58050000 7f") << QList<ParsedBlock>{block(0x0558, 0, 5)} << QByteArray() << 5 << 0;
    QTest::newRow("A block and 10 bytes of the next")
        << aBlock + aBlock.left(10) << QList<ParsedBlock>{block(0x2041, 0, 32)} << aBlock.left(10) << 32 << 0;
    QTest::newRow("A block and a 3-byte tail")
        << aBlock + hex("412000") << QList<ParsedBlock>{block(0x2041, 0, 32)} << hex("412000") << 32 << 1;
    for (int length = 0; length <= 4; ++length) {
        QByteArray bad = hex("41000000");
        bad[1] = char(length);
        QTest::addRow("length %d skipped, then a block", length)
            << bad + hex("42050000 01") << QList<ParsedBlock>{block(0x0542, 4, 9)} << QByteArray() << 9 << 1;
    }
    QTest::newRow("two malformed headers and a 2-byte tail")
        << hex("41000000 41040000 4120") << QList<ParsedBlock>{} << hex("4120") << 8 << 3;
    QTest::newRow("high bits set frame alike")
        << hex("4105f0ff 07") << QList<ParsedBlock>{block(0xFFF00541u, 0, 5)} << QByteArray() << 5 << 0;
    QTest::newRow("only bit 20 set")
        << hex("41051000 07") << QList<ParsedBlock>{block(0x00100541u, 0, 5)} << QByteArray() << 5 << 0;
    QTest::newRow("bits 16-19 belong to the length")
        << hex("41051000 07") + hex("41050100 07") << QList<ParsedBlock>{block(0x00100541u, 0, 5)}
        << hex("41050100 07") << 5 << 0;

    // Length 4095: header 41 ff 0f 00 and 4091 payload bytes.
    const QByteArray longBlock = hex("41ff0f00") + QByteArray(4091, '\x5a');
    QTest::newRow("length 4095 complete")
        << longBlock << QList<ParsedBlock>{block(0x0FFF41, 0, 4095)} << QByteArray() << 4095 << 0;
    QTest::newRow("length 4095 one byte short")
        << longBlock.left(4094) << QList<ParsedBlock>{} << longBlock.left(4094) << 0 << 0;
    QTest::newRow("length 4095 then a block")
        << longBlock + hex("42050000 01")
        << QList<ParsedBlock>{block(0x0FFF41, 0, 4095), block(0x0542, 4095, 4100)} << QByteArray() << 4100 << 0;
}

void TestBlockFramer::frames()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QList<ParsedBlock>, events);
    QFETCH(QByteArray, remainder);
    QFETCH(int, consumed);
    QFETCH(int, malformed);

    ParserState state;
    const ParsedPacketResult result = parseBlocks(buffer, state);
    QCOMPARE(result.events, events);
    QCOMPARE(result.remainder, remainder);
    QCOMPARE(result.consumedBytes, consumed);
    QCOMPARE(result.statsDelta.malformedBlocks, malformed);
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
    const QByteArray whole = hex("ffffff 42050000 01 41050000 02 9999");
    ParserState state;
    const ParsedPacketResult result = parseBlocks(QByteArrayView(whole).sliced(3, 10), state);
    QCOMPARE(result.events, (QList<ParsedBlock>{block(0x0542, 0, 5), block(0x0541, 5, 10)}));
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

    for (int cut = 0; cut <= stream.size(); ++cut) {
        QByteArray remainder;
        const QList<Framed> split = frameNotifications({stream.left(cut), stream.mid(cut)}, &remainder);
        QVERIFY2(split == whole, qPrintable(QStringLiteral("cut at %1").arg(cut)));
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

QTEST_GUILESS_MAIN(TestBlockFramer)
#include "tst_blockframer.moc"
