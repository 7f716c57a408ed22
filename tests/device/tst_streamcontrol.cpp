// Live stream control: readiness by transport, the deferred start, the once-per-connection
// probe and the delayed clock-notification switch.
#include "ServiceRig.h"

#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// These identifiers are the characteristic keys the fake central records. kCommand also forms the
// expected read-back call string.
const char *kCommand = "5C3A659E-897E-45E1-B016-007107C96DF7";
const char *kData = "5F3A659E-897E-45E1-B016-007107C96DF7";
const char *kRaw = "326B4A0E-9B21-0A9E-B649-C3646A7B894F";
const char *kMetrics = "336B4A0E-9B21-0A9E-B649-C3646A7B894F";
const char *kTime = "2A2B";

// Bundles a ServiceRig, its service and a single peripheral "DEV-1" that fills every role. The rig
// member must come first, because the reference s is initialised from it in declaration order.
struct Rig
{
    ServiceRig rig;
    BluetoothService &s = *rig.service;
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("DEV-1"));

    // Wires the one peripheral as connected, read and write peripheral and adds a command
    // characteristic before setting the legacy transport. Without withData, the stream is not
    // ready, so a start is deferred.
    void legacy(bool withData)
    {
        s.connectedToPeripheral = p;
        s.QOR_ReadPeripheral = p;
        s.QOR_WritePeripheral = p;
        s.sendCommandChar = makeCharacteristic(kCommand, p);
        if (withData)
            s.DataChar = makeCharacteristic(kData, p);
        s.setDeviceTransport(DeviceTransport::legacyQor);
    }
    // Decodes each recorded write value as UTF-8 text, in the order the writes were made.
    QStringList commandWrites() const
    {
        QStringList out;
        for (const auto &w : rig.central.writes)
            out << QString::fromUtf8(w.value);
        return out;
    }
};

} // namespace

class TestStreamControl : public QObject
{
    Q_OBJECT
private slots:
    void readiness_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<bool>("readPeripheral");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<bool>("ready");
        // Transports travel as ints because the enum is not a registered column type, and they are
        // cast back in readiness().
        const int legacy = int(DeviceTransport::legacyQor);
        const int qor7 = int(DeviceTransport::qor7Stream);
        const int unknown = int(DeviceTransport::unknown);
        // Legacy needs the read peripheral and the data characteristic. Qor7 needs a connection
        // and a raw or metrics characteristic; data alone is not enough.
        QTest::newRow("legacy with data") << legacy << true << true << "data" << true;
        QTest::newRow("legacy without data") << legacy << true << true << "raw" << false;
        QTest::newRow("legacy without read peripheral") << legacy << false << true << "data" << false;
        QTest::newRow("qor7 with raw") << qor7 << false << true << "raw" << true;
        QTest::newRow("qor7 with metrics") << qor7 << false << true << "metrics" << true;
        QTest::newRow("qor7 not connected") << qor7 << true << false << "raw" << false;
        QTest::newRow("qor7 with data only") << qor7 << true << true << "data" << false;
        // Unknown is ready through either route. With a read peripheral and data it is ready even
        // without a connection. With raw or metrics it needs a connection, so "read peripheral,
        // not connected, raw" is not ready.
        QTest::newRow("unknown, read peripheral, connected, data") << unknown << true << true << "data" << true;
        QTest::newRow("unknown, read peripheral, connected, raw") << unknown << true << true << "raw" << true;
        QTest::newRow("unknown, read peripheral, connected, none") << unknown << true << true << "" << false;
        QTest::newRow("unknown, read peripheral, not connected, raw") << unknown << true << false << "raw" << false;
        QTest::newRow("unknown, read peripheral, not connected, data") << unknown << true << false << "data" << true;
        QTest::newRow("unknown, no read peripheral, metrics") << unknown << false << true << "metrics" << true;
        QTest::newRow("unknown, no read peripheral, data") << unknown << false << true << "data" << false;
    }
    void readiness()
    {
        QFETCH(int, transport);
        QFETCH(bool, readPeripheral);
        QFETCH(bool, connected);
        QFETCH(QString, chars);
        QFETCH(bool, ready);
        Rig r;
        r.s.setDeviceTransport(DeviceTransport(transport));
        if (readPeripheral)
            r.s.QOR_ReadPeripheral = r.p;
        if (connected)
            r.s.connectedToPeripheral = r.p;
        // At most one characteristic is attached; an empty string attaches none.
        if (chars == QLatin1String("data"))
            r.s.DataChar = makeCharacteristic(kData, r.p);
        if (chars == QLatin1String("raw"))
            r.s.qor7RawChar = makeCharacteristic(kRaw, r.p);
        if (chars == QLatin1String("metrics"))
            r.s.qor7MetricsChar = makeCharacteristic(kMetrics, r.p);
        QCOMPARE(r.s.characteristicsReadyForStream(), ready);
    }

    void deferredStartWaitsForDiscovery()
    {
        Rig r;
        r.legacy(false);
        // ignoreMessage also makes the test fail if this debug message never appears, so it
        // asserts that the deferral is logged.
        QTest::ignoreMessage(QtDebugMsg, "Deferring stream start until characteristics are ready");
        r.s.startDataStream();
        // Live data turns on at once, even though the stream itself has not started.
        QVERIFY(r.s.livedata());
        QVERIFY(!r.s.dataStreamActive);
        QTest::ignoreMessage(QtDebugMsg, "Deferring stream start until characteristics are ready");
        // The retry within 0.6 s still finds no data characteristic and logs the deferral again.
        // Once the characteristic exists, the next retry starts the stream, and it stays active
        // afterwards.
        r.rig.scheduler.advance(0.6);
        QVERIFY(!r.s.dataStreamActive);
        r.s.DataChar = makeCharacteristic(kData, r.p);
        r.rig.scheduler.advance(0.6);
        QVERIFY(r.s.dataStreamActive);
        QVERIFY(r.s.livedata());
        r.rig.scheduler.advance(5.0);
        QVERIFY(r.s.dataStreamActive);
    }

    void livedataOffEndsTheWaiting()
    {
        Rig r;
        r.legacy(false);
        r.s.startDataStream();
        // Stopping while the start is deferred ends the retries, so a characteristic that appears
        // later starts nothing.
        r.s.stopDataStream();
        QVERIFY(!r.s.livedata());
        r.s.DataChar = makeCharacteristic(kData, r.p);
        r.rig.scheduler.advance(5.0);
        QVERIFY(!r.s.dataStreamActive);
        QVERIFY(!r.s.livedata());
    }

    void probeOncePerConnectionOnLegacy()
    {
        Rig r;
        r.legacy(true);
        r.s.startDataStream();
        QVERIFY(r.s.dataStreamActive);
        // The probe flag is set at start, but the writes are delayed. At 0.49 s nothing has been
        // written; at 0.5 s "!reset;" and "!HW_SCL;" are written, in that order.
        QVERIFY(r.s.didProbeHwSclThisConnection);
        r.rig.scheduler.advance(0.49);
        QVERIFY(r.rig.central.writes.isEmpty());
        r.rig.scheduler.advance(0.01);
        QCOMPARE(r.commandWrites(), QStringList({QStringLiteral("!reset;"), QStringLiteral("!HW_SCL;")}));
        const QString readBack = QStringLiteral("read DEV-1 ") + ble::BleUuid::of(kCommand).toString();
        // The command characteristic is read back 0.6 s after the writes: nothing at 1.09 s from
        // start, and exactly one read at 1.10 s.
        r.rig.scheduler.advance(0.59);
        QCOMPARE(r.rig.central.calls.count(readBack), 0);
        r.rig.scheduler.advance(0.01);
        QCOMPARE(r.rig.central.calls.count(readBack), 1);

        // A second start (also after a stop) on this connection asks no more.
        r.s.startDataStream();
        // The flag lasts for the whole connection, so a stop and restart does not probe again; the
        // writes stay at 2.
        r.s.stopDataStream();
        r.s.startDataStream();
        r.rig.scheduler.advance(5.0);
        QCOMPARE(r.commandWrites().size(), 2);
    }

    void probeSkippedOnceTheAnswerIsKnown()
    {
        Rig r;
        r.legacy(true);
        r.s.startDataStream();
        // Once the answer is known before the 0.5 s delay ends, the scheduled probe writes
        // nothing.
        r.s.setSclRecieved(true);
        r.rig.scheduler.advance(5.0);
        QVERIFY(r.rig.central.writes.isEmpty());
    }

    void noProbeOnQor7()
    {
        Rig r;
        // The legacy wiring without data is switched to qor7 with a raw characteristic. This is
        // ready at once, and the qor7 transport never probes.
        r.legacy(false);
        r.s.setDeviceTransport(DeviceTransport::qor7Stream);
        r.s.qor7RawChar = makeCharacteristic(kRaw, r.p);
        r.s.startDataStream();
        QVERIFY(r.s.dataStreamActive);
        QVERIFY(!r.s.didProbeHwSclThisConnection);
        r.rig.scheduler.advance(5.0);
        QVERIFY(r.rig.central.writes.isEmpty());
    }

    void stopWithoutStartOnlyTurnsLiveDataOff()
    {
        Rig r;
        // A stop with no stream running only clears live data and makes no central call.
        r.s.setLivedata(true);
        r.s.stopDataStream();
        QVERIFY(!r.s.livedata());
        QVERIFY(!r.s.dataStreamActive);
        QVERIFY(r.rig.central.calls.isEmpty());
    }

    void clockNotificationsSwitchTwoSecondsLater()
    {
        Rig r;
        r.s.TimePeripheral = r.p;
        r.s.currentTimeChar = makeCharacteristic(kTime, r.p);
        // The notify switch waits 2 s: nothing at 1.99 s, and one "on" call at 2.0 s.
        r.s.setCurrentTimeNotify(true);
        r.rig.scheduler.advance(1.99);
        QVERIFY(r.rig.central.calls.isEmpty());
        r.rig.scheduler.advance(0.01);
        QCOMPARE(r.rig.central.calls, QStringList{QStringLiteral("notify DEV-1 2A2B on")});
        // Switching off and then dropping the characteristic before the delay ends leaves the
        // delayed switch with no characteristic, so no call is made.
        r.s.setCurrentTimeNotify(false);
        r.s.currentTimeChar.reset();
        r.rig.scheduler.advance(2.0);
        QCOMPARE(r.rig.central.calls.size(), 1); // unknown characteristic: nothing
    }
};

QTEST_GUILESS_MAIN(TestStreamControl)
#include "tst_streamcontrol.moc"
