// Recording start and stop on the device service with references set by hand: field writes, the
// delayed start command, the confirmation polls and their time-outs, the session number and the
// record-metadata fetch.
#include "ServiceRig.h"

#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

const char *kCommand = "5C3A659E-897E-45E1-B016-007107C96DF7";
const char *kRunning = "5D3A659E-897E-45E1-B016-007107C96DF7";
const char *kLoose = "6A3A659E-897E-45E1-B016-007107C96DF7";
const char *kMemory = "6B3A659E-897E-45E1-B016-007107C96DF7";
const char *kPhase = "6C3A659E-897E-45E1-B016-007107C96DF7";
const char *kParticipant = "6D3A659E-897E-45E1-B016-007107C96DF7";
const char *kDistance = "6E3A659E-897E-45E1-B016-007107C96DF7";
const char *kStudy = "6F3A659E-897E-45E1-B016-007107C96DF7";
const char *kSession = "703A659E-897E-45E1-B016-007107C96DF7";
const char *kRemark = "713A659E-897E-45E1-B016-007107C96DF7";
const char *kData = "5F3A659E-897E-45E1-B016-007107C96DF7";
const char *kBattery = "2A19";
const char *kTime = "2A2B";
const char *kRunningStates = "773A659E-897E-45E1-B016-007107C96DF7";
const char *kAutoStop = "783A659E-897E-45E1-B016-007107C96DF7";

// A legacy recorder wired by hand, as discovery would leave it.
struct Kalo
{
    // Declared before s on purpose: s is bound to *rig.service while members are being built, and
    // members are built in declaration order, so the rig must exist first.
    ServiceRig rig;
    BluetoothService &s = *rig.service;
    // The name KALO-1 must stay in step with reads(), which matches call-log entries by the
    // literal text "read KALO-1 ".
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("KALO-1"), QStringLiteral("v1-0001"));

    // Passing false leaves the read peripheral and every read-service characteristic unset. The
    // refusal and metadata-retry cases below depend on that gap.
    explicit Kalo(bool withReadService = true)
    {
        rig.scheduler.setWallClock(QDateTime::fromSecsSinceEpoch(1797253507, Qt::UTC));
        // Every peripheral role points at the same p, so a read made through two roles shows up
        // twice in the call log; this is why the running-state polls below count in steps of two.
        s.connectedToPeripheral = p;
        s.QOR_WritePeripheral = p;
        s.DevInfoPeripheral = p;
        s.BatteryPeripheral = p;
        s.TimePeripheral = p;
        s.sendCommandChar = makeCharacteristic(kCommand, p);
        s.batterySensorChar = makeCharacteristic(kBattery, p);
        s.currentTimeChar = makeCharacteristic(kTime, p);
        s.runningStatesChar = makeCharacteristic(kRunningStates, p);
        s.autostopChar = makeCharacteristic(kAutoStop, p);
        if (withReadService) {
            s.QOR_ReadPeripheral = p;
            s.RunningChar = makeCharacteristic(kRunning, p);
            s.MemoryAvailableOnCardChar = makeCharacteristic(kMemory, p);
            s.PP_Phase = makeCharacteristic(kPhase, p);
            s.PP_IDChar = makeCharacteristic(kParticipant, p);
            s.ElectrodeDistanceChar = makeCharacteristic(kDistance, p);
            s.StudyIDChar = makeCharacteristic(kStudy, p);
            s.SessionNrChar = makeCharacteristic(kSession, p);
            s.remarkChar = makeCharacteristic(kRemark, p);
            s.DataChar = makeCharacteristic(kData, p);
            // The loose-electrode characteristic goes through its setter rather than a plain field
            // assignment, unlike its neighbours.
            s.setLooseElectrodeDetectionChar(makeCharacteristic(kLoose, p));
        }
        // Turns on each capability the start and running-state paths check for. Cases that test
        // refusals clear one flag, or all of them, afterwards.
        DeviceCapabilities caps;
        caps.supportsRespPhaseWrite = true;
        caps.supportsLegacyBlockStreaming = true;
        caps.supportsLooseElectrode = true;
        caps.supportsRunningStates = true;
        s.setDeviceCapabilities(caps);
        s.setDeviceProfile(DeviceProfile::kalo);
        s.setDeviceTransport(DeviceTransport::legacyQor);
    }

    // Collects the values written to one characteristic, as UTF-8 text, in the order the fake
    // central logged them.
    QStringList writesTo(const char *uuid) const
    {
        QStringList out;
        for (const auto &w : rig.central.writes) {
            if (w.characteristic->uuid == ble::BleUuid::of(uuid))
                out << QString::fromUtf8(w.value);
        }
        return out;
    }
    int reads(const char *uuid) const
    {
        // Counts exact call-log strings, so reads of the same characteristic on a peripheral with
        // another name are not counted.
        return int(rig.central.calls.count(QStringLiteral("read KALO-1 ") + ble::BleUuid::of(uuid).toString()));
    }
    void report(const char *uuid, const QByteArray &value)
    {
        // Feeds the service a value update from p, as a notification or read reply would. It uses
        // a fresh characteristic object with the same UUID and no error.
        s.peripheralDidUpdateValue(p, makeCharacteristic(uuid, p), value, std::nullopt);
    }
    // The running state is a single byte, 1 while recording and 0 otherwise.
    void reportRunning(bool on) { report(kRunning, QByteArray(1, on ? '\x01' : '\x00')); }
    // Moves the manual scheduler forward, and any timers that fall due within that span fire.
    void advance(double seconds) { rig.scheduler.advance(seconds); }
};

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT
private slots:
    void startWritesFieldsThenTheStartCommand()
    {
        Kalo k;
        // The inputs are deliberately untidy: padded whitespace, a letter inside the session
        // number, a unit after the distance, and a blank remark. The writes below show how each
        // one is cleaned.
        k.s.setPP_ID(QStringLiteral("  P01 \n"));
        k.s.setSessionNr(QStringLiteral("12a34"));
        k.s.setElectrodeDistance(QStringLiteral("7.5 cm"));
        k.s.setRemark(QStringLiteral("   "));
        BluetoothService::looseElectrodeAlertArmed = false;

        // Returns sent at once. The clock command and the field writes go out now, while the start
        // command "r" waits on a 2.5 s delay.
        QCOMPARE(k.s.startRecording(), CommandRouteResult::sent);
        QVERIFY(BluetoothService::looseElectrodeAlertArmed);
        QVERIFY(k.s.isStartingRecording());
        QVERIFY(k.s.livedata());
        QCOMPARE(k.writesTo(kCommand), QStringList{QStringLiteral("1797253507T")});
        // The phase value is written even though the test never sets it. Study and remark, unset
        // or blank, go out as "unknown".
        QCOMPARE(k.writesTo(kPhase), QStringList{QStringLiteral("45")});
        QCOMPARE(k.writesTo(kParticipant), QStringList{QStringLiteral("P01")});
        QCOMPARE(k.writesTo(kSession), QStringList{QStringLiteral("123")});
        QCOMPARE(k.writesTo(kStudy), QStringList{QStringLiteral("unknown")});
        QCOMPARE(k.writesTo(kDistance), QStringList{QStringLiteral("75")});
        QCOMPARE(k.writesTo(kRemark), QStringList{QStringLiteral("unknown")});
        QCOMPARE(k.s.PP_ID(), std::optional<QString>(QStringLiteral("P01")));
        QCOMPARE(k.s.remark(), std::optional<QString>(QStringLiteral("unknown")));
        // The writes go out in this order.
        QStringList order;
        for (const auto &w : k.rig.central.writes)
            order << w.characteristic->uuid.toString().left(2);
        // Each entry is the first two characters of a characteristic UUID, giving the order
        // command, phase, participant, session, study, distance, remark.
        QCOMPARE(order, QStringList({"5C", "6C", "6D", "70", "6F", "6E", "71"}));
        // Fresh battery, card, electrode and clock figures.
        QCOMPARE(k.reads(kBattery), 1);
        QCOMPARE(k.reads(kMemory), 1);
        QCOMPARE(k.reads(kLoose), 1);
        QCOMPARE(k.reads(kTime), 1);

        // At 2.49 s the delayed start has not fired: only the clock write exists and no polling
        // has begun.
        k.advance(2.49);
        QCOMPARE(k.writesTo(kCommand).size(), 1);
        QCOMPARE(k.reads(kRunning), 0);
        // ignoreMessage both silences this log line and makes its absence a failure, so it also
        // proves the start fired at exactly 2.5 s.
        QTest::ignoreMessage(QtInfoMsg, "Send start recording command");
        k.advance(0.01);
        QCOMPARE(k.writesTo(kCommand), QStringList({QStringLiteral("1797253507T"), QStringLiteral("r")}));
        QCOMPARE(k.reads(kRunning), 2); // on the read and the device-information peripheral

        k.advance(0.3);
        // A running report arriving 0.3 s after the start confirms it: starting clears, recording
        // sets, the data stream turns on and the start token becomes 1.
        k.reportRunning(true);
        QVERIFY(k.s.recording());
        QVERIFY(!k.s.isStartingRecording());
        QCOMPARE(k.s.recordingStartToken(), 1);
        QVERIFY(k.s.dataStreamActive);
        k.advance(5.0);
        QCOMPARE(k.reads(kRunning), 2); // polling ended
    }

    void emptyDistanceFallsBackToThePreviousOne()
    {
        Kalo k;
        // The empty distance takes the last distance, "40 mm", and strips it to "40". An unset
        // session number is written as "1".
        k.s.setLastElectrodeDistance(QStringLiteral("40 mm"));
        k.s.startRecording();
        QCOMPARE(k.writesTo(kDistance), QStringList{QStringLiteral("40")});
        QCOMPARE(k.writesTo(kSession), QStringList{QStringLiteral("1")});

        Kalo none;
        none.s.startRecording();
        // With no current or previous distance, "0" is written.
        QCOMPARE(none.writesTo(kDistance), QStringList{QStringLiteral("0")});
    }

    void recorderThatNeverConfirms()
    {
        Kalo k;
        k.s.startRecording();
        QTest::ignoreMessage(QtInfoMsg, "Send start recording command");
        k.advance(2.5);
        QCOMPARE(k.reads(kRunning), 2);
        // Polls begin at 2.5 s and repeat every 0.8 s, at 2.5 + 0.8 × (poll − 1) s, so the tenth
        // poll falls at 9.7 s. Each poll adds two reads.
        for (int poll = 2; poll <= 10; ++poll) {
            k.advance(0.8);
            QCOMPARE(k.reads(kRunning), 2 * poll); // 3.3 s ... 9.7 s
        }
        QVERIFY(k.s.isStartingRecording());
        QVERIFY(k.s.livedata());
        QTest::ignoreMessage(QtCriticalMsg, "Start confirmation timed out; no running-state update received");
        // This brings the clock to 10.49 s, just short of the time-out at 10.5 s, so the start is
        // still pending.
        k.advance(0.79);
        QVERIFY(k.s.isStartingRecording());
        k.advance(0.01); // 10.5 s
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
        QVERIFY(!k.s.recording());
        // The time-out ends polling: the count stays at 20 (ten polls × 2), even ten seconds
        // later.
        QCOMPARE(k.reads(kRunning), 20);
        k.advance(10);
        QCOMPARE(k.reads(kRunning), 20);
    }

    void recorderThatConfirmsLate()
    {
        Kalo k;
        k.s.startRecording();
        QTest::ignoreMessage(QtInfoMsg, "Send start recording command");
        // The confirmation at 9.0 s comes before the 10.5 s time-out. Five more seconds, to 14 s,
        // show that the time-out was cancelled rather than merely outrun.
        k.advance(9.0);
        k.reportRunning(true);
        QVERIFY(k.s.recording());
        k.advance(5.0);
        QVERIFY(k.s.recording());
        QVERIFY(k.s.livedata());
        QVERIFY(!k.s.isStartingRecording());
    }

    void stopDuringTheDelaySendsNoStart()
    {
        Kalo k;
        k.s.startRecording();
        k.advance(1.0);
        // A stop inside the 2.5 s delay withdraws the pending "r". Because nothing is recording
        // yet, "s" is the last command written.
        QCOMPARE(k.s.stopRecording(), CommandRouteResult::sent);
        k.advance(10.0);
        QVERIFY(!k.writesTo(kCommand).contains(QStringLiteral("r")));
        QCOMPARE(k.writesTo(kCommand).last(), QStringLiteral("s"));
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.isStoppingRecording()); // not recording: the stop is confirmed at once
        QVERIFY(!k.s.livedata());
    }

    void resetDuringTheDelaySendsNoStart()
    {
        Kalo k;
        k.s.startRecording();
        k.advance(1.0);
        QTest::ignoreMessage(QtCriticalMsg, "Start command withdrawn: the connection changed");
        // Resetting the session drops the pending start at once and logs the withdrawal. Five more
        // seconds show the delayed send never happens.
        k.s.resetSessionState();
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
        k.advance(5.0);
        QVERIFY(!k.writesTo(kCommand).contains(QStringLiteral("r")));
    }

    void disconnectDuringTheDelaySendsNoStart()
    {
        Kalo k;
        k.s.startRecording();
        k.advance(1.0);
        // Nothing is noticed at this point. The withdrawal is logged when the delay ends at 2.5 s,
        // within the following two seconds.
        k.s.connectedToPeripheral.reset(); // the link went away
        QTest::ignoreMessage(QtCriticalMsg, "Start command withdrawn: the connection changed");
        k.advance(2.0);
        QVERIFY(!k.writesTo(kCommand).contains(QStringLiteral("r")));
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
    }

    void anotherDeviceDuringTheDelayIsNotStarted()
    {
        Kalo k;
        k.s.startRecording();
        k.advance(1.0);
        auto other = makePeripheral(QStringLiteral("KALO-2"));
        // Swapping in another peripheral before the delay ends also withdraws the start. The loop
        // checks that no write to any characteristic carries "r".
        k.s.connectedToPeripheral = other;
        k.s.QOR_WritePeripheral = other;
        QTest::ignoreMessage(QtCriticalMsg, "Start command withdrawn: the connection changed");
        k.advance(2.0);
        for (const auto &w : k.rig.central.writes)
            QVERIFY(w.value != "r");
    }

    void aSecondStartReplacesTheFirst()
    {
        Kalo k;
        k.s.startRecording();
        k.advance(1.0);
        // The second start restarts the delay from 1.0 s. No "r" has gone out by 3.0 s, although
        // the first start would have fired at 2.5 s, and exactly one goes out by 3.5 s.
        k.s.startRecording();
        QTest::ignoreMessage(QtInfoMsg, "Send start recording command");
        k.advance(2.0);
        QCOMPARE(k.writesTo(kCommand).count(QStringLiteral("r")), 0);
        k.advance(0.5);
        QCOMPARE(k.writesTo(kCommand).count(QStringLiteral("r")), 1);
    }

    void startCommandThatCannotBeSent()
    {
        Kalo k;
        k.s.startRecording();
        // The clock write already went out, so only the delayed "r" meets the missing
        // characteristic. Its failure clears the starting and live-data states.
        k.s.sendCommandChar.reset();
        QTest::ignoreMessage(QtInfoMsg, "Send start recording command");
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing characteristic");
        QTest::ignoreMessage(QtCriticalMsg, "Start command failed to send: missingCharacteristic");
        k.advance(2.5);
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
    }

    void kaloWithoutReadPeripheralIsRefused()
    {
        Kalo k(false);
        // The phase write is rejected first. The start is then refused for this profile with
        // missingPeripheral, and nothing is left pending.
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing peripheral"); // phase
        QTest::ignoreMessage(QtCriticalMsg, "Start rejected: metadata peripheral missing for Kalo");
        QCOMPARE(k.s.startRecording(), CommandRouteResult::missingPeripheral);
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
        k.advance(5);
        // The clock write precedes the refusal, so it is the only command, even after five
        // seconds.
        QCOMPARE(k.writesTo(kCommand).size(), 1); // the clock only
    }

    void otherDeviceWithoutReadPeripheralStartsWithoutFields()
    {
        Kalo k(false);
        // Under this profile and transport, a missing read peripheral only skips the field writes:
        // the start still returns sent, the participant field stays empty, and "r" goes out on
        // time.
        k.s.setDeviceProfile(DeviceProfile::edaVorn);
        k.s.setDeviceTransport(DeviceTransport::qor7Stream);
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing peripheral");
        QCOMPARE(k.s.startRecording(), CommandRouteResult::sent);
        QVERIFY(!k.s.PP_ID());
        QTest::ignoreMessage(QtInfoMsg, "Send start recording command");
        k.advance(2.5);
        QVERIFY(k.writesTo(kCommand).contains(QStringLiteral("r")));
    }

    void noPhaseCapabilityStillStarts()
    {
        Kalo k;
        DeviceCapabilities caps = k.s.deviceCapabilities();
        caps.supportsRespPhaseWrite = false;
        k.s.setDeviceCapabilities(caps);
        // Only the phase write is rejected. The other field writes, shown here by the participant,
        // still go out, and the start is sent.
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: unsupported capability");
        QCOMPARE(k.s.startRecording(), CommandRouteResult::sent);
        QVERIFY(k.writesTo(kPhase).isEmpty());
        QCOMPARE(k.writesTo(kParticipant).size(), 1);
    }

    void confirmedStopRaisesTheSessionAndFetchesMetadata()
    {
        Kalo k;
        k.s.setPP_ID(QStringLiteral("P01"));
        k.s.setSessionNr(QStringLiteral("7"));
        k.s.setStudy_ID(QStringLiteral("S1"));
        k.s.setElectrodeDistance(QStringLiteral("40"));
        // Starts the case already recording, then clears the central's logs so that every count
        // below covers only the stop.
        k.reportRunning(true);
        QVERIFY(k.s.recording());
        k.rig.central.clear();

        // The stop writes "s", begins running-state polling right away with two reads, and removes
        // the electrode alarm notification.
        QCOMPARE(k.s.stopRecording(), CommandRouteResult::sent);
        QVERIFY(k.s.isStoppingRecording());
        QCOMPARE(k.writesTo(kCommand), QStringList{QStringLiteral("s")});
        QCOMPARE(k.reads(kRunning), 2);
        QVERIFY(k.rig.notifier.removedIdentifiers().contains(QStringLiteral("Electrode Alarm")));
        k.advance(0.5);
        // The confirmation at 0.5 s raises the session from 7 to 8 and writes it back. It keeps
        // the participant, study and distance as the last values and ends the data stream.
        k.reportRunning(false);
        QVERIFY(!k.s.recording());
        QCOMPARE(k.s.SessionNr(), std::optional<QString>(QStringLiteral("8")));
        QCOMPARE(k.writesTo(kSession), QStringList{QStringLiteral("8")});
        QCOMPARE(k.s.lastPP_ID(), std::optional<QString>(QStringLiteral("P01")));
        QCOMPARE(k.s.lastStudy_ID(), std::optional<QString>(QStringLiteral("S1")));
        QCOMPARE(k.s.lastElectrodeDistance(), std::optional<QString>(QStringLiteral("40")));
        QVERIFY(!k.s.dataStreamActive);

        k.advance(0.1); // 0.6 s after "s": the fields are read back
        QCOMPARE(k.reads(kParticipant), 1);
        QCOMPARE(k.reads(kDistance), 1);
        QCOMPARE(k.reads(kSession), 1);
        QCOMPARE(k.reads(kStudy), 1);
        QCOMPARE(k.reads(kMemory), 1);
        // The metadata read-back at 0.6 s reads participant, distance, session, study and card
        // memory, but not the remark.
        QCOMPARE(k.reads(kRemark), 0);
        QVERIFY(!k.s.isStoppingRecording());
        QVERIFY(!k.s.livedata());
    }

    void sessionNumberAfterAStop_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("7") << "7" << "8";
        // A leading plus sign is accepted, and a negative number just counts up.
        QTest::newRow("+7") << "+7" << "8";
        QTest::newRow("-3") << "-3" << "-2";
        // A value that does not parse, an empty string, the largest signed 64-bit value whose
        // increment would overflow, and a number past 64 bits all restart at "1".
        QTest::newRow("x7") << "x7" << "1";
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("largest") << "9223372036854775807" << "1";
        QTest::newRow("past 64 bits") << "99999999999999999999" << "1";
    }
    void sessionNumberAfterAStop()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        Kalo k;
        k.reportRunning(true);
        // The number is set while recording, so the stop confirmed on the next line is what
        // advances it.
        k.s.setSessionNr(before);
        k.reportRunning(false);
        QCOMPARE(k.s.SessionNr(), std::optional<QString>(after));
    }

    void stopThatIsNeverConfirmedIsForced()
    {
        Kalo k;
        k.s.setSessionNr(QStringLiteral("3"));
        k.reportRunning(true);
        k.rig.central.clear();
        k.s.stopRecording();
        // Still recording at 5.99 s: the stop is forced only at the time-out, 6.0 s after "s".
        k.advance(5.99);
        QVERIFY(k.s.recording());
        QCOMPARE(k.reads(kRunning), 20 + 1); // ten polls, and the metadata read-back at 0.6 s
        QTest::ignoreMessage(QtCriticalMsg, "Stop confirmation timed out; forcing local stop state");
        k.advance(0.011); // 6.0 s after "s", give or take the sum of ten 0.6 s steps
        QVERIFY(!k.s.recording());
        QVERIFY(!k.s.isStoppingRecording());
        QVERIFY(!k.s.livedata());
        // A forced stop still advances the session, from 3 to 4.
        QCOMPARE(k.s.SessionNr(), std::optional<QString>(QStringLiteral("4")));
    }

    void stopThatCannotBeSent()
    {
        Kalo k;
        k.reportRunning(true);
        // Without the write peripheral, the stop is refused before anything changes. No stopping
        // state or time-out is armed, so recording stays set even after ten seconds.
        k.s.QOR_WritePeripheral.reset();
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: missing peripheral");
        QCOMPARE(k.s.stopRecording(), CommandRouteResult::missingPeripheral);
        QVERIFY(!k.s.isStoppingRecording());
        QVERIFY(k.s.recording());
        k.advance(10);
        QVERIFY(k.s.recording());
    }

    void metadataFetchRetriesUntilTheReadPeripheralIsKnown()
    {
        Kalo k(false);
        // With no read peripheral, the fetch schedules a retry every 0.5 s. The first attempt
        // makes the count 1, and each retry adds one: 1 + 5 = 6 after 2.5 s.
        k.s.fetchRecordMetadata();
        QCOMPARE(k.s.recordInfoRetryCount, 1);
        k.advance(0.5 * 5);
        QCOMPARE(k.s.recordInfoRetryCount, 6);
        // The read peripheral arrives: the next retry reads and ends the retries.
        k.s.QOR_ReadPeripheral = k.p;
        k.s.PP_IDChar = makeCharacteristic(kParticipant, k.p);
        k.advance(0.5);
        // Once the peripheral and characteristic exist, the next retry reads and resets the count
        // to 0. No further reads follow.
        QCOMPARE(k.s.recordInfoRetryCount, 0);
        QCOMPARE(k.reads(kParticipant), 1);
        k.advance(5);
        QCOMPARE(k.reads(kParticipant), 1);
    }

    void metadataFetchGivesUpAfter24Retries()
    {
        Kalo k(false);
        k.s.fetchRecordMetadata();
        // After 23 retries the count is 24. The next retry gives up: it zeroes the count and
        // leaves the work item disarmed.
        k.advance(0.5 * 23);
        QCOMPARE(k.s.recordInfoRetryCount, 24);
        k.advance(0.5);
        QCOMPARE(k.s.recordInfoRetryCount, 0);
        QVERIFY(!k.s.recordInfoRetryWorkItem.isArmed());
    }

    void metadataRetryOfAnOldConnectionDoesNothing()
    {
        Kalo k(false);
        k.s.fetchRecordMetadata();
        k.advance(0.5);
        QCOMPARE(k.s.recordInfoRetryCount, 2);
        // Bumping the generation makes the pending retry stale. When it fires, it neither counts
        // nor schedules another.
        k.s.metadataFetchGeneration += 1; // a new connection, without cancelling
        k.advance(0.5);
        QCOMPARE(k.s.recordInfoRetryCount, 2);
        QVERIFY(!k.s.recordInfoRetryWorkItem.isArmed());
    }

    void autoStartStopAndRunningStates()
    {
        Kalo k;
        k.s.setAutoStart(true);
        k.s.setAutoStop(true);
        // With both flags on, the single byte written is 0x06. With only auto-stop on, it is 0x02.
        k.s.writeAutoStartStop();
        QCOMPARE(k.rig.central.writes.last().value, QByteArray(1, '\x06'));
        k.s.setAutoStart(false);
        k.s.writeAutoStartStop();
        QCOMPARE(k.rig.central.writes.last().value, QByteArray(1, '\x02'));

        QCOMPARE(k.s.readRunningStates(), CommandRouteResult::sent);
        QCOMPARE(k.reads(kRunningStates), 1);
        QCOMPARE(k.reads(kAutoStop), 1);
        k.s.autostopChar.reset();
        // Removing the characteristic, then the peripheral, then the capabilities shows the check
        // order: capability, then peripheral, then characteristic. Each later failure masks the
        // earlier one.
        QCOMPARE(k.s.readRunningStates(), CommandRouteResult::missingCharacteristic);
        k.s.QOR_WritePeripheral.reset();
        QCOMPARE(k.s.readRunningStates(), CommandRouteResult::missingPeripheral);
        k.s.setDeviceCapabilities(DeviceCapabilities{});
        QCOMPARE(k.s.readRunningStates(), CommandRouteResult::unsupportedCapability);
    }

    void qmlInvokablesAnswerWithTheCaseName()
    {
        Kalo k;
        QString answer;
        // The QML-facing wrappers return the result's case name as text, here "sent".
        QVERIFY(QMetaObject::invokeMethod(&k.s, "startRecordingQml", Q_RETURN_ARG(QString, answer)));
        QCOMPARE(answer, QStringLiteral("sent"));
        QVERIFY(QMetaObject::invokeMethod(&k.s, "stopRecordingQml", Q_RETURN_ARG(QString, answer)));
        QCOMPARE(answer, QStringLiteral("sent"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
