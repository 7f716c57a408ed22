#pragma once

#include "BleCentral.h"
#include "LegacyStreamEncoder.h"
#include "RecorderGattProfile.h"
#include "Scheduler.h"
#include "SyntheticPhysiology.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace qv::ble::sim {

class SimulatedRecorder;

// The radio link as the recorder sees it; the simulated central implements it.
class RecorderLink
{
public:
    virtual ~RecorderLink() = default;
    // A notification or indication of `characteristic` (sent only while it is subscribed).
    virtual void recorderNotify(SimulatedRecorder &recorder, const BleUuid &characteristic, const QByteArray &value) = 0;
    // The recorder ended the link (switched off, out of range, a scripted drop).
    virtual void recorderDroppedLink(SimulatedRecorder &recorder, const BleError &error) = 0;
};

struct RecorderConfig
{
    QString identifier; // the platform identifier (a UUID text)
    QString name;       // GAP name; empty when the device has none
    QString localName;  // advertised local name
    RecorderModel model = RecorderModel::Kalo;
    bool connectable = true;
    std::optional<QList<BleUuid>> advertisedServices; // none: the model's default
    int rssi = -58;
    double advertisingInterval = 0.2; // seconds
    bool hasSclHardware = true;       // the skin-conductance circuit is fitted
    QString manufacturer;             // empty: the model's default texts
    QString modelNumber;
    QString firmwareRevision;
    int attMtu = 185; // negotiated ATT MTU; notifications carry at most attMtu - 3 bytes
    // Properties of the command characteristic when a firmware declares them differently
    // (for example indicate instead of notify, or neither); 0 keeps the model's.
    unsigned commandProperties = 0;
    std::uint64_t seed = 1;
    double uptimeSeconds = 3600; // running time when the simulation starts (device ms clock)
    // The wearer switches a recorder that went off on again this long after (none: it stays off).
    std::optional<double> powerOnAfter;
    // The wearer started a recording with the recorder's own button: it records from the moment
    // it is switched on (also when the simulation starts).
    bool recordingAtPowerOn = false;
    // The lock-in settles slowly: METRICS frames start this long after the QOR7 stream does.
    double metricsStartDelay = 0;
    // The firmware reports its own heart rate and beats (VITALS and BEAT) beside the legacy
    // stream; without it the app finds the beats in the ECG itself.
    bool reportsVitals = true;
};

enum class ConnectOutcome { Succeed, Fail, NeverAnswer };

// What a cancel does to a connect that is still pending. A real link can come up while the
// cancel is on its way: the connect is then reported after the cancel was asked for.
enum class PendingCancel {
    Fails,           // the connect fails at once (the usual answer)
    TooLate,         // the connect completes at its time all the same; the link stays until cancelled again
    TooLateThenDrop, // the connect completes at its time and the cancel takes the link down at once: the
                     // disconnect report follows the connect report
};

// How the recorder answers "HW_SCL".
enum class HwSclReply { ByModel, Malformed, Silent };

// Faults of the legacy stream, each inserted once into the byte stream.
enum class LegacyFault {
    ShortHeader,  // a header whose length is below 5
    UnknownBlock, // a whole block with a letter the app does not know
    WrongLengthA, // an "A" block of 36 bytes
};

// Faults of the QOR7 stream, each applied to the next frame of its kind.
enum class Qor7Fault {
    ShortHeader,         // a METRICS notification of 19 bytes
    TruncatedMetrics,    // the header promises more payload than is sent
    ShortMetricsPayload, // a 91-byte METRICS payload
    NonFiniteMetrics,    // the skin-conductance level is +infinity
    TruncatedRaw,        // a RAW frame cut short
    BadVitals,           // a VITALS notification of version 2
};

// How legacy bytes are packed into notifications: full packets of the packet size only (the
// rest waits for more bytes), or everything pending at each tick, cut at the packet size.
enum class Packing { FullPackets, EachTick };

// One simulated recorder: its GATT values, its command interpreter, its run state and its
// streams. It runs on the app's scheduler, so tests drive it with the manual clock.
class SimulatedRecorder
{
public:
    // What the central asks of the link; scriptable per recorder.
    struct LinkScript
    {
        ConnectOutcome outcome = ConnectOutcome::Succeed;
        double connectDelay = 0.25;
        PendingCancel pendingCancel = PendingCancel::Fails;
        std::optional<double> dropAfter; // the link drops this long after each connection
        double serviceDiscoveryDelay = 0.08;
        double characteristicDiscoveryDelay = 0.04;
        double responseDelay = 0.03; // reads, writes, notify switches, RSSI
    };

    SimulatedRecorder(Scheduler &scheduler, RecorderConfig config);
    ~SimulatedRecorder();
    SimulatedRecorder(const SimulatedRecorder &) = delete;
    SimulatedRecorder &operator=(const SimulatedRecorder &) = delete;

    const RecorderConfig &config() const { return m_config; }
    QString identifier() const { return m_config.identifier; }
    RecorderModel model() const { return m_config.model; }
    const QList<SimServiceSpec> &profile() const { return m_profile; }
    bool hasCharacteristic(const BleUuid &characteristic) const;

    // --- advertising and presence
    QString name() const { return m_config.name; }
    void setName(const QString &name) { m_config.name = name; }
    void setLocalName(const QString &name) { m_config.localName = name; }
    void setConnectable(bool connectable) { m_config.connectable = connectable; }
    Advertisement advertisement() const;
    int rssi() const { return m_config.rssi; }
    void setRssi(int rssi) { m_config.rssi = rssi; }
    double advertisingInterval() const { return m_config.advertisingInterval; }
    bool isInRange() const { return m_inRange; }
    // Out of range: no advertisements, and a live link drops (supervision time-out).
    void setInRange(bool inRange);
    bool isPoweredOn() const { return m_poweredOn; }
    // Switching off ends a recording and the link; switching on starts the running time anew.
    void powerOff();
    void powerOn();
    // Advertising: switched on, in range and not connected.
    bool isAdvertising() const { return m_poweredOn && m_inRange && !m_connected; }

    LinkScript &linkScript() { return m_link; }
    const LinkScript &linkScript() const { return m_link; }
    // Ends a live link now, as a supervision time-out does.
    void dropLink();

    // --- run state
    // Delay between a start or stop command and the changed running value; none: never.
    void setStartDelay(std::optional<double> seconds) { m_startDelay = seconds; }
    void setStopDelay(std::optional<double> seconds) { m_stopDelay = seconds; }
    bool isRecording() const { return m_recording; }
    // The device's own button: changes the run state at once.
    void setRecording(bool on);
    // The running value as one byte 0x01/0x00 (default) or as the text "1"/"0".
    void setRunningAsText(bool asText) { m_runningAsText = asText; }

    // --- values
    std::uint8_t batteryRaw() const { return m_batteryRaw; }
    void setBatteryRaw(std::uint8_t raw);
    void setBatteryPercent(int percent); // through the recorder's own scale
    void setBatteryDrainPerMinute(double rawPerMinute) { m_batteryDrainPerMinute = rawPerMinute; }
    int memoryFreeMb() const { return m_memoryFreeMb; }
    int memorySizeMb() const { return m_memorySizeMb; }
    void setMemory(int freeMb, int sizeMb);
    void setMemoryUsePerMinute(double mb) { m_memoryUsePerMinute = mb; }
    QByteArray memoryText() const;
    bool looseElectrode() const { return m_looseElectrode; }
    void setLooseElectrode(bool loose);
    void setTxPower(std::int8_t dbm) { m_txPower = dbm; }
    QString participantId() const { return m_participantId; }
    QString electrodeDistance() const { return m_electrodeDistance; }
    QString studyId() const { return m_studyId; }
    QString sessionNumber() const { return m_sessionNumber; }
    QString remark() const { return m_remark; }
    std::uint8_t respirationPhase() const { return m_respirationPhase; }
    std::uint8_t runningStates() const { return m_runningStates; }
    std::uint16_t autoStopMinutes() const { return m_autoStopMinutes; }
    std::uint32_t autoStopValue() const;
    bool isBlockSelected(char letter) const;
    QByteArray blockSelectionText() const;
    QString ledDim() const { return m_ledDim; }
    QString ledLow() const { return m_ledLow; }
    // The recorder's wall clock, and the Current Time value it gives (local time, 10 bytes).
    QDateTime clock() const;
    void setClockOffset(double seconds) { m_clockOffset = seconds; }
    QByteArray currentTimeValue() const;
    void setHwSclReply(HwSclReply reply, const QByteArray &malformedText = QByteArrayLiteral("HW_SCL=maybe"));
    // Replies end with a NUL, as the firmware's strings do (on by default).
    void setNulTerminatedReplies(bool on) { m_nulReplies = on; }
    QByteArray lastReply() const { return m_reply; }
    // Commands as received, framing removed; and the marker texts among them.
    const QStringList &commands() const { return m_commands; }
    const QStringList &markers() const { return m_markers; }

    // --- streams
    SyntheticPhysiology &physiology() { return m_physiology; }
    void setPacking(Packing packing, int packetSize = 0); // 0: the largest notification
    void setStreamInterval(double seconds);
    void injectLegacyFault(LegacyFault fault) { m_legacyFaults.append(fault); }
    void injectQor7Fault(Qor7Fault fault) { m_qor7Faults.append(fault); }
    // Scripted stalls: the recorder stays connected and recording, but sends no METRICS frames
    // (holdMetrics) or nothing of its streams (holdStreams) for `seconds` from now, or until
    // releaseHolds() when none is given. What falls in a stall is never sent.
    void holdMetrics(std::optional<double> seconds = std::nullopt);
    void holdStreams(std::optional<double> seconds = std::nullopt);
    void releaseHolds();
    bool metricsHeld() const { return uptimeMs() < m_metricsHeldUntil || streamsHeld(); }
    bool streamsHeld() const { return uptimeMs() < m_streamsHeldUntil; }
    // The device clock of the stream jumps back (a firmware clock fault).
    void jumpClockBack(std::uint32_t ms) { m_clockJumpMs -= double(ms); }
    // The stream's device time now, in ms.
    std::uint32_t deviceMs() const { return deviceMsAt(uptimeMs()); }
    std::uint64_t notificationCount() const { return m_notificationCount; }
    // Values too long for one notification on this link (QOR7 frames need a larger MTU).
    std::uint64_t oversizeDropped() const { return m_oversizeDropped; }
    bool isStreaming() const { return m_streamActive.any(); }

    // --- the central's side
    void attach(RecorderLink *link) { m_linkHost = link; }
    bool isConnected() const { return m_connected; }
    void linkUp();
    void linkDown(); // the central ended the link (cancel, adapter off)
    int maximumNotificationLength() const { return m_config.attMtu - 3; }
    QByteArray readValue(const BleUuid &characteristic) const;
    void writeValue(const BleUuid &characteristic, const QByteArray &value);
    void setSubscribed(const BleUuid &characteristic, bool on);
    bool isSubscribed(const BleUuid &characteristic) const { return m_subscribed.contains(characteristic); }

private:
    struct StreamFlags
    {
        bool legacy = false, qor7 = false, vitals = false;
        bool any() const { return legacy || qor7 || vitals; }
    };

    double uptimeMs() const;
    std::uint32_t deviceMsAt(double uptime) const;
    void later(double delaySeconds, Task task);
    void notify(const BleUuid &characteristic, const QByteArray &value);
    void handleCommand(const QByteArray &bytes);
    void handleCommandText(const QString &text);
    void reply(const QByteArray &text);
    void requestStart();
    void requestStop();
    void applyRecording(bool on);
    void addMarker(const QString &text);
    void updateStreaming();
    void streamTick();
    void housekeeping();
    void generateLegacy(double untilMs);
    void sendLegacyPackets(bool flushAll);
    void generateQor7(double untilMs);
    void generateVitals(double untilMs);
    void restartStreamClocks(double now);
    double holdDeadline(std::optional<double> seconds) const;
    QByteArray runningValue() const;

    Scheduler &m_scheduler;
    RecorderConfig m_config;
    QList<SimServiceSpec> m_profile;
    LinkScript m_link;
    RecorderLink *m_linkHost = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    bool m_inRange = true;
    bool m_poweredOn = true;
    bool m_connected = false;
    double m_powerOnMono = 0;
    double m_uptimeAtPowerOnMs = 0;
    QSet<BleUuid> m_subscribed;

    // run state
    bool m_recording = false;
    bool m_runningAsText = false;
    std::optional<double> m_startDelay = 0.6;
    std::optional<double> m_stopDelay = 0.4;
    WorkItem m_runChange;
    WorkItem m_powerOnLater;
    double m_recordingStartedMono = 0;

    // values
    std::uint8_t m_batteryRaw = 84; // 80 %
    double m_batteryDrainPerMinute = 0.05;
    double m_batteryDrainAccu = 0;
    int m_memoryFreeMb = 6120;
    int m_memorySizeMb = 7600;
    double m_memoryUsePerMinute = 1.2;
    double m_memoryUseAccu = 0;
    bool m_looseElectrode = false;
    std::int8_t m_txPower = 4;
    QString m_participantId, m_electrodeDistance, m_studyId, m_sessionNumber = QStringLiteral("1"), m_remark;
    std::uint8_t m_respirationPhase = 45;
    std::uint8_t m_runningStates = 0;
    std::uint16_t m_autoStopMinutes = 0;
    bool m_blockA = true, m_blockM = false, m_blockG = false, m_blockD = false;
    QString m_ledDim = QStringLiteral("40"), m_ledLow = QStringLiteral("10");
    double m_clockOffset = -97.0; // the recorder's clock has drifted until it is set
    HwSclReply m_hwSclReply = HwSclReply::ByModel;
    QByteArray m_malformedHwScl;
    bool m_nulReplies = true;
    QByteArray m_reply;
    QStringList m_commands;
    QStringList m_markers;

    // streams
    SyntheticPhysiology m_physiology;
    RepeatingTimer m_streamTimer;
    RepeatingTimer m_housekeeping;
    Packing m_packing = Packing::FullPackets;
    int m_packetSize = 0;
    StreamFlags m_streamActive;
    LegacyStreamEncoder m_legacy;
    double m_nextA = 0, m_nextM = 0, m_nextG = 0, m_nextD = 0, m_nextB = 0;
    double m_nextRaw = 0, m_nextMetrics = 0, m_nextVitals = 0, m_lastBeatSent = 0;
    double m_vitalsSince = 0;
    std::uint32_t m_rawSequence = 0, m_metricsSequence = 0;
    std::uint16_t m_beatSequence = 0;
    double m_clockJumpMs = 0;
    double m_metricsHeldUntil = 0; // uptime ms
    double m_streamsHeldUntil = 0;
    bool m_streamsWereHeld = false;
    QList<LegacyFault> m_legacyFaults;
    QList<Qor7Fault> m_qor7Faults;
    std::uint64_t m_notificationCount = 0;
    std::uint64_t m_oversizeDropped = 0;
};

} // namespace qv::ble::sim
