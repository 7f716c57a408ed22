// Finding recorders: the adapter state, QOR7-filtered and broad scans, the scan watchdog, the
// device list and the automatic connection to the remembered recorder.
#include "BluetoothService.h"

#include "DeviceListModel.h"
#include "Logging.h"
#include "QuitRequest.h"

#include <QRegularExpression>

#include <algorithm>

namespace qv {

namespace {

const ble::BleUuid &qor7ScanService()
{
    // Built once on first use and shared by the scan filter in startDiscovery, the mode test in
    // startScan and the advert check in centralDidDiscover, so all three compare against the same
    // value.
    static const ble::BleUuid uuid = ble::BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F");
    return uuid;
}

// Recorder names as they leave the factory, tested on the lower-cased name.
const QRegularExpression &recorderNamePattern()
{
    // The whole lower-cased name must be "v", one or more digits, a dash and exactly four digits:
    // "V12-0345" passes after lower-casing, while "v12-345" and "v12-03456" do not.
    static const QRegularExpression pattern(QStringLiteral("^v\\d+-\\d{4}$"));
    return pattern;
}

const QString kUnknownPrefix = QStringLiteral("Unknown-");
// Same-identifier auto-connects closer together than 1200 ms are dropped in
// handleDiscoveredPeripheral.
constexpr double kAutoConnectHoldOffSeconds = 1.2;
// Entries whose last advert is more than 10000 ms older than the current scheduler time are
// removed by pruneDiscoveredPeripherals.
constexpr double kPruneAgeSeconds = 10.0;
// Delay after a watchdog-widened scan before the status message is settled.
constexpr double kRecoveryFollowUpSeconds = 1.0;

bool isPoweredOn(const ble::BleCentral *central)
{
    return central && central->state() == ble::ManagerState::PoweredOn;
}

// Picks the first non-blank name: the peripheral's own, then the advertised local name, then
// "Unknown-" plus the first eight characters of the identifier, so "A1B2C3D4-..." with no names
// gives "Unknown-A1B2C3D4".
QString displayNameOf(const ble::PeripheralPtr &peripheral, const ble::Advertisement &advertisement)
{
    const QString own = peripheral->name.trimmed();
    if (!own.isEmpty())
        return own;
    const QString advertised = advertisement.localName.trimmed();
    if (!advertised.isEmpty())
        return advertised;
    return kUnknownPrefix + peripheral->identifier().left(8);
}

void sortByName(std::vector<PeripheralsNamesEntry> &list)
{
    // Stable, so entries with equal names keep their insertion order.
    std::stable_sort(list.begin(), list.end(),
                     [](const PeripheralsNamesEntry &a, const PeripheralsNamesEntry &b) { return a.name < b.name; });
}

} // namespace

QAbstractListModel *BluetoothService::deviceList() const
{
    // Created lazily; the const_cast is needed because the model takes a non-const service, and
    // parenting it to the service ties the model's lifetime to it.
    if (!m_deviceList) {
        auto *self = const_cast<BluetoothService *>(this);
        m_deviceList = new DeviceListModel(*self, self);
    }
    return m_deviceList;
}

// ---- Adapter state ---------------------------------------------------------------------------

void BluetoothService::centralDidUpdateState(ble::ManagerState state)
{
    if (state == ble::ManagerState::PoweredOn) {
        qCInfo(lcBleConnection) << "Bluetooth powered on";
        // Passing true lets the scan narrow to QOR7 adverts when prefersQor7Scan agrees.
        startDiscovery(QStringLiteral("powered-on"), true);
        return;
    }
    // Off, resetting, unsupported or unauthorised: nothing can scan, so nothing should wait on a
    // scan. The connection state is left to the connection callbacks.
    cancelScanRecovery();
    // Clearing the message here, not in the connection code, keeps a stale scan hint from showing
    // while the adapter is unusable.
    setDiscoveryStatusMessage(std::nullopt);
}

// ---- Scanning --------------------------------------------------------------------------------

void BluetoothService::startDiscovery(const QString &reason, bool preferQor7)
{
    // A no-op while the adapter is not powered on, while a connection exists or is under way, or
    // once quitting was asked.
    if (!isPoweredOn(m_centralManager) || m_peripheralStatus == ConnectionStatus::connected
        || m_peripheralStatus == ConnectionStatus::connecting || QuitRequest::asked())
        return;
    const DiscoveryScanMode wanted =
        preferQor7 && prefersQor7Scan() ? DiscoveryScanMode::qor7Only : DiscoveryScanMode::broad;
    setDiscoveryStatusMessage(std::nullopt);

    if (m_centralManager->isScanning()) {
        // Same mode already running: the scan is kept, and the watchdog is only re-armed for the
        // current cycle if none is pending.
        if (activeDiscoveryScanMode == wanted) {
            if (!scanRecoveryWorkItemPresent)
                scheduleScanRecovery(reason, scanCycleID);
            return;
        }
        qCInfo(lcBleConnection).noquote() << QStringLiteral("Restart scan mode (%1)").arg(reason);
        // A different mode is needed, so the running scan is stopped before startScan begins the
        // new one.
        m_centralManager->stopScan();
        activeDiscoveryScanMode.reset();
    }

    if (wanted == DiscoveryScanMode::broad) {
        qCInfo(lcBleConnection).noquote() << QStringLiteral("Start broad scan (%1)").arg(reason);
        startScan(std::nullopt, true);
    } else {
        qCInfo(lcBleConnection).noquote() << QStringLiteral("Start QOR7 scan (%1)").arg(reason);
        startScan(QList<ble::BleUuid>{qor7ScanService()}, false);
    }
}

bool BluetoothService::prefersQor7Scan() const
{
    // Example: a selected name "My EDA 2" lower-cases to "my eda 2", contains "eda" and prefers
    // the QOR7 scan.
    if (m_deviceTransport == DeviceTransport::qor7Stream)
        return true;
    if (!m_selectedDeviceName)
        return false;
    const QString name = m_selectedDeviceName->trimmed().toLower();
    return name.contains(QLatin1String("qor7")) || name.contains(QLatin1String("eda"))
        || name.contains(QLatin1String("vorn"));
}

void BluetoothService::startScan(const std::optional<QList<ble::BleUuid>> &services, bool allowDuplicates)
{
    if (!isPoweredOn(m_centralManager))
        return;
    // Status is set before scanning so the watchdog's scanning check holds for this cycle.
    setPeripheralStatus(ConnectionStatus::scanning);
    m_centralManager->scanForPeripherals(services, allowDuplicates);
    // The mode follows the filter list: no list, or one without the QOR7 service, counts as broad.
    activeDiscoveryScanMode = services && services->contains(qor7ScanService()) ? DiscoveryScanMode::qor7Only
                                                                                 : DiscoveryScanMode::broad;
    // A new cycle number makes any watchdog armed for an earlier cycle fail the cycle test in
    // shouldAttemptScanRecovery.
    scanCycleID += 1;
    scanStartedAt = m_scheduler.now();
    // Each new scan cycle may recover once again.
    scanRecoveryAttempted = false;
    scheduleScanRecovery(QStringLiteral("scan-start"), scanCycleID);
}

void BluetoothService::restartDiscovery(const QString &reason)
{
    // The list and message are cleared even when no scan is running; only an active scan is
    // restarted.
    setPeripheralsNames({});
    setDiscoveryStatusMessage(std::nullopt);
    if (m_peripheralStatus != ConnectionStatus::scanning)
        return;
    if (m_centralManager && m_centralManager->isScanning()) {
        m_centralManager->stopScan();
        activeDiscoveryScanMode.reset();
    }
    // false here means a restart always comes back as a broad scan.
    startDiscovery(reason, false);
}

void BluetoothService::resetDiscoveryState(const QString &reason)
{
    if (m_centralManager && m_centralManager->isScanning())
        m_centralManager->stopScan();
    activeDiscoveryScanMode.reset();
    discoveredServiceUUIDs.clear();
    discoveredCharacteristicUUIDs.clear();
    {
        // The parser queue writes these under the lock.
        std::lock_guard lock(streamDataLock);
        // These fields are shared with the parser queue, so they are only reset while
        // streamDataLock is held.
        parserLeftoverData.reset();
        parserPrevTimeA = 0;
        didProbeHwSclThisConnection = false;
        dataStreamActive = false;
    }
    lastAutoConnectIdentifier.reset();
    // Together with the reset identifier, this makes the next remembered advert connect at once
    // instead of waiting out the hold-off.
    lastAutoConnectAt = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    setDeviceProfile(DeviceProfile::unknown);
    setDeviceTransport(DeviceTransport::unknown);
    setDeviceCapabilities(DeviceCapabilities{});
    cancelScanRecovery();
    setDiscoveryStatusMessage(std::nullopt);
    qCInfo(lcBleConnection).noquote() << QStringLiteral("Discovery state reset (%1)").arg(reason);
}

// ---- Scan watchdog ---------------------------------------------------------------------------

void BluetoothService::cancelScanRecovery()
{
    scanRecoveryWorkItem.cancel();
    // startDiscovery reads this flag to decide whether a fresh watchdog must be armed.
    scanRecoveryWorkItemPresent = false;
}

void BluetoothService::scheduleScanRecovery(const QString &reason, std::uint64_t cycle)
{
    // Reason and cycle are captured by value so the callback can later be matched against the
    // cycle that armed it.
    scanRecoveryWorkItem.arm(scanRecoveryTimeoutSeconds, [this, reason, cycle] { handleScanWatchdog(reason, cycle); });
    scanRecoveryWorkItemPresent = true;
}

bool BluetoothService::shouldAttemptScanRecovery(const QDateTime &now, std::uint64_t cycle) const
{
    // Recovery is skipped for a stale cycle, after leaving the scanning state, once anything is
    // listed, after one attempt in this cycle, or during the cooldown.
    if (cycle != scanCycleID || m_peripheralStatus != ConnectionStatus::scanning || !m_PeripheralsNames.empty()
        || scanRecoveryAttempted || now < scanRecoveryCooldownUntil)
        return false;
    // The wall clock counts whole milliseconds: a check armed 8 s after the start may read one
    // millisecond short, and still counts as 8 s.
    return !scanStartedAt || scanStartedAt->msecsTo(now) >= qint64(scanRecoveryTimeoutSeconds * 1000.0) - 1;
}

void BluetoothService::handleScanWatchdog(const QString &reason, std::uint64_t cycle)
{
    const QDateTime now = m_scheduler.now();
    if (!shouldAttemptScanRecovery(now, cycle))
        return;
    scanRecoveryAttempted = true;
    setScanEmptyTimeoutCount(m_scanEmptyTimeoutCount + 1);
    setScanRecoveryCount(m_scanRecoveryCount + 1);
    // The cooldown is set before startScan clears the attempted flag, so it is what stops the new
    // cycle's watchdog from recovering again too soon.
    scanRecoveryCooldownUntil = now.addMSecs(qint64(scanRecoveryCooldownSeconds * 1000.0));
    setLastScanRecoveryReason(reason);
    setDiscoveryStatusMessage(QStringLiteral("Still scanning, auto-retrying..."));
    qCCritical(lcBleConnection).noquote() << QStringLiteral("Scan watchdog recovery cycle=%1 mode=%2 reason=%3")
                                                 .arg(cycle)
                                                 .arg(logText(activeDiscoveryScanMode), reason);

    // The mode is saved before reset so the message can tell whether the scan was widened from a
    // QOR7-only one.
    const std::optional<DiscoveryScanMode> before = activeDiscoveryScanMode;
    if (m_centralManager)
        m_centralManager->stopScan();
    activeDiscoveryScanMode.reset();
    if (before == DiscoveryScanMode::qor7Only)
        setDiscoveryStatusMessage(QStringLiteral("No QOR7 advert yet, widening scan..."));

    // Recovery always falls back to a broad scan with duplicates allowed, which also starts a new
    // cycle and arms a new watchdog.
    startScan(std::nullopt, true);
    scanStartedAt = m_scheduler.now();

    if (!scanRecoveryFollowUpWorkItem)
        scanRecoveryFollowUpWorkItem = std::make_unique<WorkItem>(m_scheduler);
    scanRecoveryFollowUpWorkItem->arm(kRecoveryFollowUpSeconds, [this] {
        // After one second, "Retry complete" remains only if the scan is still empty; otherwise
        // the message is cleared.
        if (m_peripheralStatus == ConnectionStatus::scanning && m_PeripheralsNames.empty())
            setDiscoveryStatusMessage(QStringLiteral("Retry complete"));
        else
            setDiscoveryStatusMessage(std::nullopt);
    });
}

// ---- Advertisements and the device list --------------------------------------------------------

void BluetoothService::centralDidDiscover(const ble::PeripheralPtr &peripheral, const ble::Advertisement &advertisement,
                                          int rssi)
{
    if (!peripheral)
        return;
    // Not every backend can filter a scan by service; the filter is applied here so that a
    // QOR7 scan hears only QOR7 recorders whatever the backend.
    if (activeDiscoveryScanMode == DiscoveryScanMode::qor7Only
        && !advertisement.serviceUuids.contains(qor7ScanService()))
        return;
    handleDiscoveredPeripheral(peripheral, advertisement, rssi);
}

void BluetoothService::handleDiscoveredPeripheral(const ble::PeripheralPtr &peripheral,
                                                  const ble::Advertisement &advertisement, int rssi)
{
    const QString identifier = peripheral->identifier();
    const QString displayName = displayNameOf(peripheral, advertisement);
    const bool connectable = advertisement.connectable;

    // Is this the remembered recorder?
    const std::optional<QString> selectedName =
        m_selectedDeviceName ? std::optional<QString>(m_selectedDeviceName->trimmed().toLower()) : std::nullopt;
    const std::optional<QString> selectedId = m_selectedDeviceIdentifier
        ? std::optional<QString>(m_selectedDeviceIdentifier->trimmed().toLower())
        : std::nullopt;
    // An identifier that is empty or "none" does not count as remembered, which enables the name
    // fallback below.
    const bool hasRememberedId = selectedId && !selectedId->isEmpty() && *selectedId != QLatin1String("none");
    // Matches by identifier (case-insensitive), by a stored name that equals the identifier
    // exactly, or, without a usable identifier, by display name; e.g. id "none" and name "v3-0101"
    // match an advert shown as "V3-0101".
    const bool remembered = (selectedId && *selectedId == identifier.toLower())
        || (m_selectedDeviceName && *m_selectedDeviceName == identifier)
        || (!hasRememberedId && selectedName && *selectedName != QLatin1String("none")
            && displayName.toLower() == *selectedName);

    // Non-connectable adverts never belong, so they are not added and remove an entry already
    // listed.
    const bool belongs = connectable
        && (showAllDiscoveredDevices() || recorderNamePattern().match(displayName.toLower()).hasMatch());

    const auto found = std::find_if(m_PeripheralsNames.begin(), m_PeripheralsNames.end(),
                                    [&](const PeripheralsNamesEntry &e) {
                                        return e.peripheral && e.peripheral->identifier() == identifier;
                                    });
    const QDateTime now = m_scheduler.now();
    if (found != m_PeripheralsNames.end()) {
        // The index is taken before editing because the edit callbacks work on the list itself
        // rather than on the iterator.
        const std::size_t index = std::size_t(found - m_PeripheralsNames.begin());
        if (!belongs) {
            editPeripheralsNames([index](auto &list) { list.erase(list.begin() + std::ptrdiff_t(index)); });
            return;
        }
        const QString oldName = found->name;
        // Fallback "Unknown-" names never replace a listed name, so a later nameless advert keeps
        // the earlier real one.
        const bool rename = displayName != oldName && !displayName.startsWith(kUnknownPrefix);
        editPeripheralsNames([&](auto &list) {
            PeripheralsNamesEntry &entry = list[index];
            entry.signalStrength = rssi;
            entry.lastSeen = now;
            if (rename) {
                entry.name = displayName;
                sortByName(list);
            }
        });
        // Compared with the unnormalised stored name, so only an exact match follows the rename.
        if (rename && m_selectedDeviceName && *m_selectedDeviceName == oldName) {
            // The remembered recorder changed its name: remember it under the new one.
            setSelectedDeviceName(displayName);
            setSelectedDeviceIdentifier(identifier);
        }
        setDiscoveryStatusMessage(std::nullopt);
    } else if (belongs) {
        editPeripheralsNames([&](auto &list) {
            list.push_back({displayName, rssi, now, peripheral});
            sortByName(list);
        });
        setDiscoveryStatusMessage(std::nullopt);
    }

    // Auto-connect depends on being remembered and connectable, not on being listed.
    if (!remembered || !connectable)
        return;
    // Example: adverts from the same identifier at 0 ms and 500 ms connect only once; one at 1300
    // ms connects again.
    if (lastAutoConnectIdentifier == identifier
        && lastAutoConnectAt.msecsTo(now) < qint64(kAutoConnectHoldOffSeconds * 1000.0))
        return;
    lastAutoConnectIdentifier = identifier;
    lastAutoConnectAt = now;
    connectToPeripheral(peripheral, displayName);
}

void BluetoothService::pruneDiscoveredPeripherals()
{
    // Entries last seen strictly before now minus 10000 ms are removed; one seen exactly at the
    // cutoff stays.
    const QDateTime cutoff = m_scheduler.now().addMSecs(-qint64(kPruneAgeSeconds * 1000.0));
    editPeripheralsNames([&](auto &list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const PeripheralsNamesEntry &e) { return e.lastSeen < cutoff; }),
                   list.end());
    });
}

} // namespace qv
