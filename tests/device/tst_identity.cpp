// Device identity and capabilities: model and transport from what discovery found and from the
// device texts, the eight capability flags, the rule order of the computed answers, the rows
// the capabilities hide, and the hardware skin-conductance probe.
#include "tst_gattrig.h"

#include "FakeCentral.h"
#include "ServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Unwraps the parsed UUID with value(), so every text passed here must be a UUID that
// BleUuid::fromString accepts.
ble::BleUuid uuid(const QString &text) { return ble::BleUuid::fromString(text).value(); }

// Builds the discovered-UUID sets that the tests assign to the service directly instead of running
// discovery; repeated texts collapse into one entry.
QSet<ble::BleUuid> uuidSet(const QStringList &texts)
{
    QSet<ble::BleUuid> out;
    for (const QString &t : texts)
        out.insert(uuid(t));
    return out;
}

// Service and characteristic UUIDs that the rows below place among the discovered services and
// characteristics; the names follow how the rows use them.
const QString READ_SVC = QStringLiteral("59462F12-9543-9999-12C8-58B459A2712D");
const QString WRITE_SVC = QStringLiteral("60462F12-9543-9999-12C8-58B459A2712D");
const QString QOR7_SVC = QStringLiteral("316B4A0E-9B21-0A9E-B649-C3646A7B894F");
const QString DATA = QStringLiteral("5F3A659E-897E-45E1-B016-007107C96DF7");
const QString BLOCK = QStringLiteral("763A659E-897E-45E1-B016-007107C96DF7");
const QString RAW = QStringLiteral("326B4A0E-9B21-0A9E-B649-C3646A7B894F");
const QString METRICS = QStringLiteral("336B4A0E-9B21-0A9E-B649-C3646A7B894F");
const QString CONTROL = QStringLiteral("346B4A0E-9B21-0A9E-B649-C3646A7B894F");
const QString LOOSE = QStringLiteral("6A3A659E-897E-45E1-B016-007107C96DF7");
const QString PHASE = QStringLiteral("6C3A659E-897E-45E1-B016-007107C96DF7");
const QString RUNSTATES = QStringLiteral("773A659E-897E-45E1-B016-007107C96DF7");

// Lists the set flags in a fixed order rather than the order they were set, so each expected flag
// list in the data rows must keep this order (hasSCL first, supportsQor7Streaming last).
QStringList flagNames(const DeviceCapabilities &c)
{
    QStringList out;
    if (c.hasSCL) out << "hasSCL";
    if (c.hasVSource) out << "hasVSource";
    if (c.supportsStudyInfo) out << "supportsStudyInfo";
    if (c.supportsLooseElectrode) out << "supportsLooseElectrode";
    if (c.supportsRespPhaseWrite) out << "supportsRespPhaseWrite";
    if (c.supportsRunningStates) out << "supportsRunningStates";
    if (c.supportsLegacyBlockStreaming) out << "supportsLegacyBlockStreaming";
    if (c.supportsQor7Streaming) out << "supportsQor7Streaming";
    return out;
}

// The times at which "HW_SCL" reached the recorder, relative to `since`.
QList<double> hwSclWrites(const SimServiceRig &rig, const QString &recorder, double since)
{
    // Writes are matched by peripheral and by the bytes containing "HW_SCL", so the command's
    // framing (such as "!HW_SCL;") does not affect the match.
    QList<double> out;
    for (const auto &e : rig.central.callLog())
        if (e.call == QLatin1String("write") && e.peripheral == recorder && e.bytes.contains("HW_SCL"))
            out << e.time - since;
    return out;
}

// When the characteristics of the write service (holding the command characteristic) arrived.
double commandCharacteristicFound(const SimServiceRig &rig)
{
    // Returns the time of the first characteristic discovery whose detail begins with the write
    // service's UUID; the probe tests measure their write and read offsets from this moment, or
    // from -1 if no such entry exists.
    for (const auto &e : rig.central.callLog())
        if (e.call == QLatin1String("didDiscoverCharacteristics") && e.detail.startsWith(WRITE_SVC))
            return e.time;
    return -1;
}

// Scheduler times are doubles, so the lists are compared element by element within 1e-6 instead of
// with exact equality; lists of different length never match.
bool fuzzyEqual(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a[i] - b[i]) > 1e-6)
            return false;
    return true;
}

} // namespace

// Each slot ending in _data supplies rows, and Qt Test runs the slot of the same name without the
// suffix once per row, fetching the columns with QFETCH.
class TestIdentity : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives discovery results, device texts and the remembered flag as inputs, followed
    // by the profile, transport, flag list and computed answers that refreshDeviceIdentity must
    // produce.
    void identityFromDiscoveryAndNames_data()
    {
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QStringList>("characteristics");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("kalo");
        QTest::addColumn<bool>("eda");
        QTest::addColumn<bool>("identified");

        // The three flags that every row ending on the legacyQor transport expects, whichever
        // legacy clue led there.
        const QStringList legacyFlags{"hasVSource", "supportsStudyInfo", "supportsLegacyBlockStreaming"};
        // "x" contains none of the words vorn, eda, kalo or qor7, so a row using it is decided by
        // discovery alone.
        const QString plain = QStringLiteral("x");

        // With no clue at all, the profile and transport stay unknown, no flag is set and the
        // device counts as unidentified.
        QTest::newRow("nothing") << QStringList{} << QStringList{} << plain << plain << false << "unknown"
                                 << "unknown" << QStringList{} << false << false << false;
        QTest::newRow("read service") << QStringList{READ_SVC} << QStringList{} << plain << plain << false << "kalo"
                                      << "legacyQor" << legacyFlags << true << false << true;
        QTest::newRow("write service") << QStringList{WRITE_SVC} << QStringList{} << plain << plain << false
                                       << "kalo" << "legacyQor" << legacyFlags << true << false << true;
        QTest::newRow("legacy data only") << QStringList{} << QStringList{DATA} << plain << plain << false << "kalo"
                                          << "legacyQor" << legacyFlags << true << false << true;
        QTest::newRow("block selection only") << QStringList{} << QStringList{BLOCK} << plain << plain << false
                                              << "kalo" << "legacyQor" << legacyFlags << true << false << true;
        // LOOSE, PHASE and RUNSTATES each add one capability flag on top of the legacy flags
        // without changing the profile or transport.
        QTest::newRow("full Kalo")
            << QStringList{READ_SVC, WRITE_SVC} << QStringList{DATA, BLOCK, LOOSE, PHASE, RUNSTATES} << plain << plain
            << false << "kalo" << "legacyQor"
            << QStringList{"hasVSource", "supportsStudyInfo", "supportsLooseElectrode", "supportsRespPhaseWrite",
                           "supportsRunningStates", "supportsLegacyBlockStreaming"}
            << true << false << true;
        // The remembered flag adds hasSCL to a legacy recorder; without it, a legacy recorder does
        // not get hasSCL.
        QTest::newRow("Kalo remembered with SCL")
            << QStringList{READ_SVC} << QStringList{DATA} << plain << plain << true << "kalo" << "legacyQor"
            << (QStringList{"hasSCL"} + legacyFlags) << true << false << true;
        // The QOR7 service alone yields the edaVorn profile and qor7Stream transport, and it sets
        // hasSCL because that stream carries skin conductance.
        QTest::newRow("QOR7 service") << QStringList{QOR7_SVC} << QStringList{} << plain << plain << false
                                      << "edaVorn" << "qor7Stream"
                                      << QStringList{"hasSCL", "supportsQor7Streaming"} << false << true << true;
        QTest::newRow("control characteristic only")
            << QStringList{} << QStringList{CONTROL} << plain << plain << false << "edaVorn" << "qor7Stream"
            << QStringList{"hasSCL", "supportsQor7Streaming"} << false << true << true;
        QTest::newRow("EDA Vorn") << QStringList{QOR7_SVC} << QStringList{RAW, METRICS, CONTROL} << plain << plain
                                  << false << "edaVorn" << "qor7Stream"
                                  << QStringList{"hasSCL", "supportsQor7Streaming"} << false << true << true;
        // Both kinds of clue: legacy, streaming both ways, and SCL through the QOR7 stream.
        QTest::newRow("legacy data and RAW")
            << QStringList{} << QStringList{DATA, RAW} << plain << plain << false << "kalo" << "legacyQor"
            << QStringList{"hasSCL", "hasVSource", "supportsStudyInfo", "supportsLegacyBlockStreaming",
                           "supportsQor7Streaming"}
            << true << false << true;
        // A legacy clue outranks the QOR7 service: the write service makes this a Kalo, and the
        // QOR7 service adds neither hasSCL nor supportsQor7Streaming.
        QTest::newRow("QOR7 and write service")
            << QStringList{QOR7_SVC, WRITE_SVC} << QStringList{} << plain << plain << false << "kalo" << "legacyQor"
            << legacyFlags << true << false << true;
        // Unlike the QOR7 service in the row above, the METRICS characteristic does add hasSCL and
        // supportsQor7Streaming to a legacy device, as RAW does in the earlier DATA and RAW row.
        QTest::newRow("write service and METRICS")
            << QStringList{WRITE_SVC} << QStringList{METRICS} << plain << plain << false << "kalo" << "legacyQor"
            << (QStringList{"hasSCL"} + legacyFlags + QStringList{"supportsQor7Streaming"}) << true << false << true;
        // No clue from discovery: the words, in the order vorn, eda, kalo.
        QTest::newRow("eda and kalo in the model text")
            << QStringList{} << QStringList{} << "EDA-Kalo 2" << plain << false << "edaVorn" << "unknown"
            << QStringList{} << false << true << true;
        // Device-name words count as well as model text, and upper-case "VORN" still matches.
        QTest::newRow("vorn in the device name") << QStringList{} << QStringList{} << plain << "VORN-33" << false
                                                 << "edaVorn" << "unknown" << QStringList{} << false << true << true;
        // A Kalo named only in its texts gets supportsStudyInfo but no transport, so it gets none
        // of the streaming flags.
        QTest::newRow("kalo in the model text") << QStringList{} << QStringList{} << "KALO II" << plain << false
                                                << "kalo" << "unknown" << QStringList{"supportsStudyInfo"} << true
                                                << false << true;
        // The standard short-form UUIDs match none of the known UUIDs, and "Acme Band" contains
        // none of the words, so the device stays unidentified.
        QTest::newRow("unrelated device") << QStringList{"180F", "180A"} << QStringList{"2A19"} << "Acme Band"
                                          << "Acme Band 3" << false << "unknown" << "unknown" << QStringList{}
                                          << false << false << false;
        // Characteristics that are only capabilities do not identify a device.
        QTest::newRow("loose electrode alone") << QStringList{} << QStringList{LOOSE} << plain << plain << false
                                               << "unknown" << "unknown" << QStringList{"supportsLooseElectrode"}
                                               << false << false << false;
    }

    // Sets every input that refreshDeviceIdentity reads and then compares all outputs, so a row
    // fails if any single rule changes.
    void identityFromDiscoveryAndNames()
    {
        QFETCH(QStringList, services);
        QFETCH(QStringList, characteristics);
        QFETCH(QString, modelName);
        QFETCH(QString, deviceName);
        QFETCH(bool, remembered);
        QFETCH(QString, profile);
        QFETCH(QString, transport);
        QFETCH(QStringList, flags);
        QFETCH(bool, kalo);
        QFETCH(bool, eda);
        QFETCH(bool, identified);

        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // The remembered SCL flag is kept per device identifier, so an identifier is set before
        // the flag is applied.
        s.setSelectedDeviceIdentifier(QStringLiteral("DEV-1"));
        if (remembered)
            s.setHardwareSclRemembered(true);
        s.setModelName(modelName);
        // The firmware and manufacturer texts are also "x", so only modelName and deviceName can
        // supply words.
        s.setFirmwareRevision(QStringLiteral("x"));
        s.setManufactureName(QStringLiteral("x"));
        s.setSelectedDeviceName(deviceName);
        s.discoveredServiceUUIDs = uuidSet(services);
        s.discoveredCharacteristicUUIDs = uuidSet(characteristics);

        // One refresh derives the profile, transport and capabilities from everything set above;
        // the computed answers below are read afterwards.
        s.refreshDeviceIdentity();

        QCOMPARE(rawValue(s.deviceProfile()), profile);
        QCOMPARE(rawValue(s.deviceTransport()), transport);
        QCOMPARE(flagNames(s.deviceCapabilities()), flags);
        QCOMPARE(s.isKaloDevice(), kalo);
        QCOMPARE(s.isEdaDevice(), eda);
        QCOMPARE(s.isDeviceIdentified(), identified);
        // Every row expects supportsMarkers to equal isDeviceIdentified.
        QCOMPARE(s.supportsMarkers(), identified); // always the same answer
        // The SCL question is settled when the answer is known.
        QCOMPARE(s.sclRecieved(), s.hasSCL());
    }

    // A second refresh with unchanged inputs must not emit the profile, transport or capability
    // change signals again, while identityAnswersChanged is emitted on each refresh.
    void refreshNotifiesOnlyRealChanges()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.discoveredServiceUUIDs = uuidSet({READ_SVC});
        QSignalSpy profile(&s, &BluetoothService::deviceProfileChanged);
        QSignalSpy transport(&s, &BluetoothService::deviceTransportChanged);
        QSignalSpy caps(&s, &BluetoothService::deviceCapabilitiesChanged);
        QSignalSpy answers(&s, &BluetoothService::identityAnswersChanged);
        s.refreshDeviceIdentity();
        s.refreshDeviceIdentity();
        QCOMPARE(profile.count(), 1);
        QCOMPARE(transport.count(), 1);
        QCOMPARE(caps.count(), 1);
        QVERIFY(answers.count() >= 2); // the screens re-read the computed answers each time

        // A model-name change alone emits identityAnswersChanged exactly once, without a refresh.
        answers.clear();
        s.setModelName(QStringLiteral("Another"));
        QCOMPARE(answers.count(), 1);
    }

    // The rows fix the rule order: legacyQor transport (true), kalo profile (true), qor7Stream
    // transport (false), edaVorn profile (false), read or write service (true), QOR7 service
    // (false), data or block characteristic (true), otherwise false.
    void isKaloDeviceRuleOrder_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QStringList>("characteristics");
        QTest::addColumn<bool>("kalo");

        QTest::newRow("legacy transport before EDA profile") << "edaVorn" << "legacyQor" << QStringList{}
                                                             << QStringList{} << true;
        QTest::newRow("Kalo profile before QOR7 transport") << "kalo" << "qor7Stream" << QStringList{}
                                                            << QStringList{} << true;
        QTest::newRow("QOR7 transport before services") << "unknown" << "qor7Stream" << QStringList{READ_SVC}
                                                        << QStringList{DATA} << false;
        QTest::newRow("EDA profile before services") << "edaVorn" << "unknown" << QStringList{WRITE_SVC}
                                                     << QStringList{} << false;
        QTest::newRow("read service") << "unknown" << "unknown" << QStringList{READ_SVC} << QStringList{} << true;
        QTest::newRow("write service") << "unknown" << "unknown" << QStringList{WRITE_SVC} << QStringList{} << true;
        QTest::newRow("QOR7 service before the data characteristic")
            << "unknown" << "unknown" << QStringList{QOR7_SVC} << QStringList{DATA} << false;
        QTest::newRow("data characteristic") << "unknown" << "unknown" << QStringList{} << QStringList{DATA} << true;
        QTest::newRow("block selection") << "unknown" << "unknown" << QStringList{} << QStringList{BLOCK} << true;
        QTest::newRow("nothing") << "unknown" << "unknown" << QStringList{} << QStringList{RAW} << false;
    }

    void isKaloDeviceRuleOrder()
    {
        QFETCH(QString, profile);
        QFETCH(QString, transport);
        QFETCH(QStringList, services);
        QFETCH(QStringList, characteristics);
        QFETCH(bool, kalo);
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // The raw profile and transport texts must be valid, because the optional result is
        // dereferenced without a check.
        s.setDeviceProfile(*deviceProfileFromRawValue(profile));
        s.setDeviceTransport(*deviceTransportFromRawValue(transport));
        s.discoveredServiceUUIDs = uuidSet(services);
        s.discoveredCharacteristicUUIDs = uuidSet(characteristics);
        QCOMPARE(s.isKaloDevice(), kalo);
    }

    // The rows show the profile and transport rules first, then words in the name or manufacturer;
    // "Medaq" matching shows the word may sit inside another word, and "Zarivor Eduru" shows that
    // near misses such as "vor" or "Ed" do not count.
    void isEdaDeviceRuleOrder_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("eda");
        QTest::newRow("EDA profile") << "edaVorn" << "legacyQor" << "x" << "x" << true;
        QTest::newRow("QOR7 transport") << "kalo" << "qor7Stream" << "x" << "x" << true;
        QTest::newRow("qor7 in the name") << "unknown" << "unknown" << "My-QOR7" << "x" << true;
        QTest::newRow("eda in a Kalo's texts") << "kalo" << "legacyQor" << "x" << "Medaq" << true;
        QTest::newRow("vorn in the manufacturer") << "unknown" << "unknown" << "x" << "Vornwerk" << true;
        QTest::newRow("Kalo") << "kalo" << "legacyQor" << "V2-0417" << "x" << false;
        QTest::newRow("initial texts") << "unknown" << "unknown" << "none" << "Zarivor Eduru Company" << false;
    }

    void isEdaDeviceRuleOrder()
    {
        QFETCH(QString, profile);
        QFETCH(QString, transport);
        QFETCH(QString, deviceName);
        QFETCH(QString, manufacturer);
        QFETCH(bool, eda);
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.setDeviceProfile(*deviceProfileFromRawValue(profile));
        s.setDeviceTransport(*deviceTransportFromRawValue(transport));
        s.setSelectedDeviceName(deviceName);
        s.setManufactureName(manufacturer);
        QCOMPARE(s.isEdaDevice(), eda);
    }

    // The active adapter follows the transport when it is known, and the supportsQor7Streaming
    // capability only when the transport is unknown; per characteristic, DATA maps to the legacy
    // adapter, RAW and METRICS to the QOR7 adapter, and everything else to none.
    void streamAdapters()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        StreamAdapter *legacy = &s.legacyStreamAdapter;
        StreamAdapter *qor7 = &s.qor7StreamAdapter;

        // A new service has an unknown transport and no capabilities, so it falls back to the
        // legacy adapter.
        QCOMPARE(&s.activeStreamAdapter(), legacy); // unknown, nothing known: legacy
        DeviceCapabilities caps;
        caps.supportsQor7Streaming = true;
        s.setDeviceCapabilities(caps);
        QCOMPARE(&s.activeStreamAdapter(), qor7);
        s.setDeviceTransport(DeviceTransport::legacyQor);
        QCOMPARE(&s.activeStreamAdapter(), legacy); // a hybrid streams legacy blocks
        s.setDeviceTransport(DeviceTransport::qor7Stream);
        s.setDeviceCapabilities({});
        // With the qor7Stream transport set, empty capabilities still select the QOR7 adapter.
        QCOMPARE(&s.activeStreamAdapter(), qor7);

        QCOMPARE(s.streamAdapterForCharacteristic(uuid(DATA)), legacy);
        QCOMPARE(s.streamAdapterForCharacteristic(uuid(RAW)), qor7);
        QCOMPARE(s.streamAdapterForCharacteristic(uuid(METRICS)), qor7);
        QCOMPARE(s.streamAdapterForCharacteristic(uuid(CONTROL)), nullptr);
        // A UUID that is not a stream characteristic gets no adapter.
        QCOMPARE(s.streamAdapterForCharacteristic(uuid(QStringLiteral("793A659E-897E-45E1-B016-007107C96DF7"))),
                 nullptr);
    }

    // Hiding rows because of missing capabilities must not ask the device for anything, and a
    // later answer that the circuit exists must not show the row again.
    void capabilitiesHideRowsAndNeverShowThemAgain()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // A peripheral and a block characteristic are wired in before the visibility calls so that
        // those calls can run.
        s.setSelectedDeviceIdentifier(QStringLiteral("DEV-2"));
        const ble::PeripheralPtr p = makePeripheral(QStringLiteral("P"));
        s.QOR_WritePeripheral = p;
        s.sendBlockChar = makeCharacteristic("763A659E-897E-45E1-B016-007107C96DF7", p);
        s.setViewProcessedActive(false);
        // The visibility changes are made with dontTriggerobserver set, then it is cleared, so the
        // check after the refresh can show that the refresh leaves it false.
        s.setDontTriggerobserver(true);
        s.setSignalVisible(true, QStringLiteral("SCL"), true);
        s.setSignalVisible(true, QStringLiteral("V_source"), true);
        s.setSignalVisible(false, QStringLiteral("SCL"), true);
        s.setDontTriggerobserver(false);
        // Clears what the set-up recorded, so the writes checked later come only from the refresh.
        rig.central.clear();

        // A legacy recorder that has not said whether it has the circuit.
        s.discoveredServiceUUIDs = uuidSet({READ_SVC, WRITE_SVC});
        // No remembered flag and no reply yet, so hasSCL is false while hasVSource comes from the
        // legacy clues.
        s.discoveredCharacteristicUUIDs = uuidSet({DATA, BLOCK});
        QSignalSpy rows(&s, &BluetoothService::plotSelectionChanged);
        s.refreshDeviceIdentity();
        QVERIFY(!s.plotSelection().isVisible(QStringLiteral("SCL")));
        QVERIFY(!s.plotSelectionSlow().isVisible(QStringLiteral("SCL")));
        QVERIFY(s.plotSelection().isVisible(QStringLiteral("V_source"))); // it has the voltage source
        QVERIFY(rows.count() > 0);
        QVERIFY(!s.dontTriggerobserver());
        QVERIFY(rig.central.writes.isEmpty()); // hiding rows asks the device for nothing

        // It answers that it has the circuit: the row stays hidden until the user shows it.
        s.handleHwSclReply(QStringLiteral("HW_SCL=1"));
        QVERIFY(s.hasSCL());
        QVERIFY(!s.plotSelection().isVisible(QStringLiteral("SCL")));
        QVERIFY(!s.plotSelectionSlow().isVisible(QStringLiteral("SCL")));

        // A device without the voltage source loses that row.
        s.discoveredServiceUUIDs.clear();
        // RAW alone removes every legacy clue, so hasVSource drops and the V_source row is hidden.
        s.discoveredCharacteristicUUIDs = uuidSet({RAW});
        s.refreshDeviceIdentity();
        QVERIFY(!s.plotSelection().isVisible(QStringLiteral("V_source")));
    }

    // A QOR7 device is saved as having SCL under a preference key built from its identifier; for a
    // legacy device, only a positive HW_SCL reply saves the flag, and nothing clears it.
    void rememberedFlagOnlyEverBecomesTrue()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.setSelectedDeviceIdentifier(QStringLiteral("VORN-1"));
        s.discoveredServiceUUIDs = uuidSet({QOR7_SVC});
        s.refreshDeviceIdentity();
        QVERIFY(s.hardwareSclRemembered()); // a QOR7 device is remembered with SCL
        QVERIFY(rig.preferences.boolValue(QStringLiteral("hwScl_VORN-1"), false));

        s.setSelectedDeviceIdentifier(QStringLiteral("KALO-1"));
        // Resets the session state before the next device's discovery so the first device's
        // remembered state does not carry over.
        s.resetSessionState();
        s.discoveredServiceUUIDs = uuidSet({READ_SVC});
        s.refreshDeviceIdentity();
        QVERIFY(!s.hardwareSclRemembered());
        s.handleHwSclReply(QStringLiteral("HW_SCL=true"));
        QVERIFY(s.hardwareSclRemembered());
        // A later "no" still leaves hasSCL true, because the remembered flag stays set.
        s.handleHwSclReply(QStringLiteral("HW_SCL=0")); // a later "no" does not undo it
        QVERIFY(s.hardwareSclRemembered());
        QVERIFY(s.hasSCL());
    }

    // The rows fix the parsing rules: the word "HW_SCL" must match exactly with its case; the
    // value after the first '=' is trimmed, including "\r\n", and 1, 0, true or false in any case
    // are accepted; no value at all means false, while blanks only, "=1", "2" or "yes" give no
    // answer.
    void parseHwSclReply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // "true", "false" or "none"
        QTest::newRow("1") << "HW_SCL=1" << "true";
        QTest::newRow("0") << "HW_SCL=0" << "false";
        QTest::newRow("TRUE with a trailing blank") << "HW_SCL=TRUE " << "true";
        QTest::newRow("false") << "HW_SCL=false" << "false";
        QTest::newRow("line end") << "HW_SCL= 1\r\n" << "true";
        QTest::newRow("yes") << "HW_SCL=yes" << "none";
        QTest::newRow("blanks only") << "HW_SCL=   " << "none";
        QTest::newRow("bare word") << "HW_SCL" << "false";
        QTest::newRow("word and =") << "HW_SCL=" << "false";
        QTest::newRow("lower-case word") << "hw_scl=1" << "none";
        QTest::newRow("another reply") << "LED_DIM=40" << "none";
        QTest::newRow("empty") << "" << "none";
        QTest::newRow("split once") << "HW_SCL==1" << "none";
        QTest::newRow("2") << "HW_SCL=2" << "none";
    }

    void parseHwSclReply()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        const std::optional<bool> parsed = BluetoothService::parseHwSclReply(text);
        // Folds the optional into one of three texts so that a row can compare against "none".
        QCOMPARE(parsed ? QString::fromLatin1(*parsed ? "true" : "false") : QStringLiteral("none"), result);
    }

    // A reply that cannot be parsed still marks the SCL question as settled, leaves the remembered
    // flag false and logs one critical message in the ble.command category.
    void malformedReplyEndsTheProbingWithoutChangingTheFlag()
    {
        BleLogCapture log;
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        s.setSelectedDeviceIdentifier(QStringLiteral("K"));
        s.handleHwSclReply(QStringLiteral("HW_SCL=maybe"));
        QVERIFY(s.sclRecieved());
        QVERIFY(!s.hardwareSclRemembered());
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Malformed HW_SCL response: HW_SCL=maybe")});
    }

    // ---- The probe, end to end with the simulated recorders --------------------------------------

    void probeAsksOnceAndStopsWhenAnswered()
    {
        // Connecting arms the probe when the command characteristic is discovered; one ask goes
        // out 3.0 s later, and the reply settles sclRecieved, hasSCL and the remembered flag.
        SimServiceRig rig;
        rig.connect(recorders::kalo);
        const double armed = commandCharacteristicFound(rig);
        QVERIFY(rig.service->didProbeHwSclThisConnection);
        QVERIFY(!rig.service->sclRecieved());
        rig.scheduler.advance(10.0);
        QVERIFY(fuzzyEqual(hwSclWrites(rig, recorders::kalo, armed), {3.0}));
        QCOMPARE(rig.recorder(recorders::kalo).commands().count(QStringLiteral("HW_SCL")), 1);
        QVERIFY(rig.service->sclRecieved());
        QVERIFY(rig.service->hasSCL());
        QVERIFY(rig.service->hardwareSclRemembered());
        // The write on the command characteristic carries the command as "!HW_SCL;".
        QVERIFY(rig.central.writes(recorders::kalo, commandCharUUID()).contains("!HW_SCL;"));
    }

    // The SCL row is hidden before connecting, so the test can show that a "no" answer keeps it
    // hidden.
    void probeOnRecorderWithoutTheCircuit()
    {
        SimServiceRig rig;
        rig.service->setDontTriggerobserver(true);
        rig.service->setSignalVisible(false, QStringLiteral("SCL"), true);
        rig.service->setDontTriggerobserver(false);
        rig.connect(recorders::kaloNoScl);
        rig.scheduler.advance(10.0);
        QVERIFY(rig.service->sclRecieved());
        QVERIFY(!rig.service->hasSCL());
        QVERIFY(!rig.service->hardwareSclRemembered());
        QVERIFY(!rig.service->plotSelectionSlow().isVisible(QStringLiteral("SCL")));
    }

    // Without a reply, the service asks at 3 s and again at 6 s after arming, then reads the
    // command characteristic at 7 s, and after that sends nothing more even 60 s later.
    void silentRecorderIsAskedAtThreeThreeAndOneSeconds()
    {
        SimServiceRig rig;
        rig.recorder(recorders::kalo).setHwSclReply(ble::sim::HwSclReply::Silent);
        rig.connect(recorders::kalo);
        const double armed = commandCharacteristicFound(rig);
        // Converts an offset from arming into the step still left on the scheduler clock.
        auto advanceTo = [&](double sinceArmed) {
            rig.scheduler.advance(armed + sinceArmed - rig.scheduler.monotonicSeconds());
        };
        // Stops just short of the first ask at 3.0 s.
        advanceTo(2.99);
        QVERIFY(hwSclWrites(rig, recorders::kalo, armed).isEmpty());
        advanceTo(6.1);
        QVERIFY(fuzzyEqual(hwSclWrites(rig, recorders::kalo, armed), {3.0, 6.0}));
        QVERIFY(!rig.service->didProbeHwSclThisConnection); // the second step lets it be armed again
        const auto reads = [&] {
            QList<double> out;
            for (const auto &e : rig.central.callLog())
                if (e.call == QLatin1String("read") && e.characteristic == commandCharUUID() && e.time > armed)
                    out << e.time - armed; // after the read at discovery
            return out;
        };
        QVERIFY(reads().isEmpty());
        // A long advance shows that the asks and the read do not repeat.
        rig.scheduler.advance(60.0);
        QVERIFY(fuzzyEqual(reads(), {7.0}));
        QCOMPARE(hwSclWrites(rig, recorders::kalo, armed).size(), 2);
        QVERIFY(!rig.service->sclRecieved());
    }

    // The simulated malformed reply ("HW_SCL=maybe", as logged) ends the probe after one ask and
    // leaves hasSCL false.
    void malformedAnswerStopsTheProbe()
    {
        BleLogCapture log;
        SimServiceRig rig;
        rig.recorder(recorders::kalo).setHwSclReply(ble::sim::HwSclReply::Malformed);
        rig.connect(recorders::kalo);
        rig.scheduler.advance(10.0);
        QCOMPARE(rig.recorder(recorders::kalo).commands().count(QStringLiteral("HW_SCL")), 1);
        QVERIFY(rig.service->sclRecieved());
        QVERIFY(!rig.service->hasSCL());
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Malformed HW_SCL response: HW_SCL=maybe")});
    }

    // A QOR7 recorder has a command characteristic but is never probed, because its stream already
    // settles SCL.
    void noProbeOnQor7()
    {
        SimServiceRig rig;
        rig.connect(recorders::vorn);
        QVERIFY(rig.service->sendCommandChar);
        QVERIFY(!rig.service->didProbeHwSclThisConnection);
        QVERIFY(!rig.service->hwSclProbeWorkItem().isArmed());
        rig.scheduler.advance(10.0);
        QVERIFY(hwSclWrites(rig, recorders::vorn, 0).isEmpty());
        QVERIFY(rig.service->sclRecieved()); // the QOR7 stream carries skin conductance
        QVERIFY(rig.service->hasSCL());
        QCOMPARE(rig.service->deviceTransport(), DeviceTransport::qor7Stream);
    }

    // A saved flag settles SCL at connect, with exactly one change signal, and no probe is sent;
    // hasSCL is true even though this recorder lacks the circuit.
    void rememberedFlagSkipsTheProbe()
    {
        SimServiceRig rig;
        rig.preferences.set(prefkeys::hardwareScl, recorders::kaloNoScl, true);
        QSignalSpy scl(rig.service.get(), &BluetoothService::sclRecievedChanged);
        rig.connect(recorders::kaloNoScl);
        QVERIFY(rig.service->sclRecieved());
        QCOMPARE(scl.count(), 1);
        QVERIFY(!rig.service->didProbeHwSclThisConnection);
        rig.scheduler.advance(10.0);
        QVERIFY(hwSclWrites(rig, recorders::kaloNoScl, 0).isEmpty());
        QVERIFY(rig.service->hasSCL());
    }

    void probeEndsWithTheService()
    {
        SimServiceRig rig;
        rig.recorder(recorders::kalo).setHwSclReply(ble::sim::HwSclReply::Silent);
        rig.connect(recorders::kalo);
        QVERIFY(rig.service->hwSclProbeWorkItem().isArmed());
        // The rig's callbacks stop pointing at the service before it is destroyed, so the advance
        // below reaches only the scheduler and the recorder.
        rig.callbacks.service = nullptr;
        rig.service.reset();
        rig.scheduler.advance(10.0);
        // No ask follows, so the armed probe does not fire once the service is gone.
        QVERIFY(hwSclWrites(rig, recorders::kalo, 0).isEmpty());
    }
};

// The moc output is included here because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestIdentity)
#include "tst_identity.moc"
