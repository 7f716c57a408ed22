/*
 * Drives DeviceStatusPoller against a simulated central and reads the central's call log. With a
 * connected service, the poller reads RSSI and the run-state characteristic every two seconds. A
 * second start adds no timer, stopping twice is harmless, and after a restart the first read comes
 * two seconds later. With no service or no peripheral it reads nothing, and destroying it ends the
 * reads. A further test shows that looseElectrodeRecheck issues a read only while the
 * loose-electrode capability is on.
 */
#include "DeviceStatusPoller.h"
#include "GattUuids.h"
#include "ServiceRig.h"
#include "SimulatedServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString kalo = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");

struct Connected
{
    SimulatedServiceRig rig;
    BluetoothService *s = nullptr;
    double t0 = 0;

    Connected()
    {
        rig.central.addRecorder(SimulatedServiceRig::recorder(kalo, QStringLiteral("V2-0417")));
        s = &rig.start();
        // The rig runs for half a simulated second before the connect call, then three more
        // seconds for the connection to settle.
        rig.scheduler.advance(0.5);
        s->connectToDevice(kalo);
        rig.scheduler.advance(3.0);
        // Taken after connecting, so times() leaves out every call made while connecting.
        t0 = rig.scheduler.monotonicSeconds();
    }
    // Seconds after t0 of each logged call of that kind (reads: of the run-state characteristic).
    QList<double> times(const QString &call) const
    {
        QList<double> out;
        for (const auto &e : rig.central.callLog()) {
            // Entries at or before t0 are skipped, so only calls made after setup are counted.
            if (e.call != call || e.time <= t0)
                continue;
            // For reads, only those of RunningChar's uuid count; if RunningChar is null, no read
            // counts.
            if (call == QLatin1String("read") && !(s->RunningChar && e.characteristic == s->RunningChar->uuid))
                continue;
            out << e.time - t0;
        }
        return out;
    }
};

} // namespace

class TestDeviceStatusPoller : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryTwoSecondsUntilStopped()
    {
        Connected c;
        QCOMPARE(c.s->peripheralStatus(), ConnectionStatus::connected);
        QVERIFY(c.s->DevInfoPeripheral && c.s->RunningChar);
        // Any real reading is negative, so the later rssi() < 0 check proves a reading replaced
        // this value.
        c.s->setRssi(100); // the value before any reading
        DeviceStatusPoller poller;
        poller.setService(c.s);
        poller.startDeviceStatusTimer();
        QVERIFY(poller.active());
        // Stops just short of the first tick at 2 s.
        c.rig.scheduler.advance(1.9);
        QCOMPARE(c.times("readRssi"), QList<double>{});
        c.rig.scheduler.advance(4.2); // to 6.1 s
        // 1.9 + 4.2 = 6.1 s, which takes in the ticks at 2, 4 and 6 s.
        QCOMPARE(c.times("readRssi"), (QList<double>{2, 4, 6}));
        QCOMPARE(c.times("read"), (QList<double>{2, 4, 6}));
        QVERIFY2(c.s->rssi() < 0, "the answers reach the service");

        // A second start while it runs makes no second timer.
        poller.startDeviceStatusTimer();
        // Only one new entry at 8 s; a second timer would have added more.
        c.rig.scheduler.advance(2.0); // to 8.1 s
        QCOMPARE(c.times("readRssi"), (QList<double>{2, 4, 6, 8}));

        poller.stopDeviceStatusTimer();
        poller.stopDeviceStatusTimer();
        QVERIFY(!poller.active());
        // Ten more seconds with no new entry show the timer is really stopped.
        c.rig.scheduler.advance(10);
        QCOMPARE(c.times("readRssi").size(), 4);

        // Coming back: the first read 2 s after the new start.
        const double restart = c.rig.scheduler.monotonicSeconds() - c.t0;
        poller.startDeviceStatusTimer();
        c.rig.scheduler.advance(2.0);
        QCOMPARE(c.times("readRssi").size(), 5);
        // Exact equality holds because the scheduler's time is simulated.
        QCOMPARE(c.times("readRssi").last(), restart + 2);
    }

    void tickWithoutAPeripheralReadsNothing()
    {
        ServiceRig rig;
        DeviceStatusPoller poller;
        // Called before any service is set.
        poller.deviceStatusTick(); // no service
        poller.setService(rig.service.get());
        QVERIFY(!rig.service->DevInfoPeripheral);
        poller.startDeviceStatusTimer();
        rig.scheduler.advance(6);
        // filter() matches substrings, so this fails on any logged call containing "readRssi".
        QCOMPARE(rig.central.calls.filter(QStringLiteral("readRssi")), QStringList{});
    }

    // The loose-electrode alert's "OK": one more reading where the device offers the electrode
    // check, nothing elsewhere.
    void looseElectrodeRecheck()
    {
        Connected c;
        QVERIFY(c.s->supportsLooseElectrode() && c.s->LooseElectrodeDetectionChar());
        auto reads = [&] {
            int n = 0;
            for (const auto &e : c.rig.central.callLog())
                n += e.call == QLatin1String("read") && e.characteristic == looseElectrodeCharUUID();
            return n;
        };
        const int before = reads();
        c.s->looseElectrodeRecheck();
        QCOMPARE(reads(), before + 1);

        // A copy of the capabilities with only the loose-electrode flag cleared.
        DeviceCapabilities none = c.s->deviceCapabilities();
        none.supportsLooseElectrode = false;
        c.s->setDeviceCapabilities(none);
        c.s->looseElectrodeRecheck();
        QCOMPARE(reads(), before + 1);

        ServiceRig bare; // no device at all
        bare.service->looseElectrodeRecheck();
        // The "read" filter also matches "readRssi", so no read of any kind may appear.
        QCOMPARE(bare.central.calls.filter(QStringLiteral("read")), QStringList{});
    }

    void destroyingItEndsTheTimer()
    {
        Connected c;
        {
            DeviceStatusPoller poller;
            poller.setService(c.s);
            // The poller goes out of scope with its timer running; the 6 s that follow would
            // otherwise hold three ticks.
            poller.startDeviceStatusTimer();
        }
        c.rig.scheduler.advance(6);
        QCOMPARE(c.times("readRssi"), QList<double>{});
    }
};

QTEST_GUILESS_MAIN(TestDeviceStatusPoller)
#include "tst_devicestatuspoller.moc"
