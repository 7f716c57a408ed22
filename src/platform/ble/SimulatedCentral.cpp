/*
 * Simulates a BLE central over in-process SimulatedRecorder devices, with a Scheduler clock
 * standing in for the radio. Each recorder lives in an Entry together with the peripheral object
 * the app sees, three timed work items and the GATT objects of its current connection. App calls
 * are logged, checked against the entry's live link and answered to the delegate after the delays
 * in the recorder's link script; recorders call back through recorderNotify and
 * recorderDroppedLink. A connection epoch stamped on peripherals, services and characteristics
 * lets work posted for an earlier link notice a reconnect and do nothing. The call log can be
 * queried through writes() and calls().
 */
#include "SimulatedCentral.h"

#include <algorithm>
#include <utility>

namespace qv::ble::sim {

namespace {

// When the log reaches this size the oldest half is dropped, so it holds between 10000 and 20000
// records.
constexpr qsizetype kLogLimit = 20000;
// Values longer than this are refused by writeValue; exactly 512 bytes still goes through.
constexpr int kMaxWriteLength = 512;

// Deterministic bit scrambler fed from a running counter: advertising phases and RSSI jitter come
// out the same on every run with the same order of calls.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// nullopt logs as "all"; an empty list logs as an empty string.
QString uuidList(const std::optional<QList<BleUuid>> &list)
{
    if (!list)
        return QStringLiteral("all");
    QStringList parts;
    for (const auto &u : *list)
        parts << u.toString();
    return parts.join(QLatin1Char(','));
}

} // namespace

// Everything the central keeps per recorder. Entries are held through unique_ptr and
// removeRecorder leaves them in place, so Entry pointers captured in posted tasks stay valid as
// the container grows.
struct SimulatedCentral::Entry
{
    explicit Entry(Scheduler &s) : advertiseItem(s), connectItem(s), dropItem(s) {}
    std::unique_ptr<SimulatedRecorder> recorder;
    PeripheralPtr peripheral;
    WorkItem advertiseItem;
    WorkItem connectItem;
    WorkItem dropItem;
    // True from connect until establish or failPending settles the request, including while
    // establish waits for an unreachable device.
    bool connectPending = false;
    // A cancel reached the pending connect too late (as the recorder's script says).
    bool cancelTooLate = false;
    // Hides the entry from lookups by identifier; lookups by peripheral or by recorder still find
    // it.
    bool removed = false;
    // Scan cycle and names of the last discovery report, used to send one report per device per
    // scan unless its names change.
    std::uint64_t reportedCycle = 0;
    QString reportedNames;
    // This connection's GATT objects, in the device's order.
    QList<ServicePtr> services;
    // These two sets grow across discovery calls of one connection; bringUp and teardown empty
    // them.
    QSet<BleUuid> discoveredServices;
    QHash<BleUuid, QSet<BleUuid>> discoveredCharacteristics; // per service
};

SimulatedCentral::SimulatedCentral(Scheduler &scheduler, QObject *parent) : BleCentral(parent), m_scheduler(scheduler) {}

SimulatedCentral::~SimulatedCentral()
{
    // Recorders must not call back into a half-destroyed central.
    for (auto &e : m_entries)
        e->recorder->attach(nullptr);
}

// --- plumbing

void SimulatedCentral::log(const QString &call, const QString &peripheral, const QString &detail,
                           const BleUuid &characteristic, const QByteArray &bytes)
{
    if (m_log.size() >= kLogLimit)
        m_log.remove(0, kLogLimit / 2); // the app may run for hours; the log stays bounded
    // Each call is kept twice: as a record for writes() and calls(), and as a text line for
    // logLine.
    m_log.append({m_scheduler.monotonicSeconds(), call, peripheral, characteristic, bytes, detail});
    // Example: a write of 01 02 becomes "write <peripheral> <characteristic> [01 02]"; empty parts
    // are left out.
    QString line = call;
    if (!peripheral.isEmpty())
        line += QLatin1Char(' ') + peripheral;
    if (!characteristic.isNull())
        line += QLatin1Char(' ') + characteristic.toString();
    if (!bytes.isEmpty())
        line += QStringLiteral(" [") + QString::fromLatin1(bytes.toHex(' ')) + QLatin1Char(']');
    if (!detail.isEmpty())
        line += QStringLiteral(": ") + detail;
    emit logLine(line);
}

void SimulatedCentral::later(double delay, Task task)
{
    // Tasks hold only a weak reference to m_alive, so a task the scheduler runs after the central
    // is destroyed is skipped instead of touching freed members.
    std::weak_ptr<int> alive = m_alive;
    m_scheduler.schedule(delay, [alive, task = std::move(task)] {
        if (alive.lock())
            task();
    });
}

void SimulatedCentral::reportNow(const std::function<void(BleCentralDelegate &)> &call)
{
    // Synchronous report; m_delivered counts each delegate call made, and nothing is counted or
    // queued when no delegate is set.
    if (auto *d = delegate()) {
        ++m_delivered;
        call(*d);
    }
}

void SimulatedCentral::deliver(double delay, std::function<void(BleCentralDelegate &)> call)
{
    // The delegate is looked up when the task runs, not when it is posted, so a delegate set in
    // between still gets the report.
    later(delay, [this, call = std::move(call)] {
        if (auto *d = delegate()) {
            ++m_delivered;
            call(*d);
        }
    });
}

SimulatedCentral::Entry *SimulatedCentral::entryFor(const PeripheralPtr &peripheral) const
{
    // Matches by object identity and also finds removed entries, so calls on a removed device's
    // peripheral still reach its entry.
    if (!peripheral)
        return nullptr;
    for (const auto &e : m_entries)
        if (e->peripheral == peripheral)
            return e.get();
    return nullptr;
}

SimulatedCentral::Entry *SimulatedCentral::entryFor(const QString &identifier) const
{
    // Removed entries are skipped here, so the public lookups by identifier no longer see them.
    for (const auto &e : m_entries)
        if (!e->removed && e->recorder->identifier() == identifier)
            return e.get();
    return nullptr;
}

SimulatedCentral::Entry *SimulatedCentral::entryOf(const SimulatedRecorder &recorder) const
{
    for (const auto &e : m_entries)
        if (e->recorder.get() == &recorder)
            return e.get();
    return nullptr;
}

bool SimulatedCentral::isLive(const Entry &e, const PeripheralPtr &peripheral) const
{
    // A link is live only if all three agree: this is the entry's peripheral object, it is marked
    // Connected, and the recorder's side of the link is up.
    return e.peripheral == peripheral && peripheral->state == PeripheralState::Connected && e.recorder->isConnected();
}

bool SimulatedCentral::isLive(const Entry &e, const PeripheralPtr &peripheral, const ServicePtr &service) const
{
    // A service from before a reconnect fails on its epoch, one from another peripheral fails on
    // its back-pointer, and one dropped by teardown fails on the list check.
    return service && isLive(e, peripheral) && service->connectionEpoch == peripheral->connectionEpoch
        && service->peripheral.lock() == peripheral && e.services.contains(service);
}

bool SimulatedCentral::isLive(const Entry &e, const PeripheralPtr &peripheral, const CharacteristicPtr &c) const
{
    // Besides epoch and owner, the characteristic must still be in the current service list under
    // its own service UUID.
    if (!c || !isLive(e, peripheral) || c->connectionEpoch != peripheral->connectionEpoch
        || c->peripheral.lock() != peripheral)
        return false;
    for (const auto &s : e.services)
        if (s->uuid == c->serviceUuid && s->characteristics.contains(c))
            return true;
    return false;
}

bool SimulatedCentral::anyNotifying(const Entry &e, const BleUuid &characteristic) const
{
    // Searches every service because one characteristic UUID can sit in two services, as on the
    // Hybrid model; the recorder stays subscribed while any copy notifies.
    for (const auto &s : e.services)
        for (const auto &c : s->characteristics)
            if (c->uuid == characteristic && c->isNotifying)
                return true;
    return false;
}

// --- adapter and recorders

void SimulatedCentral::delegateChanged()
{
    // Only the first delegate triggers the initial reports, and they are posted so that they do
    // not run inside the setter.
    if (delegate() && !m_initialReported) {
        m_initialReported = true;
        later(0, [this] { deliverInitialReports(); });
    }
}

void SimulatedCentral::deliverInitialReports()
{
    // Restoration comes before the first state report, as the platform does it.
    if (!restorationIdentifier().isEmpty() && (!m_restorable.isEmpty() || !m_restorableScan.isEmpty())) {
        // Restoration runs only with a restoration identifier and something saved by
        // setRestorableState.
        QList<PeripheralPtr> restored;
        // Exchanging empties the saved list, so restoration happens at most once; identifiers of
        // unknown or removed recorders are dropped.
        for (const QString &id : std::exchange(m_restorable, {})) {
            Entry *e = entryFor(id);
            if (!e)
                continue;
            // The link is brought up only when the adapter is on and the device reachable;
            // otherwise the peripheral is still handed over as restored, but disconnected.
            if (e->peripheral->state != PeripheralState::Connected && m_state == ManagerState::PoweredOn
                && e->recorder->isPoweredOn() && e->recorder->isInRange()) {
                // The system kept this link while the app was gone: no connect report.
                bringUp(*e);
            }
            restored.append(e->peripheral);
        }
        const QList<BleUuid> scan = std::exchange(m_restorableScan, {});
        log(QStringLiteral("willRestoreState"), {}, QStringLiteral("%1 peripherals").arg(restored.size()));
        if (auto *d = delegate()) {
            ++m_delivered;
            d->centralWillRestoreState(restored, scan);
        }
        // A restored scan resumes with duplicates off and a fresh cycle, so each matching device
        // is reported again.
        if (!scan.isEmpty() && m_state == ManagerState::PoweredOn) {
            m_scanning = true;
            m_scanServices = scan;
            m_scanDuplicates = false;
            ++m_scanCycle;
            for (auto &e : m_entries)
                startAdvertising(*e);
        }
    }
    // The state report always follows restoration, with whatever state the adapter has when this
    // task runs.
    log(QStringLiteral("didUpdateState"), {}, toString(m_state));
    if (auto *d = delegate()) {
        ++m_delivered;
        d->centralDidUpdateState(m_state);
    }
}

void SimulatedCentral::setAdapterState(ManagerState state)
{
    // Setting the current state again does nothing and reports nothing.
    if (state == m_state)
        return;
    const bool wasOn = m_state == ManagerState::PoweredOn;
    m_state = state;
    // Before the initial reports have run nothing is sent: the first report carries whatever state
    // is current then.
    if (m_initialReported) {
        log(QStringLiteral("didUpdateState"), {}, toString(state));
        deliver(0, [state](BleCentralDelegate &d) { d.centralDidUpdateState(state); });
    }
    // Only leaving PoweredOn stops work; moving between two other states just reports. Scanning
    // ends without a stopScan entry in the log, pending connects fail with their reports posted,
    // and connected or disconnecting links are torn down with PeripheralDisconnected.
    if (wasOn && state != ManagerState::PoweredOn) {
        m_scanning = false;
        for (auto &e : m_entries) {
            e->advertiseItem.cancel();
            if (e->connectPending)
                failPending(*e, {BleError::Code::ConnectionFailed, QStringLiteral("Bluetooth is not powered on.")});
            else if (e->peripheral->state == PeripheralState::Connected || e->peripheral->state == PeripheralState::Disconnecting)
                teardown(*e, BleError{BleError::Code::PeripheralDisconnected, QStringLiteral("Bluetooth was turned off.")}, true);
        }
    }
}

SimulatedRecorder &SimulatedCentral::addRecorder(const RecorderConfig &config)
{
    // The peripheral object is created once here and kept for the recorder's lifetime, so every
    // connection reuses it.
    auto e = std::make_unique<Entry>(m_scheduler);
    e->recorder = std::make_unique<SimulatedRecorder>(m_scheduler, config);
    e->recorder->attach(this);
    e->peripheral = std::make_shared<BlePeripheral>(config.identifier);
    Entry &ref = *e;
    m_entries.push_back(std::move(e));
    // A recorder added mid-scan starts advertising at once.
    if (m_scanning)
        startAdvertising(ref);
    // The reference stays valid because the recorder is owned through unique_ptr in an entry that
    // removeRecorder leaves in place.
    return *ref.recorder;
}

void SimulatedCentral::removeRecorder(const QString &identifier)
{
    Entry *e = entryFor(identifier);
    if (!e)
        return;
    // The entry stays (posted work may still name it); the device is simply gone for good.
    e->removed = true;
    // Stops advertising and fails a pending connect; for an established link, only what
    // setInRange(false) does on the recorder's side applies.
    e->advertiseItem.cancel();
    if (e->connectPending)
        failPending(*e, {BleError::Code::ConnectionFailed, QStringLiteral("The peripheral is gone.")});
    e->recorder->setInRange(false);
}

SimulatedRecorder *SimulatedCentral::recorder(const QString &identifier) const
{
    Entry *e = entryFor(identifier);
    return e ? e->recorder.get() : nullptr;
}

QList<SimulatedRecorder *> SimulatedCentral::recorders() const
{
    QList<SimulatedRecorder *> out;
    for (const auto &e : m_entries)
        if (!e->removed)
            out.append(e->recorder.get());
    return out;
}

PeripheralPtr SimulatedCentral::peripheral(const QString &identifier) const
{
    Entry *e = entryFor(identifier);
    return e ? e->peripheral : nullptr;
}

// Read only by the initial reports, which empty it, so it takes effect only when set before they
// run.
void SimulatedCentral::setRestorableState(const QStringList &connectedIdentifiers, const QList<BleUuid> &scanServices)
{
    m_restorable = connectedIdentifiers;
    m_restorableScan = scanServices;
}

QList<QByteArray> SimulatedCentral::writes(const QString &identifier, const BleUuid &characteristic) const
{
    QList<QByteArray> out;
    // Attempts are logged before any check, so refused writes are listed too, as far as the
    // bounded log still holds them.
    for (const auto &l : m_log)
        if (l.call == QLatin1String("write") && l.peripheral == identifier && l.characteristic == characteristic)
            out.append(l.bytes);
    return out;
}

QStringList SimulatedCentral::calls(const QString &call) const
{
    QStringList out;
    // An empty name matches every call; the result holds only call names, in log order.
    for (const auto &l : m_log)
        if (call.isEmpty() || l.call == call)
            out.append(l.call);
    return out;
}

// --- scanning

void SimulatedCentral::scanForPeripherals(const std::optional<QList<BleUuid>> &services, bool allowDuplicates)
{
    log(QStringLiteral("scan"), {}, uuidList(services) + (allowDuplicates ? QStringLiteral(" duplicates") : QString()));
    // A scan while not powered on is only logged: the app gets no report and the previous scan
    // settings stay.
    if (m_state != ManagerState::PoweredOn) {
        log(QStringLiteral("refused"), {}, QStringLiteral("scan while not powered on"));
        return;
    }
    m_scanning = true;
    m_scanServices = services;
    m_scanDuplicates = allowDuplicates;
    // A new cycle lets every device be reported once more, even one already reported in the last
    // scan.
    ++m_scanCycle;
    for (auto &e : m_entries)
        startAdvertising(*e);
}

void SimulatedCentral::stopScan()
{
    log(QStringLiteral("stopScan"), {});
    // Clearing the flag also stops any advertise task that still runs, as advertise checks it
    // first.
    m_scanning = false;
    for (auto &e : m_entries)
        e->advertiseItem.cancel();
}

void SimulatedCentral::startAdvertising(Entry &e)
{
    // Each device advertises on its own interval; the first packet comes at a random phase.
    const double interval = std::max(0.02, e.recorder->advertisingInterval());
    // Example: an interval of 0.2 s with a phase of 0.5 puts the first packet at 0.1 s; intervals
    // below 0.02 s are raised to it. The phase comes from the shared noise counter, lies in [0,
    // 0.999] and differs on every call.
    const double phase = double(mix(++m_rssiNoise) % 1000) / 1000.0;
    Entry *ptr = &e;
    e.advertiseItem.arm(interval * phase, [this, ptr] { advertise(*ptr); });
}

bool SimulatedCentral::matchesScan(const Entry &e) const
{
    // Same rule as passesServiceFilter, applied to the recorder's current advertisement.
    if (!m_scanServices || m_scanServices->isEmpty())
        return true;
    const Advertisement ad = e.recorder->advertisement();
    return std::any_of(ad.serviceUuids.begin(), ad.serviceUuids.end(),
                       [&](const BleUuid &u) { return m_scanServices->contains(u); });
}

void SimulatedCentral::advertise(Entry &e)
{
    if (!m_scanning)
        return;
    Entry *ptr = &e;
    // Re-armed before the checks, so a device that cannot be reported now keeps ticking and is
    // found once it can be.
    e.advertiseItem.arm(std::max(0.02, e.recorder->advertisingInterval()), [this, ptr] { advertise(*ptr); });
    // Removed, silent, connecting or connected devices, and ones outside the filter, are not
    // reported.
    if (e.removed || !e.recorder->isAdvertising() || e.peripheral->state != PeripheralState::Disconnected || !matchesScan(e))
        return;
    const Advertisement ad = e.recorder->advertisement();
    // Both the GAP name and the advertised local name form the key, so a change in either is
    // reported again within one cycle.
    const QString names = e.recorder->name() + QLatin1Char('\n') + ad.localName;
    if (!m_scanDuplicates && e.reportedCycle == m_scanCycle && e.reportedNames == names)
        return;
    e.reportedCycle = m_scanCycle;
    e.reportedNames = names;
    e.peripheral->name = e.recorder->name();
    // Jitter of -3 to +3: a base of -52 reports between -55 and -49.
    const int rssi = e.recorder->rssi() + int(mix(++m_rssiNoise) % 7) - 3;
    const PeripheralPtr p = e.peripheral;
    // Reported synchronously, since this runs from the clock and not inside a call of the app.
    if (auto *d = delegate()) {
        ++m_delivered;
        d->centralDidDiscover(p, ad, rssi);
    }
}

// --- connections

void SimulatedCentral::connect(const PeripheralPtr &peripheral)
{
    Entry *e = entryFor(peripheral);
    log(QStringLiteral("connect"), peripheral ? peripheral->identifier() : QString());
    // An unknown or null peripheral gets a posted failure and no state change.
    if (!e) {
        deliver(0, [peripheral](BleCentralDelegate &d) {
            d.centralDidFailToConnect(peripheral, BleError{BleError::Code::ConnectionFailed, QStringLiteral("Unknown peripheral.")});
        });
        return;
    }
    if (m_state != ManagerState::PoweredOn) {
        log(QStringLiteral("didFailToConnect"), peripheral->identifier(), QStringLiteral("not powered on"));
        deliver(0, [peripheral](BleCentralDelegate &d) {
            d.centralDidFailToConnect(peripheral, BleError{BleError::Code::ConnectionFailed, QStringLiteral("Bluetooth is not powered on.")});
        });
        return;
    }
    // A connect on a live link succeeds again at once, without touching the link.
    if (peripheral->state == PeripheralState::Connected) {
        log(QStringLiteral("didConnect"), peripheral->identifier(), QStringLiteral("already connected"));
        deliver(0, [peripheral](BleCentralDelegate &d) { d.centralDidConnect(peripheral); });
        return;
    }
    // A second connect while one is pending adds nothing and causes no second report.
    if (e->connectPending) {
        log(QStringLiteral("connect"), peripheral->identifier(), QStringLiteral("joins the pending connect"));
        return;
    }
    // cancelTooLate is cleared so that a too-late cancel of an earlier request does not reach this
    // one.
    e->connectPending = true;
    e->cancelTooLate = false;
    peripheral->state = PeripheralState::Connecting;
    const auto &script = e->recorder->linkScript();
    // The outcome is one item at the connect's deadline, and it reports in that same turn (it
    // runs from the clock, not inside a call of the app): however late a busy main thread gets
    // there, the report comes before anything due later, such as the app's connection time-out.
    switch (script.outcome) {
    case ConnectOutcome::Succeed:
        e->connectItem.arm(script.connectDelay, [this, e] { establish(*e); });
        break;
    case ConnectOutcome::Fail:
        e->connectItem.arm(script.connectDelay, [this, e] {
            failPending(*e, {BleError::Code::ConnectionFailed, QStringLiteral("Failed to connect to the peripheral.")},
                        /*now*/ true);
        });
        break;
    case ConnectOutcome::NeverAnswer:
        break; // a connect request waits until it is cancelled
    }
}

void SimulatedCentral::establish(Entry &e)
{
    SimulatedRecorder &r = *e.recorder;
    if (!r.isPoweredOn() || !r.isInRange() || !r.advertisement().connectable) {
        // Not reachable now: the request waits for the device, as the platform's does.
        Entry *ptr = &e;
        // Retries every half second while unreachable; connectPending stays set, so a cancel still
        // finds the request.
        e.connectItem.arm(0.5, [this, ptr] { establish(*ptr); });
        return;
    }
    e.connectPending = false;
    bringUp(e);
    const PeripheralPtr p = e.peripheral;
    // A scripted drop is armed from the moment the link comes up, and teardown cancels it if the
    // link goes down first.
    if (const auto drop = r.linkScript().dropAfter) {
        SimulatedRecorder *rec = &r;
        e.dropItem.arm(*drop, [rec] { rec->dropLink(); });
    }
    log(QStringLiteral("didConnect"), p->identifier());
    // A cancel that came too late and takes the link down does so before the app hears of the
    // link: both reports are on their way when it does.
    if (std::exchange(e.cancelTooLate, false) && r.linkScript().pendingCancel == PendingCancel::TooLateThenDrop)
        teardown(e, std::nullopt, true);
    // teardown posts didDisconnect through the scheduler while this report goes out synchronously,
    // so the app hears the connect first. With other non-failing pendingCancel settings, a
    // too-late cancel is consumed and the link simply stays up.
    reportNow([p](BleCentralDelegate &d) { d.centralDidConnect(p); });
}

void SimulatedCentral::bringUp(Entry &e)
{
    const PeripheralPtr p = e.peripheral;
    // A new epoch makes every service, characteristic and posted task of an earlier link stale;
    // the cleared caches make the app discover again.
    ++p->connectionEpoch;
    p->state = PeripheralState::Connected;
    p->name = e.recorder->name();
    p->services.clear();
    e.services.clear();
    e.discoveredServices.clear();
    e.discoveredCharacteristics.clear();
    e.recorder->linkUp();
}

void SimulatedCentral::failPending(Entry &e, const BleError &error, bool now)
{
    // now is true only when this runs from the clock; otherwise the report is posted so that it
    // does not reach the app inside the call that caused it.
    e.connectPending = false;
    e.cancelTooLate = false;
    e.connectItem.cancel();
    const PeripheralPtr p = e.peripheral;
    p->state = PeripheralState::Disconnected;
    log(QStringLiteral("didFailToConnect"), p->identifier(), error.message);
    const auto report = [p, error](BleCentralDelegate &d) { d.centralDidFailToConnect(p, error); };
    if (now)
        reportNow(report);
    else
        deliver(0, report);
}

void SimulatedCentral::teardown(Entry &e, const std::optional<BleError> &error, bool report)
{
    // The epoch is not raised here: old GATT objects go stale because the state leaves Connected
    // and the lists are cleared. Their notify flags are reset so that objects the app still holds
    // no longer claim to notify.
    e.dropItem.cancel();
    if (e.recorder->isConnected())
        e.recorder->linkDown();
    for (const auto &s : e.services)
        for (const auto &c : s->characteristics)
            c->isNotifying = false;
    e.services.clear();
    e.discoveredServices.clear();
    e.discoveredCharacteristics.clear();
    const PeripheralPtr p = e.peripheral;
    p->services.clear();
    p->state = PeripheralState::Disconnected;
    // error is nullopt when the app's own cancel caused the disconnect.
    if (report) {
        log(QStringLiteral("didDisconnect"), p->identifier(), error ? error->message : QString());
        deliver(0, [p, error](BleCentralDelegate &d) { d.centralDidDisconnect(p, error); });
    }
}

void SimulatedCentral::cancelPeripheralConnection(const PeripheralPtr &peripheral)
{
    Entry *e = entryFor(peripheral);
    log(QStringLiteral("cancel"), peripheral ? peripheral->identifier() : QString());
    if (!e)
        return;
    if (e->connectPending) {
        // Unless the script says a cancel works, the request goes on and establish decides what
        // the late cancel does.
        if (e->recorder->linkScript().pendingCancel != PendingCancel::Fails) {
            e->cancelTooLate = true;
            log(QStringLiteral("cancel"), peripheral->identifier(), QStringLiteral("too late: the connect goes on"));
            return;
        }
        // A cancel that works is reported as ConnectionCancelled, posted after this call returns.
        failPending(*e, {BleError::Code::ConnectionCancelled, QStringLiteral("The connection was cancelled.")});
    } else if (peripheral->state == PeripheralState::Connected) {
        teardown(*e, std::nullopt, true);
    }
}

QList<PeripheralPtr> SimulatedCentral::retrieveConnectedPeripherals(const QList<BleUuid> &services)
{
    QList<PeripheralPtr> out;
    // Matches the requested UUIDs against the recorder's full profile, not against what was
    // advertised or discovered; an empty list finds nothing.
    for (const auto &e : m_entries) {
        if (e->peripheral->state != PeripheralState::Connected)
            continue;
        for (const auto &s : e->recorder->profile())
            if (services.contains(s.uuid)) {
                out.append(e->peripheral);
                break;
            }
    }
    return out;
}

int SimulatedCentral::maximumWriteValueLength(const PeripheralPtr &peripheral) const
{
    Entry *e = entryFor(peripheral);
    // A connected peripheral gets the limit its recorder reports.
    if (!e || peripheral->state != PeripheralState::Connected)
        return 20; // the default ATT MTU less its header
    return e->recorder->maximumNotificationLength();
}

// --- GATT

void SimulatedCentral::discoverServices(const PeripheralPtr &peripheral, const std::optional<QList<BleUuid>> &services)
{
    Entry *e = entryFor(peripheral);
    log(QStringLiteral("discoverServices"), peripheral ? peripheral->identifier() : QString(), uuidList(services));
    // Refusals are only logged: the app gets no callback, as with writes and notify changes.
    if (!e || !isLive(*e, peripheral)) {
        log(QStringLiteral("refused"), peripheral ? peripheral->identifier() : QString(), QStringLiteral("discoverServices: not connected"));
        return;
    }
    // The epoch captured now turns the answer into a no-op if the link was replaced during the
    // delay.
    const quint64 epoch = peripheral->connectionEpoch;
    later(e->recorder->linkScript().serviceDiscoveryDelay, [this, e, peripheral, services, epoch] {
        if (peripheral->connectionEpoch != epoch || !isLive(*e, peripheral))
            return;
        // Discovered UUIDs accumulate: discovering {A} and later {B} reports both, in profile
        // order.
        for (const auto &svc : e->recorder->profile())
            if (!services || services->contains(svc.uuid))
                e->discoveredServices.insert(svc.uuid);
        // The list holds every service found on this connection, in the device's order; a
        // service keeps its object for the whole connection.
        QList<ServicePtr> list;
        for (const auto &svc : e->recorder->profile()) {
            if (!e->discoveredServices.contains(svc.uuid))
                continue;
            ServicePtr s;
            for (const auto &existing : e->services)
                if (existing->uuid == svc.uuid)
                    s = existing;
            if (!s) {
                s = std::make_shared<BleService>();
                s->uuid = svc.uuid;
                s->peripheral = peripheral;
                s->connectionEpoch = epoch;
                e->services.append(s);
            }
            list.append(s);
        }
        // The peripheral's list is replaced as a whole on each discovery; the error argument is
        // always nullopt.
        peripheral->services = list;
        log(QStringLiteral("didDiscoverServices"), peripheral->identifier(), QString::number(list.size()));
        if (auto *d = delegate()) {
            ++m_delivered;
            d->peripheralDidDiscoverServices(peripheral, std::nullopt);
        }
    });
}

void SimulatedCentral::discoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                               const std::optional<QList<BleUuid>> &characteristics)
{
    Entry *e = entryFor(peripheral);
    log(QStringLiteral("discoverCharacteristics"), peripheral ? peripheral->identifier() : QString(),
        (service ? service->uuid.toString() : QStringLiteral("?")) + QStringLiteral(" ") + uuidList(characteristics));
    if (!e || !isLive(*e, peripheral, service)) {
        log(QStringLiteral("refused"), peripheral ? peripheral->identifier() : QString(),
            QStringLiteral("discoverCharacteristics: stale service or not connected"));
        return;
    }
    const quint64 epoch = peripheral->connectionEpoch;
    later(e->recorder->linkScript().characteristicDiscoveryDelay, [this, e, peripheral, service, characteristics, epoch] {
        if (peripheral->connectionEpoch != epoch || !isLive(*e, peripheral, service))
            return;
        // A service UUID the profile does not hold gets no answer at all.
        const SimServiceSpec *svc = nullptr;
        for (const auto &s : e->recorder->profile())
            if (s.uuid == service->uuid)
                svc = &s;
        if (!svc)
            return;
        // Example: asking for [X] and then [Y] on one service leaves both in the list, in profile
        // order, and each keeps its first object.
        QSet<BleUuid> &found = e->discoveredCharacteristics[service->uuid];
        for (const auto &c : svc->characteristics)
            if (!characteristics || characteristics->contains(c.uuid))
                found.insert(c.uuid);
        QList<CharacteristicPtr> list;
        for (const auto &cs : svc->characteristics) {
            if (!found.contains(cs.uuid))
                continue;
            CharacteristicPtr c;
            for (const auto &existing : service->characteristics)
                if (existing->uuid == cs.uuid)
                    c = existing;
            if (!c) {
                c = std::make_shared<BleCharacteristic>();
                c->uuid = cs.uuid;
                c->serviceUuid = service->uuid;
                c->properties = cs.properties;
                c->peripheral = peripheral;
                c->connectionEpoch = epoch;
            }
            list.append(c);
        }
        service->characteristics = list;
        log(QStringLiteral("didDiscoverCharacteristics"), peripheral->identifier(),
            service->uuid.toString() + QStringLiteral(" ") + QString::number(list.size()));
        if (auto *d = delegate()) {
            ++m_delivered;
            d->peripheralDidDiscoverCharacteristics(peripheral, service, std::nullopt);
        }
    });
}

void SimulatedCentral::readValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic)
{
    Entry *e = entryFor(peripheral);
    const QString id = peripheral ? peripheral->identifier() : QString();
    const BleUuid cu = characteristic ? characteristic->uuid : BleUuid{};
    log(QStringLiteral("read"), id, {}, cu);
    // A stale or unknown characteristic on a connected peripheral is InvalidHandle, anything else
    // NotConnected; a null characteristic gets no report, as there is nothing to report on.
    if (!e || !characteristic || !isLive(*e, peripheral, characteristic)) {
        const bool connected = peripheral && peripheral->state == PeripheralState::Connected;
        const BleError error{connected ? BleError::Code::InvalidHandle : BleError::Code::NotConnected,
                             connected ? QStringLiteral("The handle is invalid.") : QStringLiteral("The device is not connected.")};
        log(QStringLiteral("refused"), id, QStringLiteral("read: ") + error.message, cu);
        if (characteristic)
            deliver(0, [peripheral, characteristic, error](BleCentralDelegate &d) {
                d.peripheralDidUpdateValue(peripheral, characteristic, QByteArray(), error);
            });
        return;
    }
    const double delay = e->recorder->linkScript().responseDelay;
    // This check comes after the liveness check, so a refused read still waits the script's
    // response delay.
    if (!(characteristic->properties & PropRead)) {
        const BleError error{BleError::Code::ReadNotPermitted, QStringLiteral("Reading is not permitted.")};
        log(QStringLiteral("refused"), id, QStringLiteral("read: ") + error.message, cu);
        deliver(delay, [peripheral, characteristic, error](BleCentralDelegate &d) {
            d.peripheralDidUpdateValue(peripheral, characteristic, QByteArray(), error);
        });
        return;
    }
    // The value is taken from the recorder when the answer is due, not at the request, and cached
    // on the characteristic.
    later(delay, [this, e, peripheral, characteristic] {
        if (!isLive(*e, peripheral, characteristic))
            return; // the link went down before the answer
        const QByteArray value = e->recorder->readValue(characteristic->uuid);
        characteristic->value = value;
        if (auto *d = delegate()) {
            ++m_delivered;
            d->peripheralDidUpdateValue(peripheral, characteristic, value, std::nullopt);
        }
    });
}

void SimulatedCentral::writeValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic, const QByteArray &value)
{
    Entry *e = entryFor(peripheral);
    const QString id = peripheral ? peripheral->identifier() : QString();
    const BleUuid cu = characteristic ? characteristic->uuid : BleUuid{};
    log(QStringLiteral("write"), id, {}, cu, value);
    // No outcome of a write is reported to the delegate; refusals show only in the log.
    if (!e || !characteristic || !isLive(*e, peripheral, characteristic)) {
        log(QStringLiteral("refused"), id, QStringLiteral("write: stale characteristic or not connected"), cu);
        return;
    }
    if (!(characteristic->properties & (PropWrite | PropWriteWithoutResponse))) {
        log(QStringLiteral("refused"), id, QStringLiteral("write: writing is not permitted"), cu);
        return;
    }
    // Example: 512 bytes pass and 513 are refused.
    if (value.size() > kMaxWriteLength) {
        log(QStringLiteral("refused"), id, QStringLiteral("write: value too long"), cu);
        return;
    }
    // The recorder sees the write only if the link outlives the response delay.
    later(e->recorder->linkScript().responseDelay, [this, e, peripheral, characteristic, value] {
        if (isLive(*e, peripheral, characteristic))
            e->recorder->writeValue(characteristic->uuid, value);
    });
}

void SimulatedCentral::setNotifyValue(const PeripheralPtr &peripheral, bool enabled, const CharacteristicPtr &characteristic)
{
    Entry *e = entryFor(peripheral);
    const QString id = peripheral ? peripheral->identifier() : QString();
    const BleUuid cu = characteristic ? characteristic->uuid : BleUuid{};
    log(QStringLiteral("notify"), id, enabled ? QStringLiteral("on") : QStringLiteral("off"), cu);
    if (!e || !characteristic || !isLive(*e, peripheral, characteristic)) {
        log(QStringLiteral("refused"), id, QStringLiteral("notify: stale characteristic or not connected"), cu);
        return;
    }
    if (!(characteristic->properties & (PropNotify | PropIndicate))) {
        log(QStringLiteral("refused"), id, QStringLiteral("notify: not supported"), cu);
        return;
    }
    later(e->recorder->linkScript().responseDelay, [this, e, peripheral, characteristic, enabled] {
        if (!isLive(*e, peripheral, characteristic))
            return;
        // The flag changes only after the response delay; the recorder then learns whether any
        // copy of this UUID still notifies, not just this one's flag.
        characteristic->isNotifying = enabled;
        e->recorder->setSubscribed(characteristic->uuid, anyNotifying(*e, characteristic->uuid));
    });
}

void SimulatedCentral::readRssi(const PeripheralPtr &peripheral)
{
    Entry *e = entryFor(peripheral);
    const QString id = peripheral ? peripheral->identifier() : QString();
    log(QStringLiteral("readRssi"), id);
    if (!e || !isLive(*e, peripheral)) {
        log(QStringLiteral("refused"), id, QStringLiteral("readRssi: not connected"));
        // The error path posts at once, with rssi 0 alongside the NotConnected error.
        deliver(0, [peripheral](BleCentralDelegate &d) {
            d.peripheralDidReadRssi(peripheral, 0, BleError{BleError::Code::NotConnected, QStringLiteral("The device is not connected.")});
        });
        return;
    }
    // Jitter of -2 to +2 around the recorder's value: a base of -60 reads between -62 and -58.
    const int rssi = e->recorder->rssi() + int(mix(++m_rssiNoise) % 5) - 2;
    deliver(e->recorder->linkScript().responseDelay, [peripheral, rssi](BleCentralDelegate &d) {
        d.peripheralDidReadRssi(peripheral, rssi, std::nullopt);
    });
}

// --- the recorders' side

void SimulatedCentral::recorderNotify(SimulatedRecorder &recorder, const BleUuid &characteristic, const QByteArray &value)
{
    Entry *e = entryOf(recorder);
    // Values sent while no link is live are dropped, not queued.
    if (!e || !isLive(*e, e->peripheral))
        return;
    const PeripheralPtr p = e->peripheral;
    const quint64 epoch = p->connectionEpoch;
    // Posted, so the recorder's call returns before the app hears; the epoch check drops the value
    // if the link was replaced meanwhile.
    later(0, [this, e, p, characteristic, value, epoch] {
        if (p->connectionEpoch != epoch || !isLive(*e, p))
            return;
        for (const auto &s : e->services) {
            for (const auto &c : s->characteristics) {
                // Every notifying copy of the characteristic gets the value; copies that do not
                // notify keep their old value.
                if (c->uuid != characteristic || !c->isNotifying)
                    continue;
                c->value = value;
                if (auto *d = delegate()) {
                    ++m_delivered;
                    d->peripheralDidUpdateValue(p, c, value, std::nullopt);
                }
            }
        }
    });
}

void SimulatedCentral::recorderDroppedLink(SimulatedRecorder &recorder, const BleError &error)
{
    Entry *e = entryOf(recorder);
    if (!e)
        return;
    // A drop during a pending connect or after disconnect is ignored; otherwise the recorder's
    // error reaches the app as the disconnect reason.
    if (e->peripheral->state == PeripheralState::Connected || e->peripheral->state == PeripheralState::Disconnecting)
        teardown(*e, error, true);
}

// --- the default set

QList<RecorderConfig> defaultRecorderSet()
{
    // Four recorders with fixed identifiers and seeds, so runs repeat: two Kalo variants, one
    // EdaVorn and one device that is not a recorder.
    QList<RecorderConfig> set;
    RecorderConfig kalo;
    kalo.identifier = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
    kalo.name = kalo.localName = QStringLiteral("V2-0417");
    kalo.model = RecorderModel::Kalo;
    kalo.rssi = -52;
    kalo.advertisingInterval = 0.2;
    kalo.seed = 417;
    // Like most recorders, it streams the legacy blocks only: the app finds the beats itself.
    kalo.reportsVitals = false;
    set.append(kalo);

    RecorderConfig kaloNoScl;
    kaloNoScl.identifier = QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");
    kaloNoScl.name = kaloNoScl.localName = QStringLiteral("V2-0388");
    kaloNoScl.model = RecorderModel::Kalo;
    kaloNoScl.hasSclHardware = false;
    kaloNoScl.rssi = -67;
    kaloNoScl.advertisingInterval = 0.3;
    kaloNoScl.seed = 388;
    // Its firmware reports its own heart rate and beats.
    kaloNoScl.reportsVitals = true;
    set.append(kaloNoScl);

    RecorderConfig vorn;
    vorn.identifier = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");
    vorn.name = vorn.localName = QStringLiteral("V7-1205");
    vorn.model = RecorderModel::EdaVorn;
    vorn.rssi = -60;
    vorn.advertisingInterval = 0.15;
    vorn.seed = 1205;
    set.append(vorn);

    RecorderConfig other;
    other.identifier = QStringLiteral("E5A37C20-1D8B-4B96-A4E2-7F0C3B9D55AA");
    other.localName = QStringLiteral("Acme Band 3"); // no GAP name: only the advertised one
    other.model = RecorderModel::Unknown;
    other.rssi = -75;
    other.advertisingInterval = 1.0;
    other.seed = 55;
    set.append(other);
    // In the app nobody is there to press the button: a recorder switched off by the app comes
    // back after half a minute.
    for (auto &c : set)
        c.powerOnAfter = 30.0;
    return set;
}

void startWithAlarms(SimulatedRecorder &recorder)
{
    recorder.setBatteryPercent(8);
    recorder.setMemory(300, 7600);
    recorder.setLooseElectrode(true);
}

} // namespace qv::ble::sim

namespace qv::ble {

std::unique_ptr<BleCentral> createSimulatedCentral(Scheduler &scheduler, bool recordingAtPowerOn, bool alarms)
{
    auto central = std::make_unique<sim::SimulatedCentral>(scheduler);
    // Each config is a copy, so overriding recordingAtPowerOn leaves defaultRecorderSet's values
    // alone; the alarms are applied to every recorder right after it is added.
    for (auto config : sim::defaultRecorderSet()) {
        config.recordingAtPowerOn = recordingAtPowerOn;
        sim::SimulatedRecorder &recorder = central->addRecorder(config);
        if (alarms)
            sim::startWithAlarms(recorder);
    }
    return central;
}

} // namespace qv::ble
