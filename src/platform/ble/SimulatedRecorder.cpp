/*
 * Simulates one recorder on the scheduler's clock. It holds the values of its GATT
 * characteristics, answers reads and writes, and parses the text commands written to the command
 * characteristic. While it is connected, recording and subscribed, it generates legacy blocks,
 * QOR7 raw and metrics frames, and vitals and beat frames from a physiology model. Every
 * notification goes out through m_linkHost, and only while connected and subscribed. The central
 * calls linkUp and linkDown, and the recorder reports a dropped link back through
 * recorderDroppedLink. A stream timer runs only while some stream is wanted, and a housekeeping
 * timer runs each second while the recorder is powered on; updateStreaming must follow every
 * change of connection, recording or subscription.
 */
#include "SimulatedRecorder.h"

#include "Qor7FrameEncoder.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qv::ble::sim {

namespace {

// Sample periods in device uptime milliseconds; generateLegacy advances each block's next time by
// its own period, and B (battery) is sent whatever the block selection says.
constexpr double kAPeriodMs = 10;    // 100 Hz
constexpr double kMPeriodMs = 40;    // 25 Hz
constexpr double kGPeriodMs = 100;   // 10 Hz
constexpr double kDPeriodMs = 200;   // 5 Hz
constexpr double kBPeriodMs = 1000;  // 1 Hz
constexpr double kRawPeriodMs = 5;   // 200 Hz
// With 5 ms samples, one RAW frame covers 40 / 5 = 8 samples, which generateQor7 may still split
// to fit a notification.
constexpr double kRawFrameMs = 40;   // one RAW frame per 40 ms
constexpr double kMetricsPeriodMs = 200;
constexpr double kVitalsPeriodMs = 1000;
constexpr double kBeatLatencyMs = 250; // the device reports a beat once its QRS is over
constexpr double kVitalsLockMs = 4000; // "locking" until this much signal was seen
constexpr double kVitalsRateSpanMs = 5000; // the reported heart rate averages the beats of this span

// Fills only the texts the config leaves empty, so an explicit manufacturer, model number or
// firmware revision always wins; RecorderModel::Unknown gets a different manufacturer, and only
// RecorderModel::Kalo gets the older firmware string.
void defaultTexts(RecorderConfig &c)
{
    if (c.manufacturer.isEmpty())
        c.manufacturer = c.model == RecorderModel::Unknown ? QStringLiteral("Acme") : QStringLiteral("Qor Instruments");
    if (c.modelNumber.isEmpty()) {
        switch (c.model) {
        case RecorderModel::Kalo: c.modelNumber = QStringLiteral("Kalo"); break;
        case RecorderModel::EdaVorn: c.modelNumber = QStringLiteral("EDA Vorn"); break;
        case RecorderModel::Hybrid: c.modelNumber = QStringLiteral("Kalo Q7"); break;
        case RecorderModel::Unknown: c.modelNumber = QStringLiteral("Band 3"); break;
        }
    }
    if (c.firmwareRevision.isEmpty())
        c.firmwareRevision = c.model == RecorderModel::Kalo ? QStringLiteral("1.9.4") : QStringLiteral("1.10.0");
}

QByteArray byte(std::uint8_t b) { return QByteArray(1, char(b)); }

} // namespace

// m_physiology is seeded from m_config.seed, so m_config must be declared, and hence constructed,
// before it.
SimulatedRecorder::SimulatedRecorder(Scheduler &scheduler, RecorderConfig config)
    : m_scheduler(scheduler),
      m_config(std::move(config)),
      m_runChange(scheduler),
      m_powerOnLater(scheduler),
      m_physiology(m_config.seed),
      m_streamTimer(scheduler, 0.02, [this] { streamTick(); }),
      m_housekeeping(scheduler, 1.0, [this] { housekeeping(); })
{
    // Runs before anything reads the texts, because readValue returns them as they are.
    defaultTexts(m_config);
    // Only an unset list is replaced by the model's default; an explicitly empty list stays empty
    // and advertises no services.
    if (!m_config.advertisedServices)
        m_config.advertisedServices = defaultAdvertisedServices(m_config.model);
    m_profile = gattProfile(m_config.model);
    // A configured property set overrides the command characteristic in every service of the
    // profile that has one.
    if (m_config.commandProperties)
        for (auto &service : m_profile)
            for (auto &c : service.characteristics)
                if (c.uuid == uuid::command)
                    c.properties = m_config.commandProperties;
    // Uptime baseline: uptimeMs() = m_uptimeAtPowerOnMs + elapsed monotonic time, so a config with
    // uptimeSeconds 3600 starts the device clock at 3,600,000 ms.
    m_powerOnMono = scheduler.monotonicSeconds();
    m_uptimeAtPowerOnMs = m_config.uptimeSeconds * 1000.0;
    // Without the skin-conductance circuit the model produces no skin responses, which also
    // flattens the metrics and raw conductance values.
    if (!m_config.hasSclHardware)
        m_physiology.setSkinResponseRate(0);
    m_housekeeping.resume();
    // Recording starts at once without the start delay; streams still wait for a link and
    // subscriptions through updateStreaming.
    if (m_config.recordingAtPowerOn)
        applyRecording(true);
}

SimulatedRecorder::~SimulatedRecorder() = default;

bool SimulatedRecorder::hasCharacteristic(const BleUuid &characteristic) const
{
    for (const auto &s : m_profile)
        for (const auto &c : s.characteristics)
            if (c.uuid == characteristic)
                return true;
    return false;
}

// The task holds only a weak reference to m_alive, so a task still queued when the recorder is
// destroyed finds the lock empty and does nothing.
void SimulatedRecorder::later(double delaySeconds, Task task)
{
    std::weak_ptr<int> alive = m_alive;
    m_scheduler.schedule(delaySeconds, [alive, task = std::move(task)] {
        if (alive.lock())
            task();
    });
}

double SimulatedRecorder::uptimeMs() const
{
    // Example: powered on with 0 ms uptime and 2.5 s of monotonic time gone gives 2500 ms.
    return m_uptimeAtPowerOnMs + (m_scheduler.monotonicSeconds() - m_powerOnMono) * 1000.0;
}

std::uint32_t SimulatedRecorder::deviceMsAt(double uptime) const
{
    // The scripted clock jump shifts device time; a jump that would make it negative is clamped to
    // 0.
    const double t = std::max(0.0, uptime + m_clockJumpMs);
    // The stamp wraps modulo 2^32 ms, as a 32-bit device counter does: 4,294,967,296 ms gives 0
    // again, roughly every 49.7 days.
    return std::uint32_t(std::uint64_t(std::llround(t)) & 0xFFFFFFFFull);
}

// --- advertising and presence

Advertisement SimulatedRecorder::advertisement() const
{
    Advertisement a;
    a.localName = m_config.localName;
    a.connectable = m_config.connectable;
    a.serviceUuids = m_config.advertisedServices.value_or(QList<BleUuid>{});
    return a;
}

void SimulatedRecorder::setInRange(bool inRange)
{
    // Repeating the same state does nothing; only leaving range while connected drops the link,
    // and that drop is reported as a connection timeout.
    if (m_inRange == inRange)
        return;
    m_inRange = inRange;
    if (!inRange && m_connected)
        dropLink();
}

void SimulatedRecorder::powerOff()
{
    if (!m_poweredOn)
        return;
    // Order matters: a pending start or stop is called off first, and recording stops while the
    // link is still up, so subscribers get the running value and the buffered legacy data before
    // the link is cut.
    m_runChange.cancel();
    if (m_recording)
        applyRecording(false);
    m_poweredOn = false;
    m_housekeeping.suspend();
    // With powerOnAfter configured the recorder switches itself on again after that many seconds;
    // it does not reconnect by itself.
    if (m_config.powerOnAfter)
        m_powerOnLater.arm(*m_config.powerOnAfter, [this] { powerOn(); });
    if (m_connected) {
        // Unlike dropLink, a power-off reports PeripheralDisconnected; the subscriptions are
        // cleared first so updateStreaming stops the stream timer.
        m_connected = false;
        m_subscribed.clear();
        updateStreaming();
        if (m_linkHost)
            m_linkHost->recorderDroppedLink(*this, {BleError::Code::PeripheralDisconnected,
                                                    QStringLiteral("The peripheral has disconnected.")});
    }
}

void SimulatedRecorder::powerOn()
{
    // Any scheduled power-on is cancelled even when already on; a fresh power-on restarts uptime
    // at 0 and clears the clock jump, so device timestamps begin again from zero.
    m_powerOnLater.cancel();
    if (m_poweredOn)
        return;
    m_poweredOn = true;
    m_powerOnMono = m_scheduler.monotonicSeconds();
    m_uptimeAtPowerOnMs = 0;
    m_clockJumpMs = 0;
    m_housekeeping.resume();
    if (m_config.recordingAtPowerOn)
        applyRecording(true);
}

void SimulatedRecorder::dropLink()
{
    // A link that is already down is not reported twice.
    if (!m_connected)
        return;
    m_connected = false;
    m_subscribed.clear();
    updateStreaming();
    if (m_linkHost)
        m_linkHost->recorderDroppedLink(*this, {BleError::Code::ConnectionTimeout, QStringLiteral("The connection has timed out unexpectedly.")});
}

void SimulatedRecorder::linkUp()
{
    // A fresh link starts with no subscriptions, so nothing streams until the app subscribes
    // again.
    m_connected = true;
    m_subscribed.clear();
}

void SimulatedRecorder::linkDown()
{
    // Called by the central when it ends the link itself, so no drop is reported back to it.
    m_connected = false;
    m_subscribed.clear();
    updateStreaming();
}

// --- values

void SimulatedRecorder::setBatteryRaw(std::uint8_t raw)
{
    // Notifies only on a real change, so setting the same level twice sends nothing.
    if (raw == m_batteryRaw)
        return;
    m_batteryRaw = raw;
    notify(uuid::batteryLevel, byte(raw));
}

// Rounds up so that the app reads at least the given percent: 8 % gives 20 + (640 + 99) / 100 =
// 27, which the app reads as (2700 − 2000) / 80 = 8.75; 100 % gives raw 100, read as exactly 100.
void SimulatedRecorder::setBatteryPercent(int percent)
{
    // The app reads percent = (raw × 100 − 2000) / 80.
    setBatteryRaw(std::uint8_t(std::clamp(20 + (percent * 80 + 99) / 100, 0, 255)));
}

void SimulatedRecorder::setMemory(int freeMb, int sizeMb)
{
    // The change is judged on the arguments before clamping, so asking for −1 MB when 0 is stored
    // still sends a notification with the same text.
    const bool changed = freeMb != m_memoryFreeMb || sizeMb != m_memorySizeMb;
    m_memoryFreeMb = std::max(0, freeMb);
    m_memorySizeMb = std::max(0, sizeMb);
    if (changed)
        notify(uuid::memory, memoryText());
}

QByteArray SimulatedRecorder::memoryText() const
{
    // Example: 300 free of 7600 gives "300MB (of 7600MB)".
    return QStringLiteral("%1MB (of %2MB)").arg(m_memoryFreeMb).arg(m_memorySizeMb).toUtf8();
}

void SimulatedRecorder::setLooseElectrode(bool loose)
{
    if (loose == m_looseElectrode)
        return;
    m_looseElectrode = loose;
    notify(uuid::looseElectrode, byte(loose ? 1 : 0));
}

std::uint32_t SimulatedRecorder::autoStopValue() const
{
    // The lower half counts minutes left only while recording with auto-stop enabled (bit 0x02 of
    // the running states); otherwise it equals the configured minutes.
    std::uint16_t left = m_autoStopMinutes;
    if (m_recording && (m_runningStates & 0x02)) {
        const double elapsedMin = (m_scheduler.monotonicSeconds() - m_recordingStartedMono) / 60.0;
        // Rounded up: 30 minutes set and 10.5 elapsed gives ceil(19.5) = 20 left, never below 0.
        left = std::uint16_t(std::max(0.0, std::ceil(double(m_autoStopMinutes) - elapsedMin)));
    }
    // Example: 30 set and 20 left gives 0x001E0014; writeValue takes the minutes from the upper
    // half of a 4-byte write, so writing this value back keeps 30.
    return (std::uint32_t(m_autoStopMinutes) << 16) | left;
}

bool SimulatedRecorder::isBlockSelected(char letter) const
{
    switch (letter) {
    case 'A': return m_blockA;
    case 'M': return m_blockM;
    case 'G': return m_blockG;
    case 'D': return m_blockD;
    default: return false;
    }
}

// Example: A and G selected gives "AtMfGtDf", the same letter-and-flag pairs writeValue parses.
QByteArray SimulatedRecorder::blockSelectionText() const
{
    QByteArray t;
    for (char letter : {'A', 'M', 'G', 'D'}) {
        t.append(letter);
        t.append(isBlockSelected(letter) ? 't' : 'f');
    }
    return t;
}

QDateTime SimulatedRecorder::clock() const
{
    // m_clockOffset is in seconds and is set by the clock command; it is rounded to whole
    // milliseconds here.
    return m_scheduler.now().toUTC().addMSecs(qint64(std::llround(m_clockOffset * 1000.0)));
}

// Builds the 10-byte layout of the Bluetooth Current Time characteristic in local time:
// little-endian year, month, day, hour, minute, second, weekday, fraction and adjust reason.
QByteArray SimulatedRecorder::currentTimeValue() const
{
    const QDateTime local = clock().toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    QByteArray v;
    char year[2];
    qToLittleEndian(std::uint16_t(d.year()), year);
    v.append(year, 2);
    v.append(char(d.month()));
    v.append(char(d.day()));
    v.append(char(t.hour()));
    v.append(char(t.minute()));
    v.append(char(t.second()));
    v.append(char(d.dayOfWeek()));   // 1 = Monday
    // Example: 500 ms gives 500 × 256 / 1000 = 128.
    v.append(char(t.msec() * 256 / 1000)); // fractions of 1/256 s
    v.append(char(0));               // adjust reason
    return v;
}

// The malformed text is kept even when another mode is chosen; it is used only in
// HwSclReply::Malformed mode.
void SimulatedRecorder::setHwSclReply(HwSclReply reply, const QByteArray &malformedText)
{
    m_hwSclReply = reply;
    m_malformedHwScl = malformedText;
}

QByteArray SimulatedRecorder::runningValue() const
{
    // Depending on a recorder setting, the same state is given either as the text "1" or "0" or as
    // a single byte 1 or 0.
    if (m_runningAsText)
        return m_recording ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    return byte(m_recording ? 1 : 0);
}

// --- GATT

QByteArray SimulatedRecorder::readValue(const BleUuid &c) const
{
    // Characteristics not matched below read as an empty value.
    if (c == uuid::batteryLevel)
        return byte(m_batteryRaw);
    if (c == uuid::currentTime)
        return currentTimeValue();
    if (c == uuid::txPowerLevel)
        return byte(std::uint8_t(m_txPower));
    if (c == uuid::manufacturerName)
        return m_config.manufacturer.toUtf8();
    if (c == uuid::modelNumber)
        return m_config.modelNumber.toUtf8();
    if (c == uuid::firmwareRevision)
        return m_config.firmwareRevision.toUtf8();
    if (c == uuid::running)
        return runningValue();
    if (c == uuid::looseElectrode)
        return byte(m_looseElectrode ? 1 : 0);
    if (c == uuid::memory)
        return memoryText();
    if (c == uuid::respirationPhase)
        return byte(m_respirationPhase);
    if (c == uuid::participantId)
        return m_participantId.toUtf8();
    if (c == uuid::electrodeDistance)
        return m_electrodeDistance.toUtf8();
    if (c == uuid::studyId)
        return m_studyId.toUtf8();
    if (c == uuid::sessionNumber)
        return m_sessionNumber.toUtf8();
    if (c == uuid::remark)
        return m_remark.toUtf8();
    if (c == uuid::blockSelection)
        return blockSelectionText();
    if (c == uuid::runningStates)
        return byte(m_runningStates);
    if (c == uuid::autoStop) {
        char b[4];
        qToLittleEndian(autoStopValue(), b);
        return QByteArray(b, 4);
    }
    // Both command characteristics read back the last reply, which reply() stores only when its
    // delayed notification fires, so a read within 0.05 s of a command still sees the previous
    // reply.
    if (c == uuid::command || c == uuid::qor7Control)
        return m_reply;
    if (c == uuid::unknownWriteServiceChar)
        return QByteArrayLiteral("\x01\x00");
    if (c == uuid::vendorChar)
        return QByteArrayLiteral("\x2A");
    return {};
}

void SimulatedRecorder::writeValue(const BleUuid &c, const QByteArray &value)
{
    // Writes to characteristics not matched below are silently ignored.
    if (c == uuid::command || c == uuid::qor7Control) {
        handleCommand(value);
    } else if (c == uuid::respirationPhase) {
        bool ok = false;
        // Accepts decimal text with surrounding whitespace; anything non-numeric or above 255
        // leaves the phase unchanged.
        const uint phase = QString::fromUtf8(value).trimmed().toUInt(&ok);
        if (ok && phase <= 255)
            m_respirationPhase = std::uint8_t(phase);
    } else if (c == uuid::participantId) {
        m_participantId = QString::fromUtf8(value);
    } else if (c == uuid::electrodeDistance) {
        m_electrodeDistance = QString::fromUtf8(value);
    } else if (c == uuid::studyId) {
        m_studyId = QString::fromUtf8(value);
    } else if (c == uuid::sessionNumber) {
        m_sessionNumber = QString::fromUtf8(value);
    } else if (c == uuid::remark) {
        m_remark = QString::fromUtf8(value);
    } else if (c == uuid::blockSelection) {
        // Reads letter-and-flag pairs; any flag other than 't' means off, a trailing odd byte and
        // unknown letters are skipped, and letters not written keep their state, so "AtMf" leaves
        // G and D as they were.
        for (qsizetype i = 0; i + 1 < value.size(); i += 2) {
            const bool on = value.at(i + 1) == 't';
            switch (value.at(i)) {
            case 'A': m_blockA = on; break;
            case 'M': m_blockM = on; break;
            case 'G': m_blockG = on; break;
            case 'D': m_blockD = on; break;
            default: break;
            }
        }
    } else if (c == uuid::runningStates) {
        // Only the first byte is used; bit 0x02 enables auto-stop in housekeeping and
        // autoStopValue.
        if (!value.isEmpty())
            m_runningStates = std::uint8_t(value.at(0));
    } else if (c == uuid::autoStop) {
        // The app writes the minutes as 2 bytes; a 4-byte write carries them in the upper half.
        if (value.size() == 2)
            m_autoStopMinutes = qFromLittleEndian<std::uint16_t>(value.constData());
        else if (value.size() >= 4)
            m_autoStopMinutes = std::uint16_t(qFromLittleEndian<std::uint32_t>(value.constData()) >> 16);
    }
}

// The stream set is recomputed at once, so subscribing while recording and connected starts the
// matching stream on the next tick.
void SimulatedRecorder::setSubscribed(const BleUuid &characteristic, bool on)
{
    if (on)
        m_subscribed.insert(characteristic);
    else
        m_subscribed.remove(characteristic);
    updateStreaming();
    // The firmware reports an electrode that is loose already as soon as it is asked to report.
    if (on && characteristic == uuid::looseElectrode && m_looseElectrode)
        later(0, [this] { notify(uuid::looseElectrode, byte(m_looseElectrode ? 1 : 0)); });
}

void SimulatedRecorder::notify(const BleUuid &characteristic, const QByteArray &value)
{
    // Notifications and indications look the same to the app; the central sends either only
    // to a characteristic that declares one of them.
    if (!m_connected || !m_subscribed.contains(characteristic) || !m_linkHost)
        return;
    // Counted rather than split, so tests can see how many values were too long for the link.
    if (value.size() > maximumNotificationLength()) {
        ++m_oversizeDropped; // a notification cannot carry more than the link's MTU allows
        return;
    }
    ++m_notificationCount;
    m_linkHost->recorderNotify(*this, characteristic, value);
}

// --- commands

void SimulatedRecorder::handleCommand(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Trailing NUL bytes are stripped, so commands padded with zeros parse like plain text.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    // Legacy framing: "!" before and ";" after. The firmware reads frame by frame, so one write
    // of "!LED_DIM=7;!LED_LOW=50;" is two commands with a reply each.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('!')) && text.endsWith(QLatin1Char(';'))) {
        // Example: "!LED_DIM=7;!LED_LOW=50;" loses its outer "!" and ";" to give
        // "LED_DIM=7;!LED_LOW=50", which splits into two frames; "!r;" gives the single command
        // "r".
        const QStringList frames = text.mid(1, text.size() - 2).split(QStringLiteral(";!"));
        for (const QString &frame : frames)
            handleCommandText(frame);
        return;
    }
    handleCommandText(text);
}

void SimulatedRecorder::handleCommandText(const QString &text)
{
    // Every text is logged before it is acted on, including texts that change nothing.
    m_commands.append(text);

    // Digits followed by "T" set the device clock: the digits are Unix seconds, and the stored
    // offset makes clock() report that time; a value 30 s ahead of the scheduler gives an offset
    // of 30.
    static const QRegularExpression clockCommand(QStringLiteral("^(\\d+)T$"));
    const bool qor7Device = m_config.model == RecorderModel::EdaVorn;

    if (text == QLatin1String("r")) {
        requestStart();
    } else if (text == QLatin1String("s")) {
        // On the QOR7 firmware "s" also switches an idle recorder off.
        if (qor7Device && !m_recording && !m_runChange.isArmed())
            powerOff();
        else
            requestStop();
    } else if (text == QLatin1String("Q")) {
        powerOff();
    } else if (const auto m = clockCommand.match(text); m.hasMatch()) {
        bool ok = false;
        const qint64 epoch = m.captured(1).toLongLong(&ok);
        if (ok) {
            const double now = double(m_scheduler.now().toMSecsSinceEpoch()) / 1000.0;
            m_clockOffset = double(epoch) - now;
        }
    } else if (text.startsWith(QLatin1String("LED_DIM"))) {
        // "LED_DIM" without "=" only queries; either form answers with the current value
        // ("LED_DIM=" is 8 characters, hence mid(8)).
        if (text.startsWith(QLatin1String("LED_DIM=")))
            m_ledDim = text.mid(8);
        reply("LED_DIM=" + m_ledDim.toUtf8());
    } else if (text.startsWith(QLatin1String("LED_LOW"))) {
        if (text.startsWith(QLatin1String("LED_LOW=")))
            m_ledLow = text.mid(8);
        reply("LED_LOW=" + m_ledLow.toUtf8());
    } else if (text == QLatin1String("HW_SCL")) {
        switch (m_hwSclReply) {
        // In HwSclReply::Silent mode no reply is sent, so the app sees no answer at all.
        case HwSclReply::ByModel: reply(m_config.hasSclHardware ? "HW_SCL=1" : "HW_SCL=0"); break;
        case HwSclReply::Malformed: reply(m_malformedHwScl); break;
        case HwSclReply::Silent: break;
        }
    } else if (text.startsWith(QLatin1String("MARKERA="))) {
        // "MARKERA=" is 8 characters and "MARKER=" is 7; both add the rest of the text as a
        // marker.
        addMarker(text.mid(8));
    } else if (text.startsWith(QLatin1String("MARKER="))) {
        addMarker(text.mid(7));
    } else if (text == QLatin1String("reset")) {
        // Restarts the firmware's command parser; nothing to answer.
    } else if (qor7Device) {
        // The QOR7 firmware takes any other text as a marker.
        addMarker(text);
    }
}

void SimulatedRecorder::reply(const QByteArray &text)
{
    // With NUL replies enabled, a zero byte is appended, which handleCommand strips again when the
    // text is written back.
    QByteArray value = text;
    if (m_nulReplies)
        value.append('\0');
    // The reply arrives 0.05 s later as a notification of the command characteristic, even when
    // the command came through the QOR7 control characteristic; it reaches the app only if the
    // command characteristic is subscribed.
    later(0.05, [this, value] {
        m_reply = value;
        notify(uuid::command, value);
    });
}

void SimulatedRecorder::requestStart()
{
    // Without a start delay configured the firmware ignores "r"; a start is never immediate from a
    // command.
    if (m_recording || !m_startDelay)
        return;
    m_runChange.arm(*m_startDelay, [this] { applyRecording(true); });
}

void SimulatedRecorder::requestStop()
{
    // "s" while idle only calls off a start that is still pending.
    if (!m_recording) {
        m_runChange.cancel(); // a start still pending is called off
        return;
    }
    // Without a stop delay configured, "s" does not stop a running recording.
    if (!m_stopDelay)
        return;
    m_runChange.arm(*m_stopDelay, [this] { applyRecording(false); });
}

void SimulatedRecorder::setRecording(bool on)
{
    // The scripted switch bypasses the delays and calls off any pending command-driven change.
    m_runChange.cancel();
    applyRecording(on);
}

void SimulatedRecorder::applyRecording(bool on)
{
    // Same state: nothing is notified and the start time is kept.
    if (on == m_recording)
        return;
    m_recording = on;
    // The start time drives both the auto-stop countdown and housekeeping's stop.
    if (on)
        m_recordingStartedMono = m_scheduler.monotonicSeconds();
    // The running value is notified before updateStreaming, so a stop reaches the app before the
    // last flushed legacy packets.
    notify(uuid::running, runningValue());
    updateStreaming();
}

void SimulatedRecorder::addMarker(const QString &text)
{
    m_markers.append(text);
    if (m_streamActive.legacy)
        m_legacy.append(LegacyStreamEncoder::blockI(deviceMs(), text.toUtf8()));
}

// --- streams

void SimulatedRecorder::setPacking(Packing packing, int packetSize)
{
    // A packet size of 0 or less means packets as long as the link allows.
    m_packing = packing;
    m_packetSize = packetSize;
}

// The interval never drops below 5 ms.
void SimulatedRecorder::setStreamInterval(double seconds) { m_streamTimer.setInterval(std::max(0.005, seconds)); }

void SimulatedRecorder::updateStreaming()
{
    // A stream is wanted only while connected and recording, and only for its own subscriptions;
    // vitals and beats also need a model that reports vitals.
    const bool live = m_connected && m_recording;
    StreamFlags want;
    want.legacy = live && m_subscribed.contains(uuid::legacyData);
    want.qor7 = live && (m_subscribed.contains(uuid::qor7Raw) || m_subscribed.contains(uuid::qor7Metrics));
    want.vitals = live && m_config.reportsVitals
                  && (m_subscribed.contains(uuid::qor7Vitals) || m_subscribed.contains(uuid::qor7Beat));
    const double now = uptimeMs();

    // A starting legacy stream restarts all block clocks at now and empties the buffer, so nothing
    // is backdated to before the start.
    if (want.legacy && !m_streamActive.legacy) {
        m_nextA = m_nextM = m_nextG = m_nextD = m_nextB = now;
        m_legacy.clear();
    } else if (!want.legacy && m_streamActive.legacy) {
        // The firmware sends what it has buffered before it stops.
        if (m_connected && m_subscribed.contains(uuid::legacyData)) {
            generateLegacy(now);
            sendLegacyPackets(true);
        }
        m_legacy.clear();
    }
    if (want.qor7 && !m_streamActive.qor7) {
        m_nextRaw = m_nextMetrics = now;
        // The metrics hold is only extended, never shortened, so a scripted hold that runs longer
        // survives the start.
        m_metricsHeldUntil = std::max(m_metricsHeldUntil, now + m_config.metricsStartDelay * 1000.0);
    }
    if (want.vitals && !m_streamActive.vitals) {
        // The first vitals report comes one period after the start, and beats are searched from
        // one latency back so that a beat just finished is not lost.
        m_nextVitals = now + kVitalsPeriodMs;
        m_vitalsSince = now;
        m_lastBeatSent = now - kBeatLatencyMs;
    }
    m_streamActive = want;
    // The stream timer runs exactly while some stream is wanted.
    if (want.any())
        m_streamTimer.resume();
    else
        m_streamTimer.suspend();
}

double SimulatedRecorder::holdDeadline(std::optional<double> seconds) const
{
    // No duration means held until releaseHolds; negative seconds count as 0.
    return seconds ? uptimeMs() + std::max(0.0, *seconds) * 1000.0 : std::numeric_limits<double>::infinity();
}

void SimulatedRecorder::holdMetrics(std::optional<double> seconds) { m_metricsHeldUntil = holdDeadline(seconds); }

void SimulatedRecorder::holdStreams(std::optional<double> seconds) { m_streamsHeldUntil = holdDeadline(seconds); }

void SimulatedRecorder::releaseHolds()
{
    // Uptime is never negative, so 0 means no hold.
    m_metricsHeldUntil = 0;
    m_streamsHeldUntil = 0;
}

// After a stall the streams go on from now: nothing of the stall is sent late.
void SimulatedRecorder::restartStreamClocks(double now)
{
    m_nextA = m_nextM = m_nextG = m_nextD = m_nextB = now;
    m_legacy.clear();
    m_nextRaw = m_nextMetrics = now;
    m_nextVitals = now + kVitalsPeriodMs;
    m_lastBeatSent = now - kBeatLatencyMs;
}

void SimulatedRecorder::streamTick()
{
    const double now = uptimeMs();
    // While held, ticks generate nothing; the flag makes the first tick after the hold restart the
    // stream clocks, so the held span is skipped instead of sent in a burst.
    if (now < m_streamsHeldUntil) {
        m_streamsWereHeld = true;
        return;
    }
    if (std::exchange(m_streamsWereHeld, false))
        restartStreamClocks(now);
    if (m_streamActive.legacy) {
        generateLegacy(now);
        // Only Packing::EachTick passes flushAll, so each tick may send a short packet; otherwise
        // the buffer is only handed to takePackets with flushAll false.
        sendLegacyPackets(m_packing == Packing::EachTick);
    }
    if (m_streamActive.qor7)
        generateQor7(now);
    if (m_streamActive.vitals)
        generateVitals(now);
}

void SimulatedRecorder::generateLegacy(double untilMs)
{
    // Queued faults are taken out of the list, so each fires once, ahead of the regular blocks of
    // this call.
    for (LegacyFault f : std::exchange(m_legacyFaults, {})) {
        switch (f) {
        case LegacyFault::ShortHeader:
            m_legacy.append(LegacyStreamEncoder::header('A', 2));
            break;
        case LegacyFault::UnknownBlock:
            m_legacy.append(LegacyStreamEncoder::header('Z', 12) + QByteArray(8, '\x5A'));
            break;
        case LegacyFault::WrongLengthA:
            m_legacy.append(LegacyStreamEncoder::header('A', 36) + QByteArray(32, '\x11'));
            break;
        }
    }
    const bool scl = m_config.hasSclHardware;
    for (;;) {
        // Takes one block per pass from the earliest of the five clocks; ties go A, M, G, D, B by
        // the order of the checks below. Example: at a fresh start all five equal now, so A is
        // emitted, its clock moves 10 ms ahead, and the next pass takes M.
        const double next = std::min({m_nextA, m_nextM, m_nextG, m_nextD, m_nextB});
        if (next > untilMs)
            break;
        const std::uint32_t t = deviceMsAt(next);
        if (next == m_nextA) {
            m_nextA += kAPeriodMs;
            // An unselected block still advances its clock, so turning it on later does not
            // release a backlog.
            if (!m_blockA)
                continue;
            const auto ecg = m_physiology.ecg(next);
            LegacyASample a;
            a.time = t;
            // With a loose electrode the status bit is set and both ECG leads carry only small
            // noise.
            a.status = m_looseElectrode ? 0x01u : 0u;
            a.Z0 = rawunits::impedance(m_physiology.thoraxImpedanceOhm(next));
            a.ECG1 = m_looseElectrode ? rawunits::ecg(0.02 * m_physiology.noise(20, next)) : rawunits::ecg(ecg.lead1Mv);
            a.ECG2 = m_looseElectrode ? rawunits::ecg(0.02 * m_physiology.noise(21, next)) : rawunits::ecg(ecg.lead2Mv);
            // Without the skin-conductance circuit the input only picks up noise.
            a.V_source = scl ? rawunits::skinConductance(m_physiology.skinConductanceUs(next))
                             : std::int32_t(std::lround(12.0 * m_physiology.noise(22, next)));
            a.temperatureRaw = rawunits::adcTemperature(m_physiology.boardTemperatureC(next));
            m_legacy.append(LegacyStreamEncoder::blockA(a));
        } else if (next == m_nextM) {
            m_nextM += kMPeriodMs;
            if (!m_blockM)
                continue;
            const auto mo = m_physiology.motion(next);
            LegacyMSample m;
            m.time = t;
            m.temperatureRaw = rawunits::motionTemperature(m_physiology.boardTemperatureC(next) - 0.4);
            // The app shows "up" and "right" negated.
            m.ax = rawunits::acceleration(-mo.upG);
            m.ay = rawunits::acceleration(-mo.rightG);
            m.az = rawunits::acceleration(mo.forwardG);
            m.phix = rawunits::rotation(mo.rollDps);
            m.phiy = rawunits::rotation(mo.pitchDps);
            m.phiz = rawunits::rotation(mo.yawDps);
            m_legacy.append(LegacyStreamEncoder::blockM(m));
        } else if (next == m_nextG) {
            m_nextG += kGPeriodMs;
            if (!m_blockG)
                continue;
            const auto f = m_physiology.magneticField(next);
            m_legacy.append(LegacyStreamEncoder::blockG(t, rawunits::magneticField(f.x), rawunits::magneticField(f.y),
                                                        rawunits::magneticField(f.z)));
        } else if (next == m_nextD) {
            m_nextD += kDPeriodMs;
            if (!m_blockD)
                continue;
            const auto [rawP, rawT] = rawunits::pressureSensor(m_physiology.airPressurePa(next),
                                                               m_physiology.boardTemperatureC(next) + 0.2);
            m_legacy.append(LegacyStreamEncoder::blockD(t, rawP, rawT));
        } else {
            m_nextB += kBPeriodMs;
            // Battery voltage follows the charge: 3.5 V empty to 4.2 V full.
            const double percent = std::clamp((double(m_batteryRaw) * 100.0 - 2000.0) / 80.0, 0.0, 100.0);
            m_legacy.append(LegacyStreamEncoder::blockB(t, rawunits::batteryVoltage(3.5 + 0.007 * percent)));
        }
    }
}

void SimulatedRecorder::sendLegacyPackets(bool flushAll)
{
    const int maxLen = maximumNotificationLength();
    // A configured packet size is capped by the link's limit.
    const int size = m_packetSize > 0 ? std::min(m_packetSize, maxLen) : maxLen;
    for (const QByteArray &packet : m_legacy.takePackets(size, flushAll))
        notify(uuid::legacyData, packet);
}

void SimulatedRecorder::generateQor7(double untilMs)
{
    const int maxLen = maximumNotificationLength();
    const int perFrame = int(kRawFrameMs / kRawPeriodMs);
    // The number of samples that fit one notification after the header, never less than 1.
    // Example: if the limit leaves room for 5 samples, the 8 samples of a frame go out as 5 and 3,
    // the second stamped 25 ms later.
    const int fit = std::max(1, (maxLen - Qor7FrameEncoder::kHeaderLength) / Qor7FrameEncoder::kRawSampleLength);
    // A RAW frame is made only once its whole 40 ms has passed, so a tick that ends mid-frame
    // leaves it for the next tick.
    while (m_nextRaw + kRawFrameMs <= untilMs) {
        const double frameStart = m_nextRaw;
        m_nextRaw += kRawFrameMs;
        QList<std::array<std::int16_t, 3>> samples;
        for (int i = 0; i < perFrame; ++i) {
            const double t = frameStart + i * kRawPeriodMs;
            const auto ecg = m_physiology.ecg(t);
            const auto mo = m_physiology.motion(t);
            const double accel = std::sqrt(mo.upG * mo.upG + mo.rightG * mo.rightG + mo.forwardG * mo.forwardG);
            // Channels in thousandths: ECG lead 1 in µV, skin conductance ×1000 and acceleration
            // magnitude in mG, each clamped to the int16 range.
            samples.append({std::int16_t(std::clamp(std::lround(ecg.lead1Mv * 1000.0), -32768L, 32767L)),
                            std::int16_t(std::clamp(std::lround(m_physiology.skinConductanceUs(t) * 1000.0), -32768L, 32767L)),
                            std::int16_t(std::clamp(std::lround(accel * 1000.0), -32768L, 32767L))});
        }
        const std::uint64_t stampUs = std::uint64_t(std::max(0.0, frameStart + m_clockJumpMs) * 1000.0);
        // Split into frames that fit one notification.
        for (qsizetype off = 0; off < samples.size(); off += fit) {
            const auto part = samples.mid(off, fit);
            // The raw sequence counts every frame built, including frames generated only because
            // metrics are subscribed and therefore not sent.
            QByteArray frame = Qor7FrameEncoder::rawFrame(m_rawSequence++, stampUs + std::uint64_t(off) * 5000u, part);
            if (const auto i = m_qor7Faults.indexOf(Qor7Fault::TruncatedRaw); i >= 0) {
                m_qor7Faults.removeAt(i);
                // One queued fault cuts one sample plus one byte from this frame only.
                frame.chop(Qor7FrameEncoder::kRawSampleLength + 1);
            }
            if (m_subscribed.contains(uuid::qor7Raw))
                notify(uuid::qor7Raw, frame);
        }
    }
    while (m_nextMetrics + kMetricsPeriodMs <= untilMs) {
        const double t = m_nextMetrics;
        m_nextMetrics += kMetricsPeriodMs;
        // Held metric slots are skipped for good and do not consume a sequence number.
        if (t < m_metricsHeldUntil)
            continue;
        const double scl = m_physiology.skinConductanceUs(t);
        const double phasic = m_physiology.phasicConductanceUs(t);
        // The phase sits near −4.2° with some noise; real and imaginary conductance are the
        // projections of the total conductance at that angle.
        const double phi = -4.2 + 0.3 * m_physiology.noise(30, t);
        const double rad = phi * 3.14159265358979 / 180.0;
        Qor7MetricsValues m;
        m.sclUs = float(scl - phasic);
        m.conductanceUs = float(scl);
        m.conductanceRealUs = float(scl * std::cos(rad));
        m.conductanceImagUs = float(scl * std::sin(rad));
        m.gInphase = m.conductanceRealUs;
        m.phiDeg = float(phi);
        m.gFastUs = float(phasic);
        m.lockinMag = float(scl * 12.5);
        m.lockinPhasic = float(phasic * 12.5);
        m.gamma2 = float(0.97 + 0.02 * m_physiology.noise(31, t));
        m.conductanceRatio = float(std::cos(rad));
        m.freqHz = 128.0f;
        m.quality = m_looseElectrode ? 12 : 96;
        for (int i = 0; i < 10; ++i)
            m.lockinChannels[std::size_t(i)] = float((i % 2 ? std::sin(rad) : std::cos(rad)) * scl * (1.0 + 0.1 * i));
        const std::uint64_t stampUs = std::uint64_t(std::max(0.0, t + m_clockJumpMs) * 1000.0);
        QByteArray frame;
        Qor7Fault fault{};
        // At most one queued fault is used per metrics frame, taken in the listed order.
        const bool faulty = [&] {
            for (Qor7Fault f : {Qor7Fault::ShortHeader, Qor7Fault::TruncatedMetrics, Qor7Fault::ShortMetricsPayload,
                                Qor7Fault::NonFiniteMetrics}) {
                if (const auto i = m_qor7Faults.indexOf(f); i >= 0) {
                    m_qor7Faults.removeAt(i);
                    fault = f;
                    return true;
                }
            }
            return false;
        }();
        if (faulty && fault == Qor7Fault::NonFiniteMetrics)
            m.sclUs = std::numeric_limits<float>::infinity();
        frame = Qor7FrameEncoder::metricsFrame(m_metricsSequence++, stampUs, m);
        if (faulty && fault == Qor7Fault::ShortHeader)
            frame = frame.left(Qor7FrameEncoder::kHeaderLength - 1);
        else if (faulty && fault == Qor7Fault::TruncatedMetrics)
            frame = frame.left(Qor7FrameEncoder::kHeaderLength + 60);
        else if (faulty && fault == Qor7Fault::ShortMetricsPayload)
            frame = Qor7FrameEncoder::header(Qor7FrameEncoder::kTypeMetrics, 91, m_metricsSequence - 1, stampUs, 1)
                + Qor7FrameEncoder::metricsPayload(m).left(91);
        if (m_subscribed.contains(uuid::qor7Metrics))
            notify(uuid::qor7Metrics, frame);
    }
}

void SimulatedRecorder::generateVitals(double untilMs)
{
    // Beats once their QRS is over.
    for (const auto &b : m_physiology.beatsBetween(m_lastBeatSent, untilMs - kBeatLatencyMs)) {
        m_lastBeatSent = b.timeMs;
        if (m_looseElectrode)
            continue;
        Qor7BeatValues v;
        v.valid = true;
        v.field2 = 1; // ECG source
        // Quality falls with the beat's amplitude deviation from 1.0: 1.0 gives 95, 1.5 gives 75,
        // clamped to 0–100.
        v.field3 = std::uint8_t(std::clamp(95.0 - 40.0 * std::abs(b.amplitude - 1.0), 0.0, 100.0));
        v.ibiMs = std::uint16_t(std::lround(b.rrMs));
        v.beatTimeMs = deviceMsAt(b.timeMs);
        v.sequence = ++m_beatSequence;
        notify(uuid::qor7Beat, Qor7FrameEncoder::beat(v));
    }
    while (m_nextVitals <= untilMs) {
        const double t = m_nextVitals;
        m_nextVitals += kVitalsPeriodMs;
        Qor7VitalsValues v;
        v.acquisitionRunning = true;
        v.ecgSource = 1;
        const auto last = m_physiology.lastBeatAtOrBefore(t - kBeatLatencyMs);
        // Three cases: a loose electrode reports detached; the first 4 s after the stream started
        // or no beat yet reports locking; otherwise a valid rate is reported.
        if (m_looseElectrode) {
            v.electrodeDetached = true;
            v.status = 4;
            v.ecgQualityPct = 5;
            v.fallbackReason = 2;
        } else if (t - m_vitalsSince < kVitalsLockMs || !last) {
            v.status = 5;
            v.lockState = 1;
            v.ecgQualityPct = 60;
        } else {
            v.hrValid = true;
            v.status = 1;
            v.rrMs = std::uint16_t(std::lround(last->rrMs));
            // The firmware reports its heart rate averaged over the last beats, so that it does not
            // follow each interval's swing with breathing.
            double rrSum = 0;
            int rrCount = 0;
            for (const auto &b : m_physiology.beatsBetween(last->timeMs - kVitalsRateSpanMs, last->timeMs)) {
                rrSum += b.rrMs;
                ++rrCount;
            }
            // Example: beats with intervals 800, 850, 900 and 850 ms give a mean of 850 and 60000
            // / 850 ≈ 70.6, so 71 bpm; with no beat in the span the last interval alone is used.
            const double rr = rrCount > 0 ? rrSum / rrCount : last->rrMs;
            v.hrBpm = std::uint8_t(std::clamp(std::lround(60000.0 / rr), 0L, 255L));
            v.confidence = 92;
            v.lockState = 2;
            v.rejectRatioPct = 3;
            v.ecgQualityPct = 94;
        }
        QByteArray frame = Qor7FrameEncoder::vitals(v);
        if (const auto i = m_qor7Faults.indexOf(Qor7Fault::BadVitals); i >= 0) {
            m_qor7Faults.removeAt(i);
            // One queued fault changes the frame's first byte to 2, once.
            frame[0] = 2;
        }
        notify(uuid::qor7Vitals, frame);
    }
}

void SimulatedRecorder::housekeeping()
{
    // Runs once per second while powered on; battery, memory and auto-stop change only while
    // recording.
    if (m_recording) {
        m_batteryDrainAccu += m_batteryDrainPerMinute / 60.0;
        // A little slack so that rates like 2 per minute add up to whole steps.
        if (m_batteryDrainAccu >= 1.0 - 1e-9) {
            // Example: 2 per minute adds 1/30 per tick; after 30 ticks the float sum sits just
            // below 1.0, and the slack still makes it one step.
            const int steps = int(m_batteryDrainAccu + 1e-9);
            m_batteryDrainAccu -= steps;
            setBatteryRaw(std::uint8_t(std::max(0, int(m_batteryRaw) - steps)));
        }
        m_memoryUseAccu += m_memoryUsePerMinute / 60.0;
        if (m_memoryUseAccu >= 1.0 - 1e-9) {
            const int mb = int(m_memoryUseAccu + 1e-9);
            m_memoryUseAccu -= mb;
            setMemory(m_memoryFreeMb - mb, m_memorySizeMb);
        }
        // Auto-stop needs bit 0x02 of the running states and more than 0 minutes; a later stop
        // call after the card-full check is a no-op, since applyRecording ignores an unchanged
        // state.
        if ((m_runningStates & 0x02) && m_autoStopMinutes > 0
            && m_scheduler.monotonicSeconds() - m_recordingStartedMono >= m_autoStopMinutes * 60.0)
            applyRecording(false);
        if (m_memoryFreeMb <= 0)
            applyRecording(false); // card full
    }
    // Current time is offered every tick, recording or not; notify drops it unless it is connected
    // and subscribed.
    notify(uuid::currentTime, currentTimeValue());
}

} // namespace qv::ble::sim
