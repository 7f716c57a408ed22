// The recorder's value layouts, checked against bytes written by hand from the layouts.
#include "DeviceValueDecoding.h"

#include <QtTest>

using namespace qv;

namespace {
// Builds a byte string from small integers, one byte per value; char(v) keeps the low eight bits,
// so 0xFF lands as the byte 255 and the tables can be written as the recorder's raw bytes.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
} // namespace

// Each *_data slot fills named rows that the slot of the same name reads back with QFETCH; QtTest
// runs that slot once per row and reports a failure under the row's name.
class TestValuesDecoding : public QObject
{
    Q_OBJECT
private slots:
    // The expected values fit (raw − 20) × 5 / 4 truncated toward zero: raw 29 gives 9 × 1.25 =
    // 11.25, so 11; raw 19 gives −1.25, so −1; raw 0 gives −25; raw 255 gives 293.75, so 293.
    void batteryPercent_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("decoded");
        // The value shown to the user differs from the decoded one only below zero, where it is
        // held at 0; values past 100 are shown unchanged.
        QTest::addColumn<int>("shown");
        QTest::newRow("raw 19 is below the scale") << bytes({19}) << -1 << 0;
        QTest::newRow("raw 0") << bytes({0}) << -25 << 0;
        QTest::newRow("raw 20 is empty") << bytes({20}) << 0 << 0;
        QTest::newRow("raw 29 truncates to 11") << bytes({29}) << 11 << 11;
        QTest::newRow("raw 30") << bytes({30}) << 12 << 12;
        QTest::newRow("raw 100 is full") << bytes({100}) << 100 << 100;
        QTest::newRow("raw 255 goes past full") << bytes({255}) << 293 << 293;
        // Only the first byte is read; anything after it is ignored.
        QTest::newRow("extra bytes ignored") << bytes({100, 0xFF}) << 100 << 100;
    }
    void batteryPercent()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, decoded);
        QFETCH(int, shown);
        QCOMPARE(decodeBatteryPercent(value), std::optional<int>(decoded));
        QCOMPARE(shownBatteryPercent(decoded), shown);
    }

    // An empty value has no byte to read and decodes to no value rather than to zero.
    void batteryNeedsOneByte() { QVERIFY(!decodeBatteryPercent({})); }

    void heartRateAndTxPower()
    {
        // 0x1C20 = 7200 -> 72 bpm; 7299 -> 72 (integer division)
        QCOMPARE(decodeHeartRateMeasurement(bytes({0x20, 0x1C})), std::optional<int>(72));
        // The two bytes are little-endian, low byte first: 0x83, 0x1C is 0x1C83 = 7299, and 7299 /
        // 100 truncates to 72, the same as 7200.
        QCOMPARE(decodeHeartRateMeasurement(bytes({0x83, 0x1C})), std::optional<int>(72));
        // A single byte is too short for the 16-bit field and gives no value.
        QVERIFY(!decodeHeartRateMeasurement(bytes({0x20})));
        // Read as signed, 0xFC would be −4.
        QCOMPARE(decodeTxPowerLevel(bytes({0xFC})), std::optional<int>(252)); // unsigned
        QVERIFY(!decodeTxPowerLevel({}));
    }

    void memoryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("free");
        QTest::addColumn<QVariant>("size");
        // The free figure is the number before the first "MB" and the size is the number between
        // "(of" and the next "MB"; a row without "(of" gives neither.
        QTest::newRow("well formed") << "1234MB (of 7600MB)" << QVariant(1234) << QVariant(7600);
        QTest::newRow("low") << "512MB (of 7600MB)" << QVariant(512) << QVariant(7600);
        QTest::newRow("one MB only") << "1234MB" << QVariant() << QVariant();
        QTest::newRow("no (of") << "1234MB / 7600MB" << QVariant() << QVariant();
        QTest::newRow("empty") << "" << QVariant() << QVariant();
        // The two figures are found independently, so a missing free figure still leaves the size
        // readable.
        QTest::newRow("no digits before MB") << "MB (of 7600MB)" << QVariant() << QVariant(7600);
        // Non-digit characters inside a figure are dropped and the remaining digits joined, so
        // "1.2k34" reads as 1234 and "7 600" as 7600.
        QTest::newRow("digits kept, others dropped") << "1.2k34MB (of 7 600MB)" << QVariant(1234) << QVariant(7600);
        // A number beyond the int range gives no value instead of wrapping; 2147483647, the
        // largest int, still parses.
        QTest::newRow("too big for an int") << "99999999999MB (of 99999999999MB)" << QVariant() << QVariant();
        QTest::newRow("largest int") << "2147483647MB (of 2147483647MB)" << QVariant(2147483647)
                                     << QVariant(2147483647);
        // "(of" after both MB markers leaves no size, while the free figure before the first MB is
        // still read.
        QTest::newRow("(of after both MB") << "12MB 34MB (of" << QVariant(12) << QVariant();
        // The size ends at the first MB after "(of"; the third MB is ignored.
        QTest::newRow("three MB, second ends size") << "1MB (of 2MB 3MB" << QVariant(1) << QVariant(2);
    }
    void memoryText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, free);
        QFETCH(QVariant, size);
        const MemoryFigures f = parseMemoryText(text);
        // Presence is compared first, so a missing value fails the row before the dereference
        // below is reached.
        QCOMPARE(f.diskFree.has_value(), free.isValid());
        if (free.isValid())
            QCOMPARE(*f.diskFree, free.toInt());
        QCOMPARE(f.diskSize.has_value(), size.isValid());
        if (size.isValid())
            QCOMPARE(*f.diskSize, size.toInt());
    }

    void storagePercentNeverOverflows()
    {
        // The percent is free × 100 / size with truncation: 1234 × 100 / 7600 = 16.2, so 16; 109 ×
        // 100 / 1000 = 10.9, so 10.
        QCOMPARE(storagePercent(1234, 7600), std::optional<std::int64_t>(16));
        QCOMPARE(storagePercent(109, 1000), std::optional<std::int64_t>(10));
        QCOMPARE(storagePercent(2147483647, 2147483647), std::optional<std::int64_t>(100));
        // 2147483647 × 100 does not fit in 32 bits, so the product is computed in 64 bits and the
        // result can exceed 100.
        QCOMPARE(storagePercent(2147483647, 1), std::optional<std::int64_t>(214748364700LL));
        // A size of zero or below gives no percent instead of a division by zero.
        QVERIFY(!storagePercent(5, 0));
        QVERIFY(!storagePercent(5, -3));
    }

    void currentTime()
    {
        // 2026-12-14 13:45:07, byte 7 unused: E A07 = 2026
        const QByteArray value = bytes({0xEA, 0x07, 12, 14, 13, 45, 7, 0x99});
        // The layout is a little-endian 16-bit year, then month, day, hour, minute and second, one
        // byte each; the eighth byte is required but never read.
        const auto t = decodeCurrentTime(value);
        QVERIFY(t);
        QCOMPARE(*t, QDateTime(QDate(2026, 12, 14), QTime(13, 45, 7), Qt::LocalTime));
        // Seven bytes are one short of the layout and give no time.
        QVERIFY(!decodeCurrentTime(value.left(7)));
        // Out-of-range fields and impossible dates give no time rather than a rolled-over date.
        QVERIFY(!decodeCurrentTime(bytes({0xEA, 0x07, 13, 14, 13, 45, 7, 0}))); // month 13
        QVERIFY(!decodeCurrentTime(bytes({0xEA, 0x07, 2, 30, 13, 45, 7, 0})));  // 30 February
        QVERIFY(!decodeCurrentTime(bytes({0xEA, 0x07, 12, 14, 24, 0, 0, 0})));  // hour 24

        // The clock counts as in sync while it differs from the host by under two seconds in
        // either direction; 1999 ms passes and exactly 2 s fails.
        QVERIFY(deviceClockInSync(*t, t->addMSecs(1999)));
        QVERIFY(deviceClockInSync(*t, t->addMSecs(-1999)));
        QVERIFY(!deviceClockInSync(*t, t->addSecs(2)));
        QVERIFY(!deviceClockInSync(*t, t->addSecs(-97)));
    }

    void running_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        // A one-byte value is on only for 0x01 or the ASCII digit '1'; any other single byte, such
        // as 0x02, is off.
        QTest::newRow("byte 0x01") << bytes({0x01}) << true;
        QTest::newRow("byte 0x31 ('1')") << bytes({0x31}) << true;
        QTest::newRow("byte 0x00") << bytes({0x00}) << false;
        QTest::newRow("byte 0x02") << bytes({0x02}) << false;
        // Text values are trimmed of whitespace and NUL bytes at both ends and compared without
        // regard to case against "1", "true" and "on".
        QTest::newRow("text 1 with NUL") << QByteArray("1\0", 2) << true;
        QTest::newRow("text true") << QByteArray("true") << true;
        QTest::newRow("text TRUE padded") << QByteArray("  TRUE\r\n") << true;
        QTest::newRow("text ON newline") << QByteArray("ON\n") << true;
        QTest::newRow("text on, NUL then newline") << QByteArray("on\0\n", 4) << true;
        QTest::newRow("NUL-wrapped on") << QByteArray("\0on\0", 4) << true;
        QTest::newRow("text off") << QByteArray("off") << false;
        QTest::newRow("text 0") << QByteArray("0") << false;
        // Only those three words count; "yes" and " 10" are off, so "1" must match the whole
        // trimmed text, not just its start.
        QTest::newRow("text yes") << QByteArray("yes") << false;
        QTest::newRow("text 10") << QByteArray(" 10") << false;
    }
    void running()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        QCOMPARE(decodeRunning(value), std::optional<bool>(on));
    }
    // An empty value gives no state rather than off.
    void runningEmptyIsNothing() { QVERIFY(!decodeRunning({})); }

    void looseElectrode()
    {
        // Only the byte 1 means loose; unlike decodeRunning, the ASCII digit '1' (0x31) reads as
        // not loose.
        QCOMPARE(decodeLooseElectrode(bytes({1})), std::optional<bool>(true));
        QCOMPARE(decodeLooseElectrode(bytes({0})), std::optional<bool>(false));
        QCOMPARE(decodeLooseElectrode(bytes({2})), std::optional<bool>(false));
        QCOMPARE(decodeLooseElectrode(bytes({0x31})), std::optional<bool>(false));
        QVERIFY(!decodeLooseElectrode({}));
    }

    void runningStates()
    {
        // Bit 0x04 sets the first flag and bit 0x02 the second; every other bit is ignored.
        QCOMPARE(decodeRunningStates(bytes({0x06})), std::optional<RunningStates>(RunningStates{true, true}));
        QCOMPARE(decodeRunningStates(bytes({0x04})), std::optional<RunningStates>(RunningStates{true, false}));
        QCOMPARE(decodeRunningStates(bytes({0x02})), std::optional<RunningStates>(RunningStates{false, true}));
        QCOMPARE(decodeRunningStates(bytes({0x01})), std::optional<RunningStates>(RunningStates{false, false}));
        // 0xF9 has every bit except 0x04 and 0x02 set, so both flags read false.
        QCOMPARE(decodeRunningStates(bytes({0xF9})), std::optional<RunningStates>(RunningStates{false, false}));
        QVERIFY(!decodeRunningStates({}));
        // Encoding writes back only those two bits: true, true gives 0x04 | 0x02 = 6.
        QCOMPARE(int(encodeRunningStates(true, true)), 6);
        QCOMPARE(int(encodeRunningStates(false, true)), 2);
        QCOMPARE(int(encodeRunningStates(false, false)), 0);
    }

    void autoStop()
    {
        // v = 0x003C001E: upper half 60 minutes, lower half 30 left
        QCOMPARE(decodeAutoStop(bytes({0x1E, 0x00, 0x3C, 0x00})), std::optional<AutoStopValue>(AutoStopValue{60, 30}));
        // Four bytes are read as a little-endian 32-bit value and any further byte is ignored;
        // 0xFFFFFFFF splits into 65535 for each half.
        QCOMPARE(decodeAutoStop(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x12})),
                 std::optional<AutoStopValue>(AutoStopValue{65535, 65535}));
        // Three bytes are too short for the 32-bit value and give nothing.
        QVERIFY(!decodeAutoStop(bytes({0x1E, 0x00, 0x3C})));
    }

    void blockSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("m");
        QTest::addColumn<QVariant>("g");
        QTest::addColumn<QVariant>("d");
        // The text is read in pairs of a letter (A, M, G, D) and a flag; only a lowercase 't' flag
        // means true, and a final letter with no flag is left unset.
        QTest::newRow("unpaired last") << "AtMfGtD" << QVariant(true) << QVariant(false) << QVariant(true) << QVariant();
        QTest::newRow("all four") << "AfMtGfDt" << QVariant(false) << QVariant(true) << QVariant(false)
                                  << QVariant(true);
        // A pair with an unknown letter is skipped whole, so reading continues at the next pair.
        QTest::newRow("unknown letters skipped") << "XtDtBt" << QVariant() << QVariant() << QVariant()
                                                 << QVariant(true);
        // Capital 'T' is not 't', so it reads as false, as does 'x'.
        QTest::newRow("only 't' means sent") << "ATMx" << QVariant(false) << QVariant(false) << QVariant()
                                             << QVariant();
        // Pairing never resynchronises: "tAtM" is read as (t, A) and (t, M), both with unknown
        // letters, so nothing is set.
        QTest::newRow("pairs do not shift") << "tAtM" << QVariant() << QVariant() << QVariant() << QVariant();
        QTest::newRow("empty") << "" << QVariant() << QVariant() << QVariant() << QVariant();
        // A character of two UTF-16 units is one of a pair; a high surrogate takes the unit after
        // it whatever that is, and alone at the end it is the unit it is.
        QTest::newRow("two-unit letter") << QStringLiteral(u"\U0001F600tAt") << QVariant(true) << QVariant() << QVariant()
                                         << QVariant();
        QTest::newRow("two-unit flag") << QStringLiteral(u"A\U0001F600Mt") << QVariant(false) << QVariant(true)
                                       << QVariant() << QVariant();
        // The lone high surrogate joins the following 't' into one letter whose flag is 'A'; the
        // next pair (t, G) is also unknown, so nothing is set.
        QTest::newRow("high surrogate takes the next unit")
            << (QString(QChar(0xD83D)) + QStringLiteral("tAtG")) << QVariant() << QVariant() << QVariant() << QVariant();
        // The trailing lone surrogate is an unpaired last letter and is ignored, leaving D from
        // the first pair.
        QTest::newRow("high surrogate at the end")
            << (QStringLiteral("Dt") + QChar(0xD83D)) << QVariant() << QVariant() << QVariant() << QVariant(true);
    }
    void blockSelection()
    {
        QFETCH(QString, text);
        const BlockSelection s = decodeBlockSelection(text);
        // QCOMPARE's early return leaves only the lambda, so the checks of the later letters still
        // run after one fails.
        auto check = [](const std::optional<bool> &got, const QVariant &want) {
            QCOMPARE(got.has_value(), want.isValid());
            if (want.isValid())
                QCOMPARE(*got, want.toBool());
        };
        QFETCH(QVariant, a);
        QFETCH(QVariant, m);
        QFETCH(QVariant, g);
        QFETCH(QVariant, d);
        check(s.a, a);
        check(s.m, m);
        check(s.g, g);
        check(s.d, d);
    }

    void commandReplies_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QVariant>("dim");
        QTest::addColumn<QVariant>("low");
        // NUL bytes are trimmed from the ends of the reply before it is shown or matched.
        QTest::newRow("LED_DIM=30 NUL-terminated") << QByteArray("LED_DIM=30\0", 11) << "LED_DIM=30" << QVariant("30")
                                                   << QVariant();
        QTest::newRow("LED_LOW=5") << QByteArray("\0LED_LOW=5", 10) << "LED_LOW=5" << QVariant() << QVariant("5");
        // A key is matched only when followed by '='; the bare key gives no value.
        QTest::newRow("LED_DIM without =") << QByteArray("LED_DIM") << "LED_DIM" << QVariant() << QVariant();
        QTest::newRow("LED_DIM= with nothing after") << QByteArray("LED_DIM=") << "LED_DIM=" << QVariant("LED_DIM")
                                                     << QVariant();
        // The reply is split at the first '=' only, so the value keeps any later '='.
        QTest::newRow("split once") << QByteArray("LED_DIM=a=b") << "LED_DIM=a=b" << QVariant("a=b") << QVariant();
        // Keys other than LED_DIM and LED_LOW give no LED value.
        QTest::newRow("HW_SCL") << QByteArray("HW_SCL=1\0", 9) << "HW_SCL=1" << QVariant() << QVariant();
        QTest::newRow("other") << QByteArray("OK") << "OK" << QVariant() << QVariant();
        // Only NULs at the ends are trimmed; the inner one stays in the text.
        QTest::newRow("inner NUL kept") << QByteArray("A\0B\0", 4) << QString::fromUtf8("A\0B", 3) << QVariant()
                                        << QVariant();
    }
    void commandReplies()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, reply);
        QFETCH(QVariant, dim);
        QFETCH(QVariant, low);
        const QString text = commandReplyText(value);
        QCOMPARE(text, reply);
        const auto d = ledReplyValue(text, QStringLiteral("LED_DIM"));
        QCOMPARE(d.has_value(), dim.isValid());
        if (d)
            QCOMPARE(*d, dim.toString());
        const auto l = ledReplyValue(text, QStringLiteral("LED_LOW"));
        QCOMPARE(l.has_value(), low.isValid());
        if (l)
            QCOMPARE(*l, low.toString());
    }

    void invalidUtf8BecomesReplacementCharacters()
    {
        // Invalid UTF-8 bytes become U+FFFD replacement characters and the valid bytes around them
        // are kept.
        QCOMPARE(valueText(bytes({'P', 0xFF, '1'})), QStringLiteral("P\uFFFD1"));
    }

    void fieldNormalisation()
    {
        // A missing or all-whitespace field reads as "unknown"; otherwise only surrounding
        // whitespace is removed.
        QCOMPARE(normalizedTextField(std::nullopt), QStringLiteral("unknown"));
        QCOMPARE(normalizedTextField(QStringLiteral(" \t\n ")), QStringLiteral("unknown"));
        QCOMPARE(normalizedTextField(QStringLiteral("  P 01\n")), QStringLiteral("P 01"));
        // Only the digits are kept; when none remain, the fallback is returned instead of an empty
        // string.
        QCOMPARE(digitFilter(QStringLiteral("12a34"), QStringLiteral("1")), QStringLiteral("123"));
        QCOMPARE(digitFilter(QStringLiteral("7.5 cm"), QStringLiteral("0")), QStringLiteral("75"));
        QCOMPARE(digitFilter(QStringLiteral("abc"), QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(digitFilter(std::nullopt, QStringLiteral("1")), QStringLiteral("1"));
        // Arabic-Indic digits are not the recorder's digits.
        QCOMPARE(digitFilter(QStringLiteral("\u0661\u0662"), QStringLiteral("1")), QStringLiteral("1"));
        // The clock command is the number in decimal followed by 'T'; negative values are written
        // as 0.
        QCOMPARE(clockCommandText(1797253507), QStringLiteral("1797253507T"));
        QCOMPARE(clockCommandText(-5), QStringLiteral("0T"));
    }
};

QTEST_GUILESS_MAIN(TestValuesDecoding)
#include "tst_valuesdecoding.moc"
