/*
 * Data-driven Qt Test cases that fix the exact output of the recording screen's display and gating
 * rules: battery and storage labels, connection and badge texts, action buttons, required-field
 * checks, field text round trips, session number cleanup, and the device status rows. Each
 * `X_data` slot declares typed columns and rows. QtTest then runs the matching `X` slot once per
 * row, and `QFETCH` reads each value back by column name and type. No state is shared between
 * slots; each builds its own `ParticipantFields` or inputs, so the tests can run in any order.
 */
#include "DeviceStatusRules.h"
#include "RecordInfoRules.h"

#include <QtTest>

#include <limits>

using namespace qv;
using namespace qv::recordinfo;

using OptInt = std::optional<std::int64_t>;
// Registering the optional types lets `QTest::addColumn` and `QFETCH` carry them through
// `QVariant`. An empty optional models a value the device has not reported.
Q_DECLARE_METATYPE(OptInt)
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)

class TestRecordInfoRules : public QObject
{
    Q_OBJECT
private slots:
    // The rows probe each boundary from both sides: 10/11 for the low flag, and 15/16, 40/41,
    // 60/61 and 80/81 for the symbol steps. Readings outside 0..100 (200, -1, 101) all give "--"
    // with the full symbol and are never low.
    void battery_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("eda");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("low");
        QTest::newRow("not read yet") << 200 << false << "--" << "battery.100" << false;
        QTest::newRow("not read yet, EDA") << 200 << true << "N/A (EDA)" << "battery.100" << false;
        QTest::newRow("negative") << -1 << false << "--" << "battery.100" << false;
        QTest::newRow("above 100") << 101 << false << "--" << "battery.100" << false;
        // The low flag holds only up to 10 inclusive, while the empty symbol `battery.0` covers 0
        // through 15, so 11 to 15 shows an empty battery without being low.
        QTest::newRow("empty") << 0 << false << "0%" << "battery.0" << true;
        QTest::newRow("10") << 10 << false << "10%" << "battery.0" << true;
        QTest::newRow("11") << 11 << false << "11%" << "battery.0" << false;
        QTest::newRow("15") << 15 << false << "15%" << "battery.0" << false;
        QTest::newRow("16") << 16 << false << "16%" << "battery.25" << false;
        QTest::newRow("40") << 40 << false << "40%" << "battery.25" << false;
        QTest::newRow("41") << 41 << false << "41%" << "battery.50" << false;
        QTest::newRow("60") << 60 << false << "60%" << "battery.50" << false;
        QTest::newRow("61") << 61 << false << "61%" << "battery.75" << false;
        QTest::newRow("80") << 80 << false << "80%" << "battery.75" << false;
        QTest::newRow("81") << 81 << false << "81%" << "battery.100" << false;
        QTest::newRow("100") << 100 << false << "100%" << "battery.100" << false;
        // An EDA device still shows a real reading.
        QTest::newRow("EDA with a reading") << 55 << true << "55%" << "battery.50" << false;
    }
    // The whole `Label` is compared at once. The braced `Label` sits in extra parentheses because
    // its commas would otherwise split the macro arguments.
    void battery()
    {
        QFETCH(int, percent);
        QFETCH(bool, eda);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(bool, low);
        QCOMPARE(batteryLabel(percent, eda), (Label{text, symbol, low}));
    }

    // The text appears to round up: 105 of 1000 is 10.5% and shows "11%", yet it is still low. 110
    // of 1000 is exactly 11% and is not low, so the low flag uses the exact ratio rather than the
    // shown text. Free space above size is capped at "100%". A zero or absent size, or an absent
    // or negative free value, gives "--" and is never low. EDA is never low, even at 5 of 1000.
    void storage_data()
    {
        QTest::addColumn<OptInt>("size");
        QTest::addColumn<OptInt>("free");
        QTest::addColumn<bool>("eda");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("low");
        QTest::newRow("105 of 1000") << OptInt(1000) << OptInt(105) << false << "11%" << true;
        QTest::newRow("110 of 1000") << OptInt(1000) << OptInt(110) << false << "11%" << false;
        QTest::newRow("free above size") << OptInt(1000) << OptInt(1500) << false << "100%" << false;
        QTest::newRow("size 0") << OptInt(0) << OptInt(0) << false << "--" << false;
        QTest::newRow("size absent") << OptInt() << OptInt(5) << false << "--" << false;
        QTest::newRow("free absent") << OptInt(1000) << OptInt() << false << "--" << false;
        QTest::newRow("free negative") << OptInt(1000) << OptInt(-3) << false << "--" << false;
        QTest::newRow("card full") << OptInt(1000) << OptInt(0) << false << "0%" << true;
        QTest::newRow("EDA") << OptInt(1000) << OptInt(5) << true << "N/A (EDA)" << false;
        // diskFree × 100 does not fit in 64 bits: unknown, so not low, and the check passes.
        QTest::newRow("free too large") << OptInt(std::numeric_limits<std::int64_t>::max())
                                        << OptInt(std::numeric_limits<std::int64_t>::max() / 10) << false << "10%"
                                        << false;
    }
    // Each row also checks that `isStorageLow` agrees with the label's low flag, and that the
    // symbol is always "sdcard" whatever the input.
    void storage()
    {
        QFETCH(OptInt, size);
        QFETCH(OptInt, free);
        QFETCH(bool, eda);
        QFETCH(QString, text);
        QFETCH(bool, low);
        const Label label = storageLabel(size, free, eda);
        QCOMPARE(label.text, text);
        QCOMPARE(label.symbol, QStringLiteral("sdcard"));
        QCOMPARE(label.low, low);
        QCOMPARE(isStorageLow(size, free, eda), low);
    }

    // With an unknown transport the profile decides the text. When both are unknown, the text
    // falls back to "Detecting profile...".
    void connectionLine_data()
    {
        QTest::addColumn<DeviceTransport>("transport");
        QTest::addColumn<DeviceProfile>("profile");
        QTest::addColumn<QString>("text");
        // The transport is asked first.
        QTest::newRow("legacy with an EDA profile") << DeviceTransport::legacyQor << DeviceProfile::edaVorn
                                                    << "Connected to a Kalo device...";
        QTest::newRow("Kalo profile") << DeviceTransport::unknown << DeviceProfile::kalo << "Connected to a Kalo device...";
        QTest::newRow("QOR7") << DeviceTransport::qor7Stream << DeviceProfile::unknown
                              << "Connected to an EDA Vorn device...";
        QTest::newRow("EDA profile") << DeviceTransport::unknown << DeviceProfile::edaVorn
                                     << "Connected to an EDA Vorn device...";
        QTest::newRow("unknown") << DeviceTransport::unknown << DeviceProfile::unknown << "Detecting profile...";
    }
    void connectionLine()
    {
        QFETCH(DeviceTransport, transport);
        QFETCH(DeviceProfile, profile);
        QFETCH(QString, text);
        QCOMPARE(connectionLabelText(transport, profile), text);
    }

    // `metadataKey` uses the first present of its two texts (or "none") and appends both flags as
    // "true"/"false", joined by hyphens. `powerOffCommand` sends "s" only for `qor7Stream`; every
    // other transport shown, including `unknown`, gets "Q". For `profileBadge`, a false first flag
    // gives the loading text, and a true first flag lets the second flag choose between Kalo and
    // EDA Vorn.
    void badgeAndKeys()
    {
        QCOMPARE(profileBadgeText(profileBadge(false, true)), QStringLiteral("Loading profile..."));
        QCOMPARE(profileBadgeText(profileBadge(true, false)), QStringLiteral("EDA Vorn"));
        QCOMPARE(profileBadgeText(profileBadge(true, true)), QStringLiteral("Kalo"));
        QCOMPARE(metadataKey(QStringLiteral("ID-1"), QStringLiteral("V2"), true, false), QStringLiteral("ID-1-true-false"));
        QCOMPARE(metadataKey(std::nullopt, QStringLiteral("V2"), false, true), QStringLiteral("V2-false-true"));
        QCOMPARE(metadataKey(std::nullopt, std::nullopt, false, false), QStringLiteral("none-false-false"));
        QCOMPARE(powerOffCommand(DeviceTransport::qor7Stream), QStringLiteral("s"));
        QCOMPARE(powerOffCommand(DeviceTransport::legacyQor), QStringLiteral("Q"));
        QCOMPARE(powerOffCommand(DeviceTransport::unknown), QStringLiteral("Q"));
    }

    // Live data is offered only while recording as a non-participant on a non-phone device. Switch
    // off appears only when not recording. Disconnect must be present in every row.
    void actionButtonTable_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("participant");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("liveData");
        QTest::addColumn<bool>("switchOff");
        QTest::newRow("recording, participant") << true << true << false << false << false;
        QTest::newRow("recording, leader, tablet") << true << false << false << true << false;
        QTest::newRow("recording, leader, phone") << true << false << true << false << false;
        QTest::newRow("idle, participant, phone") << false << true << true << false << true;
        QTest::newRow("idle, leader, tablet") << false << false << false << false << true;
    }
    void actionButtonTable()
    {
        QFETCH(bool, recording);
        QFETCH(bool, participant);
        QFETCH(bool, phone);
        QFETCH(bool, liveData);
        QFETCH(bool, switchOff);
        const ActionButtons buttons = actionButtons(recording, participant, phone);
        QCOMPARE(buttons.showLiveData, liveData);
        QCOMPARE(buttons.switchOff, switchOff);
        QVERIFY(buttons.disconnect);
    }

    // After trimming (line breaks included), an absent, empty or all-blank value counts as
    // missing. So does the whole word "unknown" in any letter case. A value that merely starts
    // with the word, such as "unknown2", is kept.
    void blankOrUnknown_data()
    {
        QTest::addColumn<OptText>("value");
        QTest::addColumn<bool>("missing");
        QTest::newRow("absent") << OptText() << true;
        QTest::newRow("empty") << OptText(QString()) << true;
        QTest::newRow("blanks and a line break") << OptText(" \n\t ") << true;
        QTest::newRow("unknown") << OptText("unknown") << true;
        QTest::newRow("UNKNOWN with blanks") << OptText("  UNKNOWN \n") << true;
        QTest::newRow("begins with the word") << OptText("unknown2") << false;
        QTest::newRow("a value") << OptText("P01") << false;
    }
    void blankOrUnknown()
    {
        QFETCH(OptText, value);
        QFETCH(bool, missing);
        QCOMPARE(isBlankOrUnknown(value), missing);
    }

    // The rows fix the priority: missing fields first, then low battery, then low storage, else
    // pass. For example, battery 10 with 5 of 1000 free reports only the battery. Storage turns
    // low between 110 and 109 free of 1000. An unread battery (200), a zero size, unknown free
    // space and a free value whose ×100 overflows all pass.
    void checkOrder_data()
    {
        QTest::addColumn<bool>("fieldsFilled");
        QTest::addColumn<int>("battery");
        QTest::addColumn<OptInt>("size");
        QTest::addColumn<OptInt>("free");
        QTest::addColumn<int>("check");
        // The expected check is stored as `int`, so the `StartCheck` enum needs no metatype
        // registration to be a column.
        const int pass = int(StartCheck::pass), missing = int(StartCheck::missingFields),
                  battery = int(StartCheck::lowBattery), storage = int(StartCheck::lowStorage);
        QTest::newRow("missing and low battery: missing only") << false << 5 << OptInt(1000) << OptInt(5) << missing;
        QTest::newRow("battery and storage: battery only") << true << 10 << OptInt(1000) << OptInt(5) << battery;
        QTest::newRow("battery 11 passes") << true << 11 << OptInt(1000) << OptInt(500) << pass;
        QTest::newRow("battery not read passes") << true << 200 << OptInt(1000) << OptInt(500) << pass;
        QTest::newRow("free 109 of 1000 is low") << true << 80 << OptInt(1000) << OptInt(109) << storage;
        QTest::newRow("free 110 of 1000 passes") << true << 80 << OptInt(1000) << OptInt(110) << pass;
        QTest::newRow("size 0 passes") << true << 80 << OptInt(0) << OptInt(0) << pass;
        QTest::newRow("unknown free passes") << true << 80 << OptInt(1000) << OptInt() << pass;
        QTest::newRow("overflowing free passes")
            << true << 80 << OptInt(1000) << OptInt(std::numeric_limits<std::int64_t>::max()) << pass;
    }
    void checkOrder()
    {
        QFETCH(bool, fieldsFilled);
        QFETCH(int, battery);
        QFETCH(OptInt, size);
        QFETCH(OptInt, free);
        QFETCH(int, check);
        // Marking the device as Kalo makes the three fields required. `studyId` stays unset, which
        // passes because `supportsStudyInfo` is false by default (as `requiredFields` shows).
        ParticipantFields f;
        f.isKaloDevice = true;
        if (fieldsFilled) {
            f.ppId = QStringLiteral("P1");
            f.sessionNr = QStringLiteral("1");
            f.electrodeDistance = QStringLiteral("80");
        }
        QCOMPARE(int(firstFailedCheck(f, battery, size, free)), check);
    }

    // The rules build up one step at a time on the same object. Non-Kalo devices need nothing.
    // Kalo devices need participant ID, session number and electrode distance. Study support adds
    // the study ID. A padded "Unknown" counts as missing, the same as `isBlankOrUnknown`.
    void requiredFields()
    {
        ParticipantFields f;
        f.isKaloDevice = false;
        QVERIFY(!hasMissingRequiredFields(f)); // nothing is required on other devices
        f.isKaloDevice = true;
        QVERIFY(hasMissingRequiredFields(f));
        f.ppId = QStringLiteral("P1");
        f.sessionNr = QStringLiteral("2");
        f.electrodeDistance = QStringLiteral("80");
        QVERIFY(!hasMissingRequiredFields(f));
        f.supportsStudyInfo = true;
        QVERIFY(hasMissingRequiredFields(f)); // the study ID alone
        f.studyId = QStringLiteral("S");
        QVERIFY(!hasMissingRequiredFields(f));
        f.ppId = QStringLiteral(" Unknown ");
        QVERIFY(hasMissingRequiredFields(f));
    }

    void previousValues()
    {
        ParticipantFields f;
        f.isKaloDevice = true;
        QVERIFY(!hasPreviousRecordingValues(f));
        f.lastStudyId = QStringLiteral("S");
        QVERIFY(!hasPreviousRecordingValues(f)); // study counts only with study information
        f.supportsStudyInfo = true;
        QVERIFY(hasPreviousRecordingValues(f));
        // The object is reset so the study flag and `lastStudyId` set above cannot make the next
        // check pass on their own.
        f = {};
        f.isKaloDevice = true;
        f.lastElectrodeDistance = QString(); // present counts, whatever it holds
        QVERIFY(hasPreviousRecordingValues(f));
        f.isKaloDevice = false;
        QVERIFY(!hasPreviousRecordingValues(f));
    }

    // The first flag selects the wording that points to the previous recording's values. The
    // second flag adds "Study ID" and moves the "and" to the last item of the list.
    void missingMessages()
    {
        QCOMPARE(missingFieldsMessage(true, true),
                 QStringLiteral("Participant ID, Session Number, Electrode Distance, and Study ID are required. You can use "
                                "values from your previous recording or fill them in manually."));
        QCOMPARE(missingFieldsMessage(true, false),
                 QStringLiteral("Participant ID, Session Number, and Electrode Distance are required. You can use values "
                                "from your previous recording or fill them in manually."));
        QCOMPARE(missingFieldsMessage(false, true),
                 QStringLiteral("Please fill in Participant ID, Session Number, Electrode Distance, and Study ID before "
                                "starting the recording."));
        QCOMPARE(missingFieldsMessage(false, false),
                 QStringLiteral("Please fill in Participant ID, Session Number, and Electrode Distance before starting the "
                                "recording."));
    }

    // Both shown cases with the first flag set give stop wording and stay enabled. With it clear,
    // (false, false, true) gives "Starting the recording..." and (false, true, false) gives "Start
    // recording", the only disabled case here.
    void buttonLabel()
    {
        QCOMPARE(startStopLabel(true, true, false), (StartStopLabel{"Stopping the recording...", true}));
        QCOMPARE(startStopLabel(true, false, true), (StartStopLabel{"Stop recording", true}));
        QCOMPARE(startStopLabel(false, false, true), (StartStopLabel{"Starting the recording...", true}));
        QCOMPARE(startStopLabel(false, true, false), (StartStopLabel{"Start recording", false}));
    }

    // Only absence and the trimmed word "unknown" map to an empty field. Unlike
    // `isBlankOrUnknown`, all-blank text is shown as is, and no value is trimmed for display.
    void fieldText_data()
    {
        QTest::addColumn<OptText>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << OptText() << "";
        QTest::newRow("Unknown with blanks") << OptText(" Unknown ") << "";
        QTest::newRow("begins with the word") << OptText("unknown participant") << "unknown participant";
        QTest::newRow("blanks are shown") << OptText("   ") << "   ";
        QTest::newRow("untrimmed") << OptText(" P1 ") << " P1 ";
    }
    void fieldText()
    {
        QFETCH(OptText, stored);
        QFETCH(QString, shown);
        QCOMPARE(recordingFieldText(stored), shown);
    }

    // An empty text is stored as absent. Any other text is stored untrimmed, padding included.
    void fieldWrite()
    {
        QVERIFY(!fieldFromText(QString()));
        QCOMPARE(fieldFromText(QStringLiteral(" a ")), std::optional<QString>(QStringLiteral(" a ")));
    }

    // Only ASCII digits survive, in order, with leading zeros kept. Input with no digit gives a
    // present but empty string. The trimmed word "unknown" gives an absent value instead.
    void sessionSanitiser_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<OptText>("result");
        QTest::newRow("12a34") << "12a34" << OptText("123");
        QTest::newRow("007") << "007" << OptText("007");
        QTest::newRow("no digit") << "abc" << OptText(QString());
        QTest::newRow("unknown with blanks") << "  unknown " << OptText();
        // Arabic-Indic and full-width digits are not ASCII digits.
        QTest::newRow("other scripts") << QString::fromUtf8("\u0661\u0662 4\uFF15") << OptText("4");
        // The emoji takes two UTF-16 code units in the `QString`. Neither is a digit, so both are
        // dropped and the digits on either side join as "12".
        QTest::newRow("emoji between") << QString::fromUtf8("1\U0001F600" "2") << OptText("12");
    }
    void sessionSanitiser()
    {
        QFETCH(QString, input);
        QFETCH(OptText, result);
        QCOMPARE(sanitizedSessionNumber(input), result);
    }

    // With the first flag clear, the content is still detecting. Once it is set, the second flag
    // chooses between the fields and the unavailable notice.
    void content()
    {
        QCOMPARE(fieldsContent(false, true), FieldsContent::detecting);
        QCOMPARE(fieldsContent(true, false), FieldsContent::unavailable);
        QCOMPARE(fieldsContent(true, true), FieldsContent::fields);
    }

    // ---- Device status rows ----

    void statusBattery_data()
    {
        // The third argument passed is 4, and every hour estimate here equals the percent divided
        // by 4, truncated: 3 gives 0h, 11 gives 2h, 83 gives 20h. The tint is red up to 20, orange
        // from 21 to 40, and green from 41. The low flag holds up to 11, one step higher than the
        // recording label's 10. An EDA device hides the text and uses gray, but the low flag still
        // follows the figure, as 5 shows.
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("eda");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<bool>("low");
        QTest::newRow("not read") << 200 << false << "Checking..." << "gray" << false;
        QTest::newRow("negative") << -4 << false << "Checking..." << "gray" << false;
        QTest::newRow("3") << 3 << false << QString::fromUtf8("3%  •  est. 0h left") << "red" << true;
        QTest::newRow("11") << 11 << false << QString::fromUtf8("11%  •  est. 2h left") << "red" << true;
        QTest::newRow("12") << 12 << false << QString::fromUtf8("12%  •  est. 3h left") << "red" << false;
        QTest::newRow("20") << 20 << false << QString::fromUtf8("20%  •  est. 5h left") << "red" << false;
        QTest::newRow("21") << 21 << false << QString::fromUtf8("21%  •  est. 5h left") << "orange" << false;
        QTest::newRow("40") << 40 << false << QString::fromUtf8("40%  •  est. 10h left") << "orange" << false;
        QTest::newRow("41") << 41 << false << QString::fromUtf8("41%  •  est. 10h left") << "green" << false;
        QTest::newRow("83") << 83 << false << QString::fromUtf8("83%  •  est. 20h left") << "green" << false;
        QTest::newRow("100") << 100 << false << QString::fromUtf8("100%  •  est. 25h left") << "green" << false;
        QTest::newRow("EDA") << 50 << true << "Not available on EDA Vorn" << "gray" << false;
        QTest::newRow("EDA, low figure") << 5 << true << "Not available on EDA Vorn" << "gray" << true;
    }
    void statusBattery()
    {
        QFETCH(int, percent);
        QFETCH(bool, eda);
        QFETCH(QString, value);
        QFETCH(QString, tint);
        QFETCH(bool, low);
        QCOMPARE(devicestatus::batteryRow(percent, eda, 4), (devicestatus::Row{value, tint, low}));
    }

    // The percent rounds up (99 of 1000 shows "10%", 101 shows "11%") and is capped at 100%. The
    // hours, with 205 as the last input, equal raw free divided by 205, truncated, even above
    // size: 4000 / 205 gives 19h, and 6000 / 205 gives 29h. Low holds below 100 of 1000 and when
    // full. The tint is red at 10% and orange at 11%. When the allow flag is clear and data is
    // missing, the row shows "Checking..." rather than an error.
    void statusStorage_data()
    {
        QTest::addColumn<bool>("eda");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<bool>("memory");
        QTest::addColumn<OptInt>("size");
        QTest::addColumn<OptInt>("free");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<bool>("low");
        QTest::newRow("full") << false << true << true << OptInt(1000) << OptInt(0) << "SD card is full" << "red" << true;
        QTest::newRow("100 of 1000") << false << true << true << OptInt(1000) << OptInt(100)
                                     << QString::fromUtf8("10% • est. 0h left") << "red" << false;
        QTest::newRow("101 of 1000") << false << true << true << OptInt(1000) << OptInt(101)
                                     << QString::fromUtf8("11% • est. 0h left") << "orange" << false;
        QTest::newRow("99 of 1000") << false << true << true << OptInt(1000) << OptInt(99)
                                    << QString::fromUtf8("10% • est. 0h left") << "red" << true;
        QTest::newRow("6000 of 15000") << false << true << true << OptInt(15000) << OptInt(6000)
                                       << QString::fromUtf8("40% • est. 29h left") << "green" << false;
        QTest::newRow("free above size") << false << true << true << OptInt(1000) << OptInt(4000)
                                         << QString::fromUtf8("100% • est. 19h left") << "green" << false;
        QTest::newRow("no data, holding") << false << false << false << OptInt(0) << OptInt(0) << "Checking..."
                                          << "gray" << false;
        QTest::newRow("no data") << false << true << false << OptInt(0) << OptInt(0) << "Card data unavailable" << "red"
                                 << false;
        QTest::newRow("no card") << false << true << true << OptInt(0) << OptInt(0) << "No SD card detected" << "red"
                                 << false;
        QTest::newRow("read error") << false << true << true << OptInt(1000) << OptInt(-1) << "Card read error" << "red"
                                    << false;
        QTest::newRow("read error, holding") << false << false << true << OptInt(1000) << OptInt() << "Checking..."
                                             << "gray" << false;
        QTest::newRow("EDA") << true << true << true << OptInt(1000) << OptInt(0)
                             << "Not exposed on EDA Vorn firmware yet" << "gray" << false;
    }
    void statusStorage()
    {
        QFETCH(bool, eda);
        QFETCH(bool, allow);
        QFETCH(bool, memory);
        QFETCH(OptInt, size);
        QFETCH(OptInt, free);
        QFETCH(QString, value);
        QFETCH(QString, tint);
        QFETCH(bool, low);
        // The aggregate fields are filled in declaration order. The final 205 is the divisor that
        // the hour estimates above were traced with.
        devicestatus::StorageInput in{eda, allow, memory, size, free, 205};
        QCOMPARE(devicestatus::storageRow(in), (devicestatus::Row{value, tint, low}));
    }

    // `profileText` joins the profile and transport names with " • ". In the `linkText` cases,
    // -67.6 shows as "-67", so the value is truncated toward zero. EDA hides the reading only when
    // the second flag is clear, and a reading of 100 with both flags clear shows "Waiting...".
    void statusProfileAndLink()
    {
        using namespace devicestatus;
        QCOMPARE(profileText(DeviceProfile::kalo, DeviceTransport::legacyQor), QString::fromUtf8("Kalo • Legacy QOR"));
        QCOMPARE(profileText(DeviceProfile::edaVorn, DeviceTransport::qor7Stream), QString::fromUtf8("EDA Vorn • QOR7 Stream"));
        QCOMPARE(profileText(DeviceProfile::unknown, DeviceTransport::unknown), QString::fromUtf8("Unknown • Unknown"));
        QCOMPARE(linkText(false, false, 100), QStringLiteral("Waiting..."));
        QCOMPARE(linkText(false, false, -100), QStringLiteral("-100 dBm"));
        QCOMPARE(linkText(false, true, -67.6), QStringLiteral("-67 dBm"));
        QCOMPARE(linkText(true, false, -50), QStringLiteral("Not available on EDA Vorn"));
        QCOMPARE(linkText(true, true, -50), QStringLiteral("-50 dBm"));
    }
};

// This creates a `QCoreApplication` rather than a GUI one and runs every private slot. The moc
// include below is needed because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecordInfoRules)
#include "tst_recordinforules.moc"
