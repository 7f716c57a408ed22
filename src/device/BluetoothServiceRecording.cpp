// Starting and stopping a recording on the recorder's own card: the clock sync, the participant
// fields, the delayed start command and the polling of the run state that confirms a start or a
// stop before the app believes it.
#include "BluetoothService.h"

#include "DeviceValueDecoding.h"
#include "Logging.h"

namespace qv {

namespace {

// Delays and counts passed to WorkItem::arm and the retry loops, all in the units that arm takes.
constexpr double kStartCommandDelay = 2.5;
constexpr double kStartPollInterval = 0.8;
constexpr double kStopPollInterval = 0.6;
// 10 polls at 0.8 give a start up to 8.0 units to be confirmed; 10 polls at 0.6 give a stop up to
// 6.0.
constexpr int kConfirmationPolls = 10;
constexpr double kMetadataAfterStopDelay = 0.6;
constexpr double kMetadataRetryInterval = 0.5;
// 24 retries at 0.5 let the metadata fetch wait up to 12.0 units for the peripheral and PP_IDChar
// to appear.
constexpr int kMetadataRetries = 24;

} // namespace

// Creates the WorkItem on first use, bound to m_scheduler, and keeps it in the slot; later calls
// return the same item.
WorkItem &BluetoothService::lazyWorkItem(std::unique_ptr<WorkItem> &slot)
{
    if (!slot)
        slot = std::make_unique<WorkItem>(m_scheduler);
    return *slot;
}

// Sends the clock command built from the scheduler's current time in whole seconds since the
// epoch.
void BluetoothService::syncDeviceTime()
{
    // Begins with a digit, so it is never framed.
    sendCommand(clockCommandText(m_scheduler.now().toSecsSinceEpoch()));
    // The time characteristic is read back only when its handle, its peripheral and the central
    // all exist.
    if (currentTimeChar && TimePeripheral && m_centralManager)
        m_centralManager->readValue(TimePeripheral, currentTimeChar);
}

// Marks a start as pending and gathers fresh readings. It writes the participant fields, then arms
// the start command after kStartCommandDelay. The start counts as confirmed only once
// runStartConfirmation sees m_recording set.
CommandRouteResult BluetoothService::startRecording()
{
    setIsStartingRecording(true);
    setIsStoppingRecording(false);
    // Cancelling both pollers keeps a stop or start still being polled from ending this new start.
    stopConfirmationWorkItem.cancel();
    startConfirmationWorkItem.cancel();
    looseElectrodeAlertArmed = true;

    // Fresh battery, card and electrode figures for the checks that follow the start.
    if (m_centralManager) {
        // Each read is issued only when both its characteristic and its peripheral are present; a
        // missing one is skipped silently.
        if (batterySensorChar && BatteryPeripheral)
            m_centralManager->readValue(BatteryPeripheral, batterySensorChar);
        if (MemoryAvailableOnCardChar && QOR_ReadPeripheral)
            m_centralManager->readValue(QOR_ReadPeripheral, MemoryAvailableOnCardChar);
        if (m_LooseElectrodeDetectionChar && QOR_ReadPeripheral)
            m_centralManager->readValue(QOR_ReadPeripheral, m_LooseElectrodeDetectionChar);
    }

    syncDeviceTime();
    writeDataIfRespPhaseWriteSupported(QByteArrayLiteral("45"), QOR_ReadPeripheral, PP_Phase);

    // Without the metadata peripheral, only a Kalo device is rejected. Other devices skip the
    // field writes and continue to the start command.
    if (!QOR_ReadPeripheral) {
        if (isKaloDevice()) {
            qCCritical(lcBleCommand).noquote() << QStringLiteral("Start rejected: metadata peripheral missing for Kalo");
            setIsStartingRecording(false);
            setLivedata(false);
            return CommandRouteResult::missingPeripheral;
        }
    } else {
        // The fields are normalized through their setters first, so QML is notified and the writes
        // below send the normalized text.
        setPP_ID(normalizedTextField(m_PP_ID));
        setSessionNr(digitFilter(m_SessionNr, QStringLiteral("1")));
        setStudy_ID(normalizedTextField(m_Study_ID));
        setElectrodeDistance(digitFilter(m_ElectrodeDistance, digitFilter(m_lastElectrodeDistance, QStringLiteral("0"))));
        setRemark(normalizedTextField(m_remark));

        if (m_centralManager) {
            // The pairs hold references to the members, so they read the values that were just
            // normalized, not copies taken earlier.
            const std::pair<const ble::CharacteristicPtr &, const std::optional<QString> &> fields[] = {
                {PP_IDChar, m_PP_ID},
                {SessionNrChar, m_SessionNr},
                {StudyIDChar, m_Study_ID},
                {ElectrodeDistanceChar, m_ElectrodeDistance},
                {remarkChar, m_remark},
            };
            for (const auto &[characteristic, text] : fields) {
                // A missing characteristic skips that field. An absent value is written as an
                // empty byte array.
                if (characteristic)
                    m_centralManager->writeValue(QOR_ReadPeripheral, characteristic, text.value_or(QString()).toUtf8());
            }
        }
    }

    // Live data is switched on before the delayed command goes out. Every later failure path
    // switches it off again.
    setLivedata(true);

    // The start command belongs to this start alone: a stop, a reset, a newer start or another
    // connection in the meantime withdraws it.
    const std::uint64_t startId = ++m_startSequence;
    // The current peripheral is captured so that runStartCommandStep can detect a changed
    // connection.
    const ble::PeripheralPtr peripheral = connectedToPeripheral;
    // The start id and the peripheral are copied into the lambda. A newer start that increments
    // m_startSequence turns this one into a no-op.
    lazyWorkItem(m_startCommandWorkItem).arm(kStartCommandDelay, [this, startId, peripheral] {
        runStartCommandStep(startId, peripheral);
    });
    return CommandRouteResult::sent;
}

// Does nothing unless a start command is actually armed. A start that has already sent its command
// is not touched.
void BluetoothService::cancelPendingStartCommand()
{
    if (!m_startCommandWorkItem || !m_startCommandWorkItem->isArmed())
        return;
    m_startCommandWorkItem->cancel();
    // The start that was waiting for it ends here rather than waiting for a command that will
    // never go out (a stop has already ended it).
    if (m_isStartingRecording) {
        // Reached only when a start is still pending. When stopRecording calls this, it has
        // already cleared the flag, so nothing is logged or reset.
        qCCritical(lcBleCommand).noquote() << QStringLiteral("Start command withdrawn: the connection changed");
        setIsStartingRecording(false);
        setLivedata(false);
    }
}

void BluetoothService::runStartCommandStep(std::uint64_t startId, const ble::PeripheralPtr &peripheral)
{
    // Each condition means the start was withdrawn: a newer start changed m_startSequence, or a
    // stop or timeout cleared the flag.
    if (startId != m_startSequence || !m_isStartingRecording)
        return; // stopped, reset or superseded: nothing goes out
    if (connectedToPeripheral != peripheral) {
        // The device went away or another one took its place: never start that one unasked.
        qCCritical(lcBleCommand).noquote() << QStringLiteral("Start command withdrawn: the connection changed");
        setIsStartingRecording(false);
        setLivedata(false);
        return;
    }

    qCInfo(lcBleCommand).noquote() << QStringLiteral("Send start recording command");
    // The signal store is cleared only if the selected device name differs from the previous one,
    // before the "r" command goes out.
    resetOnDeviceChange();
    const CommandRouteResult result = sendCommand(QStringLiteral("r"));
    // A failed send ends the start at once, with no confirmation polling.
    if (result != CommandRouteResult::sent) {
        qCCritical(lcBleCommand).noquote() << QStringLiteral("Start command failed to send: %1").arg(caseName(result));
        setIsStartingRecording(false);
        setLivedata(false);
        return;
    }
    // The cancel comes first, so only one start poller runs; polling begins at attempt 0.
    startConfirmationWorkItem.cancel();
    runStartConfirmation(0);
}

// Requests RunningChar through each metadata peripheral that exists. The answers arrive through
// the delegate, which is expected to update m_recording.
void BluetoothService::readRunningCharTwice()
{
    if (!RunningChar || !m_centralManager)
        return;
    if (QOR_ReadPeripheral)
        m_centralManager->readValue(QOR_ReadPeripheral, RunningChar);
    if (DevInfoPeripheral)
        m_centralManager->readValue(DevInfoPeripheral, RunningChar);
}

// Polls until m_recording becomes true or the start flag is cleared. In either case it just
// cancels its work item. After 10 unanswered polls it ends the start locally.
void BluetoothService::runStartConfirmation(int attempt)
{
    if (m_isStartingRecording && !m_recording) {
        if (attempt < kConfirmationPolls) {
            readRunningCharTwice();
            startConfirmationWorkItem.arm(kStartPollInterval, [this, attempt] { runStartConfirmation(attempt + 1); });
            return;
        }
        qCCritical(lcBleCommand).noquote()
            << QStringLiteral("Start confirmation timed out; no running-state update received");
        setIsStartingRecording(false);
        setLivedata(false);
    }
    // Also reached when the start was confirmed or abandoned, so no further poll remains armed.
    startConfirmationWorkItem.cancel();
}

// Clears the start state and any pending start command before sending "s". This way a start
// command still waiting cannot go out after the stop.
CommandRouteResult BluetoothService::stopRecording()
{
    setIsStartingRecording(false);
    setIsStoppingRecording(true);
    startConfirmationWorkItem.cancel();
    cancelPendingStartCommand();

    const CommandRouteResult result = sendCommand(QStringLiteral("s"));
    if (result == CommandRouteResult::sent) {
        stopConfirmationWorkItem.cancel();
        runStopConfirmation(0);
        // Only devices that support legacy block streaming get the metadata read after
        // kMetadataAfterStopDelay.
        if (m_deviceCapabilities.supportsLegacyBlockStreaming)
            lazyWorkItem(m_metadataAfterStopWorkItem).arm(kMetadataAfterStopDelay, [this] { fetchRecordMetadata(); });
        // The pending electrode alarm notification is removed only when the stop command was
        // actually sent.
        removePendingNotifications({electrodeAlarmIdentifier()});
    } else {
        // When the send fails, the stopping flag is cleared; recording and live data stay as they
        // were.
        setIsStoppingRecording(false);
    }
    return result;
}

// Polls while the device still reports recording. If recording clears early, the stop is accepted.
// If it still records after 10 polls, the stop is forced locally through writeRecording with
// stopUnconfirmed.
void BluetoothService::runStopConfirmation(int attempt)
{
    if (m_isStoppingRecording) {
        if (m_recording && attempt < kConfirmationPolls) {
            readRunningCharTwice();
            stopConfirmationWorkItem.arm(kStopPollInterval, [this, attempt] { runStopConfirmation(attempt + 1); });
            return;
        }
        if (m_recording) {
            qCCritical(lcBleCommand).noquote() << QStringLiteral("Stop confirmation timed out; forcing local stop state");
            setIsStoppingRecording(false);
            writeRecording(false, RecordingWriter::stopUnconfirmed);
            setLivedata(false);
        } else {
            setIsStoppingRecording(false);
            setLivedata(false);
        }
    }
    stopConfirmationWorkItem.cancel();
}

void BluetoothService::fetchRecordMetadata()
{
    // The generation is captured so that a retry armed before a new connection or stream reset
    // skips the fetch.
    const std::uint64_t generation = metadataFetchGeneration;
    if (QOR_ReadPeripheral && PP_IDChar) {
        recordInfoRetryCount = 0;
        recordInfoRetryWorkItem.cancel();
        // Without a central, the function returns after resetting the retry count and arms no
        // retry.
        if (!m_centralManager)
            return;
        // The remark is not read back.
        for (const ble::CharacteristicPtr &characteristic :
             {PP_IDChar, ElectrodeDistanceChar, SessionNrChar, StudyIDChar, RunningChar, MemoryAvailableOnCardChar}) {
            if (characteristic)
                m_centralManager->readValue(QOR_ReadPeripheral, characteristic);
        }
        return;
    }
    // The peripheral or PP_IDChar is not ready yet: retry up to 24 times, each after
    // kMetadataRetryInterval.
    if (recordInfoRetryCount < kMetadataRetries) {
        recordInfoRetryCount += 1;
        recordInfoRetryWorkItem.arm(kMetadataRetryInterval, [this, generation] {
            // A new connection or stream reset makes the retry of the old one harmless.
            if (generation == metadataFetchGeneration)
                fetchRecordMetadata();
        });
        return;
    }
    // Once the retries run out, the fetch gives up without logging and the count is ready for the
    // next stop.
    recordInfoRetryCount = 0;
}

// The autoStart and autoStop states are packed by encodeRunningStates into a single byte and
// written only where running states are supported.
void BluetoothService::writeAutoStartStop()
{
    const char flags = char(encodeRunningStates(m_autoStart, m_autoStop));
    writeDataIfRunningStatesSupported(QByteArray(1, flags), QOR_WritePeripheral, runningStatesChar);
}

// The checks run in order (capability, then peripheral and central, then characteristics), so the
// first missing piece decides the returned result.
CommandRouteResult BluetoothService::readRunningStates()
{
    if (!m_deviceCapabilities.supportsRunningStates)
        return CommandRouteResult::unsupportedCapability;
    if (!QOR_WritePeripheral || !m_centralManager)
        return CommandRouteResult::missingPeripheral;
    if (!runningStatesChar || !autostopChar)
        return CommandRouteResult::missingCharacteristic;
    m_centralManager->readValue(QOR_WritePeripheral, runningStatesChar);
    m_centralManager->readValue(QOR_WritePeripheral, autostopChar);
    return CommandRouteResult::sent;
}

void BluetoothService::resetOnDeviceChange()
{
    // The store is cleared only when the selected name changed, including a change from absent to
    // a name.
    if (m_selectedDeviceName == m_prevSelectedDeviceName)
        return;
    {
        // The lock covers only clearSignalStore. setChartSnapshot and its notification run after
        // the lock is released.
        std::lock_guard lock(streamDataLock);
        clearSignalStore();
    }
    // No snapshot is the empty chart.
    setChartSnapshot(ChartRenderSnapshot::empty());
    // The dropped-frame count is reset only when non-zero, so a zero count causes no extra
    // notification.
    if (m_droppedRenderFrames != 0)
        setDroppedRenderFrames(0);
}

} // namespace qv
