// An hour of a Kalo-like legacy stream through the notification handler into the store, with one
// notification lost, garbled or cut every 10 s: the framer regains step within a block, so the
// store keeps nearly every A record and no marker is made out of damaged bytes.
#include "DamagedLegacyStream.h"
#include "GattUuids.h"
#include "IBI.h"
#include "LegacyStreamEncoder.h"
#include "PeakFinder.h"

#include <QtTest>

#include <set>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

Q_DECLARE_METATYPE(StreamDamage)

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
        QTest::addColumn<StreamDamage>("damage");
        QTest::newRow("lost") << StreamDamage::lost;
        QTest::newRow("random bytes") << StreamDamage::random;
        QTest::newRow("cut short") << StreamDamage::truncated;
    }

    void anHourWithADamagedNotificationEveryTenSeconds()
    {
        QFETCH(StreamDamage, damage);
        LegacyStreamRig rig;
        constexpr std::uint32_t startMs = 3'600'000;
        constexpr int minutes = 60;
        constexpr int packetSize = 182;
        DamagedLegacyStream source(damage, packetSize, startMs);
        std::set<std::uint32_t> markerTimes;

        for (int i = 0; i < minutes * 6000; ++i) {
            source.appendStep(i);
            // A real marker now and then, to tell real ones from made-up ones.
            if (i % 6000 == 3000) {
                source.encoder().append(sim::LegacyStreamEncoder::blockI(source.timeAt(i), "jump"));
                markerTimes.insert(source.timeAt(i));
            }
            for (const QByteArray &packet : source.takeNotifications(i))
                rig.s().handleStreamNotification(legacyDataCharUUID(), packet);
        }
        for (const QByteArray &packet : source.takeRest())
            rig.s().handleStreamNotification(legacyDataCharUUID(), packet);
        rig.scheduler.runPending();
        const std::uint64_t sentA = source.sentA();
        QCOMPARE(source.damaged(), minutes * 6);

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
