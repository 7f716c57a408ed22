// Low battery, low storage and loose electrode notifications: thresholds, the recording gate, the
// 300 s spacing, texts and identifiers.
#include "ServiceRig.h"

#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// The standard Bluetooth Battery Level characteristic. The handler reads its first byte as the raw
// battery value.
const char *kBattery = "2A19";
const char *kMemory = "6B3A659E-897E-45E1-B016-007107C96DF7";
const char *kLoose = "6A3A659E-897E-45E1-B016-007107C96DF7";

// Test fixture around one ServiceRig. `p` is set as the connected peripheral, and `p` is also the
// peripheral every delivered value claims to come from. `rig` must stay declared before `s`,
// because `s` binds to `rig.service` during member initialisation.
struct Rig
{
    ServiceRig rig;
    BluetoothService &s = *rig.service;
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("AAAA-1"));

    Rig()
    {
        s.connectedToPeripheral = p;
        // Pins the wall clock to a fixed instant, so the 300 s spacing is measured only through
        // `scheduler.advance`.
        rig.scheduler.setWallClock(QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
    }
    void deliver(const char *uuid, const QByteArray &value)
    {
        // Runs the same value-update entry point a real peripheral would, with a freshly made
        // characteristic for `uuid` and no error.
        s.peripheralDidUpdateValue(p, makeCharacteristic(uuid, p), value, std::nullopt);
    }
    // One raw byte. Pick values through `rawFor` so the decoded percentage is the one the test
    // means.
    void battery(int raw) { deliver(kBattery, QByteArray(1, char(raw))); }
    // A recording that runs, without the stream machinery behind it.
    void recordingOn() { s.setIsStartingRecording(true); }
    // Counts every recorded request with this identifier. A posted-then-replaced alarm still
    // counts once per post.
    int posted(const QString &identifier) const
    {
        int n = 0;
        for (const NotificationRequest &r : rig.notifier.requests())
            n += r.identifier == identifier;
        return n;
    }
    // Counts each withdrawal of this identifier, so repeated withdrawals add up.
    int withdrawn(const QString &identifier) const { return int(rig.notifier.removedIdentifiers().count(identifier)); }
};

// Raw battery bytes for a percentage through (raw × 100 − 2000) / 80.
int rawFor(int percent) { return (percent * 80 + 2000 + 99) / 100; }

} // namespace

class TestAlarms : public QObject
{
    Q_OBJECT
private slots:
    void rawForIsExact()
    {
        QCOMPARE(rawFor(11), 29);
        // For 12: 3059 / 100 = 30, and (3000 − 2000) / 80 = 12.5, which truncates to 12.
        QCOMPARE(rawFor(12), 30);
    }

    void batteryValueThresholdAndGate()
    {
        Rig r;
        // 11 % while neither recording nor starting: withdrawn, not posted.
        r.battery(rawFor(11));
        QCOMPARE(r.s.BatteryPercentValue(), 11);
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 0);
        QCOMPARE(r.withdrawn(QStringLiteral("Low Battery Alarm")), 1);

        // Once recording, a reading above the threshold still withdraws. That is why the
        // withdrawal count reaches 2 before any post.
        r.recordingOn();
        r.battery(rawFor(12));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 0);
        QCOMPARE(r.withdrawn(QStringLiteral("Low Battery Alarm")), 2);

        // The value handler alarms at 11 %. The `evaluateDeviceAlarms` table below expects 11 % to
        // stay quiet.
        r.battery(rawFor(11));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 1);
        const NotificationRequest &n = r.rig.notifier.requests().last();
        QCOMPARE(n.title, QStringLiteral("QOR Device \u2014 Low Battery"));
        QCOMPARE(n.body, QStringLiteral("Battery is at 11%. Please charge the device to avoid losing data."));
        // The request is delayed one second and plays a sound.
        QCOMPARE(n.triggerSeconds, 1.0);
        QVERIFY(n.sound);
    }

    void batteryAlarmSpacing()
    {
        Rig r;
        r.recordingOn();
        r.battery(rawFor(5));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 1);
        // The spacing is counted from the last post. Here 200 s and 299.9 s are both too soon, and
        // 320 s allows a second post.
        r.rig.scheduler.advance(200);
        r.battery(rawFor(5));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 1);
        r.rig.scheduler.advance(99.9); // 299.9 s after the first
        r.battery(rawFor(5));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 1);
        r.rig.scheduler.advance(20.1); // 320 s
        r.battery(rawFor(5));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 2);
    }

    void storageValueThresholdAndGate()
    {
        Rig r;
        r.recordingOn();
        // The percentage is free over total, times 100, truncated. Here 1234 × 100 / 7600 = 16.2,
        // giving 16.
        r.deliver(kMemory, QByteArray("1234MB (of 7600MB)")); // 16 %
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 0);
        QCOMPARE(r.withdrawn(QStringLiteral("Low Storage Alarm")), 1);
        // Exactly 10 % does not post through this handler. The table below expects a 10 % card to
        // alarm through `evaluateDeviceAlarms`.
        r.deliver(kMemory, QByteArray("760MB (of 7600MB)")); // 10 %
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 0);
        // 51200 / 7600 = 6.7, truncated to the 6 % seen in the body.
        r.deliver(kMemory, QByteArray("512MB (of 7600MB)")); // 6 %
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 1);
        const NotificationRequest &n = r.rig.notifier.requests().last();
        QCOMPARE(n.title, QStringLiteral("QOR Device \u2014 Low Storage"));
        QCOMPARE(n.body, QStringLiteral("Only 6% storage remaining on the SD card. Recording may stop soon."));
        // 299 s blocks the post and the next 1 s allows it, so a gap of exactly 300 s is enough.
        r.rig.scheduler.advance(299);
        r.deliver(kMemory, QByteArray("9MB (of 7600MB)"));
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 1);
        r.rig.scheduler.advance(1);
        r.deliver(kMemory, QByteArray("9MB (of 7600MB)"));
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 2);

        // A card of size 0 or a malformed text leaves the alarm alone.
        r.rig.notifier.clearRecord();
        r.deliver(kMemory, QByteArray("0MB (of 0MB)"));
        r.deliver(kMemory, QByteArray("garbage"));
        QVERIFY(r.rig.notifier.requests().isEmpty());
        QVERIFY(r.rig.notifier.removedIdentifiers().isEmpty());
    }

    void hugeCardFiguresDoNotOverflow()
    {
        Rig r;
        r.recordingOn();
        // diskFree × 100 is past the 32-bit range: 4 %, and an alarm.
        r.deliver(kMemory, QByteArray("100000000MB (of 2147483647MB)"));
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 1);
        QCOMPARE(r.rig.notifier.requests().last().body,
                 QStringLiteral("Only 4% storage remaining on the SD card. Recording may stop soon."));
        r.rig.notifier.clearRecord();
        r.deliver(kMemory, QByteArray("2147483647MB (of 2147483647MB)")); // 100 %
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 0);
        QCOMPARE(r.withdrawn(QStringLiteral("Low Storage Alarm")), 1);
    }

    void storageOutsideRecordingIsWithdrawn()
    {
        Rig r;
        // Not recording, so even 5MB of 7600MB is withdrawn rather than posted.
        r.deliver(kMemory, QByteArray("5MB (of 7600MB)"));
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), 0);
        QCOMPARE(r.withdrawn(QStringLiteral("Low Storage Alarm")), 1);
    }

    void evaluateDeviceAlarms_data()
    {
        QTest::addColumn<int>("battery");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<bool>("batteryAlarm");
        QTest::addColumn<bool>("storageAlarm");
        // A battery of 50 and an empty memory text keep the other alarm out of each row.
        QTest::newRow("10 % battery alarms") << 10 << "" << true << false;
        QTest::newRow("11 % battery does not") << 11 << "" << false << false;
        // 200 lies outside 0–100 and must raise nothing.
        QTest::newRow("no battery reading yet") << 200 << "" << false << false;
        QTest::newRow("10 % card") << 50 << "100MB (of 1000MB)" << false << true;
        // 109 × 100 / 1000 = 10.9, which truncates to 10 and alarms.
        QTest::newRow("10.9 % card truncates") << 50 << "109MB (of 1000MB)" << false << true;
        QTest::newRow("11 % card") << 50 << "110MB (of 1000MB)" << false << false;
        QTest::newRow("card size 0") << 50 << "0MB (of 0MB)" << false << false;
        QTest::newRow("both") << 3 << "1MB (of 1000MB)" << true << true;
    }
    void evaluateDeviceAlarms()
    {
        QFETCH(int, battery);
        QFETCH(QString, memory);
        QFETCH(bool, batteryAlarm);
        QFETCH(bool, storageAlarm);
        Rig r;
        r.s.setBatteryPercentValue(battery);
        // Rows with an empty text skip the storage reading entirely.
        if (!memory.isEmpty())
            r.deliver(kMemory, memory.toUtf8());
        // Delivering outside recording may already withdraw the storage alarm. Clearing here
        // leaves only what `evaluateDeviceAlarms` itself records.
        r.rig.notifier.clearRecord();
        // The callers pass false: the check fires whatever the recording state.
        r.s.evaluateDeviceAlarms(false);
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), int(batteryAlarm));
        QCOMPARE(r.posted(QStringLiteral("Low Storage Alarm")), int(storageAlarm));
    }

    void evaluateDeviceAlarmsOnlyWhileRecordingAndSpacing()
    {
        Rig r;
        r.s.setBatteryPercentValue(7);
        // With true the check needs a recording. None runs, so 7 % posts nothing.
        r.s.evaluateDeviceAlarms(true);
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 0);
        r.s.evaluateDeviceAlarms(false);
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 1);
        QCOMPARE(r.rig.notifier.requests().last().body,
                 QStringLiteral("Battery is at 7%. Please charge the device to avoid losing data."));
        r.rig.scheduler.advance(150);
        r.s.evaluateDeviceAlarms(false);
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 1);
        // 150 + 150 = 300 s meets the spacing, so a second post follows.
        r.rig.scheduler.advance(150); // 300 s after the first
        r.s.evaluateDeviceAlarms(false);
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 2);
        // The value handler shares the same date.
        r.recordingOn();
        // Zero seconds have passed since the post at 300 s, so the shared spacing blocks the value
        // handler too.
        r.battery(rawFor(5));
        QCOMPARE(r.posted(QStringLiteral("Low Battery Alarm")), 2);
    }

    void postingReplacesThePendingRequest()
    {
        Rig r;
        // The pending request with this identifier is removed before the new one is added. Only
        // one request remains.
        r.s.postLooseElectrodeNotification();
        QCOMPARE(r.rig.notifier.removedIdentifiers(), QStringList{QStringLiteral("Electrode Alarm")});
        QCOMPARE(r.rig.notifier.requests().size(), 1);
        QCOMPARE(r.rig.notifier.requests().first().identifier, QStringLiteral("Electrode Alarm"));
    }

    void looseElectrodeNotifySwitch()
    {
        Rig r;
        // The notify calls below are addressed to this peripheral, hence AAAA-1 in the recorded
        // strings.
        r.s.QOR_ReadPeripheral = r.p;
        r.s.enableLooseElectrodeNotify(true); // no capability, no characteristic
        DeviceCapabilities caps;
        caps.supportsLooseElectrode = true;
        r.s.setDeviceCapabilities(caps);
        r.s.enableLooseElectrodeNotify(true); // no characteristic
        // Neither early call reached the central: both the capability and the characteristic are
        // required.
        QVERIFY(r.rig.central.calls.isEmpty());
        r.s.setLooseElectrodeDetectionChar(makeCharacteristic(kLoose, r.p));
        r.s.enableLooseElectrodeNotify(true);
        r.s.enableLooseElectrodeNotify(false);
        // The central records each switch as "notify <peripheral> <uuid> on|off", in call order.
        QCOMPARE(r.rig.central.calls,
                 QStringList({QStringLiteral("notify AAAA-1 %1 on").arg(QLatin1String(kLoose)),
                              QStringLiteral("notify AAAA-1 %1 off").arg(QLatin1String(kLoose))}));
    }

    void authorizationAskedOnce()
    {
        Rig r;
        QVERIFY(!r.rig.notifier.isAuthorized());
        r.s.requestNotificationAuthorization();
        // The authorisation result only lands once the scheduler runs its pending work.
        r.rig.scheduler.runPending();
        QVERIFY(r.rig.notifier.isAuthorized());
    }
};

// Runs the slots without a GUI application object. The `.moc` include is needed because the
// Q_OBJECT class lives in this `.cpp`.
QTEST_GUILESS_MAIN(TestAlarms)
#include "tst_alarms.moc"
