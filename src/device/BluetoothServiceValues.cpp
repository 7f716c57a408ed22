// Every value the recorder delivers, as a notification or as the answer to a read: decoded by its
// characteristic's layout into the service's members, with the alarms, sounds and beat-model
// updates each one sets off.
#include "BluetoothService.h"

#include "DeviceValueDecoding.h"
#include "GattUuids.h"
#include "IBI.h"
#include "Logging.h"
#include "Qor7Frames.h"
#include "SystemSounds.h"

namespace qv {

namespace {

using ble::BleUuid;

// The characteristics whose values are decoded here. UUIDs compare by value, so a characteristic
// is recognised whichever service reported it.
enum class ValueKind {
    // Each kind here has one entry in knownValues and one case in handleValueUpdate's switch.
    // kindOf only returns kinds found in the table, so a kind added here without its table entry
    // never reaches its case.
    batteryLevel, modelNumber, manufacturerName, firmwareRevision, bodySensorLocation, heartRateMeasurement,
    memory, participant, electrodeDistance, study, session, remark, running, respirationPhase, currentTime,
    looseElectrode, txPowerLevel, blockSelection, runningStates, autoStop, qor7Vitals, qor7Beat, command,
};

// Pairs a characteristic UUID with the kind its value is decoded as; the table below holds one of
// these per kind.
struct KnownValue
{
    BleUuid uuid;
    ValueKind kind;
};

// In the order in which the handler tests them.
const std::vector<KnownValue> &knownValues()
{
    // A function-local static, so the table is built once on the first call and every later call
    // returns the same vector.
    static const std::vector<KnownValue> table{
        {batteryLevelCharUUID(), ValueKind::batteryLevel},
        {modelNumberCharUUID(), ValueKind::modelNumber},
        {manufacturerNameCharUUID(), ValueKind::manufacturerName},
        {firmwareRevisionCharUUID(), ValueKind::firmwareRevision},
        {bodySensorLocationCharUUID(), ValueKind::bodySensorLocation},
        {heartRateMeasurementCharUUID(), ValueKind::heartRateMeasurement},
        {memoryCharUUID(), ValueKind::memory},
        {participantIdCharUUID(), ValueKind::participant},
        {electrodeDistanceCharUUID(), ValueKind::electrodeDistance},
        {studyIdCharUUID(), ValueKind::study},
        {sessionNumberCharUUID(), ValueKind::session},
        {remarkCharUUID(), ValueKind::remark},
        {runningCharUUID(), ValueKind::running},
        {respirationPhaseCharUUID(), ValueKind::respirationPhase},
        {currentTimeCharUUID(), ValueKind::currentTime},
        {looseElectrodeCharUUID(), ValueKind::looseElectrode},
        {txPowerLevelCharUUID(), ValueKind::txPowerLevel},
        {blockSelectionCharUUID(), ValueKind::blockSelection},
        {runningStatesCharUUID(), ValueKind::runningStates},
        {autoStopCharUUID(), ValueKind::autoStop},
        {qor7VitalsCharUUID(), ValueKind::qor7Vitals},
        {qor7BeatCharUUID(), ValueKind::qor7Beat},
        {commandCharUUID(), ValueKind::command},
    };
    // kindOf stops at the first matching entry, so if two entries ever shared a UUID, the earlier
    // one would win.
    return table;
}

// A linear search over the table. A UUID that is not listed gives nullopt, which handleValueUpdate
// logs at debug level and then drops.
std::optional<ValueKind> kindOf(const BleUuid &uuid)
{
    for (const KnownValue &known : knownValues()) {
        if (known.uuid == uuid)
            return known.kind;
    }
    return std::nullopt;
}

// Used only for the auto-stop log line: a present value prints as its number (300 gives "300") and
// an absent one as "nil".
QString optionalText(const std::optional<std::uint16_t> &value)
{
    return value ? QString::number(*value) : QStringLiteral("nil");
}

// Used only for the log lines about loose electrodes and running states.
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// The callback for every value, read or notified. It only turns the pair of error and bytes into
// an optional and leaves all decoding to handleValueUpdate. An error that still comes with bytes
// passes those bytes on as a normal value.
void BluetoothService::peripheralDidUpdateValue(const ble::PeripheralPtr &peripheral,
                                                const ble::CharacteristicPtr &characteristic, const QByteArray &value,
                                                const std::optional<ble::BleError> &error)
{
    // A failed read arrives as an error without a value; an empty value without an error is a
    // value (decoders that need bytes skip it).
    if (error && value.isEmpty())
        handleValueUpdate(peripheral, characteristic, std::nullopt);
    else
        handleValueUpdate(peripheral, characteristic, value);
}

// Runs the checks in a fixed order. A stale peripheral is dropped first, then a missing value,
// then the stream characteristics get their turn, and only after that is the known-value table
// consulted. Each case changes only its own members, and then the alarms, sounds or beat model
// that depend on them.
void BluetoothService::handleValueUpdate(const ble::PeripheralPtr &peripheral,
                                         const ble::CharacteristicPtr &characteristic,
                                         const std::optional<QByteArray> &value)
{
    // For a peripheral that isCurrentPeripheral rejects, the update is only logged; nothing from
    // its value reaches the members.
    if (!isCurrentPeripheral(peripheral)) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Ignoring value update for stale peripheral %1").arg(peripheral ? peripheral->identifier()
                                                                                               : QString());
        return;
    }
    // A null characteristic does not stop processing here: it becomes a default BleUuid, which is
    // still logged and looked up like any other UUID.
    const BleUuid uuid = characteristic ? characteristic->uuid : BleUuid();
    // nullopt comes only from peripheralDidUpdateValue, for an error that arrived without bytes.
    if (!value) {
        qCCritical(lcBleConnection).noquote() << QStringLiteral("No data for %1").arg(uuid.toString());
        return;
    }
    const QByteArray &data = *value;
    // Stream characteristics are offered to handleStreamNotification first. When it reports the
    // value as taken, the table below is never consulted for that UUID.
    if (handleStreamNotification(uuid, data))
        return;

    const std::optional<ValueKind> kind = kindOf(uuid);
    if (!kind) {
        qCDebug(lcBleConnection).noquote()
            << QStringLiteral("Unhandled data callback for characteristic %1").arg(uuid.toString());
        return;
    }

    switch (*kind) {
    // If the decoder returns nothing, the shown percentage and the alarm are left as they were.
    // applyBatteryAlarm reads the value that was just set.
    case ValueKind::batteryLevel:
        if (const auto percent = decodeBatteryPercent(data)) {
            setBatteryPercentValue(shownBatteryPercent(*percent));
            applyBatteryAlarm();
        }
        break;
    // Model, manufacturer and firmware each call refreshDeviceIdentity after they are stored, so
    // the identity is recomputed whichever of the three arrives last.
    case ValueKind::modelNumber:
        setModelName(valueText(data));
        refreshDeviceIdentity();
        break;
    case ValueKind::manufacturerName:
        setManufactureName(valueText(data));
        refreshDeviceIdentity();
        break;
    case ValueKind::firmwareRevision:
        setFirmwareRevision(valueText(data));
        refreshDeviceIdentity();
        break;
    // Only the first byte counts, taken as unsigned, so a byte of 0xFF is stored as 255 rather
    // than -1.
    case ValueKind::bodySensorLocation:
        if (!data.isEmpty())
            setHeartRateBodySensorLocation(std::uint8_t(data.at(0)));
        break;
    case ValueKind::heartRateMeasurement:
        if (const auto bpm = decodeHeartRateMeasurement(data))
            setHeartRate(float(*bpm));
        break;
    // diskFree and diskSize must be set before applyStorageAlarm runs, because that alarm reads
    // both of them.
    case ValueKind::memory: {
        const QString text = valueText(data);
        const MemoryFigures figures = parseMemoryText(text);
        setDiskFree(figures.diskFree);
        setDiskSize(figures.diskSize);
        setMemoryAvailableOnCard(text);
        applyStorageAlarm();
        break;
    }
    case ValueKind::participant:
        setPP_ID(valueText(data));
        break;
    case ValueKind::electrodeDistance:
        setElectrodeDistance(valueText(data));
        break;
    case ValueKind::study:
        setStudy_ID(valueText(data));
        break;
    // The text becomes the session number only when handOverUnwrittenSession returns false for it.
    case ValueKind::session:
        if (const QString text = valueText(data); !handOverUnwrittenSession(text))
            setSessionNr(text);
        break;
    case ValueKind::remark:
        setRemark(valueText(data));
        break;
    case ValueKind::running:
        if (const auto running = decodeRunning(data)) {
            // The recording observer does the start and stop bookkeeping; the confirmations of
            // a start or stop wait for this value.
            m_runningReported = true;
            // The session hand-over and the loose-electrode notify both run after writeRecording,
            // so they see the recording state this report has just set.
            writeRecording(*running, RecordingWriter::recorderReport);
            handOverUnwrittenSession(m_SessionNr);
            if (m_deviceCapabilities.supportsLooseElectrode)
                enableLooseElectrodeNotify(m_recording);
        }
        break;
    // As with the sensor location, only the first byte is used, read as unsigned.
    case ValueKind::respirationPhase:
        if (!data.isEmpty()) {
            setRespirationPhase(std::uint8_t(data.at(0)));
            qCDebug(lcBleCommand).noquote()
                << QStringLiteral("Respiration phase updated: %1").arg(int(m_respirationPhase));
        }
        break;
    case ValueKind::currentTime:
        if (const auto time = decodeCurrentTime(data)) {
            setDeviceTime(*time);
            // Whether the clock is in sync is judged against the scheduler's wall clock at the
            // moment the value arrives.
            setDeviceTimeInSync(deviceClockInSync(*time, m_scheduler.now()));
        }
        break;
    case ValueKind::looseElectrode:
        if (const auto loose = decodeLooseElectrode(data)) {
            setLooseElectrodeDetection(*loose);
            // The alert shows only when all three hold: it is armed, an electrode is loose, and
            // the device has no SCL hardware. With hasSCL true it stays hidden even while loose.
            setShowLooseElectrodeDetection(looseElectrodeAlertArmed && *loose && !m_deviceCapabilities.hasSCL);
            // The sound and the notification follow the detection alone; the armed flag and the
            // SCL hardware only decide whether the screens show their alert.
            if (*loose) {
                m_sounds.play(1002);
                postLooseElectrodeNotification();
            } else {
                removePendingNotifications({electrodeAlarmIdentifier()});
            }
            qCInfo(lcBleConnection).noquote()
                << QStringLiteral("LooseElectrodeDetection=%1").arg(boolText(m_LooseElectrodeDetection));
        }
        break;
    case ValueKind::txPowerLevel:
        // The recorder's own transmit power, not the strength it is received at: `rssi` is left to
        // the RSSI reads, or a Kalo sending at 4 dBm would read "4 dBm" beside -60 in the list.
        if (const auto level = decodeTxPowerLevel(data))
            qCDebug(lcBleConnection).noquote() << QStringLiteral("Tx power level %1").arg(*level);
        break;
    // Only the flags that the decoder reports are written. A flag missing from this reply keeps
    // its earlier value, which after a session reset is nullopt.
    case ValueKind::blockSelection: {
        const QString text = valueText(data);
        const BlockSelection selection = decodeBlockSelection(text);
        if (selection.a)
            setIsASent(selection.a);
        if (selection.m)
            setIsMSent(selection.m);
        if (selection.g)
            setIsGSent(selection.g);
        if (selection.d)
            setIsDSent(selection.d);
        qCDebug(lcBleCommand).noquote() << QStringLiteral("sendBlock state: %1").arg(text);
        break;
    }
    case ValueKind::runningStates:
        if (const auto states = decodeRunningStates(data)) {
            setAutoStart(states->autoStart);
            setAutoStop(states->autoStop);
            qCDebug(lcBleCommand).noquote() << QStringLiteral("runningStates autoStart=%1 autoStop=%2")
                                                   .arg(boolText(m_autoStart), boolText(m_autoStop));
        }
        break;
    case ValueKind::autoStop:
        if (const auto autoStop = decodeAutoStop(data)) {
            setAutoStopTime(autoStop->autoStopTime);
            setStopTimeLeft(autoStop->stopTimeLeft);
            qCDebug(lcBleCommand).noquote() << QStringLiteral("autostopTime=%1 stopTimeLeft=%2")
                                                   .arg(optionalText(m_autoStopTime), optionalText(m_stopTimeLeft));
        }
        break;
    case ValueKind::qor7Vitals: {
        // A frame that does not decode is dropped entirely. A frame that does decode is published
        // before its status is read, so stale or detached frames still replace qor7Vitals.
        const std::optional<QOR7Vitals> vitals = decodeVitalsFrame(byteView(data));
        if (!vitals)
            break;
        setQor7Vitals(vitals);
        IBI &ibi = sharedIbi();
        switch (vitals->status) {
        case QOR7Vitals::HRStatus::valid:
        case QOR7Vitals::HRStatus::held:
            // For a valid or held status, a reading of 0 bpm leaves the heart rate and the beat
            // model's flags untouched.
            if (vitals->hrBpm == 0)
                break;
            setHeartRate(float(vitals->hrBpm));
            ibi.setHasValidDeviceHR(true);
            ibi.setDisplayedHR(vitals->hrBpm);
            // Only a valid status switches the source to the device; a held status keeps the
            // current source and shows "Held".
            if (vitals->status == QOR7Vitals::HRStatus::valid) {
                ibi.setHrStatusText(std::nullopt);
                ibi.setHrSource(HRSource::device);
            } else {
                ibi.setHrStatusText(QStringLiteral("Held"));
            }
            break;
        // The remaining statuses mark the device heart rate as not valid and set a status text;
        // the last heart rate value itself stays as it was.
        case QOR7Vitals::HRStatus::stale:
            ibi.setHasValidDeviceHR(false);
            ibi.setHrStatusText(QStringLiteral("Stale"));
            break;
        case QOR7Vitals::HRStatus::detached:
            ibi.setHasValidDeviceHR(false);
            ibi.setHrStatusText(QStringLiteral("Check contact"));
            break;
        case QOR7Vitals::HRStatus::locking:
            ibi.setHasValidDeviceHR(false);
            ibi.setHrStatusText(QStringLiteral("Detecting HR"));
            break;
        case QOR7Vitals::HRStatus::noSignal:
            ibi.setHasValidDeviceHR(false);
            ibi.setHrStatusText(QStringLiteral("No signal"));
            break;
        }
        break;
    }
    case ValueKind::qor7Beat: {
        const std::optional<Qor7Beat> beat = decodeBeatFrame(byteView(data));
        // Only a repeat of the immediately previous sequence is dropped. With sequences 5, 5, 4,
        // the second 5 is skipped and 4 is accepted.
        if (!beat || !beat->valid || beat->rejectBit1 || beat->rejectBit2 || beat->sequence == lastBeatSequence)
            break;
        lastBeatSequence = beat->sequence;
        IBI &ibi = sharedIbi();
        {
            // The ingest and the snapshot builder touch the beat model and the version on their
            // own queues.
            std::lock_guard lock(streamDataLock);
            ibi.addDeviceIBI(beat->ibiMs, beat->beatTimeMs);
            // Raising the version makes renderTick see a difference from lastSnapshotDataVersion,
            // so the next tick builds a new snapshot that includes the beat.
            streamDataVersion += 1;
        }
        if (ibi.soundActive())
            m_sounds.play(1258);
        break;
    }
    case ValueKind::command: {
        const QString reply = commandReplyText(data);
        flashLine(QStringLiteral("didUpdateValueFor sendCommandChar raw='") + reply + QLatin1Char('\''));
        if (reply.startsWith(QLatin1String("LED_DIM"))) {
            if (const auto level = ledReplyValue(reply, QStringLiteral("LED_DIM")))
                setLedDim(level);
        }
        if (reply.startsWith(QLatin1String("LED_LOW"))) {
            if (const auto level = ledReplyValue(reply, QStringLiteral("LED_LOW")))
                setLedPercent(level);
        }
        // handleHwSclReply receives every HW_SCL reply, but the console line is written only when
        // parseHwSclReply succeeds.
        if (reply.startsWith(QLatin1String("HW_SCL"))) {
            handleHwSclReply(reply);
            if (parseHwSclReply(reply))
                consoleLine(QStringLiteral("DATA CLEANED: ") + reply);
        }
        // Every reply is stored as the command result, whether or not one of the prefixes above
        // matched it.
        setCommandResult(reply);
        qCDebug(lcBleCommand).noquote() << QStringLiteral("command result %1").arg(reply);
        break;
    }
    }
}

void BluetoothService::applyBatteryAlarm()
{
    // The threshold is strict: 12 clears the pending alarm, while 11 or lower goes on to
    // raiseLevelAlarm.
    if (m_BatteryPercentValue > 11) {
        removePendingNotifications({lowBatteryAlarmIdentifier()});
        return;
    }
    // The percentage is captured by value, so the posted notification shows the level at the time
    // of the reading.
    const int percent = m_BatteryPercentValue;
    raiseLevelAlarm(lastLowBatteryNotificationDate, lowBatteryAlarmIdentifier(),
                    [this, percent] { postLowBatteryNotification(percent); });
}

void BluetoothService::applyStorageAlarm()
{
    // Nothing happens, neither a clear nor a raise, until both figures are known and
    // storagePercent gives a result.
    if (!m_diskFree || !m_diskSize)
        return;
    const std::optional<std::int64_t> percent = storagePercent(*m_diskFree, *m_diskSize);
    if (!percent)
        return;
    // A value of 10 or above clears the alarm; 9 or below raises it.
    if (*percent > 9) {
        removePendingNotifications({lowStorageAlarmIdentifier()});
        return;
    }
    const int shown = int(*percent);
    raiseLevelAlarm(lastLowStorageNotificationDate, lowStorageAlarmIdentifier(),
                    [this, shown] { postLowStorageNotification(shown); });
}

// Shared by the battery and storage alarms. Outside a recording, or a recording that is starting,
// it only removes the pending notification. Otherwise it posts at most once per cooldown period,
// tracked through the caller's own date member.
void BluetoothService::raiseLevelAlarm(QDateTime &lastDate, const QString &identifier,
                                       const std::function<void()> &post)
{
    if (!m_recording && !m_isStartingRecording) {
        removePendingNotifications({identifier});
        return;
    }
    const QDateTime now = m_scheduler.now();
    // The cooldown is set in seconds and compared in milliseconds. A reading that comes sooner
    // than that after the last post posts nothing and leaves lastDate unchanged.
    if (lastDate.msecsTo(now) < qint64(lowLevelNotificationCooldown * 1000.0))
        return;
    // The date is stamped before posting and written through the reference, so the caller's member
    // records the time of this post.
    lastDate = now;
    post();
}

} // namespace qv
