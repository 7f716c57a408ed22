/*
 * Implements the central on QtBluetooth. A discovery agent feeds advertisements through an
 * AdvertisementBook. Each connect creates a QLowEnergyController, held in a Connection keyed by
 * the device identifier and tagged with a fresh epoch. Every Qt signal handler captures that
 * epoch, not a pointer, and looks the connection up again, so signals arriving after a connection
 * has ended find nothing and are dropped. Service and characteristic discovery requests queue on
 * the connection or service entry and are all answered when Qt finishes or fails. Every delegate
 * call goes through deliver, is posted on the scheduler, and is skipped once the central is gone.
 */
#include "QtBluetoothCentral.h"

#include "Logging.h"
#include "QtBluetoothMapping.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>

namespace qv::ble {

namespace {

// iOS offers no local-device API: CoreBluetooth is always there, and the adapter state shows
// itself through the scan's errors.
constexpr bool kHasLocalDeviceApi =
#if defined(Q_OS_IOS)
    false;
#else
    true;
#endif

BleError makeError(BleError::Code code, const QString &message)
{
    BleError e;
    e.code = code;
    e.message = message;
    return e;
}

} // namespace

// On iOS there is always an adapter. Elsewhere the answer is whether Qt lists any local adapter.
bool hasBluetoothAdapter()
{
    if (!kHasLocalDeviceApi)
        return true;
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

QtBluetoothCentral::QtBluetoothCentral(Scheduler &scheduler, QObject *parent)
    : BleCentral(parent), m_scheduler(scheduler), m_scanRestart(scheduler)
{
    // With no adapter no QBluetoothLocalDevice is made, so m_localDevice stays null and the state
    // can later change only through setState from a scan error. With an adapter, the state follows
    // its validity and host mode from here on.
    if (!kHasLocalDeviceApi) {
        m_state = ManagerState::PoweredOn;
    } else if (QBluetoothLocalDevice::allDevices().isEmpty()) {
        // On Linux this is also what a missing BlueZ daemon looks like.
        m_state = ManagerState::Unsupported;
        note(QtWarningMsg, QStringLiteral("No Bluetooth adapter found (no adapter, or the Bluetooth daemon is not "
                                          "running): Bluetooth LE is unsupported"));
    } else {
        m_localDevice = new QBluetoothLocalDevice(this);
        m_state = managerStateFor(m_localDevice->isValid(), m_localDevice->hostMode());
        QObject::connect(m_localDevice, &QBluetoothLocalDevice::hostModeStateChanged, this,
                         [this](QBluetoothLocalDevice::HostMode mode) {
                             setState(managerStateFor(m_localDevice->isValid(), mode));
                         });
        QObject::connect(m_localDevice, &QBluetoothLocalDevice::errorOccurred, this,
                         [this](QBluetoothLocalDevice::Error error) {
                             // Only a permission error changes the state. Other errors of the
                             // local device leave it as it is.
                             if (error == QBluetoothLocalDevice::MissingPermissionsError)
                                 setState(ManagerState::Unauthorized);
                         });
        note(QtInfoMsg, QStringLiteral("Bluetooth adapter %1: %2")
                            .arg(m_localDevice->address().toString(), toString(m_state)));
    }
    // Like a freshly created platform central, report the first state without being asked.
    const ManagerState first = m_state;
    // Because deliver reads delegate() only when the posted call runs, a delegate set right after
    // construction still hears this first state.
    deliver([first](BleCentralDelegate &d) { d.centralDidUpdateState(first); });
}

QtBluetoothCentral::~QtBluetoothCentral()
{
    // Resetting m_alive expires the weak references captured by deliver, so posts still queued do
    // nothing after destruction.
    m_alive.reset();
    // Signals are cut before the agent and the links are stopped, so their closing signals do not
    // reach handlers of a half-destroyed object. No delegate report is made for the dropped links.
    if (m_localDevice)
        QObject::disconnect(m_localDevice, nullptr, this, nullptr);
    if (m_agent) {
        QObject::disconnect(m_agent, nullptr, this, nullptr);
        m_agent->stop();
    }
    for (auto &[id, c] : m_connections) {
        QObject::disconnect(c->controller, nullptr, this, nullptr);
        c->controller->disconnectFromDevice();
    }
}

// Critical and fatal messages are logged as warnings. Every line is also emitted through logLine.
void QtBluetoothCentral::note(QtMsgType type, const QString &text)
{
    switch (type) {
    case QtDebugMsg:
        qCDebug(lcBleConnection).noquote() << text;
        break;
    case QtWarningMsg:
    case QtCriticalMsg:
    case QtFatalMsg:
        qCWarning(lcBleConnection).noquote() << text;
        break;
    case QtInfoMsg:
        qCInfo(lcBleConnection).noquote() << text;
        break;
    }
    emit logLine(text);
}

void QtBluetoothCentral::deliver(std::function<void(BleCentralDelegate &)> call)
{
    std::weak_ptr<int> alive = m_alive;
    // A zero delay still queues the call, so the delegate is never called from inside a method of
    // the central.
    m_scheduler.schedule(0.0, [this, alive, call = std::move(call)] {
        if (alive.expired())
            return;
        if (BleCentralDelegate *d = delegate())
            call(*d);
    });
}

void QtBluetoothCentral::setState(ManagerState state)
{
    // A repeated state is not reported again and triggers no teardown.
    if (state == m_state)
        return;
    m_state = state;
    note(QtInfoMsg, QStringLiteral("Bluetooth state: %1").arg(toString(state)));
    deliver([state](BleCentralDelegate &d) { d.centralDidUpdateState(state); });
    if (state == ManagerState::PoweredOn)
        return;
    // The stack drops scans and links when the adapter goes; say so for each link, once.
    m_scanRequested = false;
    m_scanRestart.cancel();
    if (m_agent && m_agent->isActive())
        m_agent->stop();
    // The epochs are copied first because endConnection erases entries from m_connections, which
    // would break a loop over it. An up link gets a disconnect report, a pending one a failed
    // connect.
    std::vector<std::pair<quint64, bool>> open;
    for (const auto &[id, c] : m_connections)
        open.emplace_back(c->epoch, c->connected);
    for (const auto &[epoch, connected] : open) {
        endConnection(epoch, connected
                                 ? makeError(BleError::Code::PeripheralDisconnected, QStringLiteral("Bluetooth turned off"))
                                 : makeError(BleError::Code::ConnectionFailed, QStringLiteral("Bluetooth turned off")));
    }
}

// Each non-empty identifier gets an empty restoration report. The note is logged only once.
void QtBluetoothCentral::setRestorationIdentifier(const QString &identifier)
{
    // Not offered here: the identifier is not kept, and the restoration report is empty.
    if (identifier.isEmpty())
        return;
    if (!m_restorationLogged) {
        m_restorationLogged = true;
        note(QtInfoMsg, QStringLiteral("State restoration is not offered by the bluetooth backend"));
    }
    deliver([](BleCentralDelegate &d) { d.centralWillRestoreState({}, {}); });
}

// --- scanning

void QtBluetoothCentral::scanForPeripherals(const std::optional<QList<BleUuid>> &services, bool allowDuplicates)
{
    // The request is not remembered, so a later power-on does not start this scan by itself.
    if (m_state != ManagerState::PoweredOn) {
        note(QtWarningMsg, QStringLiteral("Scan not started: Bluetooth is %1").arg(toString(m_state)));
        return;
    }
    // beginScan clears the per-scan reporting, so devices reported in an earlier scan are reported
    // again.
    m_book.beginScan(services, allowDuplicates);
    m_scanRequested = true;
    // Clearing the last error lets the first failure of this scan be logged even if it matches the
    // previous scan's.
    m_lastScanError.clear();
    startAgent();
}

void QtBluetoothCentral::stopScan()
{
    m_scanRequested = false;
    // Cancelling the armed restart keeps a pending retry or finished-restart from starting the
    // agent again.
    m_scanRestart.cancel();
    if (m_agent && m_agent->isActive())
        m_agent->stop();
}

void QtBluetoothCentral::startAgent()
{
    if (!m_agent) {
        // The agent is created once and reused by later scans, so its handlers are connected only
        // here.
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        // 0: scan until stopped, where the platform allows it.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                         [this](const QBluetoothDeviceInfo &info) { onDeviceInfo(info); });
        // Further advertisements of a known device arrive as updates (new RSSI, new data).
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                         [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { onDeviceInfo(info); });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                         [this](QBluetoothDeviceDiscoveryAgent::Error error) { onAgentError(int(error)); });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
            // Some stacks end a scan on their own; ours runs until stopped.
            if (m_scanRequested)
                m_scanRestart.arm(0.0, [this] { startAgent(); });
        });
    }
    // When the scan is not wanted, the adapter is not on, or the agent already runs, the call only
    // makes sure the agent exists.
    if (!m_scanRequested || m_state != ManagerState::PoweredOn || m_agent->isActive())
        return;
    // May report an error from inside start(); onAgentError only records and arms.
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBluetoothCentral::onAgentError(int error)
{
    const auto e = QBluetoothDeviceDiscoveryAgent::Error(error);
    const QString text = m_agent ? m_agent->errorString() : QString::number(error);
    // A scan that keeps failing the same way is retried quietly.
    if (text != m_lastScanError)
        note(QtWarningMsg, QStringLiteral("Scan error: %1").arg(text));
    m_lastScanError = text;
    // Errors that reveal the adapter state become a state change, and no retry is armed here. For
    // a state other than PoweredOn, setState also drops the scan request.
    if (const auto state = managerStateForScanError(e)) {
        setState(*state);
        return;
    }
    // Other errors retry after kScanRetrySeconds, but only while a scan is still wanted.
    if (m_scanRequested)
        m_scanRestart.arm(kScanRetrySeconds, [this] { startAgent(); });
}

void QtBluetoothCentral::onDeviceInfo(const QBluetoothDeviceInfo &info)
{
    // Advertisements arriving after stopScan, and devices that are not LE, are ignored.
    if (!m_scanRequested || !isLowEnergyDevice(info))
        return;
    const QString id = peripheralIdentifierFor(info);
    // The latest device info is kept even when the book reports nothing, because connect needs it
    // to create the controller.
    m_deviceInfos.insert(id, info);
    auto report = m_book.record(id, info.name(), advertisedServices(info), info.rssi());
    if (!report)
        return;
    deliver([r = std::move(*report)](BleCentralDelegate &d) { d.centralDidDiscover(r.peripheral, r.advertisement, r.rssi); });
}

// --- connections

QtBluetoothCentral::Connection *QtBluetoothCentral::connectionFor(quint64 epoch)
{
    // A linear search by epoch. Epochs are unique because each comes from incrementing
    // m_nextEpoch.
    for (auto &[id, c] : m_connections) {
        if (c->epoch == epoch)
            return c.get();
    }
    return nullptr;
}

QtBluetoothCentral::Connection *QtBluetoothCentral::connectedConnectionFor(const PeripheralPtr &peripheral) const
{
    if (!peripheral)
        return nullptr;
    const auto it = m_connections.find(peripheral->identifier());
    // The link must be up, and the peripheral must be the very object the connection holds, not
    // just one with the same identifier.
    if (it == m_connections.end() || !it->second->connected || it->second->peripheral != peripheral)
        return nullptr;
    return it->second.get();
}

void QtBluetoothCentral::connect(const PeripheralPtr &peripheral)
{
    if (!peripheral)
        return;
    const QString id = peripheral->identifier();
    // A connection already exists for this identifier. If it is up, the connect is reported again.
    // If it is pending, the call returns silently and that attempt's single report answers both
    // requests.
    if (const auto it = m_connections.find(id); it != m_connections.end()) {
        if (it->second->connected) {
            const PeripheralPtr p = it->second->peripheral;
            deliver([p](BleCentralDelegate &d) { d.centralDidConnect(p); });
        }
        return; // a pending attempt reports for this request too
    }

    // A connect is refused when the adapter is not on, when the peripheral is not the object the
    // book handed out for this identifier, or when no device info was seen. A refusal is still
    // reported as a failure, so the connect ends in exactly one report.
    std::optional<BleError> refusal;
    if (m_state != ManagerState::PoweredOn)
        refusal = makeError(BleError::Code::ConnectionFailed, QStringLiteral("Bluetooth is %1").arg(toString(m_state)));
    else if (m_book.peripheral(id) != peripheral || !m_deviceInfos.contains(id))
        refusal = makeError(BleError::Code::ConnectionFailed, QStringLiteral("Unknown peripheral %1").arg(id));
    if (refusal) {
        note(QtWarningMsg, QStringLiteral("Connect to %1 refused: %2").arg(id, refusal->message));
        deliver([peripheral, refusal](BleCentralDelegate &d) { d.centralDidFailToConnect(peripheral, refusal); });
        return;
    }

    QLowEnergyController *controller = beginConnection(peripheral);
    note(QtInfoMsg, QStringLiteral("Connecting to %1").arg(id));
    // May report an error from inside the call; the handlers only record and post, and
    // nothing here touches the connection afterwards.
    controller->connectToDevice();
}

QLowEnergyController *QtBluetoothCentral::beginConnection(const PeripheralPtr &peripheral)
{
    const QString id = peripheral->identifier();
    auto c = std::make_unique<Connection>();
    // Epochs start at 1 and only grow. The same number is stamped on the peripheral, its services
    // and its characteristics, so objects from an earlier link can be told apart.
    const quint64 epoch = ++m_nextEpoch;
    c->peripheral = peripheral;
    c->epoch = epoch;
    c->timeout = std::make_unique<WorkItem>(m_scheduler);
    peripheral->state = PeripheralState::Connecting;
    peripheral->connectionEpoch = epoch;
    // Services of any earlier connection are dropped from the peripheral before the new link
    // starts.
    peripheral->services.clear();

    QLowEnergyController *controller = QLowEnergyController::createCentral(m_deviceInfos.value(id), this);
    c->controller = controller;
    QObject::connect(controller, &QLowEnergyController::connected, this, [this, epoch] { onControllerConnected(epoch); });
    QObject::connect(controller, &QLowEnergyController::disconnected, this, [this, epoch] { onControllerDisconnected(epoch); });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, this,
                     [this, epoch](QLowEnergyController::Error error) { onControllerError(epoch, int(error)); });
    QObject::connect(controller, &QLowEnergyController::stateChanged, this,
                     [this, epoch](QLowEnergyController::ControllerState state) {
                         // Mirrors the link once it is up; coming up and going down are reported
                         // through connected() and disconnected().
                         Connection *conn = connectionFor(epoch);
                         // The link state is mirrored only once it is up, and never for the
                         // unconnected state. That way Connecting and Disconnected, which this
                         // class sets itself, are not overwritten.
                         if (conn && conn->connected && state != QLowEnergyController::UnconnectedState)
                             conn->peripheral->state = peripheralStateFor(state);
                     });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, this, [this, epoch] { onServicesDiscovered(epoch); });
    QObject::connect(controller, &QLowEnergyController::mtuChanged, this, [this, id](int mtu) {
        note(QtDebugMsg, QStringLiteral("MTU of %1 is now %2").arg(id).arg(mtu));
    });
    // If onControllerConnected does not cancel this first, the attempt ends with a
    // ConnectionTimeout failure.
    c->timeout->arm(kConnectTimeoutSeconds, [this, epoch] {
        note(QtWarningMsg, QStringLiteral("Connect timed out"));
        endConnection(epoch, makeError(BleError::Code::ConnectionTimeout, QStringLiteral("Connection timed out")));
    });
    // The connection is stored before connect() calls connectToDevice, so handlers that run inside
    // that call can already find it by epoch.
    m_connections[id] = std::move(c);
    return controller;
}

void QtBluetoothCentral::cancelPeripheralConnection(const PeripheralPtr &peripheral)
{
    if (!peripheral)
        return;
    const auto it = m_connections.find(peripheral->identifier());
    // Only a connection of this same peripheral object can be cancelled.
    if (it == m_connections.end() || it->second->peripheral != peripheral)
        return;
    // Cancelling an up link reports a disconnect with no error. Cancelling a pending one reports a
    // ConnectionCancelled failure.
    if (it->second->connected)
        endConnection(it->second->epoch, std::nullopt);
    else
        endConnection(it->second->epoch, makeError(BleError::Code::ConnectionCancelled, QStringLiteral("Connection cancelled")));
}

void QtBluetoothCentral::endConnection(quint64 epoch, const std::optional<BleError> &error)
{
    Connection *found = connectionFor(epoch);
    if (!found)
        return;
    const QString id = found->peripheral->identifier();
    // The entry leaves the map before anything else, so signals raised during the teardown below
    // find no connection. The local pointer keeps its data until the function returns.
    std::unique_ptr<Connection> c = std::move(m_connections[id]);
    m_connections.erase(id);

    QLowEnergyController *controller = c->controller;
    // Signals are cut before disconnectFromDevice, so the disconnected() that follows never
    // reaches onControllerDisconnected. That is why that handler treats every call as a link drop
    // nobody asked for.
    QObject::disconnect(controller, nullptr, this, nullptr);
    for (const auto &s : c->services) {
        if (s->qt)
            QObject::disconnect(s->qt, nullptr, this, nullptr);
    }
    controller->disconnectFromDevice();
    // Deleted later, not now, because endConnection may run from one of this controller's own
    // signals.
    controller->deleteLater(); // its service objects are its children

    const PeripheralPtr p = c->peripheral;
    p->state = PeripheralState::Disconnected;
    p->services.clear();
    // A link that was up reports a disconnect, with a null error for a requested cancel. A pending
    // attempt reports a failed connect, with ConnectionFailed when no error was given.
    if (c->connected) {
        note(error ? QtWarningMsg : QtInfoMsg,
             QStringLiteral("Disconnected from %1%2").arg(id, error ? QStringLiteral(": ") + error->message : QString()));
        deliver([p, error](BleCentralDelegate &d) { d.centralDidDisconnect(p, error); });
    } else {
        const BleError e = error.value_or(makeError(BleError::Code::ConnectionFailed, QStringLiteral("Connection failed")));
        note(QtWarningMsg, QStringLiteral("Connect to %1 failed: %2").arg(id, e.message));
        deliver([p, e](BleCentralDelegate &d) { d.centralDidFailToConnect(p, e); });
    }
}

void QtBluetoothCentral::onControllerConnected(quint64 epoch)
{
    Connection *c = connectionFor(epoch);
    // A second connected signal for the same link is ignored.
    if (!c || c->connected)
        return;
    c->connected = true;
    c->timeout->cancel();
    const PeripheralPtr p = c->peripheral;
    p->state = PeripheralState::Connected;
    note(QtInfoMsg, QStringLiteral("Connected to %1").arg(p->identifier()));
    deliver([p](BleCentralDelegate &d) { d.centralDidConnect(p); });
    // QtBluetooth needs the service list before any service object exists; fetch it now so
    // that the caller's discoverServices finds it ready or soon.
    c->controller->discoverServices();
}

void QtBluetoothCentral::onControllerDisconnected(quint64 epoch)
{
    Connection *c = connectionFor(epoch);
    if (!c)
        return;
    // We let a controller go before asking it to disconnect, so this one was not asked for.
    std::optional<BleError> error = c->lastError;
    // An error recorded while the link was up is kept, for example a remote close seen in
    // onControllerError. Otherwise a generic disconnect or connect failure is made up, chosen by
    // whether the link was up.
    if (!error || !c->connected)
        error = makeError(c->connected ? BleError::Code::PeripheralDisconnected : BleError::Code::ConnectionFailed,
                          c->connected ? QStringLiteral("The peripheral closed the connection")
                                       : QStringLiteral("The link went down while connecting"));
    endConnection(epoch, error);
}

void QtBluetoothCentral::onControllerError(quint64 epoch, int error)
{
    Connection *c = connectionFor(epoch);
    if (!c)
        return;
    // bleErrorForController may return nothing, and such an error is ignored.
    const auto e = bleErrorForController(QLowEnergyController::Error(error), c->connected, c->controller->errorString());
    if (!e)
        return;
    note(QtWarningMsg, QStringLiteral("Controller error on %1: %2").arg(c->peripheral->identifier(), e->message));
    // Before the link is up, any error ends the attempt at once. Afterwards the error is recorded,
    // waiting service requests fail if discovery had not finished, and the connection ends here
    // only if the controller already fell to the unconnected state. Otherwise disconnected() ends
    // it later with the recorded error.
    if (!c->connected) {
        endConnection(epoch, e);
        return;
    }
    c->lastError = e;
    if (!c->servicesKnown && !c->pendingServiceRequests.isEmpty())
        resolveServiceRequests(*c, makeError(BleError::Code::OperationFailed, e->message));
    if (c->controller->state() == QLowEnergyController::UnconnectedState)
        endConnection(epoch, e);
}

void QtBluetoothCentral::onServicesDiscovered(quint64 epoch)
{
    Connection *c = connectionFor(epoch);
    if (!c)
        return;
    // From now on discoverServices answers from the controller's list at once.
    c->servicesKnown = true;
    resolveServiceRequests(*c, std::nullopt);
}

int QtBluetoothCentral::maximumWriteValueLength(const PeripheralPtr &peripheral) const
{
    const Connection *c = connectedConnectionFor(peripheral);
    // With no connected link the MTU passed is 0, and maximumWriteLengthForMtu turns that into the
    // length.
    return maximumWriteLengthForMtu(c ? c->controller->mtu() : 0);
}

// --- GATT discovery

void QtBluetoothCentral::discoverServices(const PeripheralPtr &peripheral, const std::optional<QList<BleUuid>> &services)
{
    Connection *c = connectedConnectionFor(peripheral);
    if (!c)
        return;
    // Each queued request, duplicates included, later gets a report of its own.
    c->pendingServiceRequests.append(services);
    if (c->servicesKnown) {
        resolveServiceRequests(*c, std::nullopt);
        return;
    }
    // A discovery that failed earlier is tried again.
    if (c->controller->state() == QLowEnergyController::ConnectedState)
        c->controller->discoverServices();
}

void QtBluetoothCentral::resolveServiceRequests(Connection &c, const std::optional<BleError> &error)
{
    // The queue is taken whole, so each request is answered once. Each filter is applied
    // separately. For example, a request for [180F] followed by one for every service adds 180F,
    // then the rest, and a service already listed is not added twice.
    const QList<Filter> requests = std::exchange(c.pendingServiceRequests, {});
    const PeripheralPtr p = c.peripheral;
    for (const Filter &filter : requests) {
        if (!error) {
            for (const QBluetoothUuid &quuid : c.controller->services()) {
                if (!passesServiceFilter(filter, {fromQtUuid(quuid)}))
                    continue;
                ServiceEntry *entry = ensureServiceEntry(c, quuid);
                // A service for which Qt gives no object is skipped, and the request is still
                // reported as a success.
                if (entry && !p->services.contains(entry->service))
                    p->services.append(entry->service);
            }
        }
        // Every request gets its own report, with the same error when discovery failed.
        deliver([p, error](BleCentralDelegate &d) { d.peripheralDidDiscoverServices(p, error); });
    }
}

QtBluetoothCentral::ServiceEntry *QtBluetoothCentral::serviceEntry(Connection &c, const BleUuid &uuid)
{
    for (auto &s : c.services) {
        if (s->service->uuid == uuid)
            return s.get();
    }
    return nullptr;
}

QtBluetoothCentral::ServiceEntry *QtBluetoothCentral::ensureServiceEntry(Connection &c, const QBluetoothUuid &quuid)
{
    const BleUuid uuid = fromQtUuid(quuid);
    if (ServiceEntry *existing = serviceEntry(c, uuid))
        return existing;
    // The service object is parented to the controller, so it goes away with the controller's
    // deleteLater in endConnection.
    QLowEnergyService *qs = c.controller->createServiceObject(quuid, c.controller);
    if (!qs)
        return nullptr;
    auto entry = std::make_unique<ServiceEntry>();
    entry->qt = qs;
    entry->service = std::make_shared<BleService>();
    entry->service->uuid = uuid;
    entry->service->peripheral = c.peripheral;
    entry->service->connectionEpoch = c.epoch;

    // The handlers capture the epoch and service UUID and look the entry up on each signal, so
    // signals after endConnection find nothing.
    const quint64 epoch = c.epoch;
    QObject::connect(qs, &QLowEnergyService::stateChanged, this,
                     [this, epoch, uuid](QLowEnergyService::ServiceState s) { onServiceState(epoch, uuid, int(s)); });
    QObject::connect(qs, &QLowEnergyService::errorOccurred, this,
                     [this, epoch, uuid](QLowEnergyService::ServiceError e) { onServiceError(epoch, uuid, int(e)); });
    QObject::connect(qs, &QLowEnergyService::characteristicRead, this,
                     [this, epoch, uuid](const QLowEnergyCharacteristic &qc, const QByteArray &v) {
                         onValue(epoch, uuid, qc, v, true);
                     });
    QObject::connect(qs, &QLowEnergyService::characteristicChanged, this,
                     [this, epoch, uuid](const QLowEnergyCharacteristic &qc, const QByteArray &v) {
                         onValue(epoch, uuid, qc, v, false);
                     });
    QObject::connect(qs, &QLowEnergyService::descriptorWritten, this,
                     [this, epoch, uuid](const QLowEnergyDescriptor &desc, const QByteArray &v) {
                         onDescriptorWritten(epoch, uuid, desc, v);
                     });
    c.services.push_back(std::move(entry));
    return c.services.back().get();
}

void QtBluetoothCentral::discoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                                 const std::optional<QList<BleUuid>> &characteristics)
{
    Connection *c = connectedConnectionFor(peripheral);
    // The service must belong to this link's epoch and be the very object held in the entry.
    if (!c || !service || service->connectionEpoch != c->epoch)
        return;
    ServiceEntry *entry = serviceEntry(*c, service->uuid);
    if (!entry || entry->service != service || !entry->qt)
        return;
    entry->pendingDiscoveries.append(characteristics);
    // An already discovered service is answered now. A service not yet discovered starts detail
    // discovery, answered in onServiceState. One being discovered waits. Any other state fails the
    // requests.
    switch (entry->qt->state()) {
    case QLowEnergyService::RemoteServiceDiscovered:
        resolveCharacteristicRequests(*c, *entry, std::nullopt);
        break;
    case QLowEnergyService::RemoteService:
        // Values are not read here: the caller reads what it wants itself.
        entry->qt->discoverDetails(QLowEnergyService::SkipValueDiscovery);
        break;
    case QLowEnergyService::RemoteServiceDiscovering:
        break;
    default:
        resolveCharacteristicRequests(*c, *entry,
                                      makeError(BleError::Code::OperationFailed, QStringLiteral("Service is not available")));
        break;
    }
}

void QtBluetoothCentral::resolveCharacteristicRequests(Connection &c, ServiceEntry &entry, const std::optional<BleError> &error)
{
    // Each Qt characteristic gets one BleCharacteristic for the life of the link. Later requests
    // reuse it and do not append it to the service again.
    const QList<Filter> requests = std::exchange(entry.pendingDiscoveries, {});
    const PeripheralPtr p = c.peripheral;
    const ServicePtr s = entry.service;
    for (const Filter &filter : requests) {
        if (!error && entry.qt) {
            for (const QLowEnergyCharacteristic &qc : entry.qt->characteristics()) {
                const BleUuid uuid = fromQtUuid(qc.uuid());
                // The service filter helper also filters characteristics; a nullopt filter passes
                // all of them.
                if (!passesServiceFilter(filter, {uuid}) || characteristicFor(entry, qc))
                    continue;
                auto ch = std::make_shared<BleCharacteristic>();
                ch->uuid = uuid;
                ch->serviceUuid = s->uuid;
                ch->properties = characteristicPropertiesFromQt(qc.properties());
                ch->peripheral = p;
                ch->connectionEpoch = c.epoch;
                entry.characteristics.emplace_back(qc, ch);
                s->characteristics.append(ch);
            }
        }
        deliver([p, s, error](BleCentralDelegate &d) { d.peripheralDidDiscoverCharacteristics(p, s, error); });
    }
}

CharacteristicPtr QtBluetoothCentral::characteristicFor(ServiceEntry &entry, const QLowEnergyCharacteristic &qc) const
{
    for (const auto &[q, ch] : entry.characteristics) {
        if (q == qc)
            return ch;
    }
    return nullptr;
}

void QtBluetoothCentral::onServiceState(quint64 epoch, const BleUuid &service, int state)
{
    Connection *c = connectionFor(epoch);
    ServiceEntry *entry = c ? serviceEntry(*c, service) : nullptr;
    // Only waiting discovery requests are answered here. Other state changes are ignored.
    if (!entry || entry->pendingDiscoveries.isEmpty())
        return;
    if (QLowEnergyService::ServiceState(state) == QLowEnergyService::RemoteServiceDiscovered)
        resolveCharacteristicRequests(*c, *entry, std::nullopt);
    else if (QLowEnergyService::ServiceState(state) == QLowEnergyService::InvalidService)
        resolveCharacteristicRequests(*c, *entry,
                                      makeError(BleError::Code::OperationFailed, QStringLiteral("Service went away")));
}

void QtBluetoothCentral::onServiceError(quint64 epoch, const BleUuid &service, int error)
{
    Connection *c = connectionFor(epoch);
    ServiceEntry *entry = c ? serviceEntry(*c, service) : nullptr;
    if (!entry)
        return;
    const auto e = QLowEnergyService::ServiceError(error);
    const auto bleError = bleErrorForService(e);
    if (!bleError)
        return;
    note(QtWarningMsg, QStringLiteral("GATT error on service %1 of %2: %3")
                           .arg(service.toString(), c->peripheral->identifier(), bleError->message));
    CharacteristicPtr failedRead;
    // m_readInCall is set only during readCharacteristic, so an error raised inside that call
    // names its read. Otherwise a read error with reads waiting fails the oldest one.
    if (m_readInCall && entry->pendingReads.removeOne(m_readInCall))
        failedRead = m_readInCall;
    else if (e == QLowEnergyService::CharacteristicReadError && !entry->pendingReads.isEmpty())
        failedRead = entry->pendingReads.takeFirst(); // QtBluetooth does not say which; they are answered in order
    // A failed read is reported, as the contract requires, as a value update with an empty value
    // and the error.
    if (failedRead) {
        const CharacteristicPtr ch = failedRead;
        const PeripheralPtr p = c->peripheral;
        deliver([p, ch, bleError](BleCentralDelegate &d) { d.peripheralDidUpdateValue(p, ch, {}, bleError); });
        return;
    }
    // Other errors fail waiting discovery requests, but only while the service's details are not
    // yet discovered.
    if (entry->qt && entry->qt->state() != QLowEnergyService::RemoteServiceDiscovered && !entry->pendingDiscoveries.isEmpty())
        resolveCharacteristicRequests(*c, *entry, bleError);
}

void QtBluetoothCentral::onValue(quint64 epoch, const BleUuid &service, const QLowEnergyCharacteristic &qc,
                                 const QByteArray &value, bool isRead)
{
    Connection *c = connectionFor(epoch);
    ServiceEntry *entry = c ? serviceEntry(*c, service) : nullptr;
    const CharacteristicPtr ch = entry ? characteristicFor(*entry, qc) : nullptr;
    if (!ch)
        return;
    // A completed read leaves the pending list; a notification does not touch it. Both store and
    // report the value.
    if (isRead)
        entry->pendingReads.removeOne(ch);
    ch->value = value;
    const PeripheralPtr p = c->peripheral;
    deliver([p, ch, value](BleCentralDelegate &d) { d.peripheralDidUpdateValue(p, ch, value, std::nullopt); });
}

void QtBluetoothCentral::onDescriptorWritten(quint64 epoch, const BleUuid &service, const QLowEnergyDescriptor &descriptor,
                                             const QByteArray &value)
{
    Connection *c = connectionFor(epoch);
    ServiceEntry *entry = c ? serviceEntry(*c, service) : nullptr;
    if (!entry)
        return;
    for (const auto &[qc, ch] : entry->characteristics) {
        if (qc.clientCharacteristicConfiguration() == descriptor) {
            // Bit 0 of the written value means notify and bit 1 indicate. For example, 01 00 marks
            // the characteristic notifying, and 00 00 clears it.
            ch->isNotifying = value.size() >= 1 && (value.at(0) & 0x03) != 0;
            return;
        }
    }
}

// --- GATT operations

std::optional<QtBluetoothCentral::CallTarget> QtBluetoothCentral::targetFor(const PeripheralPtr &peripheral,
                                                                            const CharacteristicPtr &characteristic) const
{
    Connection *c = connectedConnectionFor(peripheral);
    // The characteristic must come from this link's epoch and name the same peripheral object. The
    // result bundles the connection, the service entry and the matching Qt characteristic.
    if (!c || !characteristic || characteristic->connectionEpoch != c->epoch || characteristic->peripheral.lock() != peripheral)
        return std::nullopt;
    for (const auto &s : c->services) {
        if (s->service->uuid != characteristic->serviceUuid || !s->qt)
            continue;
        for (const auto &[qc, ch] : s->characteristics) {
            if (ch == characteristic)
                return CallTarget{c, s.get(), qc};
        }
    }
    return std::nullopt;
}

void QtBluetoothCentral::readValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic)
{
    if (!peripheral || !characteristic)
        return;
    const auto target = targetFor(peripheral, characteristic);
    std::optional<BleError> refusal;
    // Refusals are checked in order: not connected, not readable, then service not fully
    // discovered. Each is delivered as an error value update.
    if (!target)
        refusal = makeError(BleError::Code::NotConnected, QStringLiteral("Not connected"));
    else if (!(characteristic->properties & PropRead))
        refusal = makeError(BleError::Code::ReadNotPermitted, QStringLiteral("Characteristic is not readable"));
    else if (target->service->qt->state() != QLowEnergyService::RemoteServiceDiscovered)
        refusal = makeError(BleError::Code::OperationFailed, QStringLiteral("Service is busy"));
    if (refusal) {
        deliver([peripheral, characteristic, refusal](BleCentralDelegate &d) {
            d.peripheralDidUpdateValue(peripheral, characteristic, {}, refusal);
        });
        return;
    }
    // The read is queued before the call, so an error raised from inside readCharacteristic can
    // take it off again.
    target->service->pendingReads.append(characteristic);
    // QtBluetooth refuses some reads from inside the call; onServiceError then knows which.
    m_readInCall = characteristic;
    target->service->qt->readCharacteristic(target->characteristic);
    // Cleared right after, so later asynchronous errors fall back to the oldest-pending rule.
    m_readInCall.reset();
}

void QtBluetoothCentral::writeValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic, const QByteArray &value)
{
    const auto target = targetFor(peripheral, characteristic);
    if (!target) {
        note(QtDebugMsg, QStringLiteral("Write ignored: characteristic of no current connection"));
        return;
    }
    // The write is made with response, and its outcome is not reported to the delegate.
    target->service->qt->writeCharacteristic(target->characteristic, value, QLowEnergyService::WriteWithResponse);
}

void QtBluetoothCentral::setNotifyValue(const PeripheralPtr &peripheral, bool enabled, const CharacteristicPtr &characteristic)
{
    const auto target = targetFor(peripheral, characteristic);
    if (!target) {
        note(QtDebugMsg, QStringLiteral("Notify change ignored: characteristic of no current connection"));
        return;
    }
    const auto value = clientConfigurationValue(enabled, characteristic->properties);
    const QLowEnergyDescriptor cccd = target->characteristic.clientCharacteristicConfiguration();
    // When no configuration value applies or the characteristic has no configuration descriptor,
    // nothing is written and isNotifying stays as it was.
    if (!value || !cccd.isValid()) {
        note(QtWarningMsg, QStringLiteral("Characteristic %1 offers no notifications").arg(characteristic->uuid.toString()));
        return;
    }
    target->service->qt->writeDescriptor(cccd, *value);
}

void QtBluetoothCentral::readRssi(const PeripheralPtr &peripheral)
{
    if (!connectedConnectionFor(peripheral))
        return;
    if (!m_rssiLimitLogged) {
        m_rssiLimitLogged = true;
        note(QtInfoMsg, QStringLiteral("QtBluetooth cannot read the RSSI of a connected device; "
                                       "reporting the last advertised value instead"));
    }
    // The value comes from the last advertisement heard. With none known, the report carries 0 and
    // an OperationFailed error.
    const auto rssi = m_book.lastRssi(peripheral->identifier());
    std::optional<BleError> error;
    if (!rssi)
        error = makeError(BleError::Code::OperationFailed, QStringLiteral("No RSSI known"));
    const int value = rssi.value_or(0);
    deliver([peripheral, value, error](BleCentralDelegate &d) { d.peripheralDidReadRssi(peripheral, value, error); });
}

} // namespace qv::ble
