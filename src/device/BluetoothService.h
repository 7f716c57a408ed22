#pragma once

#include "BleCentral.h"
#include "BlockFramer.h"
#include "ChartDisplayClock.h"
#include "ChartRenderSnapshot.h"
#include "ChartSnapshotSource.h"
#include "Qor7Frames.h"
#include "DeviceTypes.h"
#include "Qor7Types.h"
#include "LegacyIngest.h"
#include "Records.h"
#include "Scheduler.h"
#include "SerialQueue.h"
#include "SignalStore.h"
#include "SignalTables.h"
#include "StreamAdapter.h"
#include "StreamDataLock.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

class AppState;
class KeepAwake;
class Notifier;
class Preferences;
class SystemSounds;
// Published by the render loop; null until the first snapshot and summary exist.
struct ChartRenderSnapshot;
struct EdaLiveSummary;

// The app's one device-service object: the Bluetooth LE central's delegate and the store of
// everything the screens show about the recorder. One class; its member functions live in
// BluetoothService*.cpp files by concern.
//
// Observed members are Q_PROPERTYs whose setters notify only on a change, except the lists, the
// signal tables, `qor7Vitals`, `chartSnapshot` and `edaLiveSummary`, which notify on every write.
// The observers of `recording`, `viewProcessedActive`, `livedata`, `respirationPhase` and
// `plotSelection` run on every write, also of an unchanged value. Plain members are public
// fields and tell nobody. Everything runs on the main thread except what the stream ingest does
// under the stream-data lock.
class BluetoothService : public QObject, public ble::BleCentralDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates the one device service")

    // Central manager, discovery and connection
    Q_PROPERTY(QString peripheralStatus READ peripheralStatusQml NOTIFY peripheralStatusChanged)
    Q_PROPERTY(int scanRecoveryCount READ scanRecoveryCount NOTIFY scanRecoveryCountChanged)
    Q_PROPERTY(int scanEmptyTimeoutCount READ scanEmptyTimeoutCount NOTIFY scanEmptyTimeoutCountChanged)
    Q_PROPERTY(QVariant lastScanRecoveryReason READ lastScanRecoveryReasonQml NOTIFY lastScanRecoveryReasonChanged)
    Q_PROPERTY(QVariant discoveryStatusMessage READ discoveryStatusMessageQml NOTIFY discoveryStatusMessageChanged)
    Q_PROPERTY(QVariant selectedDeviceName READ selectedDeviceNameQml WRITE setSelectedDeviceNameQml NOTIFY selectedDeviceNameChanged)
    Q_PROPERTY(QVariant selectedDeviceIdentifier READ selectedDeviceIdentifierQml WRITE setSelectedDeviceIdentifierQml NOTIFY selectedDeviceIdentifierChanged)
    Q_PROPERTY(QVariant prevSelectedDeviceName READ prevSelectedDeviceNameQml NOTIFY prevSelectedDeviceNameChanged)
    Q_PROPERTY(QVariantList PeripheralsNames READ PeripheralsNamesQml NOTIFY PeripheralsNamesChanged)
    Q_PROPERTY(bool showAllDiscoveredDevices READ showAllDiscoveredDevices WRITE setShowAllDiscoveredDevices NOTIFY showAllDiscoveredDevicesChanged)

    // GATT references
    Q_PROPERTY(bool hasLooseElectrodeDetectionChar READ hasLooseElectrodeDetectionChar NOTIFY LooseElectrodeDetectionCharChanged)

    // Device identity and capabilities
    Q_PROPERTY(bool sclRecieved READ sclRecieved NOTIFY sclRecievedChanged)
    Q_PROPERTY(QString deviceProfile READ deviceProfileQml NOTIFY deviceProfileChanged)
    Q_PROPERTY(QString deviceTransport READ deviceTransportQml NOTIFY deviceTransportChanged)
    Q_PROPERTY(bool hardwareSclRemembered READ hardwareSclRemembered WRITE setHardwareSclRemembered NOTIFY selectedDeviceIdentifierChanged)
    Q_PROPERTY(bool hasSCL READ hasSCL NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool hasVSource READ hasVSource NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool supportsStudyInfo READ supportsStudyInfo NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool supportsLooseElectrode READ supportsLooseElectrode NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool supportsRespPhaseWrite READ supportsRespPhaseWrite NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool supportsRunningStates READ supportsRunningStates NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool supportsLegacyBlockStreaming READ supportsLegacyBlockStreaming NOTIFY deviceCapabilitiesChanged)
    Q_PROPERTY(bool supportsQor7Streaming READ supportsQor7Streaming NOTIFY deviceCapabilitiesChanged)

    // Device information and status values
    Q_PROPERTY(QDateTime deviceTime READ deviceTime NOTIFY deviceTimeChanged)
    Q_PROPERTY(bool deviceTimeInSync READ deviceTimeInSync NOTIFY deviceTimeInSyncChanged)
    Q_PROPERTY(QString manufactureName READ manufactureName NOTIFY manufactureNameChanged)
    Q_PROPERTY(QString firmwareRevision READ firmwareRevision NOTIFY firmwareRevisionChanged)
    Q_PROPERTY(bool navigateToVersionLog READ navigateToVersionLog WRITE setNavigateToVersionLog NOTIFY navigateToVersionLogChanged)
    Q_PROPERTY(QString ModelName READ ModelName NOTIFY ModelNameChanged)
    Q_PROPERTY(int BatteryPercentValue READ BatteryPercentValue NOTIFY BatteryPercentValueChanged)
    Q_PROPERTY(double rssi READ rssi NOTIFY rssiChanged)
    Q_PROPERTY(bool LooseElectrodeDetection READ LooseElectrodeDetection NOTIFY LooseElectrodeDetectionChanged)
    Q_PROPERTY(bool showLooseElectrodeDetection READ showLooseElectrodeDetection WRITE setShowLooseElectrodeDetection NOTIFY showLooseElectrodeDetectionChanged)
    Q_PROPERTY(int respirationPhase READ respirationPhaseQml WRITE setRespirationPhaseQml NOTIFY respirationPhaseChanged)
    Q_PROPERTY(double heartRate READ heartRateQml NOTIFY heartRateChanged)
    Q_PROPERTY(int heartRateBodySensorLocation READ heartRateBodySensorLocationQml NOTIFY heartRateBodySensorLocationChanged)
    Q_PROPERTY(QVariant MemoryAvailableOnCard READ MemoryAvailableOnCardQml NOTIFY MemoryAvailableOnCardChanged)
    Q_PROPERTY(QVariant diskFree READ diskFreeQml NOTIFY diskFreeChanged)
    Q_PROPERTY(QVariant diskSize READ diskSizeQml NOTIFY diskSizeChanged)
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY autoStartChanged)
    Q_PROPERTY(bool autoStop READ autoStop WRITE setAutoStop NOTIFY autoStopChanged)
    Q_PROPERTY(QVariant autoStopTime READ autoStopTimeQml NOTIFY autoStopTimeChanged)
    Q_PROPERTY(QVariant stopTimeLeft READ stopTimeLeftQml NOTIFY stopTimeLeftChanged)
    Q_PROPERTY(QVariant ledDim READ ledDimQml NOTIFY ledDimChanged)
    Q_PROPERTY(QVariant ledPercent READ ledPercentQml NOTIFY ledPercentChanged)
    Q_PROPERTY(QVariant commandResult READ commandResultQml NOTIFY commandResultChanged)
    Q_PROPERTY(QVariantMap qor7Vitals READ qor7VitalsQml NOTIFY qor7VitalsChanged)

    // Recording fields and control
    Q_PROPERTY(QVariant PP_ID READ PP_IDQml WRITE setPP_IDQml NOTIFY PP_IDChanged)
    Q_PROPERTY(QVariant ElectrodeDistance READ ElectrodeDistanceQml WRITE setElectrodeDistanceQml NOTIFY ElectrodeDistanceChanged)
    Q_PROPERTY(QVariant Study_ID READ Study_IDQml WRITE setStudy_IDQml NOTIFY Study_IDChanged)
    Q_PROPERTY(QVariant SessionNr READ SessionNrQml WRITE setSessionNrQml NOTIFY SessionNrChanged)
    Q_PROPERTY(QVariant remark READ remarkQml WRITE setRemarkQml NOTIFY remarkChanged)
    Q_PROPERTY(QVariant lastPP_ID READ lastPP_IDQml NOTIFY lastPP_IDChanged)
    Q_PROPERTY(QVariant lastElectrodeDistance READ lastElectrodeDistanceQml NOTIFY lastElectrodeDistanceChanged)
    Q_PROPERTY(QVariant lastStudy_ID READ lastStudy_IDQml NOTIFY lastStudy_IDChanged)
    Q_PROPERTY(bool isStartingRecording READ isStartingRecording NOTIFY isStartingRecordingChanged)
    Q_PROPERTY(bool isStoppingRecording READ isStoppingRecording NOTIFY isStoppingRecordingChanged)
    Q_PROPERTY(int recordingStartToken READ recordingStartToken NOTIFY recordingStartTokenChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

    // Live data, block requests, screen flags and signal tables
    Q_PROPERTY(bool MarkerViewActive READ MarkerViewActive WRITE setMarkerViewActive NOTIFY MarkerViewActiveChanged)
    Q_PROPERTY(bool RunningViewActive READ RunningViewActive WRITE setRunningViewActive NOTIFY RunningViewActiveChanged)
    Q_PROPERTY(bool TimerViewActive READ TimerViewActive WRITE setTimerViewActive NOTIFY TimerViewActiveChanged)
    Q_PROPERTY(bool livedata READ livedata WRITE setLivedata NOTIFY livedataChanged)
    Q_PROPERTY(QVariant isASent READ isASentQml NOTIFY isASentChanged)
    Q_PROPERTY(QVariant isMSent READ isMSentQml NOTIFY isMSentChanged)
    Q_PROPERTY(QVariant isGSent READ isGSentQml NOTIFY isGSentChanged)
    Q_PROPERTY(QVariant isDSent READ isDSentQml NOTIFY isDSentChanged)
    Q_PROPERTY(bool dontTriggerobserver READ dontTriggerobserver WRITE setDontTriggerobserver NOTIFY dontTriggerobserverChanged)
    Q_PROPERTY(bool viewProcessedActive READ viewProcessedActive WRITE setViewProcessedActive NOTIFY viewProcessedActiveChanged)
    Q_PROPERTY(bool bleFullSpeedMode READ bleFullSpeedMode WRITE setBleFullSpeedMode NOTIFY bleFullSpeedModeChanged)
    // The two signal tables for the selectors: roles key, visible, color, group, name, unit.
    Q_PROPERTY(QAbstractListModel *plotSelectionModel READ plotSelectionModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *plotSelectionSlowModel READ plotSelectionSlowModel CONSTANT)

    // Telemetry
    Q_PROPERTY(double decodedSampleRateHz READ decodedSampleRateHz NOTIFY decodedSampleRateHzChanged)
    Q_PROPERTY(double metricsFrameRateHz READ metricsFrameRateHz NOTIFY metricsFrameRateHzChanged)
    Q_PROPERTY(double renderFPS READ renderFPS NOTIFY renderFPSChanged)
    Q_PROPERTY(double ingestQueueLagMs READ ingestQueueLagMs NOTIFY ingestQueueLagMsChanged)
    Q_PROPERTY(double droppedRenderFrames READ droppedRenderFramesQml NOTIFY droppedRenderFramesChanged)
    Q_PROPERTY(double snapshotBuildMsEMA READ snapshotBuildMsEMA NOTIFY snapshotBuildMsEMAChanged)
    Q_PROPERTY(int snapshotTotalPointCount READ snapshotTotalPointCount NOTIFY snapshotTotalPointCountChanged)
    Q_PROPERTY(double snapshotDropRate READ snapshotDropRate NOTIFY snapshotDropRateChanged)
    Q_PROPERTY(double malformedQor7MetricsCount READ malformedQor7MetricsCountQml NOTIFY malformedQor7MetricsCountChanged)
    Q_PROPERTY(QVariant lastValidQor7MetricsDate READ lastValidQor7MetricsDateQml NOTIFY lastValidQor7MetricsDateChanged)

public:
    BluetoothService(Scheduler &scheduler, ble::BleCentral &central, Preferences &preferences, KeepAwake &keepAwake,
                     SystemSounds &sounds, Notifier &notifier, AppState &appState,
                     SerialQueue::Mode queueMode = SerialQueue::Mode::Thread, QObject *parent = nullptr);
    ~BluetoothService() override;

    // Fixed names: the restoration identifier and the two queue labels.
    static QString centralRestorationIdentifier() { return QStringLiteral("org.qorview.qor.central"); }
    static QString parserQueueLabel() { return QStringLiteral("org.qorview.qor.ble.parser"); }
    static QString snapshotQueueLabel() { return QStringLiteral("org.qorview.qor.chart.snapshot"); }
    // The KeepAwake holder of live data.
    static QString liveDataAwakeHolder() { return QStringLiteral("liveData"); }
    // The render tick. Every tick while data flows draws a live frame (the display time moves on),
    // so this is the live screens' frame rate: an even 21 a second, which a software-rendered
    // raw screen draws within a fifth of a core (30 would take half as much again); snapshots
    // are built at most once a tick, so never more than 30 a second.
    static constexpr double renderTickSeconds = 1.0 / 21.0;

    Scheduler &scheduler() const { return m_scheduler; }
    Preferences &preferences() const { return m_preferences; }
    Notifier &notifier() const { return m_notifier; }
    SystemSounds &sounds() const { return m_sounds; }

    // ---- Central manager, discovery and connection --------------------------------------------
    ble::BleCentral *centralManager() const { return m_centralManager; }
    void setCentralManager(ble::BleCentral *value); // compared by identity
    const std::vector<PeripheralsNamesEntry> &PeripheralsNames() const { return m_PeripheralsNames; }
    void setPeripheralsNames(std::vector<PeripheralsNamesEntry> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editPeripheralsNames(Edit &&edit);
    ConnectionStatus peripheralStatus() const { return m_peripheralStatus; }
    void setPeripheralStatus(ConnectionStatus value);
    QString peripheralStatusQml() const;
    int scanRecoveryCount() const { return m_scanRecoveryCount; }
    void setScanRecoveryCount(int value);
    int scanEmptyTimeoutCount() const { return m_scanEmptyTimeoutCount; }
    void setScanEmptyTimeoutCount(int value);
    const std::optional<QString> &lastScanRecoveryReason() const { return m_lastScanRecoveryReason; }
    void setLastScanRecoveryReason(const std::optional<QString> &value);
    QVariant lastScanRecoveryReasonQml() const;
    const std::optional<QString> &discoveryStatusMessage() const { return m_discoveryStatusMessage; }
    void setDiscoveryStatusMessage(const std::optional<QString> &value);
    QVariant discoveryStatusMessageQml() const;
    const std::optional<QString> &selectedDeviceName() const { return m_selectedDeviceName; }
    void setSelectedDeviceName(const std::optional<QString> &value);
    QVariant selectedDeviceNameQml() const;
    void setSelectedDeviceNameQml(const QVariant &value);
    const std::optional<QString> &selectedDeviceIdentifier() const { return m_selectedDeviceIdentifier; }
    void setSelectedDeviceIdentifier(const std::optional<QString> &value);
    QVariant selectedDeviceIdentifierQml() const;
    void setSelectedDeviceIdentifierQml(const QVariant &value);
    const std::optional<QString> &prevSelectedDeviceName() const { return m_prevSelectedDeviceName; }
    void setPrevSelectedDeviceName(const std::optional<QString> &value);
    QVariant prevSelectedDeviceNameQml() const;
    QVariantList PeripheralsNamesQml() const;
    // Stored preference "showAllDiscoveredDevices"; notifies whoever writes it.
    bool showAllDiscoveredDevices() const;
    void setShowAllDiscoveredDevices(bool value);

    ble::PeripheralPtr connectedToPeripheral;
    WorkItem reconnectWorkItem;
    WorkItem idleDisconnectWorkItem;
    WorkItem scanRecoveryWorkItem;
    WorkItem connectionTimeoutWorkItem;
    // The recorder whose pending connect the time-out cancelled, until the next connect: a
    // connect report for it that comes after all (the link came up while the cancel was on its
    // way) is closed at once and never shown as a connection.
    std::optional<QString> connectTimedOutIdentifier;
    std::optional<DiscoveryScanMode> activeDiscoveryScanMode; // none while no scan runs
    std::uint64_t scanCycleID = 0;
    std::optional<QDateTime> scanStartedAt;
    bool scanRecoveryAttempted = false;
    QDateTime scanRecoveryCooldownUntil;
    static constexpr double scanRecoveryTimeoutSeconds = 8.0;
    static constexpr double scanRecoveryCooldownSeconds = 20.0;
    int reconnectAttempt = 0;
    bool isManualDisconnect = false;
    std::optional<QString> lastAutoConnectIdentifier;
    QDateTime lastAutoConnectAt;

    // ---- GATT references -----------------------------------------------------------------------
    ble::CharacteristicPtr batterySensorChar;
    ble::CharacteristicPtr modelNumberStringChar;
    ble::CharacteristicPtr manufactureNameStringChar;
    ble::CharacteristicPtr firmwareRevisionStringChar;
    ble::CharacteristicPtr bodySensorLocationChar;
    ble::CharacteristicPtr heartRateMeasurmentChar;
    ble::PeripheralPtr BatteryPeripheral;
    ble::PeripheralPtr TimePeripheral;
    ble::PeripheralPtr QOR_ReadPeripheral;
    ble::PeripheralPtr SignalPeripheral;
    ble::CharacteristicPtr MemoryAvailableOnCardChar;
    ble::CharacteristicPtr RunningChar;
    ble::CharacteristicPtr PP_IDChar;
    ble::CharacteristicPtr ElectrodeDistanceChar;
    ble::CharacteristicPtr StudyIDChar;
    ble::CharacteristicPtr SessionNrChar;
    ble::CharacteristicPtr remarkChar;
    // Observed: compared by identity.
    const ble::CharacteristicPtr &LooseElectrodeDetectionChar() const { return m_LooseElectrodeDetectionChar; }
    void setLooseElectrodeDetectionChar(const ble::CharacteristicPtr &value);
    bool hasLooseElectrodeDetectionChar() const { return m_LooseElectrodeDetectionChar != nullptr; }
    ble::CharacteristicPtr DataChar;
    ble::CharacteristicPtr PP_Phase;
    ble::CharacteristicPtr currentTimeChar;
    ble::CharacteristicPtr signalChar;
    ble::CharacteristicPtr qor7RawChar;
    ble::CharacteristicPtr qor7MetricsChar;
    ble::CharacteristicPtr qor7ControlChar;
    ble::CharacteristicPtr qor7VitalsChar;
    ble::CharacteristicPtr qor7BeatChar;
    ble::PeripheralPtr QOR_WritePeripheral;
    ble::CharacteristicPtr sendCommandChar;
    ble::CharacteristicPtr sendBlockChar;
    ble::CharacteristicPtr runningStatesChar;
    ble::CharacteristicPtr autostopChar;
    ble::PeripheralPtr DevInfoPeripheral;
    QSet<ble::BleUuid> discoveredServiceUUIDs;
    QSet<ble::BleUuid> discoveredCharacteristicUUIDs;

    // ---- Device identity and capabilities ------------------------------------------------------
    bool didProbeHwSclThisConnection = false;
    bool sclRecieved() const { return m_sclRecieved; }
    void setSclRecieved(bool value);
    DeviceProfile deviceProfile() const { return m_deviceProfile; }
    void setDeviceProfile(DeviceProfile value);
    QString deviceProfileQml() const;
    DeviceTransport deviceTransport() const { return m_deviceTransport; }
    void setDeviceTransport(DeviceTransport value);
    QString deviceTransportQml() const;
    const DeviceCapabilities &deviceCapabilities() const { return m_deviceCapabilities; }
    void setDeviceCapabilities(const DeviceCapabilities &value);
    bool hasSCL() const { return m_deviceCapabilities.hasSCL; }
    bool hasVSource() const { return m_deviceCapabilities.hasVSource; }
    bool supportsStudyInfo() const { return m_deviceCapabilities.supportsStudyInfo; }
    bool supportsLooseElectrode() const { return m_deviceCapabilities.supportsLooseElectrode; }
    bool supportsRespPhaseWrite() const { return m_deviceCapabilities.supportsRespPhaseWrite; }
    bool supportsRunningStates() const { return m_deviceCapabilities.supportsRunningStates; }
    bool supportsLegacyBlockStreaming() const { return m_deviceCapabilities.supportsLegacyBlockStreaming; }
    bool supportsQor7Streaming() const { return m_deviceCapabilities.supportsQor7Streaming; }
    // Whether the selected device reported skin-conductance hardware on an earlier connection,
    // kept under "hwScl_" + identifier. Only true is ever stored; without an identifier it reads
    // false and ignores writes.
    bool hardwareSclRemembered() const;
    void setHardwareSclRemembered(bool value);

    // ---- Device information and status values --------------------------------------------------
    std::uint16_t lastBeatSequence = 0;
    const std::optional<QOR7Vitals> &qor7Vitals() const { return m_qor7Vitals; }
    void setQor7Vitals(std::optional<QOR7Vitals> value);
    const QDateTime &deviceTime() const { return m_deviceTime; }
    void setDeviceTime(const QDateTime &value);
    bool deviceTimeInSync() const { return m_deviceTimeInSync; }
    void setDeviceTimeInSync(bool value);
    const QString &manufactureName() const { return m_manufactureName; }
    void setManufactureName(const QString &value);
    const QString &firmwareRevision() const { return m_firmwareRevision; }
    void setFirmwareRevision(const QString &value);
    bool navigateToVersionLog() const { return m_navigateToVersionLog; }
    void setNavigateToVersionLog(bool value);
    const QString &ModelName() const { return m_ModelName; }
    void setModelName(const QString &value);
    int BatteryPercentValue() const { return m_BatteryPercentValue; }
    void setBatteryPercentValue(int value);
    double rssi() const { return m_rssi; }
    void setRssi(double value);
    bool LooseElectrodeDetection() const { return m_LooseElectrodeDetection; }
    void setLooseElectrodeDetection(bool value);
    bool showLooseElectrodeDetection() const { return m_showLooseElectrodeDetection; }
    void setShowLooseElectrodeDetection(bool value);
    std::uint8_t respirationPhase() const { return m_respirationPhase; }
    void setRespirationPhase(std::uint8_t value);
    int respirationPhaseQml() const;
    void setRespirationPhaseQml(int value);
    float heartRate() const { return m_heartRate; }
    void setHeartRate(float value);
    double heartRateQml() const;
    std::uint8_t heartRateBodySensorLocation() const { return m_heartRateBodySensorLocation; }
    void setHeartRateBodySensorLocation(std::uint8_t value);
    int heartRateBodySensorLocationQml() const;
    const std::optional<QString> &MemoryAvailableOnCard() const { return m_MemoryAvailableOnCard; }
    void setMemoryAvailableOnCard(const std::optional<QString> &value);
    QVariant MemoryAvailableOnCardQml() const;
    std::optional<int> diskFree() const { return m_diskFree; }
    void setDiskFree(std::optional<int> value);
    QVariant diskFreeQml() const;
    std::optional<int> diskSize() const { return m_diskSize; }
    void setDiskSize(std::optional<int> value);
    QVariant diskSizeQml() const;
    bool autoStart() const { return m_autoStart; }
    void setAutoStart(bool value);
    bool autoStop() const { return m_autoStop; }
    void setAutoStop(bool value);
    std::optional<std::uint16_t> autoStopTime() const { return m_autoStopTime; }
    void setAutoStopTime(std::optional<std::uint16_t> value);
    QVariant autoStopTimeQml() const;
    std::optional<std::uint16_t> stopTimeLeft() const { return m_stopTimeLeft; }
    void setStopTimeLeft(std::optional<std::uint16_t> value);
    QVariant stopTimeLeftQml() const;
    const std::optional<QString> &ledDim() const { return m_ledDim; }
    void setLedDim(const std::optional<QString> &value);
    QVariant ledDimQml() const;
    const std::optional<QString> &ledPercent() const { return m_ledPercent; }
    void setLedPercent(const std::optional<QString> &value);
    QVariant ledPercentQml() const;
    const std::optional<QString> &commandResult() const { return m_commandResult; }
    void setCommandResult(const std::optional<QString> &value);
    QVariant commandResultQml() const;
    QVariantMap qor7VitalsQml() const;

    // ---- Recording fields and control ----------------------------------------------------------
    int recordInfoRetryCount = 0;
    int deviceInfoRetryCount = 0;
    WorkItem recordInfoRetryWorkItem;
    WorkItem deviceInfoRetryWorkItem;
    std::uint64_t metadataFetchGeneration = 0;
    WorkItem startConfirmationWorkItem;
    WorkItem stopConfirmationWorkItem;
    const std::optional<QString> &PP_ID() const { return m_PP_ID; }
    void setPP_ID(const std::optional<QString> &value);
    QVariant PP_IDQml() const;
    void setPP_IDQml(const QVariant &value);
    const std::optional<QString> &ElectrodeDistance() const { return m_ElectrodeDistance; }
    void setElectrodeDistance(const std::optional<QString> &value);
    QVariant ElectrodeDistanceQml() const;
    void setElectrodeDistanceQml(const QVariant &value);
    const std::optional<QString> &Study_ID() const { return m_Study_ID; }
    void setStudy_ID(const std::optional<QString> &value);
    QVariant Study_IDQml() const;
    void setStudy_IDQml(const QVariant &value);
    const std::optional<QString> &SessionNr() const { return m_SessionNr; }
    void setSessionNr(const std::optional<QString> &value);
    QVariant SessionNrQml() const;
    void setSessionNrQml(const QVariant &value);
    const std::optional<QString> &remark() const { return m_remark; }
    void setRemark(const std::optional<QString> &value);
    QVariant remarkQml() const;
    void setRemarkQml(const QVariant &value);
    const std::optional<QString> &lastPP_ID() const { return m_lastPP_ID; }
    void setLastPP_ID(const std::optional<QString> &value);
    QVariant lastPP_IDQml() const;
    const std::optional<QString> &lastElectrodeDistance() const { return m_lastElectrodeDistance; }
    void setLastElectrodeDistance(const std::optional<QString> &value);
    QVariant lastElectrodeDistanceQml() const;
    const std::optional<QString> &lastStudy_ID() const { return m_lastStudy_ID; }
    void setLastStudy_ID(const std::optional<QString> &value);
    QVariant lastStudy_IDQml() const;
    bool isStartingRecording() const { return m_isStartingRecording; }
    void setIsStartingRecording(bool value);
    bool isStoppingRecording() const { return m_isStoppingRecording; }
    void setIsStoppingRecording(bool value);
    int recordingStartToken() const { return m_recordingStartToken; }
    void setRecordingStartToken(int value);
    bool recording() const { return m_recording; }
    void setRecording(bool value);

    // ---- Device alarms -------------------------------------------------------------------------
    QDateTime lastLowBatteryNotificationDate;
    QDateTime lastLowStorageNotificationDate;
    static constexpr double lowLevelNotificationCooldown = 300.0; // seconds

    // ---- Live data, block requests, screen flags and signal tables -----------------------------
    // Stored preference "bleFullSpeedMode" (default true): decode on the parser queue.
    bool bleFullSpeedMode() const;
    void setBleFullSpeedMode(bool value);
    bool dataStreamActive = false;
    bool MarkerViewActive() const { return m_MarkerViewActive; }
    void setMarkerViewActive(bool value);
    bool RunningViewActive() const { return m_RunningViewActive; }
    void setRunningViewActive(bool value);
    bool TimerViewActive() const { return m_TimerViewActive; }
    void setTimerViewActive(bool value);
    bool livedata() const { return m_livedata; }
    void setLivedata(bool value);
    std::optional<bool> isASent() const { return m_isASent; }
    void setIsASent(std::optional<bool> value);
    QVariant isASentQml() const;
    std::optional<bool> isMSent() const { return m_isMSent; }
    void setIsMSent(std::optional<bool> value);
    QVariant isMSentQml() const;
    std::optional<bool> isGSent() const { return m_isGSent; }
    void setIsGSent(std::optional<bool> value);
    QVariant isGSentQml() const;
    std::optional<bool> isDSent() const { return m_isDSent; }
    void setIsDSent(std::optional<bool> value);
    QVariant isDSentQml() const;
    bool dontTriggerobserver() const { return m_dontTriggerobserver; }
    void setDontTriggerobserver(bool value);
    const SignalTable &plotSelectionSlow() const { return m_plotSelectionSlow; }
    void setPlotSelectionSlow(SignalTable value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editPlotSelectionSlow(Edit &&edit);
    const SignalTable &plotSelection() const { return m_plotSelection; }
    void setPlotSelection(SignalTable value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editPlotSelection(Edit &&edit);
    bool viewProcessedActive() const { return m_viewProcessedActive; }
    void setViewProcessedActive(bool value);
    // One row's `visible` flag, edited in place (notifies; the fast table runs its observer).
    void setSignalVisible(bool fastTable, const QString &key, bool visible);
    QAbstractListModel *plotSelectionModel() const;
    QAbstractListModel *plotSelectionSlowModel() const;

    // ---- Signal store and parser state (guarded by the stream-data lock) ------------------------
    std::deque<A_block> totalAdata;
    std::deque<M_block> totalMdata;
    std::deque<G_block> totalGdata;
    std::deque<D_block> totalDdata;
    std::deque<B_block> totalBdata;
    std::deque<C_block> totalCdata;
    std::deque<I_block> totalIdata;
    QHash<QString, int> phaseCounters;
    QHash<QString, I_block> activePhaseOpeners;
    // The counted phase texts, least recently counted first (bounds the two tables above).
    QStringList phaseTextOrder;
    std::deque<SlowDataBlock> totalRespdata;
    std::deque<SlowDataBlock> totalSCLdata;
    std::deque<Qor7MetricsPoint> totalQor7Metrics;
    std::uint32_t lastBufferTrimTime = 0;
    const std::deque<A_block> &graphDataA() const { return m_graphDataA; }
    void setGraphDataA(std::deque<A_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataA(Edit &&edit);
    const std::deque<M_block> &graphDataM() const { return m_graphDataM; }
    void setGraphDataM(std::deque<M_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataM(Edit &&edit);
    const std::deque<G_block> &graphDataG() const { return m_graphDataG; }
    void setGraphDataG(std::deque<G_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataG(Edit &&edit);
    const std::deque<D_block> &graphDataD() const { return m_graphDataD; }
    void setGraphDataD(std::deque<D_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataD(Edit &&edit);
    const std::deque<B_block> &graphDataB() const { return m_graphDataB; }
    void setGraphDataB(std::deque<B_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataB(Edit &&edit);
    const std::deque<I_block> &graphDataIFast() const { return m_graphDataIFast; }
    void setGraphDataIFast(std::deque<I_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataIFast(Edit &&edit);
    const std::deque<I_block> &graphDataISlow() const { return m_graphDataISlow; }
    void setGraphDataISlow(std::deque<I_block> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataISlow(Edit &&edit);
    const std::deque<SlowDataBlock> &graphDataResp() const { return m_graphDataResp; }
    void setGraphDataResp(std::deque<SlowDataBlock> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataResp(Edit &&edit);
    const std::deque<SlowDataBlock> &grapDataSCL() const { return m_grapDataSCL; }
    void setGrapDataSCL(std::deque<SlowDataBlock> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGrapDataSCL(Edit &&edit);
    const std::deque<Qor7MetricsPoint> &graphDataQor7Metrics() const { return m_graphDataQor7Metrics; }
    void setGraphDataQor7Metrics(std::deque<Qor7MetricsPoint> value);
    // Edits in place and notifies, like a write.
    template<typename Edit> void editGraphDataQor7Metrics(Edit &&edit);
    int parserNA = 0;
    std::int32_t parserPrevTimeA = 0;
    std::optional<QByteArray> parserLeftoverData;
    ParserState parserState;
    std::uint32_t lastGraphTrimTime = 0;
    // A record whose time leaps far ahead waits here until the next one shows whether the
    // recorder's clock jumped or the record was a stray (one gate per stream).
    store::LeapGate<LegacyStreamRecord> leapGateLegacy;
    store::LeapGate<Qor7MetricsPoint> leapGateQor7Metrics;
    // Strays dropped so far, and when (monotonic seconds) the last log line about them went out.
    std::uint64_t droppedTimeStrays = 0;
    std::optional<double> lastStrayLogSeconds;
    std::uint64_t lastFastChangeCount = 0;
    std::uint64_t lastSlowChangeCount = 0;

    // ---- Stream plumbing, rendering and telemetry ----------------------------------------------
    std::uint64_t streamNotificationCount = 0;
    std::uint64_t streamLegacyPacketCount = 0;
    std::uint64_t streamRawPacketCount = 0;
    std::uint64_t streamMetricsPacketCount = 0;
    std::uint64_t streamBytesReceived = 0;
    SerialQueue parserQueue;
    SerialQueue snapshotQueue;
    std::recursive_mutex &streamDataLock;
    std::unique_ptr<RepeatingTimer> renderTimer; // created suspended by startRenderTimer()
    bool renderTimerSuspended = false;
    std::atomic<bool> appIsActive{true}; // read by the ingest gate on the parser queue
    bool snapshotBuildInFlight = false;
    std::uint64_t streamDataVersion = 0;
    std::uint64_t lastSnapshotDataVersion = 0;
    std::uint64_t streamProcessingGeneration = 0;
    // Absolute times are the scheduler's monotonic seconds.
    double lastSnapshotPublishTime = 0;
    std::uint64_t renderFramesInWindow = 0;
    double lastRenderFPSUpdate = 0;
    double telemetryLastSampleTime = 0;
    std::uint64_t lastDecodedLegacySamples = 0;
    std::uint64_t lastDecodedRawSamples = 0;
    std::uint64_t lastDecodedMetricsFrames = 0;
    std::uint64_t decodedLegacySampleCount = 0;
    std::uint64_t decodedQor7RawSampleCount = 0;
    std::uint64_t decodedQor7MetricsFrameCount = 0;
    double ingestQueueLagEMAms = 0;
    LegacyQorAdapter legacyStreamAdapter;
    Qor7StreamAdapter qor7StreamAdapter;
    const std::shared_ptr<const ChartRenderSnapshot> &chartSnapshot() const { return m_chartSnapshot; }
    void setChartSnapshot(std::shared_ptr<const ChartRenderSnapshot> value);
    const std::shared_ptr<const EdaLiveSummary> &edaLiveSummary() const { return m_edaLiveSummary; }
    void setEdaLiveSummary(std::shared_ptr<const EdaLiveSummary> value);
    double decodedSampleRateHz() const { return m_decodedSampleRateHz; }
    void setDecodedSampleRateHz(double value);
    double metricsFrameRateHz() const { return m_metricsFrameRateHz; }
    void setMetricsFrameRateHz(double value);
    double renderFPS() const { return m_renderFPS; }
    void setRenderFPS(double value);
    double ingestQueueLagMs() const { return m_ingestQueueLagMs; }
    void setIngestQueueLagMs(double value);
    std::uint64_t droppedRenderFrames() const { return m_droppedRenderFrames; }
    void setDroppedRenderFrames(std::uint64_t value);
    double droppedRenderFramesQml() const;
    double snapshotBuildMsEMA() const { return m_snapshotBuildMsEMA; }
    void setSnapshotBuildMsEMA(double value);
    int snapshotTotalPointCount() const { return m_snapshotTotalPointCount; }
    void setSnapshotTotalPointCount(int value);
    double snapshotDropRate() const { return m_snapshotDropRate; }
    void setSnapshotDropRate(double value);
    std::uint64_t malformedQor7MetricsCount() const { return m_malformedQor7MetricsCount; }
    void setMalformedQor7MetricsCount(std::uint64_t value);
    double malformedQor7MetricsCountQml() const;
    const std::optional<QDateTime> &lastValidQor7MetricsDate() const { return m_lastValidQor7MetricsDate; }
    void setLastValidQor7MetricsDate(const std::optional<QDateTime> &value);
    QVariant lastValidQor7MetricsDateQml() const;

    // ---- Operations ------------------------------------------------------------------------------
    // Forgets what the previous connection taught before a new one is used (main thread).
    void resetSessionState();

    // Render loop (created suspended; ticks while live data is shown and the app is active).
    void startRenderTimer();
    void renderTick();
    void handleAppWillResignActive();
    void handleAppDidBecomeActive();

    // Gated byte writers; every device write goes through one of them, with response.
    CommandRouteResult writeCommandData(const QByteArray &bytes, const ble::PeripheralPtr &peripheral,
                                        const ble::CharacteristicPtr &characteristic);
    CommandRouteResult writeDataIfLegacyBlockStreamingSupported(const QByteArray &bytes, const ble::PeripheralPtr &peripheral,
                                                                const ble::CharacteristicPtr &characteristic);
    CommandRouteResult writeDataIfRespPhaseWriteSupported(const QByteArray &bytes, const ble::PeripheralPtr &peripheral,
                                                          const ble::CharacteristicPtr &characteristic);
    CommandRouteResult writeDataIfRunningStatesSupported(const QByteArray &bytes, const ble::PeripheralPtr &peripheral,
                                                         const ble::CharacteristicPtr &characteristic);

    // Block selection, live stream, store and alarms.
    void updateLegacyBlockRequests();
    void startDataStream();
    void stopDataStream();
    void clearStreamData();
    void evaluateDeviceAlarms(bool onlyWhileRecording);

    // ---- Central and peripheral callbacks (on the main thread) ----------------------------------
    void centralDidUpdateState(ble::ManagerState state) override;
    void centralWillRestoreState(const QList<ble::PeripheralPtr> &peripherals, const QList<ble::BleUuid> &scanServices) override;
    void centralDidDiscover(const ble::PeripheralPtr &peripheral, const ble::Advertisement &advertisement, int rssi) override;
    void centralDidConnect(const ble::PeripheralPtr &peripheral) override;
    void centralDidFailToConnect(const ble::PeripheralPtr &peripheral, const std::optional<ble::BleError> &error) override;
    void centralDidDisconnect(const ble::PeripheralPtr &peripheral, const std::optional<ble::BleError> &error) override;
    void peripheralDidDiscoverServices(const ble::PeripheralPtr &peripheral, const std::optional<ble::BleError> &error) override;
    void peripheralDidDiscoverCharacteristics(const ble::PeripheralPtr &peripheral, const ble::ServicePtr &service,
                                              const std::optional<ble::BleError> &error) override;
    void peripheralDidUpdateValue(const ble::PeripheralPtr &peripheral, const ble::CharacteristicPtr &characteristic,
                                  const QByteArray &value, const std::optional<ble::BleError> &error) override;
    void peripheralDidReadRssi(const ble::PeripheralPtr &peripheral, int rssi, const std::optional<ble::BleError> &error) override;

    // --- Characteristic values, device alarms, recording control and live stream control
    // (BluetoothServiceValues.cpp, BluetoothServiceAlarms.cpp, BluetoothServiceRecording.cpp,
    // BluetoothServiceStreamControl.cpp)

    // Every value the recorder delivers, notified or read. `value` is none when the platform
    // reported the update without one.
    void handleValueUpdate(const ble::PeripheralPtr &peripheral, const ble::CharacteristicPtr &characteristic,
                           const std::optional<QByteArray> &value);

    // Alarms: local notifications for a low battery, a full card and a loose electrode.
    static QString lowBatteryAlarmIdentifier() { return QStringLiteral("Low Battery Alarm"); }
    static QString lowStorageAlarmIdentifier() { return QStringLiteral("Low Storage Alarm"); }
    static QString electrodeAlarmIdentifier() { return QStringLiteral("Electrode Alarm"); }
    void postLowBatteryNotification(int percent);
    void postLowStorageNotification(int percent);
    void postLooseElectrodeNotification();
    void removePendingNotifications(const QStringList &identifiers);
    // Asks for permission to alert when it has not been given yet; the answer is not awaited.
    Q_INVOKABLE void requestNotificationAuthorization();
    void enableLooseElectrodeNotify(bool on);
    // Set by every recording start; an action of the "Loose Back Electrode" alert clears it.
    static inline bool looseElectrodeAlertArmed = true;
    // For QML: the "Loose Back Electrode" alert's action that stops it for this recording, and the
    // record-info panel's check of battery and card space.
    Q_INVOKABLE void disarmLooseElectrodeAlert() { looseElectrodeAlertArmed = false; }
    // The alert's "OK": reads the loose-electrode characteristic again when the device offers it;
    // the reading decides whether the alert comes back.
    Q_INVOKABLE void looseElectrodeRecheck();
    Q_INVOKABLE void evaluateDeviceAlarmsQml() { evaluateDeviceAlarms(false); }

    // Recording control.
    void syncDeviceTime();
    CommandRouteResult startRecording();
    CommandRouteResult stopRecording();
    // For QML: the same, answering with the outcome's case name ("sent", "missingPeripheral", ...).
    Q_INVOKABLE QString startRecordingQml() { return caseName(startRecording()); }
    Q_INVOKABLE QString stopRecordingQml() { return caseName(stopRecording()); }
    Q_INVOKABLE void fetchRecordMetadata();
    Q_INVOKABLE void writeAutoStartStop();
    CommandRouteResult readRunningStates();
    Q_INVOKABLE QString readRunningStatesQml() { return caseName(readRunningStates()); }
    void resetOnDeviceChange();
    // Withdraws a start command that has not gone out yet (disconnect, reset, change of device) and
    // ends the start it belonged to.
    void cancelPendingStartCommand();

    // Live stream control.
    bool characteristicsReadyForStream() const;
    // For QML (the live-data panel and the raw chart view).
    Q_INVOKABLE void startDataStreamQml() { startDataStream(); }
    Q_INVOKABLE void stopDataStreamQml() { stopDataStream(); }
    Q_INVOKABLE void setCurrentTimeNotify(bool on);

private:
    void applyBatteryAlarm();
    void applyStorageAlarm();
    // Steps shared by the two level alarms of the value handler: only while a recording runs or
    // starts, at most once per cooldown.
    void raiseLevelAlarm(QDateTime &lastDate, const QString &identifier, const std::function<void()> &post);
    void runStartCommandStep(std::uint64_t startId, const ble::PeripheralPtr &peripheral);
    void runStartConfirmation(int attempt);
    void runStopConfirmation(int attempt);
    void readRunningCharTwice();
    void postAlarm(const QString &identifier, const QString &title, const QString &body);
    WorkItem &lazyWorkItem(std::unique_ptr<WorkItem> &slot);
    std::unique_ptr<WorkItem> m_startCommandWorkItem;       // the "r" 2.5 s after a start
    std::unique_ptr<WorkItem> m_metadataAfterStopWorkItem;  // the field read-back 0.6 s after "s"
    std::unique_ptr<WorkItem> m_streamProbeWorkItem;        // "reset" + "HW_SCL" 0.5 s after a start
    std::unique_ptr<WorkItem> m_streamProbeReadBackWorkItem;
    std::unique_ptr<WorkItem> m_streamRestartWorkItem;      // the deferred start's 0.6 s retry
    std::unique_ptr<WorkItem> m_clockNotifyWorkItem;        // the clock notification switch
    std::uint64_t m_startSequence = 0; // which start a pending start command belongs to
    bool m_notificationAuthorizationAsked = false;

public:
    // ---- Discovery and connection (BluetoothServiceDiscovery.cpp, BluetoothServiceConnection.cpp)
    // The discovered recorders for list views: updated row by row (roles name, signalStrength,
    // identifier, lastSeen).
    Q_PROPERTY(QAbstractListModel *deviceList READ deviceList CONSTANT)
public:
    QAbstractListModel *deviceList() const;

    Q_INVOKABLE void startDiscovery(const QString &reason, bool preferQor7);
    bool prefersQor7Scan() const;
    void startScan(const std::optional<QList<ble::BleUuid>> &services, bool allowDuplicates);
    // After the "Show all discovered devices" preference changed.
    Q_INVOKABLE void restartDiscovery(const QString &reason);
    void resetDiscoveryState(const QString &reason);
    void scheduleScanRecovery(const QString &reason, std::uint64_t cycle);
    bool shouldAttemptScanRecovery(const QDateTime &now, std::uint64_t cycle) const;
    void handleScanWatchdog(const QString &reason, std::uint64_t cycle);
    void handleDiscoveredPeripheral(const ble::PeripheralPtr &peripheral, const ble::Advertisement &advertisement,
                                    int rssi);
    // Drops entries not seen for more than 10 s; the selection screen calls it when shown and
    // every 3 s while scanning.
    Q_INVOKABLE void pruneDiscoveredPeripherals();
    Q_INVOKABLE void pruneStaleDevices() { pruneDiscoveredPeripherals(); }

    void connectToPeripheral(const ble::PeripheralPtr &peripheral, const QString &name);
    // A row of the device list picked by the user: remembers it, then connects. False when no
    // listed device has that identifier.
    Q_INVOKABLE bool connectToDevice(const QString &identifier);
    void armConnectionTimeout(const ble::PeripheralPtr &peripheral);
    // The user's disconnect: forgets the remembered recorder.
    Q_INVOKABLE void disconnectDevice();
    void cancelReconnect();
    void scheduleReconnect();
    // The app was asked to quit: nothing new begins from now on (no scan, no connect, no
    // reconnect) and a connect under way is cancelled. The remembered recorder stays remembered.
    void endForQuit();
    // The stale check of every peripheral callback: only the connected peripheral counts, and
    // with none connected every callback is stale.
    bool isCurrentPeripheral(const ble::PeripheralPtr &peripheral) const;
    // The remembered recorder as stored ("SelectedDeviceName", "SelectedDeviceIdentifier"): loaded
    // trimmed, an empty name as "none" and an empty identifier as absent; stored back the other way.
    Q_INVOKABLE void loadRememberedDevice(const QString &storedName, const QString &storedIdentifier);
    static QString storedSelectedDeviceName(const std::optional<QString> &name);
    static QString storedSelectedDeviceIdentifier(const std::optional<QString> &identifier);

    // The watchdog check stays "present" after it has run, until it is cancelled or replaced: a
    // discovery request while that scan runs then leaves it alone.
    bool scanRecoveryWorkItemPresent = false;
    // The note shown one second after a watchdog restart (made on first use).
    std::unique_ptr<WorkItem> scanRecoveryFollowUpWorkItem;

private:
    void cancelScanRecovery();
    mutable QAbstractListModel *m_deviceList = nullptr;

signals:
    void centralManagerChanged();
    // The stored preferences behind showAllDiscoveredDevices and bleFullSpeedMode changed.
    void showAllDiscoveredDevicesChanged();
    void bleFullSpeedModeChanged();
    void LooseElectrodeDetectionCharChanged();
    // discovery
    void PeripheralsNamesChanged();
    void peripheralStatusChanged();
    void scanRecoveryCountChanged();
    void scanEmptyTimeoutCountChanged();
    void lastScanRecoveryReasonChanged();
    void discoveryStatusMessageChanged();
    void selectedDeviceNameChanged();
    void selectedDeviceIdentifierChanged();
    void prevSelectedDeviceNameChanged();
    // identity
    void sclRecievedChanged();
    void deviceProfileChanged();
    void deviceTransportChanged();
    void deviceCapabilitiesChanged();
    // info
    void qor7VitalsChanged();
    void deviceTimeChanged();
    void deviceTimeInSyncChanged();
    void manufactureNameChanged();
    void firmwareRevisionChanged();
    void navigateToVersionLogChanged();
    void ModelNameChanged();
    void BatteryPercentValueChanged();
    void rssiChanged();
    void LooseElectrodeDetectionChanged();
    void showLooseElectrodeDetectionChanged();
    void respirationPhaseChanged();
    void heartRateChanged();
    void heartRateBodySensorLocationChanged();
    void MemoryAvailableOnCardChanged();
    void diskFreeChanged();
    void diskSizeChanged();
    void autoStartChanged();
    void autoStopChanged();
    void autoStopTimeChanged();
    void stopTimeLeftChanged();
    void ledDimChanged();
    void ledPercentChanged();
    void commandResultChanged();
    // recording
    void PP_IDChanged();
    void ElectrodeDistanceChanged();
    void Study_IDChanged();
    void SessionNrChanged();
    void remarkChanged();
    void lastPP_IDChanged();
    void lastElectrodeDistanceChanged();
    void lastStudy_IDChanged();
    void isStartingRecordingChanged();
    void isStoppingRecordingChanged();
    void recordingStartTokenChanged();
    void recordingChanged();
    // live
    void MarkerViewActiveChanged();
    void RunningViewActiveChanged();
    void TimerViewActiveChanged();
    void livedataChanged();
    void isASentChanged();
    void isMSentChanged();
    void isGSentChanged();
    void isDSentChanged();
    void dontTriggerobserverChanged();
    void plotSelectionSlowChanged();
    void plotSelectionChanged();
    void viewProcessedActiveChanged();
    // store
    void graphDataAChanged();
    void graphDataMChanged();
    void graphDataGChanged();
    void graphDataDChanged();
    void graphDataBChanged();
    void graphDataIFastChanged();
    void graphDataISlowChanged();
    void graphDataRespChanged();
    void grapDataSCLChanged();
    void graphDataQor7MetricsChanged();
    // telemetry
    void chartSnapshotChanged();
    void edaLiveSummaryChanged();
    void decodedSampleRateHzChanged();
    void metricsFrameRateHzChanged();
    void renderFPSChanged();
    void ingestQueueLagMsChanged();
    void droppedRenderFramesChanged();
    void snapshotBuildMsEMAChanged();
    void snapshotTotalPointCountChanged();
    void snapshotDropRateChanged();
    void malformedQor7MetricsCountChanged();
    void lastValidQor7MetricsDateChanged();

private:
    // Who wrote the recording flag; the end of a recording is logged with it.
    enum class RecordingWriter { app, recorderReport, stopUnconfirmed, sessionReset, newConnection };
    void writeRecording(bool value, RecordingWriter writer);
    QString recordingEndText(RecordingWriter writer, bool wasStopping) const;
    // A session number raised while its recorder was out of reach (the link was down when the
    // recording ended here) goes to that recorder once it is back and reports that it is idle
    // and still holds the old number. True when it stored and wrote the raised number.
    bool handOverUnwrittenSession(const std::optional<QString> &reported);
    struct UnwrittenSession
    {
        QString identifier; // the recorder of the recording that ended
        QString previous;   // the number of that recording
        QString raised;
        // Ended here by the new connection, with the recorder out of reach: whether its recording
        // ended too is known only from its next run-state report, so its end is not logged yet.
        bool endUnconfirmed = false;
    };
    std::optional<UnwrittenSession> m_unwrittenSession;
    QString m_recordingRecorder;   // identifier of the recorder of the running recording
    bool m_runningReported = false; // the recorder of this connection has reported its run state

    // Property observers, run after every write (also of an unchanged value).
    void recordingWritten(bool oldValue, RecordingWriter writer);
    void viewProcessedActiveWritten(bool oldValue);
    void livedataWritten();
    void respirationPhaseWritten(std::uint8_t oldValue);
    void plotSelectionWritten();
    // The device clock shown until the recorder reports its own.
    QDateTime unsyncedDeviceTime() const;

    Scheduler &m_scheduler;
    Preferences &m_preferences;
    KeepAwake &m_keepAwake;
    SystemSounds &m_sounds;
    Notifier &m_notifier;
    AppState &m_appState;

    ble::BleCentral *m_centralManager = nullptr;
    QAbstractListModel *m_plotSelectionModel = nullptr;
    QAbstractListModel *m_plotSelectionSlowModel = nullptr;
    ble::CharacteristicPtr m_LooseElectrodeDetectionChar;
    // discovery
    std::vector<PeripheralsNamesEntry> m_PeripheralsNames;
    ConnectionStatus m_peripheralStatus{ConnectionStatus::disconnected};
    int m_scanRecoveryCount{0};
    int m_scanEmptyTimeoutCount{0};
    std::optional<QString> m_lastScanRecoveryReason;
    std::optional<QString> m_discoveryStatusMessage;
    std::optional<QString> m_selectedDeviceName{QStringLiteral("none")};
    std::optional<QString> m_selectedDeviceIdentifier;
    std::optional<QString> m_prevSelectedDeviceName{QStringLiteral("none")};
    // identity
    bool m_sclRecieved{false};
    DeviceProfile m_deviceProfile{DeviceProfile::unknown};
    DeviceTransport m_deviceTransport{DeviceTransport::unknown};
    DeviceCapabilities m_deviceCapabilities;
    // info
    std::optional<QOR7Vitals> m_qor7Vitals;
    QDateTime m_deviceTime;
    bool m_deviceTimeInSync{false};
    QString m_manufactureName{QStringLiteral("Zarivor Eduru Company")};
    QString m_firmwareRevision{QStringLiteral("Zuzaduz")};
    bool m_navigateToVersionLog{false};
    QString m_ModelName{QStringLiteral("ZureRivev")};
    int m_BatteryPercentValue{200};
    double m_rssi{100.0};
    bool m_LooseElectrodeDetection{false};
    bool m_showLooseElectrodeDetection{false};
    std::uint8_t m_respirationPhase{45};
    float m_heartRate{-100.0f};
    std::uint8_t m_heartRateBodySensorLocation{0};
    std::optional<QString> m_MemoryAvailableOnCard;
    std::optional<int> m_diskFree;
    std::optional<int> m_diskSize;
    bool m_autoStart{false};
    bool m_autoStop{false};
    std::optional<std::uint16_t> m_autoStopTime;
    std::optional<std::uint16_t> m_stopTimeLeft;
    std::optional<QString> m_ledDim;
    std::optional<QString> m_ledPercent;
    std::optional<QString> m_commandResult;
    // recording
    std::optional<QString> m_PP_ID;
    std::optional<QString> m_ElectrodeDistance;
    std::optional<QString> m_Study_ID;
    std::optional<QString> m_SessionNr;
    std::optional<QString> m_remark;
    std::optional<QString> m_lastPP_ID;
    std::optional<QString> m_lastElectrodeDistance;
    std::optional<QString> m_lastStudy_ID;
    bool m_isStartingRecording{false};
    bool m_isStoppingRecording{false};
    int m_recordingStartToken{0};
    std::atomic<bool> m_recording{false}; // read by the ingest gate on the parser queue
    // live
    bool m_MarkerViewActive{false};
    bool m_RunningViewActive{false};
    bool m_TimerViewActive{false};
    bool m_livedata{false};
    std::optional<bool> m_isASent;
    std::optional<bool> m_isMSent;
    std::optional<bool> m_isGSent;
    std::optional<bool> m_isDSent;
    bool m_dontTriggerobserver{false};
    SignalTable m_plotSelectionSlow;
    SignalTable m_plotSelection;
    bool m_viewProcessedActive{true};
    // store
    std::deque<A_block> m_graphDataA;
    std::deque<M_block> m_graphDataM;
    std::deque<G_block> m_graphDataG;
    std::deque<D_block> m_graphDataD;
    std::deque<B_block> m_graphDataB;
    std::deque<I_block> m_graphDataIFast;
    std::deque<I_block> m_graphDataISlow;
    std::deque<SlowDataBlock> m_graphDataResp;
    std::deque<SlowDataBlock> m_grapDataSCL;
    std::deque<Qor7MetricsPoint> m_graphDataQor7Metrics;
    // telemetry
    std::shared_ptr<const ChartRenderSnapshot> m_chartSnapshot;
    std::shared_ptr<const EdaLiveSummary> m_edaLiveSummary;
    double m_decodedSampleRateHz{0};
    double m_metricsFrameRateHz{0};
    double m_renderFPS{0};
    double m_ingestQueueLagMs{0};
    std::uint64_t m_droppedRenderFrames{0};
    double m_snapshotBuildMsEMA{0};
    int m_snapshotTotalPointCount{0};
    double m_snapshotDropRate{0};
    std::uint64_t m_malformedQor7MetricsCount{0};
    std::optional<QDateTime> m_lastValidQor7MetricsDate;

    // ---- GATT profile, device identity and capabilities, command channel ------------------------
    // The four answers derived from the identity, for the screens; identityAnswersChanged is
    // raised whenever a member they read may have changed.
    Q_PROPERTY(bool isEdaDevice READ isEdaDevice NOTIFY identityAnswersChanged)
    Q_PROPERTY(bool isDeviceIdentified READ isDeviceIdentified NOTIFY identityAnswersChanged)
    Q_PROPERTY(bool supportsMarkers READ supportsMarkers NOTIFY identityAnswersChanged)
    Q_PROPERTY(bool isKaloDevice READ isKaloDevice NOTIFY identityAnswersChanged)

public:
    // Services found: ask each known one for its characteristics and keep the peripheral by role.
    void handleDiscoveredServices(const ble::PeripheralPtr &peripheral);
    // Characteristics found: keep each by role, read each once, subscribe where the profile
    // says, then refresh the identity and arm the skin-conductance probe.
    void handleDiscoveredCharacteristics(const ble::PeripheralPtr &peripheral, const ble::ServicePtr &service);
    static QString formatPeripheralIdentifier(const ble::PeripheralPtr &peripheral);
    static QString formatCharacteristicUUID(const ble::CharacteristicPtr &characteristic);

    // Model, transport and capabilities from what discovery found and the device texts.
    void refreshDeviceIdentity();
    // The adapter that streams on the current transport.
    StreamAdapter &activeStreamAdapter();
    // The adapter that decodes notifications of this characteristic; nullptr for none.
    StreamAdapter *streamAdapterForCharacteristic(const ble::BleUuid &uuid);
    bool isEdaDevice() const;
    bool isDeviceIdentified() const;
    bool supportsMarkers() const;
    bool isKaloDevice() const;
    // Hides signal rows the device cannot deliver; never shows a row again.
    void applyCapabilitiesToPlotSelection();
    // One "HW_SCL" reply: true or false, or none when it is not a usable answer.
    static std::optional<bool> parseHwSclReply(const QString &text);
    // A command-characteristic reply that begins with "HW_SCL" (called by the value handler).
    void handleHwSclReply(const QString &text);
    // The three delayed steps of the skin-conductance probe armed after discovery.
    void hwSclProbeFirstStep();
    void hwSclProbeSecondStep();
    void hwSclProbeThirdStep();
    // The signal selectors' refresh: make sure the command characteristic notifies (a reply to
    // "HW_SCL" arrives there), then, 1.0 s and 2.0 s later, read the reply and re-derive the
    // capabilities. Every request keeps its own two steps; the service owns them.
    void ensureCommandNotifications();
    void scheduleHardwareSclRecheck();
    std::size_t pendingHardwareSclRechecks() const { return m_hwSclRecheckSteps.pendingCount(); }
    // Pending 0.2 s block request and probe step (tests and teardown look at them).
    WorkItem &blockRequestWorkItem() { return m_blockRequestWorkItem; }
    WorkItem &hwSclProbeWorkItem() { return m_hwSclProbeWorkItem; }

    // Sends a text command, framed for the transport, to `characteristic` or else to
    // commandCharacteristic(), on QOR_WritePeripheral. C++ callers pass a QString or a literal.
    CommandRouteResult sendCommand(const QString &text, const ble::CharacteristicPtr &characteristic = nullptr);
    CommandRouteResult sendCommand(const char *text, const ble::CharacteristicPtr &characteristic = nullptr)
    {
        return sendCommand(QString::fromUtf8(text), characteristic);
    }
    // The QOR7 control characteristic on the QOR7 transport, else the legacy command
    // characteristic; each falls back to the other.
    ble::CharacteristicPtr commandCharacteristic() const;
    // A marker: silent (absent counts as silent) or loud on the legacy transport, the bare text
    // on QOR7. Texts that could act as a command on the recorder are refused with invalidInput.
    CommandRouteResult sendMarker(const QString &text, std::optional<bool> silent = std::nullopt);
    CommandRouteResult sendMarker(const char *text, std::optional<bool> silent = std::nullopt)
    {
        return sendMarker(QString::fromUtf8(text), silent);
    }
    // Why a marker text may not be sent on this transport; none when it may.
    static std::optional<QString> markerTextRefusal(const QString &text, DeviceTransport transport);
    // For QML: the same, giving the outcome's case name ("sent", "missingPeripheral", ...).
    Q_INVOKABLE QString sendCommand(const QVariant &text);
    Q_INVOKABLE QString sendMarker(const QVariant &text, const QVariant &silent = QVariant());

signals:
    void identityAnswersChanged();

private:
    // Whether the device should stream this legacy block ('A', 'M', 'G', 'D') for the visible rows.
    bool legacyBlockNeeded(char letter) const;
    CommandRouteResult writeBlockRequest(char letter, bool send);
    bool wireIdentityAnswers();

    // Declared after m_scheduler, which they are built from; destroyed before it.
    WorkItem m_blockRequestWorkItem{m_scheduler};
    WorkItem m_hwSclProbeWorkItem{m_scheduler};
    WorkItemSet m_hwSclRecheckSteps{m_scheduler};
    bool m_identityAnswersWired = wireIdentityAnswers();
    // --- Stream ingest, signal store and stream notifications ------------------------------------
public:
    // A notification of a stream characteristic (legacy data, RAW, METRICS), called by the value
    // handler on the main thread. Counts it, then queues its decoding on the parser queue
    // ("bleFullSpeedMode" on) or decodes it at once. False when it was not taken as stream data.
    bool handleStreamNotification(const ble::BleUuid &uuid, const QByteArray &data);
    bool handleStreamNotification(const ble::CharacteristicPtr &characteristic, const QByteArray &data);
    // Decode and lag rates from the decode counters; `now` in the scheduler's monotonic seconds.
    void updateTelemetry(double now);
    // Forgets the stream of the connection that ended (main thread): queued work turns stale.
    void resetStreamSessionState();

    // The legacy adapter's ingest: joins the carry-over and the notification, decodes, keeps the
    // new carry-over. Ignores every characteristic but the legacy data one.
    void ingestLegacyPacket(const ble::BleUuid &uuid, const QByteArray &data);
    // Decodes one joined legacy buffer into the store (gate, lock, window maintenance, framing,
    // records, filters, R-peaks); returns the bytes that did not form a whole block yet, none when
    // the gate is closed or nothing is left.
    std::optional<QByteArray> ingestLegacyBlocks(const QByteArray &buffer);
    // The QOR7 adapter's ingest: RAW frames are counted, METRICS frames stored.
    void ingestQor7Frame(const ble::BleUuid &uuid, const QByteArray &data);
    void countQor7RawSamples(ByteView payload, std::uint16_t sampleCount);
    void storeQor7Metrics(ByteView payload, std::uint64_t timestampUs);
    void reportMalformedQor7Metrics(Qor7MalformedReason reason);
    // Empties the store and the beat model's lists; the caller holds the stream-data lock.
    void clearSignalStore();

private:
    struct IngestLifetime
    {
        std::mutex mutex;
        bool alive = true;
    };
    // Ends before every other member: queued decoding finds the service gone, and a decode that
    // runs while the service is destroyed is waited for.
    struct IngestLifetimeGuard
    {
        std::shared_ptr<IngestLifetime> state = std::make_shared<IngestLifetime>();
        ~IngestLifetimeGuard()
        {
            std::lock_guard lock(state->mutex);
            state->alive = false;
        }
    };

    void runQueuedIngest(std::uint64_t generation, double enqueuedAt, StreamAdapter *adapter, const ble::BleUuid &uuid,
                         const QByteArray &data);
    bool decodeInline(const ble::BleUuid &uuid, const QByteArray &data);
    // "bleFullSpeedMode" as of now: read from the preferences once and again after every write
    // of the key (a settings lookup per notification would cost as much as the decode).
    bool currentFullSpeedMode();
    bool ingestGateOpen() const;
    void maintainStoreWindows();
    void storeClockWentBack(std::uint32_t newest);
    void trimCompleteLists(std::uint32_t newest);
    void trimWindowedLists(std::uint32_t newest);
    void rebuildWindows();
    // The count caps of every list (see store::countCap); returns the change bits of the windows.
    std::uint32_t enforceCountCaps();
    // Counts a phase marker by its text; keeps at most store::phaseTextCap texts.
    int countPhaseMarker(const I_block &record);
    // Openers whose marker has left the complete list go with it.
    void dropStalePhaseOpeners();
    void noteDroppedStrays(int count);
    // Runs `task` at once on the main thread, otherwise posts it there (dropped when the service
    // is gone by then).
    void runOnMainThread(std::function<void()> task);
    // Change notices of the windowed lists: emitted at once on the main thread, gathered and
    // posted there from the parser queue.
    void announceStoreChanges(std::uint32_t changes);
    void emitStoreChanges(std::uint32_t changes);

    std::atomic<std::uint32_t> m_pendingStoreChanges{0};
    // Queued decode work not yet finished; while there is any, inline decoding queues behind it so
    // that notifications are never decoded out of order.
    std::atomic<int> m_parserWorkPending{0};
    std::optional<bool> m_fullSpeedModeCache; // main thread
    QPointer<BluetoothService> m_self{this};
    IngestLifetimeGuard m_ingestLifetime;

    // --- Render loop, chart snapshots and the EDA live summary -----------------------------------
    // QML gets the published snapshot through this handle, never the store's lists.
    Q_PROPERTY(qv::SnapshotHandle chartSnapshotHandle READ chartSnapshotHandle NOTIFY chartSnapshotChanged)

public:
    SnapshotHandle chartSnapshotHandle() const { return SnapshotHandle(m_chartSnapshot); }
    // Copies what a snapshot is drawn from; the caller holds the stream-data lock.
    ChartSnapshotSource makeChartSnapshotSource() const;
    // Device time of the first buffered sample (complete lists), 0 without any.
    std::uint32_t recordingStartTimeStamp() const;
    // Takes the lock for the copy only, then builds off it (the snapshot queue).
    std::shared_ptr<const ChartRenderSnapshot> buildChartSnapshot();
    std::shared_ptr<const EdaLiveSummary> buildEdaLiveSummary(const ChartRenderSnapshot &snapshot) const;
    void updateSnapshotStats(const ChartRenderSnapshot &snapshot, double buildMs);
    // The empty snapshot and summary, as a stream-state reset shows them.
    void publishEmptySnapshot();

    // The stream time (device ms) the live charts show in the current frame: every render tick
    // while data flows moves it on by the time since the last tick, a fixed delay behind the
    // freshest data (ChartDisplayClock), so the sweeps and moving windows advance evenly however
    // the notifications fall between the ticks. -1 while there is none: the charts then show up
    // to their newest sample.
    Q_PROPERTY(double chartDisplayTime READ chartDisplayTime NOTIFY chartDisplayTimeChanged)
    double chartDisplayTime() const { return m_chartDisplayTime; }
    // The delay behind the freshest data (tests set their own).
    ChartDisplayClock &chartDisplayClock() { return m_displayClock; }

signals:
    void chartDisplayTimeChanged();

public:

    // Ticks that were dropped in the current one-second frame-rate window.
    std::uint64_t renderDropsInWindow = 0;
    // The "point count high" line is repeated at most this often while the count stays high.
    static constexpr double pointCountLogIntervalSeconds = 5.0;

private:
    void publishSnapshot(std::shared_ptr<const ChartRenderSnapshot> snapshot, double buildStart,
                         std::uint64_t generation, std::uint64_t build);
    void closeRenderFpsWindowIfDue(double now);
    // The display time of this tick's frame: shown at once, or with the snapshot of the build the
    // tick starts (`building`), so that the frame gets both at once.
    void advanceDisplayTime(double now, std::optional<std::uint32_t> newest, bool building);
    void setChartDisplayTime(double ms);
    // The newest sample time in the store, as the snapshot's latest stream time reads it (none
    // while the store is empty); the caller holds the stream-data lock.
    std::optional<std::uint32_t> newestStoredStreamTime() const;

    std::uint64_t m_renderBuildSerial = 0;
    ChartDisplayClock m_displayClock;
    double m_chartDisplayTime = -1;
    std::optional<double> m_pendingDisplayTime;

    std::optional<double> m_lastPointCountLogTime;
    struct RenderLifetime
    {
        std::mutex mutex;
        bool alive = true;
    };
    // Ends first: a queued build finds the service gone, and a build that runs while the service
    // is destroyed is waited for.
    struct RenderLifetimeGuard
    {
        std::shared_ptr<RenderLifetime> state = std::make_shared<RenderLifetime>();
        ~RenderLifetimeGuard()
        {
            std::lock_guard lock(state->mutex);
            state->alive = false;
        }
    };
    RenderLifetimeGuard m_renderLifetime;
};

template<typename Edit>
void BluetoothService::editPeripheralsNames(Edit &&edit)
{
    edit(m_PeripheralsNames);
    emit PeripheralsNamesChanged();
}

template<typename Edit>
void BluetoothService::editPlotSelectionSlow(Edit &&edit)
{
    edit(m_plotSelectionSlow);
    emit plotSelectionSlowChanged();
}

template<typename Edit>
void BluetoothService::editPlotSelection(Edit &&edit)
{
    edit(m_plotSelection);
    emit plotSelectionChanged();
    plotSelectionWritten();
}

template<typename Edit>
void BluetoothService::editGraphDataA(Edit &&edit)
{
    edit(m_graphDataA);
    emit graphDataAChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataM(Edit &&edit)
{
    edit(m_graphDataM);
    emit graphDataMChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataG(Edit &&edit)
{
    edit(m_graphDataG);
    emit graphDataGChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataD(Edit &&edit)
{
    edit(m_graphDataD);
    emit graphDataDChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataB(Edit &&edit)
{
    edit(m_graphDataB);
    emit graphDataBChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataIFast(Edit &&edit)
{
    edit(m_graphDataIFast);
    emit graphDataIFastChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataISlow(Edit &&edit)
{
    edit(m_graphDataISlow);
    emit graphDataISlowChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataResp(Edit &&edit)
{
    edit(m_graphDataResp);
    emit graphDataRespChanged();
}

template<typename Edit>
void BluetoothService::editGrapDataSCL(Edit &&edit)
{
    edit(m_grapDataSCL);
    emit grapDataSCLChanged();
}

template<typename Edit>
void BluetoothService::editGraphDataQor7Metrics(Edit &&edit)
{
    edit(m_graphDataQor7Metrics);
    emit graphDataQor7MetricsChanged();
}

} // namespace qv
