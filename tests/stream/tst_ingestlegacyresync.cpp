// An hour of a Kalo-like legacy stream through the notification handler into the store, with one
// notification lost, garbled or cut every 10 s: the framer regains step within a block, so the
// store keeps nearly every A record and no marker is made out of damaged bytes.
#include "GattUuids.h"
#include "IBI.h"
#include "LegacyStreamEncoder.h"
#include "PeakFinder.h"
#include "ServiceRig.h"
#include "SyntheticPhysiology.h"

#include <QRandomGenerator>
#include <QtTest>

#include <set>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

namespace {

enum class Damage { lost, random, truncated };

struct Rig : ServiceRig
{
    Rig() : ServiceRig(SerialQueue::Mode::Inline)
    {
        service->setBleFullSpeedMode(true);
        service->setDeviceTransport(DeviceTransport::legacyQor);
        service->setRecording(true);
        scheduler.runPending();
    }
    BluetoothService &s() { return *service; }
};

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestIngestLegacyResync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }

    void anHourWithADamagedNotificationEveryTenSeconds_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("lost") << Damage::lost;
        QTest::newRow("random bytes") << Damage::random;
        QTest::newRow("cut short") << Damage::truncated;
    }

    void anHourWithADamagedNotificationEveryTenSeconds()
    {
        QFETCH(Damage, damage);
        Rig rig;
        sim::SyntheticPhysiology body(7);
        body.setHeartRate(70);
        sim::LegacyStreamEncoder encoder;
        QRandomGenerator random(11);
        constexpr std::uint32_t startMs = 3'600'000;
        constexpr int minutes = 60;
        constexpr int packetSize = 182;
        std::set<std::uint32_t> markerTimes;
        std::uint64_t sentA = 0;
        int damaged = 0;
        int nextDamageSecond = 5;

        for (int i = 0; i < minutes * 6000; ++i) {
            const double t = double(startMs) + i * 10.0;
            const auto time = std::uint32_t(t);
            const auto ecg = body.ecg(t);
            sim::LegacyASample a;
            a.time = time;
            a.Z0 = sim::rawunits::impedance(body.thoraxImpedanceOhm(t));
            a.ECG1 = sim::rawunits::ecg(ecg.lead1Mv);
            a.ECG2 = sim::rawunits::ecg(ecg.lead2Mv);
            a.V_source = sim::rawunits::skinConductance(body.skinConductanceUs(t));
            a.temperatureRaw = sim::rawunits::adcTemperature(31.0);
            encoder.append(sim::LegacyStreamEncoder::blockA(a));
            ++sentA;
            if (i % 4 == 0) {
                const auto mo = body.motion(t);
                sim::LegacyMSample m;
                m.time = time;
                m.temperatureRaw = sim::rawunits::motionTemperature(30.0);
                m.ax = sim::rawunits::acceleration(-mo.upG);
                m.ay = sim::rawunits::acceleration(-mo.rightG);
                m.az = sim::rawunits::acceleration(mo.forwardG);
                m.phix = sim::rawunits::rotation(mo.rollDps);
                encoder.append(sim::LegacyStreamEncoder::blockM(m));
            }
            if (i % 100 == 0)
                encoder.append(sim::LegacyStreamEncoder::blockB(time, sim::rawunits::batteryVoltage(3.9)));
            // A real marker now and then, to tell real ones from made-up ones.
            if (i % 6000 == 3000) {
                encoder.append(sim::LegacyStreamEncoder::blockI(time, "jump"));
                markerTimes.insert(time);
            }
            for (QByteArray &packet : encoder.takePackets(packetSize, false)) {
                if (i >= nextDamageSecond * 100) {
                    nextDamageSecond += 10;
                    ++damaged;
                    if (damage == Damage::lost)
                        continue;
                    if (damage == Damage::random) {
                        for (char &c : packet)
                            c = char(random.bounded(256));
                    } else {
                        packet.truncate(int(random.bounded(packetSize - 1)) + 1);
                    }
                }
                rig.s().handleStreamNotification(legacyDataCharUUID(), packet);
            }
        }
        for (const QByteArray &packet : encoder.takePackets(packetSize, true))
            rig.s().handleStreamNotification(legacyDataCharUUID(), packet);
        rig.scheduler.runPending();
        QCOMPARE(damaged, minutes * 6);

        const std::uint64_t decoded = rig.s().decodedLegacySampleCount;
        qInfo("A records decoded: %llu of %llu (%.2f %%)", static_cast<unsigned long long>(decoded),
              static_cast<unsigned long long>(sentA), 100.0 * double(decoded) / double(sentA));
        QVERIFY(double(decoded) >= 0.99 * double(sentA));
        QVERIFY(decoded <= sentA);

        // The 20-minute history is whole at the end: no misframed time was read as the clock
        // going back.
        const auto &history = rig.s().totalAdata;
        QVERIFY(!history.empty());
        QCOMPARE(history.back().time, startMs + std::uint32_t(minutes * 60000 - 10));
        QVERIFY(double(history.size()) >= 0.99 * 120000.0);
        QVERIFY(history.front().time >= startMs + std::uint32_t((minutes - 21) * 60000));

        // Every marker stored was sent.
        for (const I_block &m : rig.s().totalIdata) {
            QCOMPARE(m.MarkerText, QStringLiteral("jump"));
            QVERIFY2(markerTimes.count(m.time) == 1, qPrintable(QString::number(m.time)));
        }
    }
};

QTEST_GUILESS_MAIN(TestIngestLegacyResync)
#include "tst_ingestlegacyresync.moc"
