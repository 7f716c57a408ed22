// The link to a recorder: connecting with a time-out, the connected, failed and disconnected
// reports, the user's disconnect, reconnecting with back-off, the idle shutdown, state
// restoration and the remembered recorder.
#include "BluetoothService.h"

#include "Logging.h"
#include "QuitRequest.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr double kConnectionTimeoutSeconds = 12.0;
constexpr double kIdleShutdownSeconds = 600.0;
constexpr std::array<double, 5> kReconnectBackoff{1.0, 2.0, 4.0, 8.0, 15.0};

// The services asked for on every new link, in this order.
const QList<ble::BleUuid> &sessionServices()
{
    static const QList<ble::BleUuid> services{
        ble::BleUuid::of("59462F12-9543-9999-12C8-58B459A2712D"),
        ble::BleUuid::of("60462F12-9543-9999-12C8-58B459A2712D"),
        ble::BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F"),
        ble::BleUuid::from16(0x180F),
        ble::BleUuid::from16(0x180A),
        ble::BleUuid::from16(0x1805),
        ble::BleUuid::from16(0x1804),
    };
    return services;
}

QString nameOrUnknown(const ble::PeripheralPtr &peripheral)
{
    return peripheral && !peripheral->name.isEmpty() ? peripheral->name : QStringLiteral("unknown");
}

QString errorText(const std::optional<ble::BleError> &error, const QString &fallback)
{
    return error ? error->message : fallback;
}

bool isPoweredOn(const ble::BleCentral *central)
{
    return central && central->state() == ble::ManagerState::PoweredOn;
}

bool isLinkingStatus(ConnectionStatus status)
{
    return status == ConnectionStatus::connected || status == ConnectionStatus::connecting;
}

} // namespace

bool BluetoothService::isCurrentPeripheral(const ble::PeripheralPtr &peripheral) const
{
    return connectedToPeripheral && peripheral && connectedToPeripheral->identifier() == peripheral->identifier();
}

// ---- Connecting ------------------------------------------------------------------------------

void BluetoothService::connectToPeripheral(const ble::PeripheralPtr &peripheral, const QString &name)
{
    if (!peripheral || !m_centralManager || QuitRequest::asked())
        return;
    cancelScanRecovery();
    setDiscoveryStatusMessage(std::nullopt);
    reconnectWorkItem.cancel();
    idleDisconnectWorkItem.cancel();

    const std::optional<QString> previousIdentifier = m_selectedDeviceIdentifier;
    if (isCurrentPeripheral(peripheral) && isLinkingStatus(m_peripheralStatus))
        return;
    if (connectedToPeripheral && isLinkingStatus(m_peripheralStatus))
        m_centralManager->cancelPeripheralConnection(connectedToPeripheral); // its reports are stale from now on

    connectedToPeripheral = peripheral;
    connectTimedOutIdentifier.reset();
    setSelectedDeviceIdentifier(peripheral->identifier());
    if (m_centralManager->isScanning()) {
        m_centralManager->stopScan();
        activeDiscoveryScanMode.reset();
    }
    if (peripheral->state != ble::PeripheralState::Connecting)
        m_centralManager->connect(peripheral);
    armConnectionTimeout(peripheral);
    setPeripheralStatus(ConnectionStatus::connecting);
    writeRecording(false, RecordingWriter::newConnection);

    const bool sameTarget = previousIdentifier && *previousIdentifier == peripheral->identifier()
        && m_selectedDeviceName == m_prevSelectedDeviceName;
    if (!sameTarget) {
        {
            // Decode work queued for the previous recorder must find itself stale.
            std::lock_guard lock(streamDataLock);
            streamProcessingGeneration += 1;
        }
        resetSessionState();
        resetOnDeviceChange();
        resetDiscoveryState(QStringLiteral("target-device-changed"));
        setSclRecieved(false);
        setDeviceTransport(DeviceTransport::unknown);
        {
            std::lock_guard lock(streamDataLock);
            parserLeftoverData.reset();
            parserPrevTimeA = 0;
        }
        setPrevSelectedDeviceName(m_selectedDeviceName);
    }
    qCInfo(lcBleConnection).noquote() << QStringLiteral("Connecting to %1 [%2]").arg(name, peripheral->identifier());
}

bool BluetoothService::connectToDevice(const QString &identifier)
{
    const auto found = std::find_if(m_PeripheralsNames.begin(), m_PeripheralsNames.end(),
                                    [&](const PeripheralsNamesEntry &e) {
                                        return e.peripheral && e.peripheral->identifier() == identifier;
                                    });
    if (found == m_PeripheralsNames.end())
        return false;
    // Copies: the list may change while the connection starts.
    const ble::PeripheralPtr peripheral = found->peripheral;
    const QString name = found->name;
    setSelectedDeviceName(name);
    setSelectedDeviceIdentifier(peripheral->identifier());
    connectToPeripheral(peripheral, name);
    return true;
}

void BluetoothService::armConnectionTimeout(const ble::PeripheralPtr &peripheral)
{
    connectionTimeoutWorkItem.arm(kConnectionTimeoutSeconds, [this, peripheral] {
        if (m_peripheralStatus != ConnectionStatus::connecting || !m_centralManager)
            return;
        qCCritical(lcBleConnection).noquote()
            << QStringLiteral("Connection timeout – cancelling pending connect to %1").arg(peripheral->identifier());
        connectTimedOutIdentifier = peripheral->identifier();
        // The central's failed-connect or disconnect report that follows does the rest.
        m_centralManager->cancelPeripheralConnection(peripheral);
    });
}

// ---- Reports of the central ------------------------------------------------------------------

void BluetoothService::centralDidConnect(const ble::PeripheralPtr &peripheral)
{
    if (!peripheral || !m_centralManager)
        return;
    if (!isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Ignoring didConnect for stale peripheral %1").arg(peripheral->identifier());
        m_centralManager->cancelPeripheralConnection(peripheral);
        return;
    }
    if (QuitRequest::asked()) {
        // The app quits: a link that comes up now would only start a session to end it.
        qCInfo(lcBleConnection).noquote() << QStringLiteral("Closing %1: the app quits").arg(peripheral->identifier());
        m_centralManager->cancelPeripheralConnection(peripheral);
        return;
    }
    if (connectTimedOutIdentifier == peripheral->identifier()) {
        // The link came up after the time-out had cancelled it. The cancel tears it down anyway
        // (its disconnect report is on its way), so taking it would show a connection for a
        // moment and start a session only to end it. It is closed instead, and the report of the
        // cancel ends this attempt as a failed connect does: the reconnect rules take over.
        qCInfo(lcBleConnection).noquote()
            << QStringLiteral("Closing %1: it connected after the connection timeout").arg(peripheral->identifier());
        m_centralManager->cancelPeripheralConnection(peripheral);
        return;
    }
    qCInfo(lcBleConnection).noquote()
        << QStringLiteral("didConnect id=%1 name=%2").arg(peripheral->identifier(), nameOrUnknown(peripheral));
    setPeripheralStatus(ConnectionStatus::connected);
    connectionTimeoutWorkItem.cancel();
    cancelScanRecovery();
    setDiscoveryStatusMessage(std::nullopt);
    isManualDisconnect = false;
    cancelReconnect();
    discoveredServiceUUIDs.clear();
    discoveredCharacteristicUUIDs.clear();
    qCInfo(lcBleConnection).noquote() << QStringLiteral("Connected to %1").arg(nameOrUnknown(peripheral));
    qCDebug(lcBleConnection).noquote()
        << QStringLiteral("MTU=%1").arg(m_centralManager->maximumWriteValueLength(peripheral));

    // This object is already the central's delegate, which covers the peripheral's reports.
    resetSessionState();
    m_centralManager->discoverServices(peripheral, sessionServices());

    m_centralManager->stopScan();
    activeDiscoveryScanMode.reset();

    // Switch off a recorder that is left connected but idle. A recording running when it falls
    // due keeps the recorder on for the rest of this connection.
    idleDisconnectWorkItem.arm(kIdleShutdownSeconds, [this] {
        if (m_recording)
            return;
        sendCommand(m_deviceTransport == DeviceTransport::qor7Stream ? QStringLiteral("s") : QStringLiteral("Q"));
    });
    qCDebug(lcBleConnection) << "Shutdown timer armed";
}

void BluetoothService::centralDidFailToConnect(const ble::PeripheralPtr &peripheral,
                                               const std::optional<ble::BleError> &error)
{
    // Even a stale report ends the wait: the pending time-out and watchdog check go.
    connectionTimeoutWorkItem.cancel();
    cancelScanRecovery();
    const QString identifier = peripheral ? peripheral->identifier() : QString();
    if (connectedToPeripheral && !isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Ignoring didFailToConnect for stale peripheral %1").arg(identifier);
        return;
    }
    qCCritical(lcBleConnection).noquote()
        << QStringLiteral("didFailToConnect id=%1 err=%2").arg(identifier, errorText(error, QStringLiteral("none")));
    setPeripheralStatus(ConnectionStatus::error);
    qCCritical(lcBleConnection).noquote()
        << QStringLiteral("Connect failed [%1]: %2").arg(identifier, errorText(error, QStringLiteral("no error")));
    if (!isManualDisconnect) {
        startDiscovery(QStringLiteral("connect-failed"), true);
        scheduleReconnect();
    }
}

void BluetoothService::centralDidDisconnect(const ble::PeripheralPtr &peripheral,
                                            const std::optional<ble::BleError> &error)
{
    connectionTimeoutWorkItem.cancel();
    cancelScanRecovery();
    const QString identifier = peripheral ? peripheral->identifier() : QString();
    if (connectedToPeripheral && !isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Ignoring didDisconnect for stale peripheral %1").arg(identifier);
        return;
    }
    qCCritical(lcBleConnection).noquote()
        << QStringLiteral("didDisconnect id=%1 err=%2").arg(identifier, errorText(error, QStringLiteral("none")));
    qCCritical(lcBleConnection).noquote() << QStringLiteral("Disconnected from %1").arg(nameOrUnknown(peripheral));

    stopDataStream();
    // A start command still waiting for its 2.5 s must not reach this or the next device.
    cancelPendingStartCommand();
    resetStreamSessionState();
    resetOnDeviceChange();
    resetDiscoveryState(QStringLiteral("disconnect"));
    setPeripheralStatus(ConnectionStatus::disconnected);
    idleDisconnectWorkItem.cancel();

    connectedToPeripheral.reset();
    QOR_ReadPeripheral.reset();
    QOR_WritePeripheral.reset();
    DevInfoPeripheral.reset();
    BatteryPeripheral.reset();
    SignalPeripheral.reset();
    TimePeripheral.reset();
    qor7RawChar.reset();
    qor7MetricsChar.reset();
    qor7ControlChar.reset();
    discoveredServiceUUIDs.clear();
    discoveredCharacteristicUUIDs.clear();
    setDeviceProfile(DeviceProfile::unknown);
    setDeviceTransport(DeviceTransport::unknown);
    setDeviceCapabilities(DeviceCapabilities{});
    setSclRecieved(false);
    // The other characteristic references stay until the next connection resets them; the
    // central refuses every call on them, so a late use does nothing.

    if (isManualDisconnect) {
        isManualDisconnect = false;
        cancelReconnect();
        startDiscovery(QStringLiteral("manual-disconnect"), true);
        return;
    }
    if (!isPoweredOn(m_centralManager))
        return; // discovery starts again when the adapter powers on
    // No remembered recorder (also an absent name): scan at once rather than wait for a
    // reconnect that would never be scheduled.
    const bool remembered = m_selectedDeviceName && *m_selectedDeviceName != QLatin1String("none");
    if (remembered)
        scheduleReconnect();
    else
        startDiscovery(QStringLiteral("disconnect"), true);
}

// ---- The user's disconnect and reconnecting --------------------------------------------------

void BluetoothService::disconnectDevice()
{
    if (!connectedToPeripheral)
        return;
    isManualDisconnect = true;
    setSelectedDeviceName(QStringLiteral("none"));
    setSelectedDeviceIdentifier(std::nullopt);
    setSclRecieved(false);
    setDeviceProfile(DeviceProfile::unknown);
    setDeviceTransport(DeviceTransport::unknown);
    setDeviceCapabilities(DeviceCapabilities{});
    cancelReconnect();
    if (m_centralManager)
        m_centralManager->cancelPeripheralConnection(connectedToPeripheral);
}

void BluetoothService::cancelReconnect()
{
    reconnectWorkItem.cancel();
    reconnectAttempt = 0;
}

void BluetoothService::scheduleReconnect()
{
    if (!m_selectedDeviceName || *m_selectedDeviceName == QLatin1String("none")
        || m_peripheralStatus == ConnectionStatus::connected || QuitRequest::asked())
        return;
    const double delay = kReconnectBackoff[std::size_t(std::clamp(reconnectAttempt, 0, 4))];
    reconnectAttempt += 1;
    reconnectWorkItem.arm(delay, [this] {
        if (isLinkingStatus(m_peripheralStatus))
            return;
        qCInfo(lcBleConnection).noquote() << QStringLiteral("Reconnect attempt #%1").arg(reconnectAttempt);
        // The link itself comes from the automatic connection when the recorder is seen.
        startDiscovery(QStringLiteral("reconnect"), true);
    });
}

void BluetoothService::endForQuit()
{
    cancelReconnect();
    cancelScanRecovery();
    if (m_centralManager && m_centralManager->isScanning()) {
        m_centralManager->stopScan();
        activeDiscoveryScanMode.reset();
    }
    if (m_peripheralStatus != ConnectionStatus::connecting || !connectedToPeripheral || !m_centralManager)
        return;
    qCInfo(lcBleConnection).noquote()
        << QStringLiteral("Cancelling the connect to %1: the app quits").arg(connectedToPeripheral->identifier());
    // Its failed-connect report ends the attempt; no reconnect follows a quit.
    m_centralManager->cancelPeripheralConnection(connectedToPeripheral);
}

// ---- State restoration -----------------------------------------------------------------------

void BluetoothService::centralWillRestoreState(const QList<ble::PeripheralPtr> &peripherals,
                                               const QList<ble::BleUuid> &scanServices)
{
    Q_UNUSED(scanServices);
    for (const ble::PeripheralPtr &peripheral : peripherals) {
        if (!peripheral)
            continue;
        connectedToPeripheral = peripheral;
        if (peripheral->state == ble::PeripheralState::Connected) {
            setPeripheralStatus(ConnectionStatus::connected);
            if (m_centralManager)
                m_centralManager->discoverServices(peripheral, sessionServices());
        }
    }
}

// ---- The remembered recorder -------------------------------------------------------------------

void BluetoothService::loadRememberedDevice(const QString &storedName, const QString &storedIdentifier)
{
    const QString name = storedName.trimmed();
    const QString identifier = storedIdentifier.trimmed();
    setSelectedDeviceName(name.isEmpty() ? QStringLiteral("none") : name);
    setSelectedDeviceIdentifier(identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier));
}

QString BluetoothService::storedSelectedDeviceName(const std::optional<QString> &name)
{
    return name ? *name : QStringLiteral("none");
}

QString BluetoothService::storedSelectedDeviceIdentifier(const std::optional<QString> &identifier)
{
    return identifier.value_or(QString());
}

} // namespace qv
