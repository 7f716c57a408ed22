/*
 * Table-driven Qt tests for the settings rules. They cover parsing auto-stop minutes into two
 * bytes, mapping brightness percent texts to LED levels and back, and deciding which LED value
 * texts may be sent. They also cover the fixed texts of the device and debug panels, telephone
 * links, and the rate sampler that turns counter snapshots into per-second rates. Each slot ending
 * in _data fills a table; the slot of the same name without that suffix fetches each row with
 * QFETCH and checks it. initTestCase sets the default locale to C before any of them, so number
 * and data-size texts come out the same on every machine.
 */
#include "DebugRateSampler.h"
#include "SettingsRules.h"

#include <QLocale>
#include <QtTest>

using namespace qv;
using namespace qv::settingsrules;

class SettingsRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every other slot; throughputText and the expected formattedDataSize both use
    // QLocale(), so under a locale with a decimal comma or other unit words the literal
    // comparisons below would fail.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void minutesToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QByteArray>("bytes");
        // Expected bytes are the minutes as 16 bits, low byte first: 1440 is 0x05A0, so A0 comes
        // before 05.
        QTest::newRow("90") << "90" << true << 90 << QByteArray::fromHex("5A00");
        QTest::newRow("1440") << "1440" << true << 1440 << QByteArray::fromHex("A005");
        QTest::newRow("0") << "0" << true << 0 << QByteArray::fromHex("0000");
        QTest::newRow("65535") << "65535" << true << 65535 << QByteArray::fromHex("FFFF");
        // The rows from here pin the edges. One leading plus is allowed and -0 or -000 count as
        // zero. Any negative value, blank, fraction, second sign, lone sign, non-ASCII digit or
        // value above 65535 must not parse.
        QTest::newRow("plus sign") << "+5" << true << 5 << QByteArray::fromHex("0500");
        QTest::newRow("minus zero") << "-0" << true << 0 << QByteArray::fromHex("0000");
        QTest::newRow("minus zeros") << "-000" << true << 0 << QByteArray::fromHex("0000");
        QTest::newRow("leading zeros") << "0090" << true << 90 << QByteArray::fromHex("5A00");
        QTest::newRow("minus five") << "-5" << false << 0 << QByteArray();
        QTest::newRow("leading blank") << " 90" << false << 0 << QByteArray();
        QTest::newRow("trailing blank") << "90 " << false << 0 << QByteArray();
        QTest::newRow("too large") << "70000" << false << 0 << QByteArray();
        QTest::newRow("65536") << "65536" << false << 0 << QByteArray();
        QTest::newRow("very long") << "99999999999999999999999" << false << 0 << QByteArray();
        QTest::newRow("letters") << "abc" << false << 0 << QByteArray();
        QTest::newRow("empty") << "" << false << 0 << QByteArray();
        QTest::newRow("sign alone") << "+" << false << 0 << QByteArray();
        QTest::newRow("two signs") << "+-5" << false << 0 << QByteArray();
        // Arabic-Indic nine and zero are digits in Unicode terms but must be refused, so only
        // ASCII digits count.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0669\u0660") << false << 0 << QByteArray();
        QTest::newRow("decimal") << "1.5" << false << 0 << QByteArray();
    }
    void minutesToBytes()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(int, minutes);
        QFETCH(QByteArray, bytes);
        const std::optional<std::uint16_t> parsed = parseAutoStopMinutes(text);
        QCOMPARE(parsed.has_value(), parses);
        // Only a parsed value reaches autoStopBytes; for failing rows the check is just that the
        // optional is empty.
        if (parses) {
            QCOMPARE(int(*parsed), minutes);
            QCOMPARE(autoStopBytes(*parsed), bytes);
        }
    }

    void brightnessMapping_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("level");
        // Only the four exact texts 0, 20, 50 and 100 name a level; any other text, even 050 for
        // 50 or 50 with a blank, falls back to None.
        QTest::newRow("0") << "0" << "None";
        QTest::newRow("20") << "20" << "Low";
        QTest::newRow("50") << "50" << "Medium";
        QTest::newRow("100") << "100" << "High";
        QTest::newRow("30 is no level") << "30" << "None";
        QTest::newRow("050 is not 50") << "050" << "None";
        QTest::newRow("blank after") << "50 " << "None";
        QTest::newRow("empty") << "" << "None";
    }
    void brightnessMapping()
    {
        QFETCH(QString, percent);
        QFETCH(QString, level);
        QCOMPARE(rawValue(brightnessFromPercent(percent)), level);
    }

    void everyLevelRoundTrips()
    {
        QStringList raws;
        // The loop checks both round trips for each level, through the percent text and through
        // the raw value, and the list comparison after it fixes the order of allBrightnessLevels.
        for (LEDBrightness level : allBrightnessLevels) {
            raws << rawValue(level);
            QCOMPARE(brightnessFromPercent(percentText(level)), level);
            QCOMPARE(brightnessFromRawValue(rawValue(level)), std::optional<LEDBrightness>(level));
        }
        QCOMPARE(raws, QStringList({"None", "Low", "Medium", "High"}));
        // Raw values are matched case by case, so a lower-case name gives no level.
        QVERIFY(!brightnessFromRawValue(QStringLiteral("high")));
    }

    void ledValueChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dimSendable");
        QTest::addColumn<bool>("lowSendable");
        // Each text is checked against two limits. With MaxLedDimSeconds, 65535 passes and 65536
        // fails. With MaxLedPercent, 100 passes and 101 fails.
        QTest::newRow("0") << "0" << true << true;
        QTest::newRow("30") << "30" << true << true;
        QTest::newRow("100") << "100" << true << true;
        QTest::newRow("101") << "101" << true << false;
        QTest::newRow("65535") << "65535" << true << false;
        QTest::newRow("65536") << "65536" << false << false;
        QTest::newRow("long digits") << "123456789012345678901234567890" << false << false;
        // Texts holding a semicolon or an exclamation mark are refused, as are signs, blanks,
        // empty text and non-ASCII digits.
        QTest::newRow("second command") << "5;!s" << false << false;
        QTest::newRow("frame start") << "!5" << false << false;
        QTest::newRow("semicolon") << "5;" << false << false;
        QTest::newRow("letters") << "abc" << false << false;
        QTest::newRow("leading blank") << " 5" << false << false;
        QTest::newRow("inner blank") << "1 0" << false << false;
        QTest::newRow("sign") << "+5" << false << false;
        QTest::newRow("negative") << "-5" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("fullwidth digit") << QString::fromUtf8("\uFF15") << false << false;
    }
    void ledValueChecks()
    {
        QFETCH(QString, text);
        QFETCH(bool, dimSendable);
        QFETCH(bool, lowSendable);
        QCOMPARE(isSendableLedValue(text, MaxLedDimSeconds), dimSendable);
        QCOMPARE(isSendableLedValue(text, MaxLedPercent), lowSendable);
    }

    void headerAndInfoTexts()
    {
        // A missing name gives a fallback text, while a present name is shown unchanged, even the
        // literal none.
        QCOMPARE(headerDeviceName(std::nullopt), QStringLiteral("Device connection lost"));
        QCOMPARE(headerDeviceName(QStringLiteral("none")), QStringLiteral("none")); // the service's own placeholder
        QCOMPARE(headerDeviceName(QStringLiteral("Kalo 12")), QStringLiteral("Kalo 12"));
        QCOMPARE(infoDeviceName(std::nullopt), QStringLiteral("Not connected"));
        QCOMPARE(infoDeviceName(QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(studyText(QString()), QStringLiteral("N/A"));
        QCOMPARE(studyText(QStringLiteral("Sleep 2")), QStringLiteral("Sleep 2"));
        // The version and build are joined with b: 2.1 and 17 give 2.1b17.
        QCOMPARE(appVersionText(QStringLiteral("2.1"), QStringLiteral("17")), QStringLiteral("2.1b17"));
        // An absent number shows as 0, the same as a real zero.
        QCOMPARE(optionalNumberText(std::nullopt), QStringLiteral("0"));
        QCOMPARE(optionalNumberText(std::uint16_t(42)), QStringLiteral("42"));
        QCOMPARE(roleBadge(true), QStringLiteral("Study leader"));
        QCOMPARE(roleBadge(false), QStringLiteral("Participant"));
        QCOMPARE(roleTitle(true), QStringLiteral("Study Leader"));
        QCOMPARE(roleTitle(false), QStringLiteral("Study Participant"));
    }

    void debugTexts()
    {
        const QStringList titles{connectionTitle(ConnectionStatus::connected), connectionTitle(ConnectionStatus::disconnected),
                                 connectionTitle(ConnectionStatus::scanning), connectionTitle(ConnectionStatus::connecting),
                                 connectionTitle(ConnectionStatus::error)};
        QCOMPARE(titles, QStringList({"Connected", "Disconnected", "Scanning", "Connecting", "Error"}));
        // RSSI is cut toward zero rather than rounded: -58.7 shows as -58.
        QCOMPARE(rssiText(100), QStringLiteral("100 dBm"));
        QCOMPARE(rssiText(-58.7), QStringLiteral("-58 dBm"));
        // Rate and lag round to one decimal: 3.96 gives 4.0 Hz and 12.345 gives 12.3 ms.
        QCOMPARE(rateText(40.0), QStringLiteral("40.0 Hz"));
        QCOMPARE(rateText(0.0), QStringLiteral("0.0 Hz"));
        QCOMPARE(rateText(3.96), QStringLiteral("4.0 Hz"));
        QCOMPARE(lagText(12.345), QStringLiteral("12.3 ms"));
    }

    void throughputCutsToWholeBytes()
    {
        // 2048.7 bytes a second is 2048 bytes: two traditional kilobytes.
        QCOMPARE(throughputText(2048.7), QLocale().formattedDataSize(2048, 2, QLocale::DataSizeTraditionalFormat)
                                             + QStringLiteral("/s"));
        // Pins the literal text too, so the C locale's traditional format must give two decimals
        // and kB.
        QCOMPARE(throughputText(2048.7), QStringLiteral("2.00 kB/s"));
        QCOMPARE(throughputText(0), QStringLiteral("0 bytes/s"));
        // 1023.9 is cut to 1023, which is under one traditional kilobyte, so it shows in bytes
        // rather than as 1.00 kB.
        QCOMPARE(throughputText(1023.9), QStringLiteral("1023 bytes/s"));
    }

    void telephoneLinks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("link"); // empty: no link
        // Only spaces, tabs and no-break spaces are dropped. A plus is allowed only as the first
        // character. Any other character, dashes included, gives no link.
        QTest::newRow("international with blanks") << "+41 44 555 12 34" << "tel:+41445551234";
        QTest::newRow("digits") << "0445551234" << "tel:0445551234";
        QTest::newRow("tab and no-break space") << QString::fromUtf8("044\t555\u00A01234") << "tel:0445551234";
        QTest::newRow("dashes") << "044-555-1234" << "";
        QTest::newRow("plus inside") << "44+5551234" << "";
        QTest::newRow("letters") << "call us" << "";
        QTest::newRow("scheme inside") << "123?body=x" << "";
        // A lone plus and an empty text give no link, just like text with letters.
        QTest::newRow("plus alone") << "+" << "";
        QTest::newRow("empty") << "" << "";
    }
    void telephoneLinks()
    {
        QFETCH(QString, number);
        QFETCH(QString, link);
        const std::optional<QString> made = telephoneLink(number);
        QCOMPARE(made.value_or(QString()), link);
    }

    void sampler_data()
    {
        QTest::addColumn<double>("dt");
        QTest::addColumn<int>("newNotifications");
        QTest::addColumn<bool>("sampled");
        QTest::addColumn<double>("hz");
        // The stream rate is new notifications over the time passed: 5 in 1.25 s is 4.0 Hz.
        QTest::newRow("40 in 1.0 s") << 1.0 << 40 << true << 40.0;
        QTest::newRow("5 in 1.25 s") << 1.25 << 5 << true << 4.0;
        // A zero or negative time step is refused and leaves every rate at zero.
        QTest::newRow("no time passed") << 0.0 << 5 << false << 0.0;
        QTest::newRow("time went back") << -0.5 << 5 << false << 0.0;
    }
    void sampler()
    {
        QFETCH(double, dt);
        QFETCH(int, newNotifications);
        QFETCH(bool, sampled);
        QFETCH(double, hz);
        DebugRateSampler sampler;
        // Counters start above zero, so rates must come from differences, not totals; between the
        // two snapshots only notifications and bytes change.
        const DebugRateSampler::Counters start{100, 10, 20, 30, 4000};
        sampler.reset(50.0, start);
        DebugRateSampler::Counters later = start;
        later.notifications += std::uint64_t(newNotifications);
        later.bytes += 2048;
        QCOMPARE(sampler.sample(50.0 + dt, later), sampled);
        QCOMPARE(sampler.rates().streamHz, hz);
        // The legacy counter did not move, so its rate stays zero even on a taken sample.
        QCOMPARE(sampler.rates().legacyHz, 0.0);
        // The byte rate is the 2048 added bytes over the time passed: over 1.25 s that is 1638.4
        // bytes a second.
        QCOMPARE(sampler.rates().bytesPerSecond, sampled ? 2048.0 / dt : 0.0);
        if (!sampled) {
            // A skipped tick keeps the old sample: the next one measures from it.
            QVERIFY(sampler.sample(52.0, later));
            // From 50.0 to 52.0 is 2 s, so 5 notifications give 2.5 Hz.
            QCOMPARE(sampler.rates().streamHz, newNotifications / 2.0);
        }
    }

    void samplerMeasuresEachPairFromTheLastSample()
    {
        DebugRateSampler sampler;
        sampler.reset(0.0, {});
        // The second sample measures from the first, not from the reset. Between 1.0 and 2.0 the
        // counters rise by 20, 1, 0, 2 and 0. That gives 20, 1, 0 and 2 Hz and no bytes.
        QVERIFY(sampler.sample(1.0, {10, 2, 4, 6, 100}));
        QVERIFY(sampler.sample(2.0, {30, 3, 4, 8, 100}));
        QCOMPARE(sampler.rates().streamHz, 20.0);
        QCOMPARE(sampler.rates().legacyHz, 1.0);
        QCOMPARE(sampler.rates().rawHz, 0.0);
        QCOMPARE(sampler.rates().metricsHz, 2.0);
        QCOMPARE(sampler.rates().bytesPerSecond, 0.0);
        // reset sets a new baseline and also clears the rates back to zero.
        sampler.reset(2.0, {30, 3, 4, 8, 100});
        QCOMPARE(sampler.rates().streamHz, 0.0);
    }
};

// Runs the slots under a core application without any GUI.
QTEST_GUILESS_MAIN(SettingsRulesTest)
#include "tst_settingsrules.moc"
