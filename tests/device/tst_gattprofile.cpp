// The GATT profile as the device service sees it: UUID constants, the request list of each
// service, the reference kept for each characteristic, what is read and subscribed to at
// discovery, the stale-peripheral check and the log lines of the discovery callbacks.
#include "tst_gattrig.h"

#include "FakeCentral.h"
#include "ServiceRig.h"

#include <QtTest>

#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

// These are the full 128-bit texts of the read, write and QOR7 service UUIDs. They build the
// expected request lines and log texts.
const QString kRead = QStringLiteral("59462F12-9543-9999-12C8-58B459A2712D");
const QString kWrite = QStringLiteral("60462F12-9543-9999-12C8-58B459A2712D");
const QString kQor7 = QStringLiteral("316B4A0E-9B21-0A9E-B649-C3646A7B894F");

// xx3A659E-897E-45E1-B016-007107C96DF7 and xx6B4A0E-9B21-0A9E-B649-C3646A7B894F, written out.
QString rec(const char *xx) { return QString::fromLatin1(xx) + QStringLiteral("3A659E-897E-45E1-B016-007107C96DF7"); }
// For example, q7("32") gives 326B4A0E-9B21-0A9E-B649-C3646A7B894F, the text the uuidConstants
// rows give for qor7Raw.
QString q7(const char *xx) { return QString::fromLatin1(xx) + QStringLiteral("6B4A0E-9B21-0A9E-B649-C3646A7B894F"); }

// Pairs a reference's name with a getter that reads it from the service, so one loop can check
// every reference the same way. The name is what the expected lists in the data rows contain.
struct Reference
{
    const char *name;
    // This is a std::function because LooseElectrodeDetectionChar is reached through a call, while
    // every other reference is a field.
    std::function<ble::CharacteristicPtr(const BluetoothService &)> get;
    // The UUID in text form, either short such as 2A19 or full; it is parsed with
    // BleUuid::fromString when compared.
    QString uuid;
};

// Every characteristic reference with the UUID it must hold.
QList<Reference> references()
{
    // The table has twenty-seven entries. bodySensorLocationChar and heartRateMeasurmentChar
    // appear in no model's expected list, so every discovery row checks that both stay unset.
    return {
        {"batterySensorChar", [](const BluetoothService &s) { return s.batterySensorChar; }, QStringLiteral("2A19")},
        {"modelNumberStringChar", [](const BluetoothService &s) { return s.modelNumberStringChar; }, QStringLiteral("2A24")},
        {"manufactureNameStringChar", [](const BluetoothService &s) { return s.manufactureNameStringChar; }, QStringLiteral("2A29")},
        {"firmwareRevisionStringChar", [](const BluetoothService &s) { return s.firmwareRevisionStringChar; }, QStringLiteral("2A26")},
        {"bodySensorLocationChar", [](const BluetoothService &s) { return s.bodySensorLocationChar; }, QStringLiteral("2A38")},
        {"heartRateMeasurmentChar", [](const BluetoothService &s) { return s.heartRateMeasurmentChar; }, QStringLiteral("2A37")},
        {"MemoryAvailableOnCardChar", [](const BluetoothService &s) { return s.MemoryAvailableOnCardChar; }, rec("6B")},
        {"RunningChar", [](const BluetoothService &s) { return s.RunningChar; }, rec("5D")},
        {"PP_IDChar", [](const BluetoothService &s) { return s.PP_IDChar; }, rec("6D")},
        {"ElectrodeDistanceChar", [](const BluetoothService &s) { return s.ElectrodeDistanceChar; }, rec("6E")},
        {"StudyIDChar", [](const BluetoothService &s) { return s.StudyIDChar; }, rec("6F")},
        {"SessionNrChar", [](const BluetoothService &s) { return s.SessionNrChar; }, rec("70")},
        {"DataChar", [](const BluetoothService &s) { return s.DataChar; }, rec("5F")},
        {"PP_Phase", [](const BluetoothService &s) { return s.PP_Phase; }, rec("6C")},
        {"sendCommandChar", [](const BluetoothService &s) { return s.sendCommandChar; }, rec("5C")},
        {"sendBlockChar", [](const BluetoothService &s) { return s.sendBlockChar; }, rec("76")},
        {"runningStatesChar", [](const BluetoothService &s) { return s.runningStatesChar; }, rec("77")},
        {"autostopChar", [](const BluetoothService &s) { return s.autostopChar; }, rec("78")},
        {"currentTimeChar", [](const BluetoothService &s) { return s.currentTimeChar; }, QStringLiteral("2A2B")},
        {"remarkChar", [](const BluetoothService &s) { return s.remarkChar; }, rec("71")},
        {"LooseElectrodeDetectionChar", [](const BluetoothService &s) { return s.LooseElectrodeDetectionChar(); }, rec("6A")},
        {"qor7RawChar", [](const BluetoothService &s) { return s.qor7RawChar; }, q7("32")},
        {"qor7MetricsChar", [](const BluetoothService &s) { return s.qor7MetricsChar; }, q7("33")},
        {"qor7ControlChar", [](const BluetoothService &s) { return s.qor7ControlChar; }, q7("34")},
        {"qor7VitalsChar", [](const BluetoothService &s) { return s.qor7VitalsChar; }, rec("79")},
        {"qor7BeatChar", [](const BluetoothService &s) { return s.qor7BeatChar; }, rec("7A")},
        {"signalChar", [](const BluetoothService &s) { return s.signalChar; }, QStringLiteral("2A07")},
    };
}

// Takes the list by value and returns it sorted. Two call logs then compare without regard to
// order, with duplicates still counted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The 22 references a Kalo sets: every entry in the table except the heart-rate pair and the QOR7
// raw, metrics and control references.
const QStringList kKaloRefs{"batterySensorChar", "modelNumberStringChar", "manufactureNameStringChar",
                            "firmwareRevisionStringChar", "MemoryAvailableOnCardChar", "RunningChar", "PP_IDChar",
                            "ElectrodeDistanceChar", "StudyIDChar", "SessionNrChar", "DataChar", "PP_Phase",
                            "sendCommandChar", "sendBlockChar", "runningStatesChar", "autostopChar", "currentTimeChar",
                            "remarkChar", "LooseElectrodeDetectionChar", "qor7VitalsChar", "qor7BeatChar",
                            "signalChar"};
// The 12 references a Vorn sets: device information, the characteristics it shares with the Kalo
// profile, and the three QOR7-only ones. It has no battery, time or signal reference.
const QStringList kVornRefs{"modelNumberStringChar", "manufactureNameStringChar", "firmwareRevisionStringChar",
                            "RunningChar", "PP_IDChar", "StudyIDChar", "SessionNrChar", "sendCommandChar",
                            "remarkChar", "qor7RawChar", "qor7MetricsChar", "qor7ControlChar"};

// The characteristics of the Kalo's profile, each read once at discovery.
QStringList kaloReads()
{
    // rec("7F") has no entry in the reference table. It is the unknown characteristic that is
    // still read once and logged as unhandled.
    return {QStringLiteral("2A19"), QStringLiteral("2A2B"), QStringLiteral("2A07"), QStringLiteral("2A29"),
            QStringLiteral("2A24"), QStringLiteral("2A26"), rec("5D"), rec("5F"), rec("6A"), rec("6B"), rec("6C"),
            rec("6D"), rec("6E"), rec("6F"), rec("70"), rec("71"), rec("79"), rec("7A"), rec("5C"), rec("76"),
            rec("77"), rec("78"), rec("7F")};
}
QStringList vornReads()
{
    // The first three entries are the device-information reads. The hybrid row drops them with
    // mid(3) because the Kalo list already holds them, which leaves the nine QOR7-service reads.
    return {QStringLiteral("2A29"), QStringLiteral("2A24"), QStringLiteral("2A26"), q7("32"), q7("33"), q7("34"),
            rec("5C"), rec("5D"), rec("6D"), rec("6F"), rec("70"), rec("71")};
}
QStringList kaloNotifies()
{
    // Discovery makes seven subscriptions. Loose-electrode 6A is not among them, and the test
    // removes it from the log before comparing.
    return {QStringLiteral("2A19"), QStringLiteral("2A07"), rec("5D"), rec("6B"), rec("79"), rec("7A"), rec("5C")};
}

} // namespace

class TestGattProfile : public QObject
{
    Q_OBJECT
private slots:
    // Adds one row per UUID constant with its expected text. Short UUIDs are written in full
    // base-UUID form in uppercase; the vendor UUIDs are written in lowercase.
    void uuidConstants_data()
    {
        QTest::addColumn<ble::BleUuid>("constant");
        QTest::addColumn<QString>("text");
        auto row = [](const char *name, const ble::BleUuid &u, const QString &text) {
            QTest::newRow(name) << u << text;
        };
        row("batteryService", batteryServiceUUID(), "0000180F-0000-1000-8000-00805F9B34FB");
        row("currentTimeService", currentTimeServiceUUID(), "00001805-0000-1000-8000-00805F9B34FB");
        row("txPowerService", txPowerServiceUUID(), "00001804-0000-1000-8000-00805F9B34FB");
        row("deviceInfoService", deviceInfoServiceUUID(), "0000180A-0000-1000-8000-00805F9B34FB");
        row("heartRateService", heartRateServiceUUID(), "0000180D-0000-1000-8000-00805F9B34FB");
        row("legacyReadService", legacyReadServiceUUID(), "59462f12-9543-9999-12c8-58b459a2712d");
        row("legacyWriteService", legacyWriteServiceUUID(), "60462f12-9543-9999-12c8-58b459a2712d");
        row("qor7Service", qor7ServiceUUID(), "316b4a0e-9b21-0a9e-b649-c3646a7b894f");
        row("batteryLevel", batteryLevelCharUUID(), "00002A19-0000-1000-8000-00805F9B34FB");
        row("currentTime", currentTimeCharUUID(), "00002A2B-0000-1000-8000-00805F9B34FB");
        row("txPowerLevel", txPowerLevelCharUUID(), "00002A07-0000-1000-8000-00805F9B34FB");
        row("firmwareRevision", firmwareRevisionCharUUID(), "00002A26-0000-1000-8000-00805F9B34FB");
        row("manufacturerName", manufacturerNameCharUUID(), "00002A29-0000-1000-8000-00805F9B34FB");
        row("modelNumber", modelNumberCharUUID(), "00002A24-0000-1000-8000-00805F9B34FB");
        row("heartRateMeasurement", heartRateMeasurementCharUUID(), "00002A37-0000-1000-8000-00805F9B34FB");
        row("bodySensorLocation", bodySensorLocationCharUUID(), "00002A38-0000-1000-8000-00805F9B34FB");
        row("command", commandCharUUID(), "5c3a659e-897e-45e1-b016-007107c96df7");
        row("running", runningCharUUID(), "5d3a659e-897e-45e1-b016-007107c96df7");
        row("legacyData", legacyDataCharUUID(), "5f3a659e-897e-45e1-b016-007107c96df7");
        row("looseElectrode", looseElectrodeCharUUID(), "6a3a659e-897e-45e1-b016-007107c96df7");
        row("memory", memoryCharUUID(), "6b3a659e-897e-45e1-b016-007107c96df7");
        row("respirationPhase", respirationPhaseCharUUID(), "6c3a659e-897e-45e1-b016-007107c96df7");
        row("participantId", participantIdCharUUID(), "6d3a659e-897e-45e1-b016-007107c96df7");
        row("electrodeDistance", electrodeDistanceCharUUID(), "6e3a659e-897e-45e1-b016-007107c96df7");
        row("studyId", studyIdCharUUID(), "6f3a659e-897e-45e1-b016-007107c96df7");
        row("sessionNumber", sessionNumberCharUUID(), "703a659e-897e-45e1-b016-007107c96df7");
        row("remark", remarkCharUUID(), "713a659e-897e-45e1-b016-007107c96df7");
        row("blockSelection", blockSelectionCharUUID(), "763a659e-897e-45e1-b016-007107c96df7");
        row("runningStates", runningStatesCharUUID(), "773a659e-897e-45e1-b016-007107c96df7");
        row("autoStop", autoStopCharUUID(), "783a659e-897e-45e1-b016-007107c96df7");
        row("qor7Vitals", qor7VitalsCharUUID(), "793a659e-897e-45e1-b016-007107c96df7");
        row("qor7Beat", qor7BeatCharUUID(), "7a3a659e-897e-45e1-b016-007107c96df7");
        row("qor7Raw", qor7RawCharUUID(), "326b4a0e-9b21-0a9e-b649-c3646a7b894f");
        row("qor7Metrics", qor7MetricsCharUUID(), "336b4a0e-9b21-0a9e-b649-c3646a7b894f");
        row("qor7Control", qor7ControlCharUUID(), "346b4a0e-9b21-0a9e-b649-c3646a7b894f");
    }

    void uuidConstants()
    {
        QFETCH(ble::BleUuid, constant);
        QFETCH(QString, text);
        // A null constant would mean it failed to build. The compare then checks its value against
        // the parsed row text, which fromString accepts in either case.
        QVERIFY(!constant.isNull());
        QCOMPARE(constant, ble::BleUuid::fromString(text).value());
    }

    void constantsAreBuiltOnceAndShortOnesAreShort()
    {
        // Equal addresses show that each accessor returns a reference to one stored object rather
        // than building a fresh UUID per call.
        QCOMPARE(&legacyDataCharUUID(), &legacyDataCharUUID());
        // A short UUID built with makeShortUUID compares equal to the constant for the same 16-bit
        // value.
        QCOMPARE(makeShortUUID("2A19"), batteryLevelCharUUID());
        QVERIFY(batteryServiceUUID().isShort());
        // shortValue gives the 16-bit number of a short UUID, 0x180F for the battery service.
        QCOMPARE(batteryServiceUUID().shortValue(), std::uint16_t(0x180F));
        QVERIFY(!legacyReadServiceUUID().isShort());
        // The 35 constants are 35 different UUIDs.
        const QList<ble::BleUuid> all{
            batteryServiceUUID(), currentTimeServiceUUID(), txPowerServiceUUID(), deviceInfoServiceUUID(),
            heartRateServiceUUID(), legacyReadServiceUUID(), legacyWriteServiceUUID(), qor7ServiceUUID(),
            batteryLevelCharUUID(), currentTimeCharUUID(), txPowerLevelCharUUID(), firmwareRevisionCharUUID(),
            manufacturerNameCharUUID(), modelNumberCharUUID(), heartRateMeasurementCharUUID(),
            bodySensorLocationCharUUID(), commandCharUUID(), runningCharUUID(), legacyDataCharUUID(),
            looseElectrodeCharUUID(), memoryCharUUID(), respirationPhaseCharUUID(), participantIdCharUUID(),
            electrodeDistanceCharUUID(), studyIdCharUUID(), sessionNumberCharUUID(), remarkCharUUID(),
            blockSelectionCharUUID(), runningStatesCharUUID(), autoStopCharUUID(), qor7VitalsCharUUID(),
            qor7BeatCharUUID(), qor7RawCharUUID(), qor7MetricsCharUUID(), qor7ControlCharUUID()};
        QCOMPARE(all.size(), 35);
        // A QSet drops duplicates, so a size that stays at 35 means no two accessors return the
        // same UUID.
        QCOMPARE(QSet<ble::BleUuid>(all.begin(), all.end()).size(), 35);
    }

    // Each row names a simulated recorder and what discovery must leave behind: the references
    // set, the reads and subscriptions issued, and which role pointers hold the peripheral.
    void discoveryOnEachModel_data()
    {
        QTest::addColumn<QString>("recorder");
        QTest::addColumn<QStringList>("setReferences");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("notifies");
        QTest::addColumn<QStringList>("peripheralRoles"); // Battery Time Signal DevInfo Read Write

        // The six role names are matched against the service's peripheral pointers in the order
        // the test lists them.
        const QStringList allRoles{"Battery", "Time", "Signal", "DevInfo", "Read", "Write"};
        QTest::newRow("Kalo") << recorders::kalo << kKaloRefs << kaloReads() << kaloNotifies() << allRoles;
        // The recorder without skin conductance must give exactly the Kalo's discovery result.
        QTest::newRow("Kalo without skin conductance")
            << recorders::kaloNoScl << kKaloRefs << kaloReads() << kaloNotifies() << allRoles;
        // A Vorn subscribes only to command 5C and running 5D, and fills only the
        // device-information, read and write roles.
        QTest::newRow("EDA Vorn") << recorders::vorn << kVornRefs << vornReads() << QStringList{rec("5C"), rec("5D")}
                                  << QStringList{"DevInfo", "Read", "Write"};
        // The shared characteristics come twice; the QOR7 service's report comes last.
        QStringList hybridRefs = kKaloRefs;
        hybridRefs << "qor7RawChar" << "qor7MetricsChar" << "qor7ControlChar";
        // The hybrid expects both profiles. 5C, 5D, 6D, 6F, 70 and 71 are read twice, and 5C and
        // 5D are subscribed twice, once for each service that reports them.
        QTest::newRow("hybrid") << recorders::hybrid << hybridRefs << (kaloReads() + vornReads().mid(3))
                                << (kaloNotifies() << rec("5C") << rec("5D")) << allRoles;
        // An unrelated device gets only battery and device-information handling: four short reads
        // and one battery subscription.
        QTest::newRow("unknown") << recorders::other
                                 << QStringList{"batterySensorChar", "modelNumberStringChar",
                                                "manufactureNameStringChar", "firmwareRevisionStringChar"}
                                 << QStringList{"2A19", "2A29", "2A24", "2A26"} << QStringList{"2A19"}
                                 << QStringList{"Battery", "DevInfo"};
    }

    void discoveryOnEachModel()
    {
        QFETCH(QString, recorder);
        QFETCH(QStringList, setReferences);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, notifies);
        QFETCH(QStringList, peripheralRoles);

        // rig.connect returns the peripheral the service connected to; every reference and role
        // below is compared with it.
        SimServiceRig rig;
        const ble::PeripheralPtr p = rig.connect(recorder);
        BluetoothService &s = *rig.service;

        for (const Reference &ref : references()) {
            const ble::CharacteristicPtr c = ref.get(s);
            // Each expected reference must exist, carry the listed UUID, and lead back to this
            // peripheral through its weak peripheral link. All other references must stay null.
            if (setReferences.contains(QString::fromLatin1(ref.name))) {
                QVERIFY2(c, ref.name);
                QCOMPARE(c->uuid, ble::BleUuid::fromString(ref.uuid).value());
                QCOMPARE(c->peripheral.lock(), p);
            } else {
                QVERIFY2(!c, ref.name);
            }
        }
        QCOMPARE(sorted(rig.callsOn(QStringLiteral("read"))), sorted(reads));
        // The running value read at discovery also switches the loose-electrode notifications to
        // the run state (the value handler's business, tested there); discovery itself never does.
        QStringList notified = rig.callsOn(QStringLiteral("notify"));
        notified.removeAll(rec("6A"));
        QCOMPARE(sorted(notified), sorted(notifies));

        const QList<std::pair<QString, ble::PeripheralPtr>> roles{
            {"Battery", s.BatteryPeripheral}, {"Time", s.TimePeripheral},     {"Signal", s.SignalPeripheral},
            {"DevInfo", s.DevInfoPeripheral}, {"Read", s.QOR_ReadPeripheral}, {"Write", s.QOR_WritePeripheral}};
        // Roles not listed for a model must stay null, so one model never fills another model's
        // service roles.
        for (const auto &[role, peripheral] : roles) {
            if (peripheralRoles.contains(role))
                QVERIFY2(peripheral == p, qPrintable(role));
            else
                QVERIFY2(!peripheral, qPrintable(role));
        }
        // Every discovered characteristic enters the set, known or not.
        QCOMPARE(s.discoveredCharacteristicUUIDs.size(), QSet<QString>(reads.begin(), reads.end()).size());
    }

    void hybridKeepsTheCharacteristicReportedLast()
    {
        SimServiceRig rig;
        rig.connect(recorders::hybrid);
        BluetoothService &s = *rig.service;
        // The QOR7 service is reported after the read and write services.
        QCOMPARE(s.RunningChar->serviceUuid, qor7ServiceUUID());
        QCOMPARE(s.PP_IDChar->serviceUuid, qor7ServiceUUID());
        QCOMPARE(s.sendCommandChar->serviceUuid, qor7ServiceUUID());
        // DataChar and sendBlockChar exist only in the read and write services, so they keep those
        // services.
        QCOMPARE(s.DataChar->serviceUuid, legacyReadServiceUUID());
        QCOMPARE(s.sendBlockChar->serviceUuid, legacyWriteServiceUUID());
    }

    void requestListOfEachService()
    {
        SimServiceRig rig;
        rig.connect(recorders::hybrid);
        QStringList requests;
        // Collects, in logged order, the detail of every discoverCharacteristics call: the service
        // UUID, a space, then the requested UUIDs joined by commas.
        for (const auto &e : rig.central.callLog())
            if (e.call == QLatin1String("discoverCharacteristics"))
                requests << e.detail;
        // The read service is asked for twelve named characteristics.
        const QString readList = QStringList{rec("5D"), rec("6C"), rec("5F"), rec("6B"), rec("6A"), rec("6D"),
                                             rec("6E"), rec("6F"), rec("70"), rec("71"), rec("79"), rec("7A")}
                                     .join(QLatin1Char(','));
        // The QOR7 request names its three own characteristics and six it shares with the Kalo
        // profile.
        const QString qor7List = QStringList{q7("32"), q7("33"), q7("34"), rec("5C"), rec("5D"), rec("6D"),
                                             rec("6F"), rec("70"), rec("71")}
                                     .join(QLatin1Char(','));
        // In the device's order of services.
        QCOMPARE(requests, (QStringList{QStringLiteral("180F 2A19"), QStringLiteral("1805 2A2B"),
                                        QStringLiteral("1804 2A07"), QStringLiteral("180A 2A26,2A29,2A24"),
                                        kRead + QLatin1Char(' ') + readList, kWrite + QStringLiteral(" all"),
                                        kQor7 + QLatin1Char(' ') + qor7List}));
        // Seven request lines match seven remembered services. Only the write service is asked for
        // all of its characteristics, which lets an unlisted one such as 7F reach the handler.
        QCOMPARE(rig.service->discoveredServiceUUIDs.size(), 7);
    }

    void unhandledServicesAndCharacteristicsAreLogged()
    {
        // The capture collects log lines while it lives; texts() filters them by level and
        // category.
        BleLogCapture log;
        SimServiceRig rig;
        // The unrelated device, with every service it has reported (its vendor service too).
        rig.connect(recorders::other, 1.0, std::nullopt);
        // Only FFF0 is logged as unhandled, yet it is still added to discoveredServiceUUIDs.
        QCOMPARE(log.texts(QtDebugMsg, QStringLiteral("ble.connection")).filter(QStringLiteral("Unhandled")),
                 QStringList{QStringLiteral("Unhandled service FFF0")});
        // from16(0xFFF0) builds the short UUID whose text the log line shows.
        QVERIFY(rig.service->discoveredServiceUUIDs.contains(ble::BleUuid::from16(0xFFF0)));
        // It was not asked for its characteristics.
        QVERIFY(!rig.central.calls(QStringLiteral("discoverCharacteristics")).isEmpty());
        // Characteristic discovery did run, but no request starts with FFF0, so the unhandled
        // service is never asked for its characteristics.
        for (const auto &e : rig.central.callLog())
            if (e.call == QLatin1String("discoverCharacteristics"))
                QVERIFY(!e.detail.startsWith(QLatin1String("FFF0")));

        // Dropping the first connection's lines leaves only the Kalo's to check, as the same rig
        // connects a second recorder.
        log.clear();
        rig.connect(recorders::kalo);
        // The value read from it at discovery is unhandled too.
        QCOMPARE(log.texts(QtDebugMsg, QStringLiteral("ble.connection")).filter(QStringLiteral("Unhandled")),
                 QStringList({QStringLiteral("Unhandled characteristic %1 for service %2").arg(rec("7F"), kWrite),
                              QStringLiteral("Unhandled data callback for characteristic %1").arg(rec("7F"))}));
        // The command subscription is logged once per connection, under ble.command rather than
        // ble.connection.
        QCOMPARE(log.texts(QtDebugMsg, QStringLiteral("ble.command")).count(
                     QStringLiteral("Enabled notifications for sendCommandChar")),
                 1);
        // Unknown, but read once and remembered.
        QVERIFY(rig.service->discoveredCharacteristicUUIDs.contains(ble::BleUuid::fromString(rec("7F")).value()));
        // count(rec("7F")) counts exact matches in the read log, so the unknown characteristic was
        // read only once.
        QCOMPARE(rig.callsOn(QStringLiteral("read")).count(rec("7F")), 1);
    }

    void staleServicesAreIgnored()
    {
        BleLogCapture log;
        SimServiceRig rig;
        // The peripheral connects, but connectedToPeripheral is never set, so the service answer
        // that follows is stale.
        const ble::PeripheralPtr p = rig.central.peripheral(recorders::kalo);
        rig.central.connect(p);
        rig.scheduler.advance(0.5);
        // The answer reaches the service only when the scheduler advances.
        rig.central.discoverServices(p, SimServiceRig::connectServices());
        // No peripheral is current: every peripheral callback is stale.
        rig.scheduler.advance(1.0);
        QCOMPARE(log.texts(QtDebugMsg, QStringLiteral("ble.connection")),
                 QStringList{QStringLiteral("Ignoring services for stale peripheral %1").arg(recorders::kalo)});
        // A stale answer stops before any bookkeeping: no characteristic request, no remembered
        // service and no role.
        QVERIFY(rig.central.calls(QStringLiteral("discoverCharacteristics")).isEmpty());
        QVERIFY(rig.service->discoveredServiceUUIDs.isEmpty());
        QVERIFY(!rig.service->QOR_ReadPeripheral);

        // Another peripheral is current.
        log.clear();
        // A different current peripheral makes p just as stale. The check compares against the
        // current peripheral, not merely whether one exists.
        rig.service->connectedToPeripheral = rig.central.peripheral(recorders::vorn);
        rig.central.discoverServices(p, SimServiceRig::connectServices());
        rig.scheduler.advance(1.0);
        QCOMPARE(log.texts(QtDebugMsg, QStringLiteral("ble.connection")),
                 QStringList{QStringLiteral("Ignoring services for stale peripheral %1").arg(recorders::kalo)});
        QVERIFY(rig.service->discoveredServiceUUIDs.isEmpty());
    }

    void staleCharacteristicsAreIgnored()
    {
        BleLogCapture log;
        SimServiceRig rig;
        const ble::PeripheralPtr p = rig.central.peripheral(recorders::kalo);
        rig.central.connect(p);
        rig.scheduler.advance(0.5);
        // Now p is current, so the services are handled and six characteristic requests go out,
        // one per handled service.
        rig.service->connectedToPeripheral = p;
        rig.central.discoverServices(p, SimServiceRig::connectServices());
        rig.scheduler.advance(0.09); // services answered, characteristics asked for
        QCOMPARE(rig.central.calls(QStringLiteral("discoverCharacteristics")).size(), 6);
        rig.service->connectedToPeripheral.reset(); // the link went away meanwhile
        // Clearing the central's log leaves only what happens after the link is gone.
        rig.central.clearLog();
        rig.scheduler.advance(1.0);
        const QStringList lines = log.texts(QtDebugMsg, QStringLiteral("ble.connection"));
        // Each of the six characteristic answers is dropped with its own log line.
        QCOMPARE(lines.size(), 6);
        for (const QString &line : lines)
            QCOMPARE(line, QStringLiteral("Ignoring characteristics for stale peripheral %1").arg(recorders::kalo));
        QVERIFY(rig.central.calls(QStringLiteral("read")).isEmpty());
        QVERIFY(rig.central.calls(QStringLiteral("notify")).isEmpty());
        QVERIFY(!rig.service->sendCommandChar);
        QVERIFY(rig.service->discoveredCharacteristicUUIDs.isEmpty());
        // The hwSclProbeWorkItem stays unarmed, so nothing is scheduled for the stale peripheral.
        QVERIFY(!rig.service->hwSclProbeWorkItem().isArmed());
    }

    void rssiOnlyFromTheCurrentPeripheral()
    {
        BleLogCapture log;
        SimServiceRig rig;
        const ble::PeripheralPtr p = rig.connect(recorders::kalo);
        log.clear();
        // The RSSI answer updates rssi() only once the scheduler advances.
        rig.central.readRssi(p);
        rig.scheduler.advance(0.5);
        // The simulated radio adds up to 2 dB of noise; the initial 100 is far away.
        QVERIFY(qAbs(rig.service->rssi() - rig.recorder(recorders::kalo).rssi()) <= 2.0);

        rig.service->setRssi(100.0);
        rig.central.readRssi(p);
        // The read was asked for while p was current, but the link is reset before the answer
        // arrives, so the answer is stale when delivered.
        rig.service->connectedToPeripheral.reset();
        rig.scheduler.advance(0.5);
        QCOMPARE(rig.service->rssi(), 100.0);
        QVERIFY(log.lines.isEmpty()); // a stale RSSI answer is dropped silently
    }

    void currentPeripheralIsTheConnectedDevice()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        const ble::PeripheralPtr p = makePeripheral(QStringLiteral("P1"));
        QVERIFY(!s.isCurrentPeripheral(p)); // nothing connected: everything is stale
        QVERIFY(!s.isCurrentPeripheral(nullptr));
        s.connectedToPeripheral = p;
        QVERIFY(s.isCurrentPeripheral(p));
        // A separately made peripheral named P1 still counts as current, so the check does not
        // compare pointers; P2 does not count.
        QVERIFY(s.isCurrentPeripheral(makePeripheral(QStringLiteral("P1"))));
        QVERIFY(!s.isCurrentPeripheral(makePeripheral(QStringLiteral("P2"))));
        QVERIFY(!s.isCurrentPeripheral(nullptr));
    }

    // The rows the simulated recorders do not exercise: the Heart Rate service (reported but
    // never asked for) and command characteristics with and without notify or indicate.
    void heartRateServiceAndCommandProperties()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        const ble::PeripheralPtr p = makePeripheral(QStringLiteral("P1"));
        s.connectedToPeripheral = p;

        // The peripheral reports only the Heart Rate service. Its characteristics are asked for,
        // but no role pointer is set.
        auto service = std::make_shared<ble::BleService>();
        service->uuid = heartRateServiceUUID();
        p->services = {service};
        s.handleDiscoveredServices(p);
        QCOMPARE(rig.central.calls, QStringList{QStringLiteral("discoverCharacteristics P1 180D")});
        QVERIFY(!s.BatteryPeripheral && !s.DevInfoPeripheral && !s.QOR_ReadPeripheral && !s.QOR_WritePeripheral);

        auto hr = makeCharacteristic("2A37", p);
        auto location = makeCharacteristic("2A38", p);
        service->characteristics = {hr, location};
        rig.central.clear();
        s.handleDiscoveredCharacteristics(p, service);
        // The measurement is read and then subscribed, while the sensor location is only read, in
        // this exact order.
        QCOMPARE(rig.central.calls, (QStringList{QStringLiteral("read P1 2A37"), QStringLiteral("notify P1 2A37 on"),
                                                 QStringLiteral("read P1 2A38")}));
        QCOMPARE(s.heartRateMeasurmentChar, hr);
        QCOMPARE(s.bodySensorLocationChar, location);

        // A command characteristic that offers neither notify nor indicate: kept, not subscribed.
        BleLogCapture log;
        auto writeService = std::make_shared<ble::BleService>();
        writeService->uuid = legacyWriteServiceUUID();
        auto plain = makeCharacteristic("5C3A659E-897E-45E1-B016-007107C96DF7", p);
        plain->properties = ble::PropRead | ble::PropWrite;
        writeService->characteristics = {plain};
        rig.central.clear();
        s.handleDiscoveredCharacteristics(p, writeService);
        QCOMPARE(s.sendCommandChar, plain);
        QCOMPARE(rig.central.calls.filter(QStringLiteral("notify")), QStringList{});
        // No ble.command line is logged either, since that line accompanies enabling
        // notifications.
        QVERIFY(log.texts(QtDebugMsg, QStringLiteral("ble.command")).isEmpty());

        // Indicate alone is enough.
        auto indicating = makeCharacteristic("5C3A659E-897E-45E1-B016-007107C96DF7", p);
        indicating->properties = ble::PropWrite | ble::PropIndicate;
        writeService->characteristics = {indicating};
        rig.central.clear();
        // The indicating characteristic goes through the same notify call, and the same log line,
        // as a notifying one.
        s.handleDiscoveredCharacteristics(p, writeService);
        QCOMPARE(rig.central.calls.filter(QStringLiteral("notify")),
                 QStringList{QStringLiteral("notify P1 5C3A659E-897E-45E1-B016-007107C96DF7 on")});
        QCOMPARE(log.texts(QtDebugMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Enabled notifications for sendCommandChar")});

        // No list at all counts as an empty one.
        p->services.clear();
        rig.central.clear();
        s.handleDiscoveredServices(p);
        // A null service is accepted and makes no call.
        s.handleDiscoveredCharacteristics(p, nullptr);
        QVERIFY(rig.central.calls.filter(QStringLiteral("discover")).isEmpty());
    }

    void blockRequestsFollowTheBlockSelectionCharacteristic()
    {
        SimServiceRig rig;
        // Live data must be on, since noBlockRequestsWhileIdle shows no block request is sent
        // without it.
        rig.service->setLivedata(true);
        // Stop before the 0.2 s step: the block report read at discovery has arrived by then;
        // forget it, so that all four requests go out.
        rig.connect(recorders::kalo, 0.2);
        // There is one sent flag per block letter; clearing all four makes every block look
        // unrequested.
        rig.service->setIsASent(std::nullopt);
        rig.service->setIsMSent(std::nullopt);
        rig.service->setIsGSent(std::nullopt);
        rig.service->setIsDSent(std::nullopt);
        rig.scheduler.advance(1.0);
        // found stays at -1 unless the write service's characteristics were reported, and -1 fails
        // the found > 0 check.
        double found = -1;
        QList<double> writes;
        for (const auto &e : rig.central.callLog()) {
            // This is the time the write service's characteristics were reported, the point the
            // block requests are timed from.
            if (e.call == QLatin1String("didDiscoverCharacteristics") && e.detail.startsWith(kWrite))
                found = e.time;
            if (e.call == QLatin1String("write") && e.characteristic == blockSelectionCharUUID())
                writes << e.time;
        }
        QVERIFY(found > 0);
        // The four payloads go out in order: At first, then Mf, Gf and Df.
        QCOMPARE(rig.central.writes(recorders::kalo, blockSelectionCharUUID()),
                 (QList<QByteArray>{"At", "Mf", "Gf", "Df"}));
        // Every block write comes 0.2 s after that report: if it came at 0.13 s, each write is at
        // 0.33 s. The 1e-9 tolerance covers the floating-point sums of simulated time.
        for (double t : writes)
            QVERIFY(qAbs(t - found - 0.2) < 1e-9);
    }

    void noBlockRequestsWhileIdle()
    {
        SimServiceRig rig;
        rig.connect(recorders::kalo);
        // Without live data, no block selection is written and the request work item is never
        // armed.
        QVERIFY(rig.central.writes(recorders::kalo, blockSelectionCharUUID()).isEmpty());
        QVERIFY(!rig.service->blockRequestWorkItem().isArmed());
    }
};

// Creates the application object and runs each private slot, with each _data slot feeding the test
// of the same name.
QTEST_MAIN(TestGattProfile)
#include "tst_gattprofile.moc"
