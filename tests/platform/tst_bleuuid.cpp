/*
 * Checks that BleUuid parses several text forms, prints one canonical upper-case form, detects
 * 16-bit short UUIDs, lays out its 16 bytes, and compares, hashes and orders by value.
 * textForms_data supplies rows that textForms parses with fromString. textForms then checks the
 * printed text and the short flag, and that the canonical text parses back to the same value. Text
 * that fromString rejects must also give the null UUID through of. The later slots build values
 * with from16 and of and check them against each other.
 */
#include "BleUuid.h"

#include <QSet>
#include <QtTest>

using qv::ble::BleUuid;

class TestBleUuid : public QObject
{
    Q_OBJECT
private slots:
    void textForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<bool>("isShort");

        // A value counts as short when it is 16-bit, or 32-bit with a zero top half, or 128-bit on
        // the Bluetooth base; it then prints as four hex digits. Row 24 has a nonzero top half, so
        // it prints in full 128-bit form.
        QTest::newRow("16-bit") << "180F" << true << "180F" << true;
        QTest::newRow("16-bit lower case") << "2a19" << true << "2A19" << true;
        QTest::newRow("0x prefix") << "0x180A" << true << "180A" << true;
        QTest::newRow("32-bit with zero top") << "0000180F" << true << "180F" << true;
        QTest::newRow("32-bit on the base") << "1234ABCD" << true << "1234ABCD-0000-1000-8000-00805F9B34FB" << false;
        QTest::newRow("16-bit in long form") << "0000180f-0000-1000-8000-00805f9b34fb" << true << "180F" << true;
        QTest::newRow("128-bit") << "59462f12-9543-9999-12c8-58b459a2712d" << true
                                 << "59462F12-9543-9999-12C8-58B459A2712D" << false;
        QTest::newRow("surrounding blanks") << "  5C3A659E-897E-45E1-B016-007107C96DF7 " << true
                                            << "5C3A659E-897E-45E1-B016-007107C96DF7" << false;
        // Rejected rows leave canonical empty; textForms returns before it would be read.
        QTest::newRow("three digits") << "18F" << false << "" << false;
        QTest::newRow("not hex") << "18G0" << false << "" << false;
        QTest::newRow("one digit short") << "59462F12-9543-9999-12C8-58B459A2712" << false << "" << false;
        QTest::newRow("dash misplaced") << "59462F1-29543-9999-12C8-58B459A2712D" << false << "" << false;
        QTest::newRow("empty") << "" << false << "" << false;
    }

    void textForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, canonical);
        QFETCH(bool, isShort);
        const auto u = BleUuid::fromString(text);
        QCOMPARE(u.has_value(), valid);
        if (!valid) {
            // of takes a C string; for any text fromString rejects, it must give the null UUID.
            QVERIFY(BleUuid::of(text.toLatin1().constData()).isNull());
            return;
        }
        QCOMPARE(u->toString(), canonical);
        QCOMPARE(u->isShort(), isShort);
        // The canonical text reads back to the same value.
        QCOMPARE(BleUuid::fromString(canonical), u);
    }

    void shortValueAndBytes()
    {
        const BleUuid battery = BleUuid::from16(0x180F);
        QCOMPARE(battery.shortValue(), std::uint16_t(0x180F));
        // The 16-bit value sits big-endian in bytes 2 and 3 of the base UUID
        // 0000xxxx-0000-1000-8000-00805F9B34FB.
        const std::array<std::uint8_t, 16> expected{0x00, 0x00, 0x18, 0x0F, 0x00, 0x00, 0x10, 0x00,
                                                    0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
        QCOMPARE(battery.bytes(), expected);
        // A 128-bit UUID off the base has no short form, so shortValue reports 0.
        QCOMPARE(BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F").shortValue(), std::uint16_t(0));
        QVERIFY(BleUuid().isNull());
        QVERIFY(!BleUuid().isShort() || BleUuid().shortValue() == 0);
    }

    void comparedByValue()
    {
        const BleUuid a = BleUuid::from16(0x2A19);
        const BleUuid b = BleUuid::of("00002A19-0000-1000-8000-00805F9B34FB");
        const BleUuid c = BleUuid::of("0x2a19");
        QCOMPARE(a, b);
        QCOMPARE(a, c);
        QVERIFY(a != BleUuid::from16(0x2A1A));
        QCOMPARE(qHash(a), qHash(b));
        // a, b and c are one value, so together with the battery UUID the set holds 2 entries.
        QSet<BleUuid> set{a, b, c, BleUuid::from16(0x180F)};
        QCOMPARE(set.size(), 2);
        // The two stream characteristics differ only in their first byte.
        QVERIFY(BleUuid::of("326B4A0E-9B21-0A9E-B649-C3646A7B894F") != BleUuid::of("336B4A0E-9B21-0A9E-B649-C3646A7B894F"));
        // The two differ in the first byte (0x32 against 0x33), and the lower first byte sorts
        // first.
        QVERIFY(BleUuid::of("326B4A0E-9B21-0A9E-B649-C3646A7B894F") < BleUuid::of("336B4A0E-9B21-0A9E-B649-C3646A7B894F"));
    }
};

QTEST_GUILESS_MAIN(TestBleUuid)
#include "tst_bleuuid.moc"
