// The device service's state, initialiser and teardown.
#include "BluetoothService.h"

#include "QuitRequest.h"

#include "AppState.h"
#include "EdaLiveSummary.h"
#include "IBI.h"
#include "KeepAwake.h"
#include "Preferences.h"
#include "SignalTableModel.h"

namespace qv {

namespace {

// Stands in for "never": earlier than any time the app will see.
QDateTime distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

} // namespace

BluetoothService::BluetoothService(Scheduler &scheduler, ble::BleCentral &central, Preferences &preferences,
                                   KeepAwake &keepAwake, SystemSounds &sounds, Notifier &notifier, AppState &appState,
                                   SerialQueue::Mode queueMode, QObject *parent)
    : QObject(parent)
    , reconnectWorkItem(scheduler)
    , idleDisconnectWorkItem(scheduler)
    , scanRecoveryWorkItem(scheduler)
    , connectionTimeoutWorkItem(scheduler)
    , scanRecoveryCooldownUntil(distantPast())
    , lastAutoConnectAt(distantPast())
    , recordInfoRetryWorkItem(scheduler)
    , deviceInfoRetryWorkItem(scheduler)
    , startConfirmationWorkItem(scheduler)
    , stopConfirmationWorkItem(scheduler)
    , lastLowBatteryNotificationDate(distantPast())
    , lastLowStorageNotificationDate(distantPast())
    , parserQueue(parserQueueLabel(), queueMode)
    , snapshotQueue(snapshotQueueLabel(), queueMode)
    , streamDataLock(qv::streamDataLock())
    , m_scheduler(scheduler)
    , m_preferences(preferences)
    , m_keepAwake(keepAwake)
    , m_sounds(sounds)
    , m_notifier(notifier)
    , m_appState(appState)
{
    // 1. Initial values not given where the members are declared.
    const double now = scheduler.monotonicSeconds();
    lastSnapshotPublishTime = now;
    lastRenderFPSUpdate = now;
    telemetryLastSampleTime = now;
    m_deviceTime = unsyncedDeviceTime();
    m_plotSelectionSlow = makeSlowSignalTable();
    m_plotSelection = makeFastSignalTable();
    m_plotSelectionModel = new SignalTableModel(*this, SignalTableModel::Table::fast, this);
    m_plotSelectionSlowModel = new SignalTableModel(*this, SignalTableModel::Table::slow, this);
    m_chartSnapshot = ChartRenderSnapshot::empty();
    m_edaLiveSummary = EdaLiveSummary::empty();

    // 3. The central: this object is its delegate; every callback arrives on the main thread.
    central.setDelegate(this);
    central.setRestorationIdentifier(centralRestorationIdentifier());
    setCentralManager(&central);

    // 4. The render timer, suspended until live data is shown.
    startRenderTimer();

    // 5. Pause and resume rendering with the app.
    connect(&appState, &AppState::resignedActive, this, &BluetoothService::handleAppWillResignActive);
    connect(&appState, &AppState::becameActive, this, &BluetoothService::handleAppDidBecomeActive);
    // A quit asked while the app still starts ends the link being made.
    connect(&QuitRequest::instance(), &QuitRequest::quitAsked, this, &BluetoothService::endForQuit);
    // Scanning begins when the adapter reports that it is powered on.

    // 6. The stored preferences behind properties notify, whoever writes them.
    connect(&m_preferences, &Preferences::changed, this, [this](const QString &key) {
        if (prefkeys::showAllDiscoveredDevices.is(key)) {
            emit showAllDiscoveredDevicesChanged();
        } else if (prefkeys::bleFullSpeedMode.is(key)) {
            m_fullSpeedModeCache.reset();
            emit bleFullSpeedModeChanged();
        }
    });
}

BluetoothService::~BluetoothService()
{
    // Decode and snapshot work still queued belongs to a session that ends here: it is dropped,
    // and a task already running finishes while every member it reads still exists (the queues
    // themselves go only after most members).
    parserQueue.shutDown();
    snapshotQueue.shutDown();
    // The app-state subscriptions end with this QObject.
    if (renderTimer) {
        // A suspended timer is resumed before it is cancelled, as a timer source must be.
        if (renderTimerSuspended) {
            renderTimer->resume();
            renderTimerSuspended = false;
        }
        renderTimer->cancel();
        renderTimer.reset();
        sharedIbi().setHoldForFrames(false);
    }
    if (m_centralManager && m_centralManager->delegate() == this)
        m_centralManager->setDelegate(nullptr);
}

QDateTime BluetoothService::unsyncedDeviceTime() const
{
    // Far in the future, so a placeholder is never mistaken for a synchronised device clock.
    return m_scheduler.now().addSecs(10'000'000'000LL);
}

void BluetoothService::startRenderTimer()
{
    if (renderTimer)
        return;
    renderTimer = std::make_unique<RepeatingTimer>(m_scheduler, renderTickSeconds, [this] { renderTick(); });
    renderTimerSuspended = true;
}

void BluetoothService::handleAppWillResignActive()
{
    appIsActive = false;
    if (renderTimer && !renderTimerSuspended) {
        renderTimer->suspend();
        renderTimerSuspended = true;
        // No frame will come to carry the beat figures.
        sharedIbi().setHoldForFrames(false);
    }
}

void BluetoothService::handleAppDidBecomeActive()
{
    appIsActive = true;
    if (m_livedata && renderTimer && renderTimerSuspended) {
        renderTimer->resume();
        renderTimerSuspended = false;
    }
}

QAbstractListModel *BluetoothService::plotSelectionModel() const
{
    return m_plotSelectionModel;
}

QAbstractListModel *BluetoothService::plotSelectionSlowModel() const
{
    return m_plotSelectionSlowModel;
}

bool BluetoothService::showAllDiscoveredDevices() const
{
    return m_preferences.get(prefkeys::showAllDiscoveredDevices);
}

void BluetoothService::setShowAllDiscoveredDevices(bool value)
{
    m_preferences.set(prefkeys::showAllDiscoveredDevices, value);
}

bool BluetoothService::bleFullSpeedMode() const
{
    return m_preferences.get(prefkeys::bleFullSpeedMode);
}

void BluetoothService::setBleFullSpeedMode(bool value)
{
    m_preferences.set(prefkeys::bleFullSpeedMode, value);
}

bool BluetoothService::hardwareSclRemembered() const
{
    if (!m_selectedDeviceIdentifier)
        return false;
    return m_preferences.get(prefkeys::hardwareScl, *m_selectedDeviceIdentifier);
}

void BluetoothService::setHardwareSclRemembered(bool value)
{
    // Once a device has shown its skin-conductance hardware it keeps it: false is never stored.
    if (!m_selectedDeviceIdentifier || !value)
        return;
    m_preferences.set(prefkeys::hardwareScl, *m_selectedDeviceIdentifier, true);
}

} // namespace qv
