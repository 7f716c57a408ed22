// The simulated recorders' GATT tables, value layouts, command replies and run state.

#include "BleSimFixture.h"

#include <QtEndian>
#include <QtTest>

using namespace qv;
using namespace qv::ble;
using namespace qv::ble::test;
namespace uuid = qv::ble::sim::uuid;
using sim::RecorderModel;

namespace {

// Identifier handed to connectAndDiscover by the tests that set up one recorder. The EDA Vorn test
// also passes it to f.add, and the hand-built configs set it as RecorderConfig.identifier.
const QString kId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// "service: char/props char/props ..." with props as r, w, n, x (write without response).
QStringList describe(const PeripheralPtr &p)
{
    // One string per service, in the order p->services lists them, so comparing against a table
    // also checks service order and the order of characteristics within each service.
    QStringList out;
    for (const auto &s : p->services) {
        QString line = s->uuid.toString() + QLatin1Char(':');
        for (const auto &c : s->characteristics) {
            QString props;
            // Letters are appended in the fixed order r, w, x, n, i. A read/write/notify
            // characteristic therefore prints as rwn and a read/write/write-without-response one
            // as rwx; indicate, absent from the header comment, prints as i.
            if (c->properties & PropRead)
                props += QLatin1Char('r');
            if (c->properties & PropWrite)
                props += QLatin1Char('w');
            if (c->properties & PropWriteWithoutResponse)
                props += QLatin1Char('x');
            if (c->properties & PropNotify)
                props += QLatin1Char('n');
            if (c->properties & PropIndicate)
                props += QLatin1Char('i');
            // left(8) keeps only the first group of a 128-bit UUID such as 5D3A659E and leaves
            // 16-bit ones like 2A19 whole, which is why the tables below list characteristics in
            // that short form.
            line += QLatin1Char(' ') + c->uuid.toString().left(8) + QLatin1Char('/') + props;
        }
        out << line;
    }
    return out;
}

// Expected describe() lines, defined once and reused across models, so a shared service must print
// identically in every table that contains it.
const QString kBattery = QStringLiteral("180F: 2A19/rn");
const QString kTime = QStringLiteral("1805: 2A2B/rn");
const QString kTx = QStringLiteral("1804: 2A07/rn");
const QString kInfo = QStringLiteral("180A: 2A29/r 2A24/r 2A26/r");
// The characteristics marked n only are notify-only and carry no read property.
const QString kRead = QStringLiteral("59462F12-9543-9999-12C8-58B459A2712D: 5D3A659E/rn 5F3A659E/n 6A3A659E/rn 6B3A659E/rn "
                                     "6C3A659E/rw 6D3A659E/rw 6E3A659E/rw 6F3A659E/rw 703A659E/rw 713A659E/rw "
                                     "793A659E/n 7A3A659E/n");
const QString kWrite = QStringLiteral("60462F12-9543-9999-12C8-58B459A2712D: 5C3A659E/rwn 763A659E/rw 773A659E/rw "
                                      "783A659E/rw 7F3A659E/r");
// Shares the short forms 5C3A659E, 5D3A659E, 6D3A659E, 6F3A659E, 703A659E and 713A659E with the
// legacy services. The EDA Vorn test later looks up uuid::running under qor7Service, so the same
// characteristic UUID sits in both.
const QString kQor7 = QStringLiteral("316B4A0E-9B21-0A9E-B649-C3646A7B894F: 326B4A0E/n 336B4A0E/n 346B4A0E/rwx "
                                     "5C3A659E/rwn 5D3A659E/rn 6D3A659E/rw 6F3A659E/rw 703A659E/rw 713A659E/rw");

} // namespace

// Every test builds its own BleSimFixture, so no recorder, subscription or event state carries
// between tests or data rows; time is driven through f.clock.
class TestBleSimGatt : public QObject
{
    Q_OBJECT
private slots:
    // Hybrid is exactly the Kalo table followed by the QOR7 service, and the Unknown model keeps
    // only battery and device information plus one FFF0 service, so each row pins both which
    // services appear and their order.
    void modelTables_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("table");
        QTest::newRow("Kalo") << int(RecorderModel::Kalo) << QStringList{kBattery, kTime, kTx, kInfo, kRead, kWrite};
        QTest::newRow("EDA Vorn") << int(RecorderModel::EdaVorn) << QStringList{kInfo, kQor7};
        QTest::newRow("hybrid") << int(RecorderModel::Hybrid) << QStringList{kBattery, kTime, kTx, kInfo, kRead, kWrite, kQor7};
        QTest::newRow("unknown") << int(RecorderModel::Unknown)
                                 << QStringList{kBattery, kInfo, QStringLiteral("FFF0: FFF1/rn")};
    }

    // The model travels through the data table as int and is cast back to RecorderModel below.
    void modelTables()
    {
        QFETCH(int, model);
        QFETCH(QStringList, table);
        BleSimFixture f;
        f.add(RecorderModel(model));
        const PeripheralPtr p = f.connectAndDiscover(kId);
        QCOMPARE(describe(p), table);
    }

    void advertisedServicesByModel()
    {
        // Each model advertises a single service: Kalo its legacy read service, EDA Vorn its QOR7
        // service.
        QCOMPARE(sim::defaultAdvertisedServices(RecorderModel::Kalo), QList<BleUuid>{uuid::legacyReadService});
        QCOMPARE(sim::defaultAdvertisedServices(RecorderModel::EdaVorn), QList<BleUuid>{uuid::qor7Service});
    }

    void valueLayouts_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("characteristic");
        QTest::addColumn<QByteArray>("bytes");
        // Fresh Kalo: battery raw 84 (80 %), Tx power 4 dBm, not running, electrodes on,
        // respiration phase 45, session 1, only block A streamed, no auto start/stop.
        QTest::newRow("battery level") << "180F" << "2A19" << QByteArray::fromHex("54");
        // Above, raw battery 84 is hex 54, and the formula quoted in scriptedEventsNotify gives
        // (84 × 100 − 2000) / 80 = 80, the 80 % of the comment.
        QTest::newRow("tx power") << "1804" << "2A07" << QByteArray::fromHex("04");
        QTest::newRow("manufacturer") << "180A" << "2A29" << QByteArray("Qor Instruments");
        QTest::newRow("model") << "180A" << "2A24" << QByteArray("Kalo");
        QTest::newRow("firmware") << "180A" << "2A26" << QByteArray("1.9.4");
        // The running flag is a single byte, 00 while idle; startAndStopChangeTheRunningValue
        // shows setRunningAsText switching it to a text digit instead.
        QTest::newRow("running") << "59462F12-9543-9999-12C8-58B459A2712D" << "5D3A659E-897E-45E1-B016-007107C96DF7"
                                 << QByteArray::fromHex("00");
        QTest::newRow("loose electrode") << "59462F12-9543-9999-12C8-58B459A2712D" << "6A3A659E-897E-45E1-B016-007107C96DF7"
                                         << QByteArray::fromHex("00");
        // Memory is plain text with two MB figures; scriptedEventsNotify shows the first one
        // falling while recording.
        QTest::newRow("memory") << "59462F12-9543-9999-12C8-58B459A2712D" << "6B3A659E-897E-45E1-B016-007107C96DF7"
                                << QByteArray("6120MB (of 7600MB)");
        // Respiration phase is one byte holding 45 (hex 2D), although writesAreStoredAndReadBack
        // shows it is written as decimal text.
        QTest::newRow("respiration phase") << "59462F12-9543-9999-12C8-58B459A2712D"
                                           << "6C3A659E-897E-45E1-B016-007107C96DF7" << QByteArray::fromHex("2D");
        QTest::newRow("session") << "59462F12-9543-9999-12C8-58B459A2712D" << "703A659E-897E-45E1-B016-007107C96DF7"
                                 << QByteArray("1");
        // Participant starts empty, so the read returns zero bytes.
        QTest::newRow("participant") << "59462F12-9543-9999-12C8-58B459A2712D" << "6D3A659E-897E-45E1-B016-007107C96DF7"
                                     << QByteArray();
        // Block selection is four letter-and-flag pairs in the order A, M, G, D, with t for on and
        // f for off; only A is on.
        QTest::newRow("block selection") << "60462F12-9543-9999-12C8-58B459A2712D" << "763A659E-897E-45E1-B016-007107C96DF7"
                                         << QByteArray("AtMfGfDf");
        QTest::newRow("running states") << "60462F12-9543-9999-12C8-58B459A2712D" << "773A659E-897E-45E1-B016-007107C96DF7"
                                        << QByteArray::fromHex("00");
        // Auto-stop reads as two 16-bit halves, both zero while no auto-stop is set.
        QTest::newRow("auto-stop") << "60462F12-9543-9999-12C8-58B459A2712D" << "783A659E-897E-45E1-B016-007107C96DF7"
                                   << QByteArray::fromHex("00000000");
        // This characteristic has no other role in these tests but still reads a fixed two-byte
        // value.
        QTest::newRow("unknown characteristic") << "60462F12-9543-9999-12C8-58B459A2712D"
                                                << "7F3A659E-897E-45E1-B016-007107C96DF7" << QByteArray::fromHex("0100");
    }

    // Both the bytes read and the characteristic's own value are compared, so a read must also
    // update the cached value on the characteristic object.
    void valueLayouts()
    {
        QFETCH(QString, service);
        QFETCH(QString, characteristic);
        QFETCH(QByteArray, bytes);
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto c = f.characteristic(p, *BleUuid::fromString(service), *BleUuid::fromString(characteristic));
        QVERIFY(c);
        QCOMPARE(f.read(p, c), bytes);
        QCOMPARE(c->value, bytes);
    }

    // The wall clock is pinned and the recorder's clock offset zeroed, so the recorder's time is
    // expected to equal the fixture clock shown in local time.
    void currentTimeInLocalTime()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        f.clock.setWallClock(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26, 500), Qt::UTC));
        r.setClockOffset(0);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const QDateTime local = f.clock.now().addMSecs(30).toLocalTime(); // when the read is answered
        // Keeps the expected time at least 100 ms before the next second, so small timing
        // differences between this estimate and the recorder's answer cannot change the second
        // field compared below.
        QVERIFY(local.time().msec() < 900);
        const QByteArray v = f.read(p, f.characteristic(p, uuid::currentTimeService, uuid::currentTime));
        // Layout checked: little-endian 16-bit year, then month, day, hour, minute, second and day
        // of week (Monday 1 to Sunday 7, as QDate::dayOfWeek gives); bytes 8 and 9 are not
        // checked. For 2026 the first two bytes are EA 07.
        QCOMPARE(v.size(), 10);
        // Local fields are used because converting from the UTC wall clock can move the date: at
        // UTC+9 or later, 15:09 UTC is already 14 March's next day.
        QCOMPARE(int(qFromLittleEndian<quint16>(v.constData())), local.date().year());
        QCOMPARE(int(quint8(v[2])), local.date().month());
        QCOMPARE(int(quint8(v[3])), local.date().day());
        QCOMPARE(int(quint8(v[4])), local.time().hour());
        QCOMPARE(int(quint8(v[5])), local.time().minute());
        QCOMPARE(int(quint8(v[6])), local.time().second());
        QCOMPARE(int(quint8(v[7])), local.date().dayOfWeek());
    }

    // Each row writes one value and reads it back; several rows show the stored value differing
    // from the bytes written.
    void writesAreStoredAndReadBack_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("characteristic");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("readBack");
        const QString read = QStringLiteral("59462F12-9543-9999-12C8-58B459A2712D");
        const QString write = QStringLiteral("60462F12-9543-9999-12C8-58B459A2712D");
        QTest::newRow("participant") << read << "6D3A659E-897E-45E1-B016-007107C96DF7" << QByteArray("P-017") << QByteArray("P-017");
        QTest::newRow("electrode distance") << read << "6E3A659E-897E-45E1-B016-007107C96DF7" << QByteArray("75") << QByteArray("75");
        QTest::newRow("study") << read << "6F3A659E-897E-45E1-B016-007107C96DF7" << QByteArray("Stress 2") << QByteArray("Stress 2");
        QTest::newRow("session") << read << "703A659E-897E-45E1-B016-007107C96DF7" << QByteArray("8") << QByteArray("8");
        QTest::newRow("remark") << read << "713A659E-897E-45E1-B016-007107C96DF7" << QByteArray("unknown") << QByteArray("unknown");
        // Decimal text "90" is parsed and stored as the single byte 90 (hex 5A), the same layout
        // the read value uses.
        QTest::newRow("respiration phase text") << read << "6C3A659E-897E-45E1-B016-007107C96DF7" << QByteArray("90")
                                                << QByteArray::fromHex("5A");
        // Text that is not a number leaves the default 45 (hex 2D) in place instead of being
        // stored.
        QTest::newRow("respiration phase garbage") << read << "6C3A659E-897E-45E1-B016-007107C96DF7" << QByteArray("x")
                                                   << QByteArray::fromHex("2D");
        // A partial selection changes only the named block: "Mt" turns M on, so the default
        // AtMfGfDf becomes AtMtGfDf.
        QTest::newRow("block selection") << write << "763A659E-897E-45E1-B016-007107C96DF7" << QByteArray("Mt")
                                         << QByteArray("AtMtGfDf");
        // Pairs apply in any order and the result still prints A, M, G, D: Af, Gt and Dt apply, M
        // keeps its default f, and the trailing unpaired X is dropped, giving AfMfGtDt.
        QTest::newRow("block selection pairs") << write << "763A659E-897E-45E1-B016-007107C96DF7" << QByteArray("AfGtDtX")
                                               << QByteArray("AfMfGtDt");
        // Running states are stored byte for byte.
        QTest::newRow("running states") << write << "773A659E-897E-45E1-B016-007107C96DF7" << QByteArray::fromHex("06")
                                        << QByteArray::fromHex("06");
        // Written as 2 bytes of minutes; read as time left (low half) and minutes (high half).
        QTest::newRow("auto-stop") << write << "783A659E-897E-45E1-B016-007107C96DF7" << QByteArray::fromHex("3C00")
                                   << QByteArray::fromHex("3C003C00");
    }

    // Rows run on fresh fixtures, so each readBack depends only on the Kalo defaults and that
    // row's single write.
    void writesAreStoredAndReadBack()
    {
        QFETCH(QString, service);
        QFETCH(QString, characteristic);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, readBack);
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto c = f.characteristic(p, *BleUuid::fromString(service), *BleUuid::fromString(characteristic));
        f.write(p, c, written);
        QCOMPARE(f.read(p, c), readBack);
    }

    void autoStopCountsDownAndStops()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::runningStates), QByteArray::fromHex("02"));
        // 0300 is 3 minutes little-endian, i.e. 180 s.
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::autoStop), QByteArray::fromHex("0300"));
        r.setRecording(true);
        // After 61 s one whole minute has gone, so the time left is 2 while the set minutes stay
        // 3: 0200 followed by 0300.
        f.clock.advance(61.0);
        QCOMPARE(f.read(p, f.characteristic(p, uuid::legacyWriteService, uuid::autoStop)), QByteArray::fromHex("02000300"));
        QVERIFY(r.isRecording());
        // 61 + 121 = 182 s passes the 180 s limit, so recording has stopped on its own.
        f.clock.advance(121.0);
        QVERIFY(!r.isRecording());
    }

    // Framed "!r;" and bare "r" are both accepted for start and stop; asText switches the running
    // value from a binary byte to a text digit.
    void startAndStopChangeTheRunningValue_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<bool>("asText");
        QTest::newRow("framed") << QByteArray("!r;") << QByteArray("!s;") << false;
        QTest::newRow("bare, as the app sends them") << QByteArray("r") << QByteArray("s") << false;
        QTest::newRow("running as text") << QByteArray("r") << QByteArray("s") << true;
    }

    void startAndStopChangeTheRunningValue()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, stop);
        QFETCH(bool, asText);
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        r.setRunningAsText(asText);
        // Start takes effect 1.5 s after the command, stop 0.8 s after.
        r.setStartDelay(1.5);
        r.setStopDelay(0.8);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto running = f.characteristic(p, uuid::legacyReadService, uuid::running);
        f.subscribe(p, running);
        // Events from subscribing are cleared so the checks below see only what the start and stop
        // commands cause.
        f.delegate.events.clear();
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::command), start, 0.0);
        // 1.4 s is short of the 1.5 s start delay: nothing has started and no running notification
        // has been sent.
        f.clock.advance(1.4);
        QVERIFY(!r.isRecording());
        QCOMPARE(f.delegate.valuesOf(uuid::running).size(), 0);
        // 1.4 + 0.3 = 1.7 s passes the delay; the first running notification carries the on value
        // and a read returns the same.
        f.clock.advance(0.3);
        QVERIFY(r.isRecording());
        const QByteArray on = asText ? QByteArray("1") : QByteArray::fromHex("01");
        const QByteArray off = asText ? QByteArray("0") : QByteArray::fromHex("00");
        QCOMPARE(f.delegate.valuesOf(uuid::running).value(0).value, on);
        QCOMPARE(f.read(p, running), on);

        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::command), stop, 0.0);
        // 1.0 s passes the 0.8 s stop delay, and the latest running notification carries the off
        // value.
        f.clock.advance(1.0);
        QVERIFY(!r.isRecording());
        QCOMPARE(f.delegate.valuesOf(uuid::running).last().value, off);
    }

    void runStateThatNeverOrLateChanges()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        // With no start delay the command is taken but recording never begins, as 60 s of waiting
        // shows.
        r.setStartDelay(std::nullopt);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto command = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        f.write(p, command, "r");
        f.clock.advance(60.0);
        QVERIFY(!r.isRecording());
        r.setStartDelay(12.0); // after the app's ten polls
        f.write(p, command, "r");
        // 11 s is under the new 12 s delay; by 12.5 s after the second write recording has begun.
        f.clock.advance(11.0);
        QVERIFY(!r.isRecording());
        f.clock.advance(1.5);
        QVERIFY(r.isRecording());
        // Likewise, with no stop delay the stop command never ends recording.
        r.setStopDelay(std::nullopt);
        f.write(p, command, "s");
        f.clock.advance(30.0);
        QVERIFY(r.isRecording());
    }

    void clockCommandSetsTheClock()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        // A fresh recorder's clock differs from the fixture clock by more than a minute until a
        // clock command arrives.
        QVERIFY(std::abs(r.clock().secsTo(f.clock.now())) > 60); // drifted until set
        // The command is the decimal seconds since the epoch followed by T; now + 3 cannot equal
        // the drifted clock, so the check below proves the command set it.
        const qint64 epoch = f.clock.now().toSecsSinceEpoch() + 3;
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::command), QByteArray::number(epoch) + "T", 0.0);
        f.clock.advance(0.03); // the write's flight
        // The recorder clock takes the written seconds exactly, and the command text is logged
        // verbatim in commands().
        QCOMPARE(r.clock().toSecsSinceEpoch(), epoch);
        QCOMPARE(r.commands().last(), QString::number(epoch) + QLatin1Char('T'));
    }

    // Replies are text ending in one NUL byte, so each expected value passes an explicit length:
    // "LED_DIM=30" is 10 characters plus NUL, 11 bytes.
    void commandReplies_data()
    {
        QTest::addColumn<bool>("scl");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("LED_DIM set") << true << QByteArray("!LED_DIM=30;") << QByteArray("LED_DIM=30\0", 11);
        // A query without a value returns the current setting, 40 for LED_DIM and 10 for LED_LOW
        // on a fresh recorder; a set echoes the new value.
        QTest::newRow("LED_DIM query") << true << QByteArray("!LED_DIM;") << QByteArray("LED_DIM=40\0", 11);
        QTest::newRow("LED_LOW set") << true << QByteArray("!LED_LOW=5;") << QByteArray("LED_LOW=5\0", 10);
        QTest::newRow("LED_LOW query") << true << QByteArray("!LED_LOW;") << QByteArray("LED_LOW=10\0", 11);
        // The HW_SCL reply mirrors RecorderConfig::hasSclHardware, 1 when fitted and 0 when not.
        QTest::newRow("HW_SCL fitted") << true << QByteArray("!HW_SCL;") << QByteArray("HW_SCL=1\0", 9);
        QTest::newRow("HW_SCL missing") << false << QByteArray("!HW_SCL;") << QByteArray("HW_SCL=0\0", 9);
    }

    // The config is built by hand rather than through f.add so hasSclHardware can be chosen per
    // row.
    void commandReplies()
    {
        QFETCH(bool, scl);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        BleSimFixture f;
        sim::RecorderConfig c;
        c.identifier = kId;
        c.name = QStringLiteral("V2-0001");
        c.hasSclHardware = scl;
        f.central.addRecorder(c);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto cmd = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        f.subscribe(p, cmd);
        f.delegate.events.clear();
        // Exactly one notification answers the command, and a later read of the command
        // characteristic returns the same bytes.
        f.write(p, cmd, command, 0.5);
        const auto replies = f.delegate.valuesOf(uuid::command);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first().value, reply);
        QCOMPARE(f.read(p, cmd), reply); // the probe reads the reply back too
    }

    // commandProperties replaces the declared properties of the command characteristic; indicate
    // is enough to subscribe, while read and write alone are not.
    void commandCharacteristicDeclaredOtherwise_data()
    {
        QTest::addColumn<unsigned>("properties");
        QTest::addColumn<bool>("subscribable");
        QTest::newRow("indicate") << unsigned(PropRead | PropWrite | PropIndicate) << true;
        QTest::newRow("neither") << unsigned(PropRead | PropWrite) << false;
    }

    void commandCharacteristicDeclaredOtherwise()
    {
        QFETCH(unsigned, properties);
        QFETCH(bool, subscribable);
        BleSimFixture f;
        sim::RecorderConfig c;
        c.identifier = kId;
        c.name = QStringLiteral("V2-0001");
        c.commandProperties = properties;
        f.central.addRecorder(c);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto cmd = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        QCOMPARE(cmd->properties, properties);
        f.subscribe(p, cmd);
        // isNotifying shows whether the subscription took hold given the declared properties.
        QCOMPARE(cmd->isNotifying, subscribable);
        f.write(p, cmd, "!HW_SCL;", 0.5);
        // The reply arrives as a notification only when subscribed.
        QCOMPARE(f.delegate.valuesOf(uuid::command).size(), subscribable ? 1 : 0);
        // Without a subscription the reply is read back.
        QCOMPARE(f.read(p, cmd), QByteArray("HW_SCL=1\0", 9));
    }

    void malformedOrMissingHwSclReply()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        // The malformed reply replaces the normal text verbatim, and with NUL termination off the
        // notification is exactly the 10 bytes of HW_SCL=yes.
        r.setHwSclReply(sim::HwSclReply::Malformed, "HW_SCL=yes");
        r.setNulTerminatedReplies(false);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto cmd = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        f.subscribe(p, cmd);
        f.write(p, cmd, "!HW_SCL;", 0.5);
        QCOMPARE(f.delegate.valuesOf(uuid::command).last().value, QByteArray("HW_SCL=yes"));
        // A silent recorder sends no reply at all, so after clearing events no command
        // notification appears.
        r.setHwSclReply(sim::HwSclReply::Silent);
        f.delegate.events.clear();
        f.write(p, cmd, "!HW_SCL;", 0.5);
        QCOMPARE(f.delegate.valuesOf(uuid::command).size(), 0);
    }

    void markersAndPowerOff()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto cmd = f.characteristic(p, uuid::legacyWriteService, uuid::command);
        // A marker's text is what lies between = and the closing semicolon; in MARKERA only the
        // last semicolon closes it, so a;b keeps its inner one.
        f.write(p, cmd, "!MARKER=Measurement started;");
        f.write(p, cmd, "!MARKERA=a;b;");
        QCOMPARE(r.markers(), (QStringList{"Measurement started", "a;b"}));
        r.setRecording(true);
        // Q powers the recorder off: recording ends and the link drops once, reported as
        // PeripheralDisconnected.
        f.write(p, cmd, "Q", 0.5);
        QVERIFY(!r.isPoweredOn());
        QVERIFY(!r.isRecording());
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
        QCOMPARE(f.delegate.ofKind(BleEvent::Disconnect).first().error->code, BleError::Code::PeripheralDisconnected);
        // Switched off it neither advertises nor connects.
        f.central.scanForPeripherals(std::nullopt, true);
        // 2 s of scanning finds nothing while the recorder is off; after powerOn it is discovered
        // within 1 s.
        f.clock.advance(2.0);
        QCOMPARE(f.delegate.count(BleEvent::Discover), 0);
        r.powerOn();
        f.clock.advance(1.0);
        QVERIFY(f.delegate.count(BleEvent::Discover) > 0);
    }

    void aSwitchedOffRecorderComesBackWhenScripted()
    {
        BleSimFixture f;
        sim::RecorderConfig c = sim::defaultRecorderSet().first();
        // The first recorder of the default set is scripted to power on again 30 s after switching
        // off.
        QCOMPARE(c.powerOnAfter, std::optional<double>(30.0));
        auto &r = f.central.addRecorder(c);
        const PeripheralPtr p = f.connectAndDiscover(c.identifier);
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::command), "Q");
        QVERIFY(!r.isPoweredOn());
        // 29 s later it is still off; at 30 s it is back on.
        f.clock.advance(29.0);
        QVERIFY(!r.isPoweredOn());
        f.clock.advance(1.0);
        QVERIFY(r.isPoweredOn());
        // It starts its running time anew.
        QVERIFY(r.deviceMs() < 2000);
    }

    void qor7CommandsGoUnframedOnTheControlCharacteristic()
    {
        BleSimFixture f;
        // EDA Vorn recorders take commands on the QOR7 control characteristic without the ! and ;
        // framing.
        auto &r = f.add(RecorderModel::EdaVorn, kId, QStringLiteral("V7-0001"));
        const PeripheralPtr p = f.connectAndDiscover(kId);
        const auto control = f.characteristic(p, uuid::qor7Service, uuid::qor7Control);
        const auto running = f.characteristic(p, uuid::qor7Service, uuid::running);
        f.subscribe(p, running);
        // After this write recording has started and the latest running notification carries 01.
        f.write(p, control, "r", 1.5);
        QVERIFY(r.isRecording());
        QCOMPARE(f.delegate.valuesOf(uuid::running).last().value, QByteArray::fromHex("01"));
        // Text that is not a command letter is stored as a marker, unframed.
        f.write(p, control, "Deep breath");
        QCOMPARE(r.markers(), QStringList{"Deep breath"});
        // "s" while recording ends the recording but leaves the recorder on.
        f.write(p, control, "s", 1.5);
        QVERIFY(!r.isRecording());
        QVERIFY(r.isPoweredOn());
        // "s" while idle is the QOR7 power-off letter.
        f.write(p, control, "s", 0.5);
        QVERIFY(!r.isPoweredOn());
        QCOMPARE(f.delegate.count(BleEvent::Disconnect), 1);
    }

    void scriptedEventsNotify()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        // Battery drains 2 raw units per minute and memory use grows 30 MB per minute while
        // recording.
        r.setBatteryDrainPerMinute(2.0);
        r.setMemoryUsePerMinute(30.0);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        // Each UUID is looked for in every service, and each matching characteristic is
        // subscribed.
        for (const auto &c : {uuid::batteryLevel, uuid::memory, uuid::looseElectrode})
            for (const auto &s : p->services)
                for (const auto &ch : s->characteristics)
                    if (ch->uuid == c)
                        f.subscribe(p, ch);
        r.setRecording(true);
        // After 60.5 s the raw battery fell from 84 to 82 (hex 52) over two notifications and the
        // first memory figure from 6120 to 6090 over thirty, counts that match one notification
        // per unit of change.
        f.clock.advance(60.5);
        const auto battery = f.delegate.valuesOf(uuid::batteryLevel);
        QCOMPARE(battery.size(), 2);
        QCOMPARE(battery.last().value, QByteArray::fromHex("52"));
        const auto memory = f.delegate.valuesOf(uuid::memory);
        QCOMPARE(memory.size(), 30);
        QCOMPARE(memory.last().value, QByteArray("6090MB (of 7600MB)"));
        r.setLooseElectrode(true);
        // runPending delivers the notifications queued by the setter without advancing time.
        f.clock.runPending();
        QCOMPARE(f.delegate.valuesOf(uuid::looseElectrode).last().value, QByteArray::fromHex("01"));
        r.setBatteryPercent(11);
        f.clock.runPending();
        // The app's formula gives (29 × 100 − 2000) / 80 = 11.
        QCOMPARE(f.delegate.valuesOf(uuid::batteryLevel).last().value, QByteArray::fromHex("1D"));
        // setMemory notifies the same text form with both new figures.
        r.setMemory(512, 7600);
        f.clock.runPending();
        QCOMPARE(f.delegate.valuesOf(uuid::memory).last().value, QByteArray("512MB (of 7600MB)"));
    }

    // Subscribed current time notifies once a second: five values in 5 s.
    void currentTimeNotifiesEverySecond()
    {
        BleSimFixture f;
        f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.subscribe(p, f.characteristic(p, uuid::currentTimeService, uuid::currentTime));
        f.clock.advance(5.0);
        QCOMPARE(f.delegate.valuesOf(uuid::currentTime).size(), 5);
    }

    // dropLink ends the connection but not the recording; after reconnecting, the running value
    // still reads 01.
    void theRecorderKeepsRecordingAcrossALinkLoss()
    {
        BleSimFixture f;
        auto &r = f.add(RecorderModel::Kalo);
        const PeripheralPtr p = f.connectAndDiscover(kId);
        f.write(p, f.characteristic(p, uuid::legacyWriteService, uuid::command), "r", 1.0);
        QVERIFY(r.isRecording());
        r.dropLink();
        f.clock.advance(1.0);
        QVERIFY(r.isRecording());
        f.connectAndDiscover(kId);
        QCOMPARE(f.read(p, f.characteristic(p, uuid::legacyReadService, uuid::running)), QByteArray::fromHex("01"));
    }
};

// Runs the test class with a non-GUI application object.
QTEST_GUILESS_MAIN(TestBleSimGatt)
#include "tst_blesimgatt.moc"
