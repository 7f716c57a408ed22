/*
 * Checks the Qt Bluetooth backend at three levels: the mapping functions that turn Qt's UUIDs,
 * adapter modes, errors, controller states and characteristic properties into the interface's
 * types; the AdvertisementBook that decides which scan results get reported; and
 * QtBluetoothCentral itself. The central runs on a ManualScheduler, whose time moves only when a
 * check calls runPending or advance. RecordingDelegate logs each callback so the order and count
 * of reports can be compared. QtBluetoothCentralProbe reaches into the central to fake adapter
 * power, advertisements and controller link events, each tagged with a connection epoch, so
 * connection paths run without hardware.
 */
#include "AdvertisementBook.h"
#include "QtBluetoothCentral.h"
#include "QtBluetoothMapping.h"
#include "Scheduler.h"

#include <QtTest>

using namespace qv;
using namespace qv::ble;

namespace {

// Fixed UUIDs shared by the filter, book and backend checks. kBattery is built from its 16-bit
// form so the checks can show that it compares equal to the same UUID given in other forms.
const BleUuid kQor7Service = BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F");
const BleUuid kLegacyRead = BleUuid::of("59462F12-9543-9999-12C8-58B459A2712D");
const BleUuid kBattery = BleUuid::from16(0x180F);

// Writes down every callback, in order, with what matters for the checks.
class RecordingDelegate final : public BleCentralDelegate
{
public:
    // Holds one name per callback in delivery order. The other lists grow only from the callbacks
    // that feed them, so their indexes match events only when those are the only callbacks in
    // play.
    QStringList events;
    QList<ManagerState> states;
    // Filled by three callbacks: failToConnect, disconnect and value. The error list therefore
    // lines up with the events list only after clearing, and only when no other event kinds are
    // mixed in.
    QList<std::optional<BleError>> errors;
    QList<QByteArray> values;
    QList<QList<PeripheralPtr>> restored;

    void centralDidUpdateState(ManagerState state) override
    {
        events << QStringLiteral("state");
        states << state;
    }
    // The second list passed to this callback is ignored. Only the peripherals are kept, so that a
    // restore can be checked for being empty.
    void centralWillRestoreState(const QList<PeripheralPtr> &peripherals, const QList<BleUuid> &) override
    {
        events << QStringLiteral("restore");
        restored << peripherals;
    }
    // Both lists are appended in the same callback, so entry i of rssis is the signal strength
    // reported with entry i of discovered.
    QList<PeripheralPtr> discovered;
    QList<int> rssis;

    void centralDidDiscover(const PeripheralPtr &peripheral, const Advertisement &, int rssi) override
    {
        events << QStringLiteral("discover");
        discovered << peripheral;
        rssis << rssi;
    }
    void centralDidConnect(const PeripheralPtr &) override { events << QStringLiteral("connect"); }
    void centralDidFailToConnect(const PeripheralPtr &, const std::optional<BleError> &error) override
    {
        events << QStringLiteral("failToConnect");
        errors << error;
    }
    void centralDidDisconnect(const PeripheralPtr &, const std::optional<BleError> &error) override
    {
        events << QStringLiteral("disconnect");
        errors << error;
    }
    void peripheralDidDiscoverServices(const PeripheralPtr &, const std::optional<BleError> &) override
    {
        events << QStringLiteral("services");
    }
    void peripheralDidDiscoverCharacteristics(const PeripheralPtr &, const ServicePtr &, const std::optional<BleError> &) override
    {
        events << QStringLiteral("characteristics");
    }
    void peripheralDidUpdateValue(const PeripheralPtr &, const CharacteristicPtr &, const QByteArray &value,
                                  const std::optional<BleError> &error) override
    {
        events << QStringLiteral("value");
        values << value;
        errors << error;
    }
    void peripheralDidReadRssi(const PeripheralPtr &, int, const std::optional<BleError> &) override
    {
        events << QStringLiteral("rssi");
    }
};

// Collects log lines of one category while alive.
class LogCapture
{
public:
    // Installs the handler for the whole process and keeps the earlier one so the destructor can
    // put it back. Only one capture works at a time, because the static pointer names a single
    // instance.
    explicit LogCapture(const char *category) : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    // Runs for every Qt message while the capture is alive. Only text whose category string equals
    // the captured one is kept. Other messages are not passed on to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && context.category && qstrcmp(context.category, s_current->m_category) == 0)
            s_current->lines << text;
    }
    // Lets the static handler find the live capture. The destructor resets it to nullptr, which
    // makes any late call to the handler keep nothing.
    static inline LogCapture *s_current = nullptr;
    const char *m_category;
    QtMessageHandler m_previous = nullptr;
};

// Builds a Low Energy scan result with the given address, name, advertised services and RSSI. It
// converts each BleUuid with toQtUuid so the central sees the same UUIDs it would get from Qt. The
// 0 is the class-of-device argument.
QBluetoothDeviceInfo leDevice(const QString &address, const QString &name, const QList<BleUuid> &services, qint16 rssi)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    QList<QBluetoothUuid> qt;
    for (const BleUuid &u : services)
        qt << toQtUuid(u);
    info.setServiceUuids(qt);
    info.setRssi(rssi);
    return info;
}

// A central that believes its adapter is on and has heard one recorder at -58 dBm.
PeripheralPtr discoveredRecorder(QtBluetoothCentral &central, ManualScheduler &scheduler);

// Turns an optional result into an int so that table columns can hold it. The -1 means no value,
// which matches the -1 rows in the data tables; codeOrNone does the same for errors.
int stateOrNone(const std::optional<ManagerState> &s) { return s ? int(*s) : -1; }
int codeOrNone(const std::optional<BleError> &e) { return e ? int(e->code) : -1; }

} // namespace

namespace qv::ble {
// Stands in for the adapter and the discovery agent, which this machine lacks.
class QtBluetoothCentralProbe
{
public:
    // Writes the state field directly and skips setState. Nothing that setState does, such as
    // stopping a scan or posting a report, happens here. The central simply behaves as though the
    // adapter were on.
    static void pretendPoweredOn(QtBluetoothCentral &c) { c.m_state = ManagerState::PoweredOn; }
    // Goes through setState, the same path a real adapter change would take. The power-off checks
    // use it to see scans stop and links end.
    static void adapterChanged(QtBluetoothCentral &c, ManagerState s) { c.setState(s); }
    // Feeds a scan result into the central's discovery handler. Whether it is reported depends on
    // the scan state, the filter and the AdvertisementBook, not on this call.
    static void advertise(QtBluetoothCentral &c, const QBluetoothDeviceInfo &info) { c.onDeviceInfo(info); }
    // A connect the stack has taken but not answered yet; returns the connection's epoch.
    static quint64 silentConnect(QtBluetoothCentral &c, const PeripheralPtr &p)
    {
        // Starts a connection without any answer from a real controller. The new connection entry
        // is then looked up by the peripheral's identifier to read its epoch. Link events built
        // from that epoch can later be compared against stale ones.
        c.beginConnection(p);
        return c.m_connections.at(p->identifier())->epoch;
    }
    // Each link event carries an epoch. The checks show that events with an epoch from a cancelled
    // or replaced connection cause no report.
    static void linkUp(QtBluetoothCentral &c, quint64 epoch) { c.onControllerConnected(epoch); }
    static void linkDown(QtBluetoothCentral &c, quint64 epoch) { c.onControllerDisconnected(epoch); }
    static void linkError(QtBluetoothCentral &c, quint64 epoch, QLowEnergyController::Error e)
    {
        c.onControllerError(epoch, int(e));
    }
};
} // namespace qv::ble

namespace {
// The finder delegate lives only inside this function. The delegate is reset to nullptr before
// returning so the central does not keep a pointer to it. runPending comes after stopScan and the
// discovery is still delivered, so a report queued before the stop survives it. If nothing was
// reported, value(0) yields a null pointer.
PeripheralPtr discoveredRecorder(QtBluetoothCentral &central, ManualScheduler &scheduler)
{
    RecordingDelegate finder;
    central.setDelegate(&finder);
    QtBluetoothCentralProbe::pretendPoweredOn(central);
    central.scanForPeripherals(std::nullopt, false);
    QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "V12-3456", {kLegacyRead}, -58));
    central.stopScan();
    scheduler.runPending();
    central.setDelegate(nullptr);
    return finder.discovered.value(0);
}
} // namespace

// Each private slot is one QtTest case. A slot with a _data twin runs once per table row, and
// QFETCH reads the row's columns by name.
class TestQtBluetoothCentral : public QObject
{
    Q_OBJECT
private slots:
    // --- UUIDs

    void uuidsConvertBothWays_data()
    {
        QTest::addColumn<QBluetoothUuid>("qt");
        QTest::addColumn<QString>("ours");
        QTest::newRow("battery service") << QBluetoothUuid(quint16(0x180F)) << "180F";
        QTest::newRow("battery level") << QBluetoothUuid(QBluetoothUuid::CharacteristicType::BatteryLevel) << "2A19";
        QTest::newRow("qor7 service") << QBluetoothUuid(QStringLiteral("{316b4a0e-9b21-0a9e-b649-c3646a7b894f}"))
                                      << "316B4A0E-9B21-0A9E-B649-C3646A7B894F";
        QTest::newRow("command char") << QBluetoothUuid(QStringLiteral("5c3a659e-897e-45e1-b016-007107c96df7"))
                                      << "5C3A659E-897E-45E1-B016-007107C96DF7";
    }
    void uuidsConvertBothWays()
    {
        QFETCH(QBluetoothUuid, qt);
        QFETCH(QString, ours);
        // The table holds known-good text, so the optional returned by fromString is dereferenced
        // without a check.
        const BleUuid expected = *BleUuid::fromString(ours);
        // Checks the conversion in both directions and then the printed form. 16-bit UUIDs print
        // as four hex digits (0x180F becomes "180F"). 128-bit UUIDs print in upper case with
        // hyphens, even when Qt was given braces and lower case.
        QCOMPARE(fromQtUuid(qt), expected);
        QCOMPARE(toQtUuid(expected), qt);
        QCOMPARE(fromQtUuid(qt).toString(), ours);
    }

    // --- adapter and connection states

    void adapterStateFromLocalDevice_data()
    {
        // A missing adapter gives Unsupported whatever the host mode. A present adapter gives
        // PoweredOff only for HostPoweredOff; each other mode listed gives PoweredOn.
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("no adapter") << false << int(QBluetoothLocalDevice::HostConnectable) << int(ManagerState::Unsupported);
        QTest::newRow("no adapter, off") << false << int(QBluetoothLocalDevice::HostPoweredOff) << int(ManagerState::Unsupported);
        QTest::newRow("off") << true << int(QBluetoothLocalDevice::HostPoweredOff) << int(ManagerState::PoweredOff);
        QTest::newRow("connectable") << true << int(QBluetoothLocalDevice::HostConnectable) << int(ManagerState::PoweredOn);
        QTest::newRow("discoverable") << true << int(QBluetoothLocalDevice::HostDiscoverable) << int(ManagerState::PoweredOn);
        QTest::newRow("limited") << true << int(QBluetoothLocalDevice::HostDiscoverableLimitedInquiry)
                                 << int(ManagerState::PoweredOn);
    }
    void adapterStateFromLocalDevice()
    {
        QFETCH(bool, valid);
        QFETCH(int, mode);
        QFETCH(int, expected);
        // The mode travels through the table as an int and is cast back to HostMode, so the table
        // needs no registered enum type.
        QCOMPARE(int(managerStateFor(valid, QBluetoothLocalDevice::HostMode(mode))), expected);
    }

    void adapterStateFromScanError_data()
    {
        using A = QBluetoothDeviceDiscoveryAgent;
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("expected"); // -1: says nothing lasting, retry
        // Passing errors such as none, I/O and unknown map to no state, so the central keeps its
        // state and may retry. Only adapter, platform and permission errors change the reported
        // state.
        QTest::newRow("none") << int(A::NoError) << -1;
        QTest::newRow("i/o") << int(A::InputOutputError) << -1;
        QTest::newRow("unknown") << int(A::UnknownError) << -1;
        QTest::newRow("powered off") << int(A::PoweredOffError) << int(ManagerState::PoweredOff);
        QTest::newRow("invalid adapter") << int(A::InvalidBluetoothAdapterError) << int(ManagerState::Unsupported);
        QTest::newRow("platform") << int(A::UnsupportedPlatformError) << int(ManagerState::Unsupported);
        QTest::newRow("method") << int(A::UnsupportedDiscoveryMethod) << int(ManagerState::Unsupported);
        QTest::newRow("permissions") << int(A::MissingPermissionsError) << int(ManagerState::Unauthorized);
        QTest::newRow("location off") << int(A::LocationServiceTurnedOffError) << int(ManagerState::Unauthorized);
    }
    void adapterStateFromScanError()
    {
        QFETCH(int, error);
        QFETCH(int, expected);
        QCOMPARE(stateOrNone(managerStateForScanError(QBluetoothDeviceDiscoveryAgent::Error(error))), expected);
    }

    // The same controller error maps differently depending on whether the link was up. For
    // example, RemoteHostClosedError gives ConnectionFailed while connecting but
    // PeripheralDisconnected on a live link. AuthorizationError gives ConnectionFailed before
    // connection and Unknown after.
    void controllerErrors_data()
    {
        using C = QLowEnergyController;
        using Code = BleError::Code;
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("wasConnected");
        QTest::addColumn<int>("expected"); // -1: no error
        QTest::newRow("none") << int(C::NoError) << false << -1;
        QTest::newRow("none, connected") << int(C::NoError) << true << -1;
        QTest::newRow("connect: unknown device") << int(C::UnknownRemoteDeviceError) << false << int(Code::ConnectionFailed);
        QTest::newRow("connect: connection") << int(C::ConnectionError) << false << int(Code::ConnectionFailed);
        QTest::newRow("connect: adapter") << int(C::InvalidBluetoothAdapterError) << false << int(Code::ConnectionFailed);
        QTest::newRow("connect: closed") << int(C::RemoteHostClosedError) << false << int(Code::ConnectionFailed);
        QTest::newRow("connect: authorization") << int(C::AuthorizationError) << false << int(Code::ConnectionFailed);
        QTest::newRow("link: closed") << int(C::RemoteHostClosedError) << true << int(Code::PeripheralDisconnected);
        QTest::newRow("link: network") << int(C::NetworkError) << true << int(Code::PeripheralDisconnected);
        QTest::newRow("link: connection") << int(C::ConnectionError) << true << int(Code::PeripheralDisconnected);
        QTest::newRow("link: unknown") << int(C::UnknownError) << true << int(Code::Unknown);
        QTest::newRow("link: authorization") << int(C::AuthorizationError) << true << int(Code::Unknown);
    }
    void controllerErrors()
    {
        QFETCH(int, error);
        QFETCH(bool, wasConnected);
        QFETCH(int, expected);
        // The text passed in becomes the error's message unchanged, which the check after the code
        // comparison confirms.
        const auto e = bleErrorForController(QLowEnergyController::Error(error), wasConnected, QStringLiteral("text"));
        QCOMPARE(codeOrNone(e), expected);
        if (e)
            QCOMPARE(e->message, QStringLiteral("text"));
    }

    void controllerErrorWithoutTextStillSaysSomething()
    {
        // Called without the text argument. The mapping must still fill in a non-empty message for
        // the error it returns.
        const auto e = bleErrorForController(QLowEnergyController::ConnectionError, false);
        QVERIFY(e);
        QVERIFY(!e->message.isEmpty());
    }

    void serviceErrors_data()
    {
        using S = QLowEnergyService;
        using Code = BleError::Code;
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("expected");
        // Each service error has its own code. A DescriptorWriteError is read as a failed notify
        // subscription (NotifyNotSupported), while a descriptor read failure is only
        // OperationFailed. Every non-empty result must carry a message.
        QTest::newRow("none") << int(S::NoError) << -1;
        QTest::newRow("operation") << int(S::OperationError) << int(Code::OperationFailed);
        QTest::newRow("read") << int(S::CharacteristicReadError) << int(Code::ReadNotPermitted);
        QTest::newRow("write") << int(S::CharacteristicWriteError) << int(Code::WriteNotPermitted);
        QTest::newRow("descriptor write") << int(S::DescriptorWriteError) << int(Code::NotifyNotSupported);
        QTest::newRow("descriptor read") << int(S::DescriptorReadError) << int(Code::OperationFailed);
        QTest::newRow("unknown") << int(S::UnknownError) << int(Code::Unknown);
    }
    void serviceErrors()
    {
        QFETCH(int, error);
        QFETCH(int, expected);
        const auto e = bleErrorForService(QLowEnergyService::ServiceError(error));
        QCOMPARE(codeOrNone(e), expected);
        if (e)
            QVERIFY(!e->message.isEmpty());
    }

    void peripheralStateFromController_data()
    {
        using C = QLowEnergyController;
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("expected");
        // The discovery states of the controller count as Connected for the peripheral.
        // AdvertisingState counts as Disconnected, because the central never advertises to a
        // peripheral.
        QTest::newRow("unconnected") << int(C::UnconnectedState) << int(PeripheralState::Disconnected);
        QTest::newRow("connecting") << int(C::ConnectingState) << int(PeripheralState::Connecting);
        QTest::newRow("connected") << int(C::ConnectedState) << int(PeripheralState::Connected);
        QTest::newRow("discovering") << int(C::DiscoveringState) << int(PeripheralState::Connected);
        QTest::newRow("discovered") << int(C::DiscoveredState) << int(PeripheralState::Connected);
        QTest::newRow("closing") << int(C::ClosingState) << int(PeripheralState::Disconnecting);
        QTest::newRow("advertising") << int(C::AdvertisingState) << int(PeripheralState::Disconnected);
    }
    void peripheralStateFromController()
    {
        QFETCH(int, state);
        QFETCH(int, expected);
        QCOMPARE(int(peripheralStateFor(QLowEnergyController::ControllerState(state))), expected);
    }

    // --- characteristics

    void characteristicPropertiesKeepTheInterfaceBits()
    {
        using P = QLowEnergyCharacteristic;
        // Only the bits the interface names survive the conversion. With Broadcasting, WriteSigned
        // and ExtendedProperty added to Read, the result is just PropRead.
        QCOMPARE(characteristicPropertiesFromQt(P::Read | P::Notify), unsigned(PropRead | PropNotify));
        QCOMPARE(characteristicPropertiesFromQt(P::Write | P::WriteNoResponse | P::Indicate),
                 unsigned(PropWrite | PropWriteWithoutResponse | PropIndicate));
        // Bits the interface does not name are dropped.
        QCOMPARE(characteristicPropertiesFromQt(P::Broadcasting | P::WriteSigned | P::ExtendedProperty | P::Read),
                 unsigned(PropRead));
    }

    void clientConfigurationValues_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<unsigned>("properties");
        QTest::addColumn<bool>("possible");
        QTest::addColumn<QByteArray>("bytes");
        // The expected bytes are the two-byte little-endian configuration value: 1 for notify, 2
        // for indicate, 0 for off. When both are offered, notify is chosen. Enabling a
        // characteristic with neither property yields no value. Disabling yields zeros whichever
        // property is present.
        QTest::newRow("notify on") << true << unsigned(PropNotify | PropRead) << true << QByteArray::fromHex("0100");
        QTest::newRow("indicate on") << true << unsigned(PropIndicate) << true << QByteArray::fromHex("0200");
        QTest::newRow("both: notify wins") << true << unsigned(PropNotify | PropIndicate) << true << QByteArray::fromHex("0100");
        QTest::newRow("neither on") << true << unsigned(PropRead | PropWrite) << false << QByteArray();
        QTest::newRow("notify off") << false << unsigned(PropNotify) << true << QByteArray::fromHex("0000");
        QTest::newRow("indicate off") << false << unsigned(PropIndicate) << true << QByteArray::fromHex("0000");
    }
    void clientConfigurationValues()
    {
        QFETCH(bool, enabled);
        QFETCH(unsigned, properties);
        QFETCH(bool, possible);
        QFETCH(QByteArray, bytes);
        const auto value = clientConfigurationValue(enabled, properties);
        QCOMPARE(value.has_value(), possible);
        if (value)
            QCOMPARE(*value, bytes);
    }

    // The expected length is the MTU minus 3, held between 20 and 512. For example, 185 gives 182.
    // 517 would give 514, which is capped to 512. Any MTU of 23 or less, including -1 for unknown
    // and 0, gives the floor of 20.
    void maximumWriteLength_data()
    {
        QTest::addColumn<int>("mtu");
        QTest::addColumn<int>("expected");
        QTest::newRow("unknown") << -1 << 20;
        QTest::newRow("zero") << 0 << 20;
        QTest::newRow("below default") << 10 << 20;
        QTest::newRow("default 23") << 23 << 20;
        QTest::newRow("24") << 24 << 21;
        QTest::newRow("185") << 185 << 182;
        QTest::newRow("247") << 247 << 244;
        QTest::newRow("515") << 515 << 512;
        QTest::newRow("517 capped") << 517 << 512;
    }
    void maximumWriteLength()
    {
        QFETCH(int, mtu);
        QFETCH(int, expected);
        QCOMPARE(maximumWriteLengthForMtu(mtu), expected);
    }

    // --- scan results

    void serviceFilter_data()
    {
        // UUIDs as text, so the table needs no registered UUID type.
        QTest::addColumn<bool>("hasFilter");
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("advertised");
        QTest::addColumn<bool>("passes");
        const QString qor7 = QStringLiteral("316B4A0E-9B21-0A9E-B649-C3646A7B894F");
        const QString legacy = QStringLiteral("59462F12-9543-9999-12C8-58B459A2712D");
        const QString battery = QStringLiteral("180F");
        // No filter and an empty filter both let every device through. A non-empty filter passes a
        // device that advertises at least one of its UUIDs, and blocks a device that advertises
        // none.
        QTest::newRow("no filter, nothing advertised") << false << QStringList{} << QStringList{} << true;
        QTest::newRow("empty filter") << true << QStringList{} << QStringList{battery} << true;
        QTest::newRow("match") << true << QStringList{qor7} << QStringList{battery, qor7} << true;
        QTest::newRow("any of several") << true << QStringList{legacy, qor7} << QStringList{qor7} << true;
        QTest::newRow("other service") << true << QStringList{qor7} << QStringList{battery} << false;
        QTest::newRow("nothing advertised") << true << QStringList{qor7} << QStringList{} << false;
        // 16-bit and 128-bit forms are the same UUID.
        QTest::newRow("long form of 180F") << true << QStringList{"0000180F-0000-1000-8000-00805F9B34FB"}
                                           << QStringList{battery} << true;
    }
    void serviceFilter()
    {
        QFETCH(bool, hasFilter);
        QFETCH(QStringList, filter);
        QFETCH(QStringList, advertised);
        QFETCH(bool, passes);
        const auto uuids = [](const QStringList &texts) {
            QList<BleUuid> out;
            for (const QString &t : texts)
                out << *BleUuid::fromString(t);
            return out;
        };
        // A false hasFilter becomes nullopt rather than an empty list, so the two cases in the
        // table reach the function as different inputs.
        const std::optional<QList<BleUuid>> f = hasFilter ? std::optional(uuids(filter)) : std::nullopt;
        QCOMPARE(passesServiceFilter(f, uuids(advertised)), passes);
    }

    void deviceInfoIdentifierAndServices()
    {
        // The address is given in lower case, and the identifier is expected in upper case, so the
        // same device keeps one identifier however it is written.
        QBluetoothDeviceInfo byAddress(QBluetoothAddress(QStringLiteral("c4:7f:51:0a:1b:2c")), QStringLiteral("V12-3456"), 0);
        byAddress.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        byAddress.setServiceUuids({QBluetoothUuid(quint16(0x180F)), toQtUuid(kQor7Service), QBluetoothUuid(quint16(0x180F))});
        QCOMPARE(peripheralIdentifierFor(byAddress), QStringLiteral("C4:7F:51:0A:1B:2C"));
        QVERIFY(isLowEnergyDevice(byAddress));
        // The advertised list repeats 0x180F. The result keeps the first occurrence of each UUID
        // in its original order.
        QCOMPARE(advertisedServices(byAddress), (QList<BleUuid>{kBattery, kQor7Service})); // duplicates dropped

        // Where the platform hides the address, its device UUID is the identity.
        const QBluetoothUuid deviceUuid(QStringLiteral("{6f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
        // Built from a device UUID instead of an address, so the identifier is the UUID in
        // upper-case text without braces.
        QBluetoothDeviceInfo byUuid(deviceUuid, QStringLiteral("V12-3456"), 0);
        // A dual-mode configuration still counts as Low Energy. Only BaseRateCoreConfiguration
        // alone is rejected, as the headset below shows.
        byUuid.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateAndLowEnergyCoreConfiguration);
        QCOMPARE(peripheralIdentifierFor(byUuid), QStringLiteral("6F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
        QVERIFY(isLowEnergyDevice(byUuid));

        QBluetoothDeviceInfo classic(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), QStringLiteral("Headset"), 0);
        classic.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateCoreConfiguration);
        QVERIFY(!isLowEnergyDevice(classic));
    }

    // record returns a result only when the advertisement should be reported. Without duplicates,
    // that happens once per device per scan: A reports at -60 but not at -58 or -57, while B is
    // new.
    void bookReportsOncePerScanWithoutDuplicates()
    {
        AdvertisementBook book;
        book.beginScan(std::nullopt, false);
        QVERIFY(book.record("A", "V12-3456", {}, -60));
        QVERIFY(!book.record("A", "V12-3456", {}, -58));
        QVERIFY(!book.record("A", "V12-3456", {}, -57));
        QVERIFY(book.record("B", "V12-9999", {}, -70)); // another device is new
        // Unreported packets still update the stored RSSI, so the value read back is from the
        // newest packet (-57).
        QCOMPARE(book.lastRssi("A"), std::optional<int>(-57)); // still tracked when not reported
        // A new scan reports every device again.
        book.beginScan(std::nullopt, false);
        QVERIFY(book.record("A", "V12-3456", {}, -61));
        QVERIFY(!book.record("A", "V12-3456", {}, -61));
    }

    void bookReportsEveryAdvertisementWithDuplicates()
    {
        AdvertisementBook book;
        // With duplicates allowed, each passing advertisement yields a result, even an identical
        // repeat, and each result carries its own RSSI.
        book.beginScan(std::nullopt, true);
        QList<int> rssis;
        for (int rssi : {-60, -60, -75})
            if (const auto r = book.record("A", "V12-3456", {}, rssi))
                rssis << r->rssi;
        QCOMPARE(rssis, (QList<int>{-60, -60, -75}));
    }

    void bookKeepsOnePeripheralPerIdentifier()
    {
        AdvertisementBook book;
        QVERIFY(!book.peripheral("A"));
        book.beginScan(std::nullopt, true);
        // The result is dereferenced without a check because the scan allows duplicates and has no
        // filter, so every record is reported.
        const PeripheralPtr first = book.record("A", "V12-3456", {}, -60)->peripheral;
        QCOMPARE(first->identifier(), QStringLiteral("A"));
        QCOMPARE(book.record("A", "V12-3456", {}, -61)->peripheral, first);
        // Starting a new scan with a filter keeps the stored peripheral objects. The same pointer
        // comes back for A across scans and from peripheral().
        book.beginScan(QList<BleUuid>{kQor7Service}, false);
        QCOMPARE(book.record("A", "V12-3456", {kQor7Service}, -62)->peripheral, first);
        QCOMPARE(book.peripheral("A"), first);
        // B is recorded with an empty name and still gets its own peripheral object.
        QVERIFY(book.record("B", {}, {}, -80)->peripheral != first);
    }

    void bookFiltersOnServicesAdvertisedSoFar()
    {
        AdvertisementBook book;
        // The filter is checked against everything the device has advertised so far in this scan,
        // not just the newest packet.
        book.beginScan(QList<BleUuid>{kQor7Service}, true);
        // Advertising data without the service: not reported, and not counted as reported.
        QVERIFY(!book.record("A", "QOR7-0001", {kBattery}, -60));
        // The scan response names it.
        const auto r = book.record("A", {}, {kQor7Service}, -61);
        QVERIFY(r);
        QCOMPARE(r->advertisement.serviceUuids, (QList<BleUuid>{kBattery, kQor7Service}));
        QCOMPARE(r->advertisement.localName, QStringLiteral("QOR7-0001")); // name from the earlier packet
        QCOMPARE(r->peripheral->name, QStringLiteral("QOR7-0001"));
        // A later RSSI-only update of the same device still passes.
        QVERIFY(book.record("A", {}, {}, -62));
        // Another device that never names the service stays out.
        QVERIFY(!book.record("B", "V12-3456", {}, -50));
        QVERIFY(!book.peripheral("B"));
    }

    // A device blocked by the first scan's filter was never counted as reported. The next
    // unfiltered scan reports it on its first packet, and the report marks it as connectable.
    void bookDeviceFilteredOutIsNewToTheNextScan()
    {
        AdvertisementBook book;
        book.beginScan(QList<BleUuid>{kQor7Service}, false);
        QVERIFY(!book.record("A", "V12-3456", {kLegacyRead}, -60));
        book.beginScan(std::nullopt, false);
        const auto r = book.record("A", "V12-3456", {}, -60);
        QVERIFY(r);
        QVERIFY(r->advertisement.connectable);
    }

    // --- the backend on a machine without an adapter

    void constructionWithoutAdapterReportsItsState()
    {
        // These checks need a machine without an adapter. With one present, the central would
        // start from a real power state and the expectations would not hold.
        if (hasBluetoothAdapter())
            QSKIP("this machine has a Bluetooth adapter");
        // Created before the central so the message the central's constructor logs is caught.
        LogCapture log("ble.connection");
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        QVERIFY(central.state() == ManagerState::Unsupported || central.state() == ManagerState::PoweredOff);
        QCOMPARE(central.backendName(), QStringLiteral("bluetooth"));
        QVERIFY(!log.lines.filter(QStringLiteral("No Bluetooth adapter")).isEmpty());
        // The constructor queues its state report instead of calling the delegate at once. Only
        // runPending delivers it, and the delivered state equals state().
        QVERIFY(delegate.events.isEmpty()); // never from inside a call
        scheduler.runPending();
        QCOMPARE(delegate.events, QStringList{"state"});
        QCOMPARE(int(delegate.states.first()), int(central.state()));
    }

    void scanWithoutAdapterDoesNothingHarmful()
    {
        if (hasBluetoothAdapter())
            QSKIP("this machine has a Bluetooth adapter");
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        scheduler.runPending();
        delegate.events.clear();

        // Scanning while not powered on is ignored. isScanning stays false, and no report appears
        // even after two minutes of scheduler time.
        central.scanForPeripherals(QList<BleUuid>{kQor7Service}, false);
        QVERIFY(!central.isScanning());
        central.scanForPeripherals(std::nullopt, true);
        QVERIFY(!central.isScanning());
        scheduler.advance(60.0);
        central.stopScan();
        scheduler.advance(60.0);
        QVERIFY(delegate.events.isEmpty());
        QVERIFY(central.state() == ManagerState::Unsupported || central.state() == ManagerState::PoweredOff);
    }

    void connectWithoutAdapterFailsExactlyOnce()
    {
        if (hasBluetoothAdapter())
            QSKIP("this machine has a Bluetooth adapter");
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        scheduler.runPending();
        delegate.events.clear();
        delegate.errors.clear();

        // The peripheral is built directly rather than found by a scan. connect must still accept
        // it and fail.
        const auto p = std::make_shared<BlePeripheral>(QStringLiteral("C4:7F:51:0A:1B:2C"));
        central.connect(p);
        QVERIFY(delegate.events.isEmpty());
        // Three time-outs' worth of time, so the check does not depend on whether the failure
        // comes at once or from the timer. Exactly one failToConnect must appear.
        scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds * 3);
        QCOMPARE(delegate.events, QStringList{"failToConnect"});
        QCOMPARE(codeOrNone(delegate.errors.first()), int(BleError::Code::ConnectionFailed));
        QCOMPARE(int(p->state), int(PeripheralState::Disconnected));

        // Nothing is pending, so a cancel reports nothing more.
        central.cancelPeripheralConnection(p);
        scheduler.advance(1.0);
        QCOMPARE(delegate.events, QStringList{"failToConnect"});
    }

    // Runs with or without an adapter, because the peripheral is never connected. Of all these
    // calls, only readValue reports anything: a value callback with NotConnected and an empty
    // value.
    void callsWithoutConnectionDoNothingButAFailedRead()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        scheduler.runPending();
        delegate.events.clear();
        delegate.errors.clear();

        const auto p = std::make_shared<BlePeripheral>(QStringLiteral("C4:7F:51:0A:1B:2C"));
        auto service = std::make_shared<BleService>();
        service->uuid = kLegacyRead;
        service->peripheral = p;
        auto ch = std::make_shared<BleCharacteristic>();
        ch->uuid = BleUuid::of("5D3A659E-897E-45E1-B016-007107C96DF7");
        ch->serviceUuid = kLegacyRead;
        ch->properties = PropRead | PropNotify;
        ch->value = QByteArray::fromHex("31");
        ch->peripheral = p;

        central.discoverServices(p, std::nullopt);
        central.discoverCharacteristics(p, service, std::nullopt);
        central.writeValue(p, ch, QByteArrayLiteral("At"));
        central.setNotifyValue(p, true, ch);
        central.readRssi(p);
        central.cancelPeripheralConnection(p);
        central.readValue(p, ch);
        // With no connection the MTU is unknown, so the length is the floor of 20 from the
        // maximum-write-length table.
        QCOMPARE(central.maximumWriteValueLength(p), 20);
        QVERIFY(delegate.events.isEmpty());
        scheduler.advance(5.0);
        QCOMPARE(delegate.events, QStringList{"value"});
        QCOMPARE(codeOrNone(delegate.errors.first()), int(BleError::Code::NotConnected));
        QVERIFY(delegate.values.first().isEmpty());
        // A failed read leaves the characteristic's cached value as it was, and the refused
        // setNotifyValue does not set isNotifying.
        QCOMPARE(ch->value, QByteArray::fromHex("31")); // the last good value is kept
        QVERIFY(!ch->isNotifying);
    }

    // --- the backend's own paths, with the adapter stood in for

    void advertisementsReachTheDelegateFilteredAndOnePeripheralPerDevice()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        // Lets scanForPeripherals start without a real adapter. This first advertisement comes
        // before any scan and is dropped.
        QtBluetoothCentralProbe::pretendPoweredOn(central);

        // Before a scan is asked for, advertisements are not reported.
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {kQor7Service}, -60));
        central.scanForPeripherals(QList<BleUuid>{kQor7Service}, false);
        QVERIFY(central.isScanning());
        // Of these five results, only the first is reported. The -55 repeat is held back because
        // duplicates are off. The legacy device fails the filter. The headset is dropped as not
        // Low Energy, even though it lists the filtered service.
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {kQor7Service}, -60));
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {kQor7Service}, -55));
        QtBluetoothCentralProbe::advertise(central, leDevice("11:22:33:44:55:66", "V12-3456", {kLegacyRead}, -40));
        QBluetoothDeviceInfo classic = leDevice("00:11:22:33:44:55", "Headset", {kQor7Service}, -30);
        classic.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateCoreConfiguration);
        QtBluetoothCentralProbe::advertise(central, classic);
        // Clearing events here loses no discovery, because discoveries are queued and only
        // appended when the scheduler delivers them.
        delegate.events.clear();
        // The first state report and any scan retries are due now or later; discoveries too.
        scheduler.advance(0.5);
        QCOMPARE(delegate.events.count(QStringLiteral("discover")), 1);

        // A broad scan with duplicates reports every advertisement, always with the same object.
        central.stopScan();
        QVERIFY(!central.isScanning());
        delegate.discovered.clear();
        delegate.rssis.clear();
        // A reference, not a copy, so later checks see entries the delegate adds after this line.
        const QList<PeripheralPtr> &seen = delegate.discovered;
        central.scanForPeripherals(std::nullopt, true);
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {}, -70));
        // The lower-case address names the same device, so with duplicates on it yields a second
        // report with the same peripheral object.
        QtBluetoothCentralProbe::advertise(central, leDevice("c4:7f:51:0a:1b:2c", "QOR7-0001", {}, -71));
        QtBluetoothCentralProbe::advertise(central, leDevice("11:22:33:44:55:66", "V12-3456", {}, -41));
        scheduler.advance(0.5);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0], seen[1]);
        QVERIFY(seen[0] != seen[2]);
        QCOMPARE(delegate.rssis, (QList<int>{-70, -71, -41}));
        QCOMPARE(seen[0]->identifier(), QStringLiteral("C4:7F:51:0A:1B:2C"));
        // The identifier is the upper-case address, and the peripheral's name comes from the
        // advertisement.
        QCOMPARE(seen[0]->name, QStringLiteral("QOR7-0001"));

        // No advertisement is reported after the scan stops.
        central.stopScan();
        // After stopScan, a new advertisement is not reported even after five seconds of scheduler
        // time.
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {}, -70));
        scheduler.advance(5.0);
        QCOMPARE(seen.size(), 3);
    }

    // Even when the stack refuses at once, the failure is posted, so events stay empty right after
    // connect. The loop checks that a second attempt fails the same way and leaves nothing behind,
    // and that the peripheral goes back to Disconnected each time.
    void connectThatTheStackRefusesFailsExactlyOnce()
    {
        // Here the controller has no adapter and reports an error from inside connectToDevice.
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        QtBluetoothCentralProbe::pretendPoweredOn(central);
        central.scanForPeripherals(std::nullopt, false);
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {kQor7Service}, -60));
        scheduler.runPending();
        QCOMPARE(delegate.discovered.size(), 1);
        const PeripheralPtr p = delegate.discovered.first();
        delegate.events.clear();

        for (int attempt = 0; attempt < 2; ++attempt) {
            central.connect(p);
            QVERIFY(delegate.events.isEmpty());
            scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds * 2);
            QCOMPARE(delegate.events, QStringList{"failToConnect"});
            QCOMPARE(codeOrNone(delegate.errors.takeFirst()), int(BleError::Code::ConnectionFailed));
            QCOMPARE(int(p->state), int(PeripheralState::Disconnected));
            delegate.events.clear();
        }
        // Nothing is left over to report a second time.
        central.cancelPeripheralConnection(p);
        scheduler.advance(60.0);
        QVERIFY(delegate.events.isEmpty());
        // After only failed attempts, the write length is still the floor of 20.
        QCOMPARE(central.maximumWriteValueLength(p), 20);
    }

    void adapterTurningOffStopsTheScan()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        QtBluetoothCentralProbe::pretendPoweredOn(central);
        central.scanForPeripherals(std::nullopt, true);
        QVERIFY(central.isScanning());
        scheduler.runPending();
        delegate.events.clear();
        delegate.states.clear();

        // The scan stops inside setState, so isScanning is false at once. The state report is
        // posted and arrives only when the scheduler runs.
        QtBluetoothCentralProbe::adapterChanged(central, ManagerState::PoweredOff);
        QVERIFY(!central.isScanning());
        QCOMPARE(int(central.state()), int(ManagerState::PoweredOff));
        QVERIFY(delegate.events.isEmpty());
        scheduler.advance(10.0);
        QCOMPARE(delegate.events, QStringList{"state"});
        QCOMPARE(int(delegate.states.first()), int(ManagerState::PoweredOff));
        // An unchanged state is not reported again.
        QtBluetoothCentralProbe::adapterChanged(central, ManagerState::PoweredOff);
        scheduler.advance(1.0);
        QCOMPARE(delegate.events.size(), 1);
        // Advertisements that were under way are dropped.
        QtBluetoothCentralProbe::advertise(central, leDevice("C4:7F:51:0A:1B:2C", "QOR7-0001", {}, -60));
        scheduler.advance(1.0);
        QCOMPARE(delegate.events.size(), 1);
    }

    void pendingConnectTimesOutOnce()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        // The recorder is found with its own temporary delegate, so this delegate sees no
        // discovery events.
        const PeripheralPtr p = discoveredRecorder(central, scheduler);
        central.setDelegate(&delegate);

        // No link event follows, so only the connect time-out can end this attempt.
        QtBluetoothCentralProbe::silentConnect(central, p);
        QCOMPARE(int(p->state), int(PeripheralState::Connecting));
        // Stops just 0.1 s short of the time-out with no report. The next 0.2 s crosses it, and
        // exactly one failure arrives with ConnectionTimeout rather than ConnectionFailed.
        scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds - 0.1);
        QVERIFY(delegate.events.isEmpty());
        scheduler.advance(0.2);
        QCOMPARE(delegate.events, QStringList{"failToConnect"});
        QCOMPARE(codeOrNone(delegate.errors.first()), int(BleError::Code::ConnectionTimeout));
        QCOMPARE(int(p->state), int(PeripheralState::Disconnected));
        // The time-out has already cleared the connection, so a later cancel adds no second
        // report.
        central.cancelPeripheralConnection(p);
        scheduler.advance(60.0);
        QCOMPARE(delegate.events, QStringList{"failToConnect"});
    }

    void cancellingAPendingConnectReportsAFailureOnce()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        const PeripheralPtr p = discoveredRecorder(central, scheduler);
        central.setDelegate(&delegate);

        // Cancelling a pending connect reports failToConnect with ConnectionCancelled. Controller
        // events carrying the cancelled epoch, arriving afterwards, change nothing.
        const quint64 epoch = QtBluetoothCentralProbe::silentConnect(central, p);
        central.cancelPeripheralConnection(p);
        QVERIFY(delegate.events.isEmpty()); // posted, not from inside the call
        // The old controller's late news is not reported.
        QtBluetoothCentralProbe::linkUp(central, epoch);
        QtBluetoothCentralProbe::linkDown(central, epoch);
        scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds * 2);
        QCOMPARE(delegate.events, QStringList{"failToConnect"});
        QCOMPARE(codeOrNone(delegate.errors.first()), int(BleError::Code::ConnectionCancelled));
    }

    void linkLifecycleReportsEachStepOnce()
    {
        LogCapture log("ble.connection");
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        const PeripheralPtr p = discoveredRecorder(central, scheduler);
        central.setDelegate(&delegate);

        const quint64 epoch = QtBluetoothCentralProbe::silentConnect(central, p);
        QtBluetoothCentralProbe::linkUp(central, epoch);
        // A repeated link-up for the same epoch yields only one connect report.
        QtBluetoothCentralProbe::linkUp(central, epoch);
        QCOMPARE(int(p->state), int(PeripheralState::Connected));
        // Once connected, the connect timer is stopped, so waiting two time-outs gives no failure.
        scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds * 2); // the time-out is off
        QCOMPARE(delegate.events, QStringList{"connect"});

        // A connect of a connected device answers at once.
        central.connect(p);
        scheduler.runPending();
        QCOMPARE(delegate.events, (QStringList{"connect", "connect"}));

        // RSSI: the last advertised value, and the limit is logged once.
        struct Rssi final : BleCentralDelegate
        {
            QList<int> values;
            void centralDidUpdateState(ManagerState) override {}
            void centralWillRestoreState(const QList<PeripheralPtr> &, const QList<BleUuid> &) override {}
            void centralDidDiscover(const PeripheralPtr &, const Advertisement &, int) override {}
            void centralDidConnect(const PeripheralPtr &) override {}
            void centralDidFailToConnect(const PeripheralPtr &, const std::optional<BleError> &) override {}
            void centralDidDisconnect(const PeripheralPtr &, const std::optional<BleError> &) override {}
            void peripheralDidDiscoverServices(const PeripheralPtr &, const std::optional<BleError> &) override {}
            void peripheralDidDiscoverCharacteristics(const PeripheralPtr &, const ServicePtr &,
                                                      const std::optional<BleError> &) override {}
            void peripheralDidUpdateValue(const PeripheralPtr &, const CharacteristicPtr &, const QByteArray &,
                                          const std::optional<BleError> &) override {}
            void peripheralDidReadRssi(const PeripheralPtr &, int rssi, const std::optional<BleError> &error) override
            {
                QVERIFY(!error);
                values << rssi;
            }
        } rssi;
        central.setDelegate(&rssi);
        central.readRssi(p);
        central.readRssi(p);
        scheduler.runPending();
        // Both reads return -58, the RSSI the recorder advertised during discovery, because the
        // backend has no live RSSI read. The message about that limit is logged once, not once per
        // read.
        QCOMPARE(rssi.values, (QList<int>{-58, -58}));
        QCOMPARE(log.lines.filter(QStringLiteral("cannot read the RSSI")).size(), 1);
        QCOMPARE(central.maximumWriteValueLength(p), 20); // no MTU negotiated
        central.setDelegate(&delegate);

        // The user's disconnect: reported without an error, once.
        central.cancelPeripheralConnection(p);
        QCOMPARE(int(p->state), int(PeripheralState::Disconnected));
        QtBluetoothCentralProbe::linkDown(central, epoch);
        central.cancelPeripheralConnection(p);
        scheduler.advance(10.0);
        QCOMPARE(delegate.events, (QStringList{"connect", "connect", "disconnect"}));
        QVERIFY(!delegate.errors.last());
    }

    void lostLinkReportsADisconnectWithItsReason()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        const PeripheralPtr p = discoveredRecorder(central, scheduler);
        central.setDelegate(&delegate);

        // A link-down the user did not ask for reports a disconnect with PeripheralDisconnected.
        // The repeated link-down is ignored.
        quint64 epoch = QtBluetoothCentralProbe::silentConnect(central, p);
        QtBluetoothCentralProbe::linkUp(central, epoch);
        QtBluetoothCentralProbe::linkDown(central, epoch);
        QtBluetoothCentralProbe::linkDown(central, epoch);
        scheduler.advance(1.0);
        QCOMPARE(delegate.events, (QStringList{"connect", "disconnect"}));
        QCOMPARE(codeOrNone(delegate.errors.last()), int(BleError::Code::PeripheralDisconnected));

        // The controller's own error names the reason; the link is down, so it ends at once.
        epoch = QtBluetoothCentralProbe::silentConnect(central, p);
        QtBluetoothCentralProbe::linkUp(central, epoch);
        // The error arrives while the link is up, so it ends the link with a disconnect. The
        // link-down that follows does not report a second time.
        QtBluetoothCentralProbe::linkError(central, epoch, QLowEnergyController::RemoteHostClosedError);
        QtBluetoothCentralProbe::linkDown(central, epoch);
        scheduler.advance(1.0);
        QCOMPARE(delegate.events, (QStringList{"connect", "disconnect", "connect", "disconnect"}));
        QCOMPARE(codeOrNone(delegate.errors.last()), int(BleError::Code::PeripheralDisconnected));

        // An error before the link is up fails the connect.
        epoch = QtBluetoothCentralProbe::silentConnect(central, p);
        // An error before link-up ends the connect with failToConnect and ConnectionFailed. A
        // count of 5 shows the later time-out added no further report.
        QtBluetoothCentralProbe::linkError(central, epoch, QLowEnergyController::UnknownRemoteDeviceError);
        scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds * 2);
        QCOMPARE(delegate.events.last(), QStringLiteral("failToConnect"));
        QCOMPARE(delegate.events.size(), 5);
        QCOMPARE(codeOrNone(delegate.errors.last()), int(BleError::Code::ConnectionFailed));
    }

    void adapterTurningOffEndsEveryLinkWithOneReport()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        // Gets a second peripheral from another scan. pretendPoweredOn was already applied by
        // discoveredRecorder, so scanning works here too.
        const PeripheralPtr a = discoveredRecorder(central, scheduler);
        RecordingDelegate finder;
        central.setDelegate(&finder);
        central.scanForPeripherals(std::nullopt, false);
        QtBluetoothCentralProbe::advertise(central, leDevice("11:22:33:44:55:66", "V12-9999", {}, -70));
        central.stopScan();
        scheduler.runPending();
        QCOMPARE(finder.discovered.size(), 1);
        const PeripheralPtr b = finder.discovered.first();
        central.setDelegate(&delegate);

        // Peripheral a stays pending while b is connected, so power-off has to end one attempt and
        // one live link.
        QtBluetoothCentralProbe::silentConnect(central, a); // pending
        QtBluetoothCentralProbe::linkUp(central, QtBluetoothCentralProbe::silentConnect(central, b));
        scheduler.runPending();
        delegate.events.clear();
        delegate.errors.clear();

        QtBluetoothCentralProbe::adapterChanged(central, ManagerState::PoweredOff);
        scheduler.advance(QtBluetoothCentral::kConnectTimeoutSeconds * 2);
        QCOMPARE(delegate.events.first(), QStringLiteral("state"));
        // One report per link, in no particular order between links.
        const QStringList ends = delegate.events.mid(1);
        QCOMPARE(ends.size(), 2);
        const int failed = int(ends.indexOf(QStringLiteral("failToConnect")));
        const int lost = int(ends.indexOf(QStringLiteral("disconnect")));
        QVERIFY(failed >= 0 && lost >= 0);
        QCOMPARE(codeOrNone(delegate.errors[failed]), int(BleError::Code::ConnectionFailed));
        QCOMPARE(codeOrNone(delegate.errors[lost]), int(BleError::Code::PeripheralDisconnected));
        QCOMPARE(int(a->state), int(PeripheralState::Disconnected));
        QCOMPARE(int(b->state), int(PeripheralState::Disconnected));

        // While off, a connect fails at once instead of waiting.
        central.connect(a);
        scheduler.runPending();
        QCOMPARE(delegate.events.last(), QStringLiteral("failToConnect"));
    }

    void characteristicsOfAnEarlierLinkAreRefused()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        const PeripheralPtr p = discoveredRecorder(central, scheduler);
        central.setDelegate(&delegate);

        // The characteristic is tagged with the first connection's epoch. After a cancel and a new
        // link, the epoch differs, so writes, notify changes and reads through it are refused.
        // Only the read reports, with NotConnected.
        const quint64 first = QtBluetoothCentralProbe::silentConnect(central, p);
        QtBluetoothCentralProbe::linkUp(central, first);
        auto old = std::make_shared<BleCharacteristic>();
        old->uuid = BleUuid::of("5D3A659E-897E-45E1-B016-007107C96DF7");
        old->serviceUuid = kLegacyRead;
        old->properties = PropRead | PropWrite | PropNotify;
        old->peripheral = p;
        old->connectionEpoch = first;
        central.cancelPeripheralConnection(p);
        QtBluetoothCentralProbe::linkUp(central, QtBluetoothCentralProbe::silentConnect(central, p));
        scheduler.runPending();
        delegate.events.clear();
        delegate.errors.clear();

        central.writeValue(p, old, QByteArrayLiteral("At"));
        central.setNotifyValue(p, true, old);
        central.readValue(p, old);
        scheduler.runPending();
        QCOMPARE(delegate.events, QStringList{"value"});
        QCOMPARE(codeOrNone(delegate.errors.first()), int(BleError::Code::NotConnected));
        QVERIFY(!old->isNotifying);
    }

    void restorationIsNotOffered()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        QtBluetoothCentral central(scheduler);
        central.setDelegate(&delegate);
        scheduler.runPending();
        delegate.events.clear();

        // The backend keeps no restoration identifier. Setting one still posts a restore callback,
        // with an empty list of peripherals.
        central.setRestorationIdentifier(QStringLiteral("QorViewCentral"));
        QVERIFY(central.restorationIdentifier().isEmpty());
        scheduler.runPending();
        QCOMPARE(delegate.events, QStringList{"restore"});
        QVERIFY(delegate.restored.first().isEmpty());
    }

    void destroyedCentralDeliversNothing()
    {
        ManualScheduler scheduler;
        RecordingDelegate delegate;
        {
            QtBluetoothCentral central(scheduler);
            central.setDelegate(&delegate);
            // The central is destroyed while its connect attempt and any posted reports are still
            // in the scheduler. Two minutes later, the delegate has received nothing.
            central.connect(std::make_shared<BlePeripheral>(QStringLiteral("AA:BB:CC:DD:EE:FF")));
        }
        scheduler.advance(60.0);
        QVERIFY(delegate.events.isEmpty());
    }
};

// Runs the cases with a non-GUI application object, enough for the event loop and Bluetooth types
// without a display.
QTEST_GUILESS_MAIN(TestQtBluetoothCentral)
#include "tst_qtbluetoothcentral.moc"
