// The value handler on the device service: which member each characteristic's value updates and
// what it sets off (alarms, sounds, the beat model, the recording state).
#include "IBI.h"
#include "ServiceRig.h"
#include "StreamDataLock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Each int is cast to char, so only values 0 to 255 survive unchanged.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Characteristic UUIDs given to makeCharacteristic. The value handler picks its branch from the
// characteristic's UUID.
const char *kBattery = "2A19";
const char *kModel = "2A24";
const char *kHeartRate = "2A37";
const char *kBodyLocation = "2A38";
const char *kTxPower = "2A07";
const char *kCurrentTime = "2A2B";
const char *kCommand = "5C3A659E-897E-45E1-B016-007107C96DF7";
const char *kRunning = "5D3A659E-897E-45E1-B016-007107C96DF7";
const char *kLoose = "6A3A659E-897E-45E1-B016-007107C96DF7";
const char *kMemory = "6B3A659E-897E-45E1-B016-007107C96DF7";
const char *kPhase = "6C3A659E-897E-45E1-B016-007107C96DF7";
const char *kParticipant = "6D3A659E-897E-45E1-B016-007107C96DF7";
const char *kSession = "703A659E-897E-45E1-B016-007107C96DF7";
const char *kBlocks = "763A659E-897E-45E1-B016-007107C96DF7";
const char *kRunningStates = "773A659E-897E-45E1-B016-007107C96DF7";
const char *kAutoStop = "783A659E-897E-45E1-B016-007107C96DF7";
const char *kVitals = "793A659E-897E-45E1-B016-007107C96DF7";
const char *kBeat = "7A3A659E-897E-45E1-B016-007107C96DF7";
const char *kControl = "346B4A0E-9B21-0A9E-B649-C3646A7B894F";

// A service connected (by hand) to one peripheral.
struct Connected
{
    // s binds through rig.service and is valid only because rig is declared, and so constructed,
    // before it.
    ServiceRig rig;
    BluetoothService &s = *rig.service;
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("AAAA-1"), QStringLiteral("v1-0001"));

    // One peripheral is the connected, read and write peripheral at once, so every delivered value
    // counts as current. A fixed wall clock makes time comparisons repeatable.
    Connected()
    {
        s.connectedToPeripheral = p;
        s.QOR_ReadPeripheral = p;
        s.QOR_WritePeripheral = p;
        rig.scheduler.setWallClock(QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::LocalTime));
    }
    // Passes no error, so each value arrives as a successful update from the current peripheral.
    void deliver(const char *uuid, const QByteArray &value)
    {
        s.peripheralDidUpdateValue(p, makeCharacteristic(uuid, p), value, std::nullopt);
    }
    int posted(const QString &identifier) const
    {
        // Counts posted requests with that identifier. Each comparison adds 0 or 1.
        int n = 0;
        for (const NotificationRequest &r : rig.notifier.requests())
            n += r.identifier == identifier;
        return n;
    }
    int withdrawn(const QString &identifier) const { return int(rig.notifier.removedIdentifiers().count(identifier)); }
};

// VITALS frame: version 1, flags (status in bits 5-7), hrBpm, rrMs LE, confidence, lockState,
// rejectRatio, 3 unused, ecgSource, ecgQuality, 2 unused, fallbackReason.
QByteArray vitals(int status, int hrBpm)
{
    // 16 bytes in all. The bytes 0x20, 0x03 give rrMs = 0x0320 = 800. The status shifted into bits
    // 5 to 7 keeps bit 0 set, and status 7 gives 0xE1, which still fits in one byte.
    return bytes({1, (status << 5) | 0x01, hrBpm, 0x20, 0x03, 90, 2, 3, 0, 0, 0, 1, 95, 0, 0, 0});
}

// BEAT frame: version 1, flags (bit 0 valid, bits 1-2 rejects), two spare bytes, ibiMs LE,
// beatTimeMs LE, sequence LE.
QByteArray beat(int flags, int ibiMs, quint32 timeMs, int sequence)
{
    // 12 bytes in all. ibiMs and sequence are written low byte first in two bytes, so values above
    // 0xFFFF do not fit. beatTimeMs takes four bytes.
    return bytes({1, flags, 0, 0, ibiMs & 0xFF, ibiMs >> 8, int(timeMs & 0xFF), int((timeMs >> 8) & 0xFF),
                  int((timeMs >> 16) & 0xFF), int(timeMs >> 24), sequence & 0xFF, sequence >> 8});
}

void resetBeatModel()
{
    // The beat model is shared across the process, so it is cleared under the stream data lock.
    // init() calls this before every test function and data row so no beats, peaks, rate or sound
    // state leak between them.
    std::lock_guard lock(streamDataLock());
    IBI &ibi = sharedIbi();
    ibi.clearIbis();
    ibi.clearAllPeaks();
    ibi.resetDeviceHeartRate();
    ibi.setSoundActive(false);
}

} // namespace

class TestValues : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetBeatModel(); }

    void staleAndEmptyUpdatesChangeNothing()
    {
        Connected c;
        auto other = makePeripheral(QStringLiteral("BBBB-2"));
        // A value from a peripheral other than the connected one is ignored, so the battery keeps
        // its starting reading of 200.
        c.s.peripheralDidUpdateValue(other, makeCharacteristic(kBattery, other), bytes({100}), std::nullopt);
        QCOMPARE(c.s.BatteryPercentValue(), 200);

        // With no current peripheral every update is stale.
        c.s.connectedToPeripheral.reset();
        c.deliver(kBattery, bytes({100}));
        QCOMPARE(c.s.BatteryPercentValue(), 200);
        c.s.connectedToPeripheral = c.p;

        // An error without a value: "No data".
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^No data for 2A19$"));
        c.s.peripheralDidUpdateValue(c.p, makeCharacteristic(kBattery, c.p), {},
                                     ble::BleError{ble::BleError::Code::ReadNotPermitted, {}});
        QCOMPARE(c.s.BatteryPercentValue(), 200);
        // A normal value from the current peripheral still applies afterwards, so the rejected
        // updates left nothing blocking.
        c.deliver(kBattery, bytes({100}));
        QCOMPARE(c.s.BatteryPercentValue(), 100);
    }

    void deviceInformation()
    {
        Connected c;
        // The handler's byte-to-percent mapping is pinned at two points: 19 gives 0 and 255 gives
        // 293.
        c.deliver(kBattery, bytes({19}));
        QCOMPARE(c.s.BatteryPercentValue(), 0);
        c.deliver(kBattery, bytes({255}));
        QCOMPARE(c.s.BatteryPercentValue(), 293);
        c.deliver(kBattery, {}); // too short: ignored
        QCOMPARE(c.s.BatteryPercentValue(), 293);

        c.deliver(kModel, QByteArray("Kalo K2"));
        QCOMPARE(c.s.ModelName(), QStringLiteral("Kalo K2"));
        // A two-byte heart-rate value, read as 72.
        c.deliver(kHeartRate, bytes({0x20, 0x1C}));
        QCOMPARE(c.s.heartRate(), 72.0f);
        c.deliver(kBodyLocation, bytes({3}));
        QCOMPARE(int(c.s.heartRateBodySensorLocation()), 3);
        // The transmit power is not the strength the recorder is received at: the RSSI reads set that.
        const double rssiBefore = c.s.rssi();
        // A transmit-power value of 0xFC.
        c.deliver(kTxPower, bytes({0xFC}));
        QCOMPARE(c.s.rssi(), rssiBefore);
        c.deliver(kParticipant, QByteArray(" P01 "));
        QCOMPARE(c.s.PP_ID(), std::optional<QString>(QStringLiteral(" P01 "))); // not trimmed
        c.deliver(kSession, QByteArray("7"));
        QCOMPARE(c.s.SessionNr(), std::optional<QString>(QStringLiteral("7")));
    }

    void currentTimeInSyncOrNot()
    {
        Connected c;
        // The fixed wall clock set in Connected.
        const QDateTime now = c.rig.scheduler.now();
        // Year low byte first, then month, day, hour, minute, second and one trailing zero byte: 8
        // bytes.
        auto encode = [](const QDateTime &t) {
            const QDate d = t.date();
            const QTime h = t.time();
            return bytes({d.year() & 0xFF, d.year() >> 8, d.month(), d.day(), h.hour(), h.minute(), h.second(), 0});
        };
        // One second ahead counts as in sync and 97 seconds behind does not. These two cases only
        // bound the tolerance.
        c.deliver(kCurrentTime, encode(now.addSecs(1)));
        QCOMPARE(c.s.deviceTime(), now.addSecs(1));
        QVERIFY(c.s.deviceTimeInSync());
        c.deliver(kCurrentTime, encode(now.addSecs(-97)));
        QCOMPARE(c.s.deviceTime(), now.addSecs(-97));
        QVERIFY(!c.s.deviceTimeInSync());
        // No valid date: nothing changes.
        c.deliver(kCurrentTime, bytes({0xEA, 0x07, 2, 31, 10, 0, 0, 0}));
        QCOMPARE(c.s.deviceTime(), now.addSecs(-97));
    }

    void runningValueDrivesTheRecordingFlag()
    {
        Connected c;
        // Subscribing to loose-electrode reports needs both this capability and the characteristic
        // set below.
        DeviceCapabilities caps;
        caps.supportsLooseElectrode = true;
        c.s.setDeviceCapabilities(caps);
        c.s.setLooseElectrodeDetectionChar(makeCharacteristic(kLoose, c.p));

        c.deliver(kRunning, QByteArray("ON\n"));
        QVERIFY(c.s.recording());
        QVERIFY(c.s.livedata());
        // The start token counts recording starts, so the first start gives 1.
        QCOMPARE(c.s.recordingStartToken(), 1);
        QVERIFY(c.rig.central.calls.contains(QStringLiteral("notify AAAA-1 %1 on").arg(QLatin1String(kLoose))));

        c.deliver(kRunning, {}); // empty: no change
        QVERIFY(c.s.recording());
        // A single 0x02 byte stops the recording and disables the loose-electrode notifications
        // again.
        c.deliver(kRunning, bytes({0x02}));
        QVERIFY(!c.s.recording());
        QVERIFY(!c.s.livedata());
        QVERIFY(c.rig.central.calls.contains(QStringLiteral("notify AAAA-1 %1 off").arg(QLatin1String(kLoose))));
    }

    void runningWithoutLooseElectrodeSupportSubscribesNothing()
    {
        Connected c;
        c.s.setLooseElectrodeDetectionChar(makeCharacteristic(kLoose, c.p));
        // 0x31 is the character '1', which also starts a recording. Without supportsLooseElectrode
        // no notify call of any kind is made.
        c.deliver(kRunning, bytes({0x31}));
        QVERIFY(c.s.recording());
        for (const QString &call : c.rig.central.calls)
            QVERIFY2(!call.startsWith(QLatin1String("notify")), qPrintable(call));
    }

    void statesAutoStopAndBlocks()
    {
        Connected c;
        // 0x06 sets both flags and 0x01 clears both. Only these two values are pinned.
        c.deliver(kRunningStates, bytes({0x06}));
        QVERIFY(c.s.autoStart());
        QVERIFY(c.s.autoStop());
        c.deliver(kRunningStates, bytes({0x01}));
        QVERIFY(!c.s.autoStart());
        QVERIFY(!c.s.autoStop());

        // Two little-endian 16-bit values. The first, 0x001E = 30, becomes the time left. The
        // second, 0x003C = 60, becomes the auto-stop time.
        c.deliver(kAutoStop, bytes({0x1E, 0x00, 0x3C, 0x00}));
        QCOMPARE(c.s.autoStopTime(), std::optional<std::uint16_t>(60));
        QCOMPARE(c.s.stopTimeLeft(), std::optional<std::uint16_t>(30));

        // D is set beforehand so the test can see that it is kept.
        c.s.setIsDSent(true);
        // Letters pair with a following 't' or 'f'. The trailing D has no flag, so D is left as it
        // was.
        c.deliver(kBlocks, QByteArray("AtMfGtD"));
        QCOMPARE(c.s.isASent(), std::optional<bool>(true));
        QCOMPARE(c.s.isMSent(), std::optional<bool>(false));
        QCOMPARE(c.s.isGSent(), std::optional<bool>(true));
        QCOMPARE(c.s.isDSent(), std::optional<bool>(true)); // unpaired: unchanged
    }

    void respirationPhaseStoredWithoutEcho()
    {
        Connected c;
        // Writing the phase back needs both this characteristic and supportsRespPhaseWrite.
        c.s.PP_Phase = makeCharacteristic(kPhase, c.p);
        DeviceCapabilities caps;
        caps.supportsRespPhaseWrite = true;
        c.s.setDeviceCapabilities(caps);
        c.deliver(kPhase, bytes({45}));
        QCOMPARE(int(c.s.respirationPhase()), 45);
        QVERIFY(c.rig.central.writes.isEmpty()); // unchanged: no write back
        c.deliver(kPhase, bytes({12}));
        QCOMPARE(int(c.s.respirationPhase()), 12);
        // A changed phase is written back once, as the ASCII text "12", not as a raw byte.
        QCOMPARE(c.rig.central.writes.size(), 1);
        QCOMPARE(c.rig.central.writes.first().value, QByteArray("12"));
    }

    void commandReplies()
    {
        Connected c;
        // The 11-byte reply ends in a NUL, which is stripped before the text is stored and split
        // at '='.
        c.deliver(kCommand, QByteArray("LED_DIM=30\0", 11));
        QCOMPARE(c.s.ledDim(), std::optional<QString>(QStringLiteral("30")));
        QCOMPARE(c.s.commandResult(), std::optional<QString>(QStringLiteral("LED_DIM=30")));
        // LED_LOW fills ledPercent, not ledDim.
        c.deliver(kCommand, QByteArray("LED_LOW=7"));
        QCOMPARE(c.s.ledPercent(), std::optional<QString>(QStringLiteral("7")));
        c.deliver(kCommand, QByteArray("LED_DIM"));
        QCOMPARE(c.s.ledDim(), std::optional<QString>(QStringLiteral("30"))); // no "=": unchanged
        QCOMPARE(c.s.commandResult(), std::optional<QString>(QStringLiteral("LED_DIM")));
        QVERIFY(!c.s.sclRecieved());
        c.deliver(kCommand, QByteArray("HW_SCL=1\0", 9));
        QCOMPARE(c.s.commandResult(), std::optional<QString>(QStringLiteral("HW_SCL=1")));
        QVERIFY(c.s.sclRecieved()); // the probe's answer
        c.s.setSclRecieved(false);
        // The malformed answer is logged as critical and the message is required.
        QTest::ignoreMessage(QtCriticalMsg, "Malformed HW_SCL response: HW_SCL=maybe");
        c.deliver(kCommand, QByteArray("HW_SCL=maybe"));
        QVERIFY(c.s.sclRecieved()); // a malformed answer still ends the probing
        QCOMPARE(c.s.commandResult(), std::optional<QString>(QStringLiteral("HW_SCL=maybe")));
        // An unrecognised reply only replaces commandResult. The LED values keep what earlier
        // replies set.
        c.deliver(kCommand, QByteArray("whatever"));
        QCOMPARE(c.s.commandResult(), std::optional<QString>(QStringLiteral("whatever")));
        QCOMPARE(c.s.ledPercent(), std::optional<QString>(QStringLiteral("7")));
    }

    void controlCharacteristicIsOnlyLogged()
    {
        Connected c;
        // The same text that sets command state on kCommand changes nothing when it arrives on
        // this characteristic.
        c.deliver(kControl, QByteArray("LED_DIM=30"));
        QVERIFY(!c.s.commandResult());
        QVERIFY(!c.s.ledDim());
    }

    // Maps each status to device-rate validity and status text. Held counts as valid yet shows
    // text, and an invalid QVariant means no text is expected. Status 6 has no row.
    void vitalsDriveTheBeatModel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("hr");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("valid") << 1 << 64 << true << QVariant();
        QTest::newRow("held") << 2 << 66 << true << QVariant("Held");
        QTest::newRow("stale") << 3 << 64 << false << QVariant("Stale");
        QTest::newRow("detached") << 4 << 64 << false << QVariant("Check contact");
        QTest::newRow("locking") << 5 << 0 << false << QVariant("Detecting HR");
        QTest::newRow("noSignal") << 0 << 0 << false << QVariant("No signal");
        QTest::newRow("raw 7 is noSignal") << 7 << 70 << false << QVariant("No signal");
    }
    void vitalsDriveTheBeatModel()
    {
        QFETCH(int, status);
        QFETCH(int, hr);
        QFETCH(bool, valid);
        QFETCH(QVariant, text);
        Connected c;
        IBI &ibi = sharedIbi();
        // Preset to the opposite validity and to the text "before", so the assertions prove the
        // frame wrote both, including clearing the text for status 1.
        ibi.setHasValidDeviceHR(!valid);
        ibi.setHrStatusText(QStringLiteral("before"));
        QSignalSpy spy(&c.s, &BluetoothService::qor7VitalsChanged);
        c.deliver(kVitals, vitals(status, hr));
        QCOMPARE(spy.count(), 1);
        QVERIFY(c.s.qor7Vitals());
        QCOMPARE(int(c.s.qor7Vitals()->hrBpm), hr);
        // rrMs is fixed at 800 by the bytes in vitals().
        QCOMPARE(int(c.s.qor7Vitals()->rrMs), 800);
        QCOMPARE(ibi.hasValidDeviceHR(), valid);
        QCOMPARE(ibi.hrStatusText().has_value(), text.isValid());
        if (text.isValid())
            QCOMPARE(*ibi.hrStatusText(), text.toString());
        if (valid) {
            QCOMPARE(c.s.heartRate(), float(hr));
            QCOMPARE(ibi.lastDisplayedHR(), std::optional<int>(hr));
        } else {
            // -100 is the heart rate shown whenever the frame gives no valid device rate.
            QCOMPARE(c.s.heartRate(), -100.0f);
        }
        // Only the plain valid status is checked to set the rate source to the device.
        if (status == 1)
            QCOMPARE(ibi.hrSource(), std::optional<HRSource>(HRSource::device));
    }

    void validVitalsWithZeroRateUpdateOnlyTheValue()
    {
        Connected c;
        IBI &ibi = sharedIbi();
        // A valid status with 0 bpm stores the frame but neither marks the device rate valid nor
        // sets a heart rate.
        c.deliver(kVitals, vitals(1, 0));
        QVERIFY(c.s.qor7Vitals());
        QVERIFY(!ibi.hasValidDeviceHR());
        QCOMPARE(c.s.heartRate(), -100.0f);
        // Wrong length or version: dropped, the last value stays.
        c.deliver(kVitals, vitals(1, 80).left(15));
        QByteArray v2 = vitals(1, 80);
        v2[0] = 2;
        c.deliver(kVitals, v2);
        QCOMPARE(int(c.s.qor7Vitals()->hrBpm), 0);
    }

    void beatsEnterTheBeatModelOnce()
    {
        Connected c;
        IBI &ibi = sharedIbi();
        // Sound is active, so an accepted beat plays one sound.
        ibi.setSoundActive(true);
        c.deliver(kBeat, beat(0x01, 812, 120000, 0)); // sequence 0 equals the reset value
        QVERIFY(ibi.ibis().isEmpty());
        c.deliver(kBeat, beat(0x01, 812, 120000, 1));
        QCOMPARE(ibi.ibis().size(), 1);
        // Interval and beat time come straight from the frame's ibiMs and beatTimeMs fields.
        QCOMPARE(ibi.ibis().first().interval, 812u);
        QCOMPARE(ibi.ibis().first().time, 120000u);
        QCOMPARE(int(c.s.lastBeatSequence), 1);
        // streamDataVersion moves up by one per accepted beat.
        QCOMPARE(c.s.streamDataVersion, std::uint64_t(1));
        QCOMPARE(c.rig.sounds.played(), QVector<int>{1258});

        c.deliver(kBeat, beat(0x01, 790, 120790, 1)); // repeated sequence
        c.deliver(kBeat, beat(0x00, 790, 120790, 2)); // not valid
        c.deliver(kBeat, beat(0x03, 790, 120790, 3)); // reject bit 1
        c.deliver(kBeat, beat(0x05, 790, 120790, 4)); // reject bit 2
        c.deliver(kBeat, beat(0x01, 790, 120790, 5).left(11));
        // None of these five frames is appended and none plays a sound.
        QCOMPARE(ibi.ibis().size(), 1);
        QCOMPARE(c.s.streamDataVersion, std::uint64_t(1));

        ibi.setSoundActive(false);
        // Any sequence other than the last one is accepted, including 0xFFFF. With sound now
        // inactive it adds a beat but plays nothing.
        c.deliver(kBeat, beat(0x01, 790, 120790, 0xFFFF));
        QCOMPARE(ibi.ibis().size(), 2);
        QCOMPARE(int(c.s.lastBeatSequence), 0xFFFF);
        QCOMPARE(c.rig.sounds.played().size(), 1);
    }

    void looseElectrode()
    {
        Connected c;
        DeviceCapabilities caps;
        caps.hasSCL = true;
        c.s.setDeviceCapabilities(caps);
        // A static flag shared by every service and test. The test sets it here and sets it back
        // to true before its last step.
        BluetoothService::looseElectrodeAlertArmed = true;
        c.deliver(kLoose, bytes({1}));
        QVERIFY(c.s.LooseElectrodeDetection());
        QVERIFY(!c.s.showLooseElectrodeDetection()); // hidden on SCL hardware
        QCOMPARE(c.rig.sounds.played(), QVector<int>{1002});
        // The alarm is posted even on SCL hardware, where the indicator stays hidden.
        QCOMPARE(c.posted(QStringLiteral("Electrode Alarm")), 1);
        const NotificationRequest &r = c.rig.notifier.requests().last();
        QCOMPARE(r.title, QStringLiteral("Loose electrode detected"));
        QCOMPARE(r.body, QStringLiteral("Check the electrodes on your back  and replace stickers if necessary"));
        QCOMPARE(r.triggerSeconds, 1.0);

        // Empty capabilities, so the indicator is shown again.
        c.s.setDeviceCapabilities(DeviceCapabilities{});
        c.deliver(kLoose, bytes({1}));
        QVERIFY(c.s.showLooseElectrodeDetection());
        QCOMPARE(c.rig.sounds.played().size(), 2); // every report sounds
        // invokeMethod finds the method by name through the meta-object system and returns false
        // if it is not invokable.
        QVERIFY(QMetaObject::invokeMethod(&c.s, "disarmLooseElectrodeAlert")); // the alert's action
        QVERIFY(!BluetoothService::looseElectrodeAlertArmed);
        c.deliver(kLoose, bytes({1}));
        QVERIFY(!c.s.showLooseElectrodeDetection());
        QCOMPARE(c.rig.sounds.played().size(), 3);
        BluetoothService::looseElectrodeAlertArmed = true;

        // Clears the record so only what the 0 report does is checked.
        c.rig.notifier.clearRecord();
        c.deliver(kLoose, bytes({0}));
        QVERIFY(!c.s.LooseElectrodeDetection());
        QVERIFY(!c.s.showLooseElectrodeDetection());
        // Clearing the report withdraws the alarm once and posts nothing new.
        QCOMPARE(c.withdrawn(QStringLiteral("Electrode Alarm")), 1);
        QVERIFY(c.rig.notifier.requests().isEmpty());
    }

    void memoryTextStoredEvenWhenMalformed()
    {
        Connected c;
        // Free space and total size are both parsed from the "of" form.
        c.deliver(kMemory, QByteArray("1234MB (of 7600MB)"));
        QCOMPARE(c.s.diskFree(), std::optional<int>(1234));
        QCOMPARE(c.s.diskSize(), std::optional<int>(7600));
        // Text without the "of" part is stored unchanged, and both numbers are cleared.
        c.deliver(kMemory, QByteArray("1234MB"));
        QCOMPARE(c.s.MemoryAvailableOnCard(), std::optional<QString>(QStringLiteral("1234MB")));
        QVERIFY(!c.s.diskFree());
        QVERIFY(!c.s.diskSize());
    }
};

// A QCoreApplication-based main, so signals and invokeMethod work without a GUI.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
