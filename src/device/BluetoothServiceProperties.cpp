// Setters and QML adapters of the observed members. An equal value is stored without telling
// anyone; the lists, the signal tables, `qor7Vitals`, `chartSnapshot` and `edaLiveSummary` notify
// on every write. The members with observers are written in BluetoothServiceObservers.cpp.
#include "BluetoothService.h"

#include <algorithm>

namespace qv {

namespace {

// Turns an optional member into what QML reads: an empty optional becomes a default-constructed,
// invalid QVariant, and a present value is wrapped as it is.
template<typename T>
QVariant toVariant(const std::optional<T> &value)
{
    if (!value)
        return {};
    // std::uint16_t is widened to a plain int so QML receives an ordinary number rather than an
    // unsigned 16-bit variant. For example, an autoStopTime of 300 arrives as int 300.
    if constexpr (std::is_same_v<T, std::uint16_t>)
        return QVariant(int(*value));
    else
        return QVariant::fromValue(*value);
}

// Both an invalid variant and a null one count as absent. This lets a QML write of either kind
// clear an optional field.
bool isAbsent(const QVariant &value) { return !value.isValid() || value.isNull(); }

// The reverse of toVariant, used by the QML setters. An absent variant becomes std::nullopt; any
// other variant is converted to T.
template<typename T>
std::optional<T> fromVariant(const QVariant &value)
{
    if (isAbsent(value))
        return std::nullopt;
    // QString goes through toString() so that a convertible variant still yields text. For
    // example, QVariant(42) becomes "42".
    if constexpr (std::is_same_v<T, QString>)
        return value.toString();
    else
        return value.value<T>();
}

} // namespace

// The pointer itself is compared, so setting the same central again emits nothing. Null is a valid
// value: the recording code checks m_centralManager before every read or write.
void BluetoothService::setCentralManager(ble::BleCentral *value)
{
    if (m_centralManager == value)
        return;
    m_centralManager = value;
    emit centralManagerChanged();
}

// The handles are compared with ==, so only a different handle notifies, not a change inside the
// characteristic it refers to.
void BluetoothService::setLooseElectrodeDetectionChar(const ble::CharacteristicPtr &value)
{
    if (m_LooseElectrodeDetectionChar == value)
        return;
    m_LooseElectrodeDetectionChar = value;
    emit LooseElectrodeDetectionCharChanged();
}

// Builds a new list of maps on every call. Each entry gives QML its name, signalStrength, lastSeen
// and identifier.
QVariantList BluetoothService::PeripheralsNamesQml() const
{
    QVariantList out;
    for (const auto &entry : m_PeripheralsNames) {
        QVariantMap item;
        item.insert(QStringLiteral("name"), entry.name);
        item.insert(QStringLiteral("signalStrength"), entry.signalStrength);
        item.insert(QStringLiteral("lastSeen"), entry.lastSeen);
        // An entry without a peripheral handle still appears in the list, with an empty
        // identifier.
        item.insert(QStringLiteral("identifier"), entry.peripheral ? entry.peripheral->identifier() : QString());
        out << item;
    }
    return out;
}

// Exposes the latest vitals as a flat map with each numeric field cast to int and the flags kept
// as bool.
QVariantMap BluetoothService::qor7VitalsQml() const
{
    // With no vitals stored, QML gets an empty map rather than a map of zeros.
    if (!m_qor7Vitals)
        return {};
    const QOR7Vitals &v = *m_qor7Vitals;
    return {
        {QStringLiteral("version"), int(v.version)},
        {QStringLiteral("hrBpm"), int(v.hrBpm)},
        {QStringLiteral("rrMs"), int(v.rrMs)},
        {QStringLiteral("confidence"), int(v.confidence)},
        {QStringLiteral("lockState"), int(v.lockState)},
        {QStringLiteral("rejectRatioPct"), int(v.rejectRatioPct)},
        {QStringLiteral("ecgSource"), int(v.ecgSource)},
        {QStringLiteral("ecgQualityPct"), int(v.ecgQualityPct)},
        {QStringLiteral("fallbackReason"), int(v.fallbackReason)},
        {QStringLiteral("hrValid"), v.hrValid},
        {QStringLiteral("hrHeld"), v.hrHeld},
        {QStringLiteral("electrodeDetached"), v.electrodeDetached},
        {QStringLiteral("acquisitionRunning"), v.acquisitionRunning},
        {QStringLiteral("status"), int(v.status)},
    };
}

// Takes the vector by value and moves it in, so a caller that moves its vector avoids a copy.
// There is no equality check.
void BluetoothService::setPeripheralsNames(std::vector<PeripheralsNamesEntry> value)
{
    m_PeripheralsNames = std::move(value);
    emit PeripheralsNamesChanged();
}

// Only an actual status change emits peripheralStatusChanged.
void BluetoothService::setPeripheralStatus(ConnectionStatus value)
{
    if (m_peripheralStatus == value)
        return;
    m_peripheralStatus = value;
    emit peripheralStatusChanged();
}

// QML reads the status as the QString that rawValue gives for the enum value, not as a number.
QString BluetoothService::peripheralStatusQml() const
{
    return rawValue(m_peripheralStatus);
}

// Counter setters follow the same pattern: an unchanged count, including resetting 0 to 0, emits
// nothing.
void BluetoothService::setScanRecoveryCount(int value)
{
    if (m_scanRecoveryCount == value)
        return;
    m_scanRecoveryCount = value;
    emit scanRecoveryCountChanged();
}

void BluetoothService::setScanEmptyTimeoutCount(int value)
{
    if (m_scanEmptyTimeoutCount == value)
        return;
    m_scanEmptyTimeoutCount = value;
    emit scanEmptyTimeoutCountChanged();
}

// For optional strings, std::nullopt and an empty string are different values, so going from
// absent to "" is a change and notifies.
void BluetoothService::setLastScanRecoveryReason(const std::optional<QString> &value)
{
    if (m_lastScanRecoveryReason == value)
        return;
    m_lastScanRecoveryReason = value;
    emit lastScanRecoveryReasonChanged();
}

// A present reason reaches QML as a QString variant through the fromValue branch of toVariant; an
// absent one as an invalid variant.
QVariant BluetoothService::lastScanRecoveryReasonQml() const
{
    return toVariant(m_lastScanRecoveryReason);
}

void BluetoothService::setDiscoveryStatusMessage(const std::optional<QString> &value)
{
    if (m_discoveryStatusMessage == value)
        return;
    m_discoveryStatusMessage = value;
    emit discoveryStatusMessageChanged();
}

QVariant BluetoothService::discoveryStatusMessageQml() const
{
    return toVariant(m_discoveryStatusMessage);
}

// resetOnDeviceChange compares this name with m_prevSelectedDeviceName to decide whether the
// signal store must be cleared.
void BluetoothService::setSelectedDeviceName(const std::optional<QString> &value)
{
    if (m_selectedDeviceName == value)
        return;
    m_selectedDeviceName = value;
    emit selectedDeviceNameChanged();
}

QVariant BluetoothService::selectedDeviceNameQml() const
{
    return toVariant(m_selectedDeviceName);
}

// A QML write is converted by fromVariant and then passes through the typed setter, so the
// equality check and the notification apply to QML writes too.
void BluetoothService::setSelectedDeviceNameQml(const QVariant &value)
{
    setSelectedDeviceName(fromVariant<QString>(value));
}

void BluetoothService::setSelectedDeviceIdentifier(const std::optional<QString> &value)
{
    if (m_selectedDeviceIdentifier == value)
        return;
    m_selectedDeviceIdentifier = value;
    emit selectedDeviceIdentifierChanged();
}

QVariant BluetoothService::selectedDeviceIdentifierQml() const
{
    return toVariant(m_selectedDeviceIdentifier);
}

void BluetoothService::setSelectedDeviceIdentifierQml(const QVariant &value)
{
    setSelectedDeviceIdentifier(fromVariant<QString>(value));
}

// This is the other operand of the comparison in resetOnDeviceChange; when both names are
// std::nullopt they count as equal.
void BluetoothService::setPrevSelectedDeviceName(const std::optional<QString> &value)
{
    if (m_prevSelectedDeviceName == value)
        return;
    m_prevSelectedDeviceName = value;
    emit prevSelectedDeviceNameChanged();
}

QVariant BluetoothService::prevSelectedDeviceNameQml() const
{
    return toVariant(m_prevSelectedDeviceName);
}

void BluetoothService::setSclRecieved(bool value)
{
    if (m_sclRecieved == value)
        return;
    m_sclRecieved = value;
    emit sclRecievedChanged();
}

// The profile uses the same equality guard; QML reads it through deviceProfileQml as text.
void BluetoothService::setDeviceProfile(DeviceProfile value)
{
    if (m_deviceProfile == value)
        return;
    m_deviceProfile = value;
    emit deviceProfileChanged();
}

QString BluetoothService::deviceProfileQml() const
{
    return rawValue(m_deviceProfile);
}

void BluetoothService::setDeviceTransport(DeviceTransport value)
{
    if (m_deviceTransport == value)
        return;
    m_deviceTransport = value;
    emit deviceTransportChanged();
}

QString BluetoothService::deviceTransportQml() const
{
    return rawValue(m_deviceTransport);
}

// Uses DeviceCapabilities' own ==, so several flag changes in one assignment produce a single
// notification. readRunningStates and stopRecording test flags of this struct.
void BluetoothService::setDeviceCapabilities(const DeviceCapabilities &value)
{
    if (m_deviceCapabilities == value)
        return;
    m_deviceCapabilities = value;
    emit deviceCapabilitiesChanged();
}

// A new reading always notifies, even when it is identical to the stored one or when both are
// empty.
void BluetoothService::setQor7Vitals(std::optional<QOR7Vitals> value)
{
    m_qor7Vitals = std::move(value);
    emit qor7VitalsChanged();
}

// The device clock is compared with QDateTime's ==; an equal timestamp is stored silently.
void BluetoothService::setDeviceTime(const QDateTime &value)
{
    if (m_deviceTime == value)
        return;
    m_deviceTime = value;
    emit deviceTimeChanged();
}

void BluetoothService::setDeviceTimeInSync(bool value)
{
    if (m_deviceTimeInSync == value)
        return;
    m_deviceTimeInSync = value;
    emit deviceTimeInSyncChanged();
}

void BluetoothService::setManufactureName(const QString &value)
{
    if (m_manufactureName == value)
        return;
    m_manufactureName = value;
    emit manufactureNameChanged();
}

void BluetoothService::setFirmwareRevision(const QString &value)
{
    if (m_firmwareRevision == value)
        return;
    m_firmwareRevision = value;
    emit firmwareRevisionChanged();
}

void BluetoothService::setNavigateToVersionLog(bool value)
{
    if (m_navigateToVersionLog == value)
        return;
    m_navigateToVersionLog = value;
    emit navigateToVersionLogChanged();
}

void BluetoothService::setModelName(const QString &value)
{
    if (m_ModelName == value)
        return;
    m_ModelName = value;
    emit ModelNameChanged();
}

// The battery figure is a plain int; the stored value is not range-checked here.
void BluetoothService::setBatteryPercentValue(int value)
{
    if (m_BatteryPercentValue == value)
        return;
    m_BatteryPercentValue = value;
    emit BatteryPercentValueChanged();
}

// The comparison is exact, so any change in the double notifies, however small.
void BluetoothService::setRssi(double value)
{
    if (m_rssi == value)
        return;
    m_rssi = value;
    emit rssiChanged();
}

void BluetoothService::setLooseElectrodeDetection(bool value)
{
    if (m_LooseElectrodeDetection == value)
        return;
    m_LooseElectrodeDetection = value;
    emit LooseElectrodeDetectionChanged();
}

void BluetoothService::setShowLooseElectrodeDetection(bool value)
{
    if (m_showLooseElectrodeDetection == value)
        return;
    m_showLooseElectrodeDetection = value;
    emit showLooseElectrodeDetectionChanged();
}

// The uint8_t phase is widened to int, so QML sees 0..255.
int BluetoothService::respirationPhaseQml() const
{
    return int(m_respirationPhase);
}

void BluetoothService::setRespirationPhaseQml(int value)
{
    // The value is clamped before narrowing; otherwise the cast would wrap. For example, 300
    // becomes 255 instead of 44, and -4 becomes 0. The typed setRespirationPhase does the storing.
    setRespirationPhase(std::uint8_t(std::clamp(value, 0, 255)));
}

// An exact float comparison; every distinct reading emits heartRateChanged.
void BluetoothService::setHeartRate(float value)
{
    if (m_heartRate == value)
        return;
    m_heartRate = value;
    emit heartRateChanged();
}

// Widening the float to double is exact, so QML sees the same value that was stored.
double BluetoothService::heartRateQml() const
{
    return double(m_heartRate);
}

// The raw byte is stored unchanged; QML reads it as an int through heartRateBodySensorLocationQml.
void BluetoothService::setHeartRateBodySensorLocation(std::uint8_t value)
{
    if (m_heartRateBodySensorLocation == value)
        return;
    m_heartRateBodySensorLocation = value;
    emit heartRateBodySensorLocationChanged();
}

int BluetoothService::heartRateBodySensorLocationQml() const
{
    return int(m_heartRateBodySensorLocation);
}

void BluetoothService::setMemoryAvailableOnCard(const std::optional<QString> &value)
{
    if (m_MemoryAvailableOnCard == value)
        return;
    m_MemoryAvailableOnCard = value;
    emit MemoryAvailableOnCardChanged();
}

QVariant BluetoothService::MemoryAvailableOnCardQml() const
{
    return toVariant(m_MemoryAvailableOnCard);
}

// std::nullopt means no figure is known, which QML sees as an invalid variant rather than 0.
void BluetoothService::setDiskFree(std::optional<int> value)
{
    if (m_diskFree == value)
        return;
    m_diskFree = value;
    emit diskFreeChanged();
}

QVariant BluetoothService::diskFreeQml() const
{
    return toVariant(m_diskFree);
}

void BluetoothService::setDiskSize(std::optional<int> value)
{
    if (m_diskSize == value)
        return;
    m_diskSize = value;
    emit diskSizeChanged();
}

QVariant BluetoothService::diskSizeQml() const
{
    return toVariant(m_diskSize);
}

void BluetoothService::setAutoStart(bool value)
{
    if (m_autoStart == value)
        return;
    m_autoStart = value;
    emit autoStartChanged();
}

void BluetoothService::setAutoStop(bool value)
{
    if (m_autoStop == value)
        return;
    m_autoStop = value;
    emit autoStopChanged();
}

// Uses the uint16_t branch of toVariant when read from QML, so a present value arrives as an int.
void BluetoothService::setAutoStopTime(std::optional<std::uint16_t> value)
{
    if (m_autoStopTime == value)
        return;
    m_autoStopTime = value;
    emit autoStopTimeChanged();
}

QVariant BluetoothService::autoStopTimeQml() const
{
    return toVariant(m_autoStopTime);
}

void BluetoothService::setStopTimeLeft(std::optional<std::uint16_t> value)
{
    if (m_stopTimeLeft == value)
        return;
    m_stopTimeLeft = value;
    emit stopTimeLeftChanged();
}

QVariant BluetoothService::stopTimeLeftQml() const
{
    return toVariant(m_stopTimeLeft);
}

void BluetoothService::setLedDim(const std::optional<QString> &value)
{
    if (m_ledDim == value)
        return;
    m_ledDim = value;
    emit ledDimChanged();
}

QVariant BluetoothService::ledDimQml() const
{
    return toVariant(m_ledDim);
}

void BluetoothService::setLedPercent(const std::optional<QString> &value)
{
    if (m_ledPercent == value)
        return;
    m_ledPercent = value;
    emit ledPercentChanged();
}

QVariant BluetoothService::ledPercentQml() const
{
    return toVariant(m_ledPercent);
}

void BluetoothService::setCommandResult(const std::optional<QString> &value)
{
    if (m_commandResult == value)
        return;
    m_commandResult = value;
    emit commandResultChanged();
}

QVariant BluetoothService::commandResultQml() const
{
    return toVariant(m_commandResult);
}

// startRecording rewrites this field through normalizedTextField and then sends the result to the
// device. A QML edit in the meantime only changes the local copy.
void BluetoothService::setPP_ID(const std::optional<QString> &value)
{
    if (m_PP_ID == value)
        return;
    m_PP_ID = value;
    emit PP_IDChanged();
}

QVariant BluetoothService::PP_IDQml() const
{
    return toVariant(m_PP_ID);
}

void BluetoothService::setPP_IDQml(const QVariant &value)
{
    setPP_ID(fromVariant<QString>(value));
}

// startRecording replaces this value with digitFilter's result, using m_lastElectrodeDistance and
// then "0" as fallbacks.
void BluetoothService::setElectrodeDistance(const std::optional<QString> &value)
{
    if (m_ElectrodeDistance == value)
        return;
    m_ElectrodeDistance = value;
    emit ElectrodeDistanceChanged();
}

QVariant BluetoothService::ElectrodeDistanceQml() const
{
    return toVariant(m_ElectrodeDistance);
}

void BluetoothService::setElectrodeDistanceQml(const QVariant &value)
{
    setElectrodeDistance(fromVariant<QString>(value));
}

void BluetoothService::setStudy_ID(const std::optional<QString> &value)
{
    if (m_Study_ID == value)
        return;
    m_Study_ID = value;
    emit Study_IDChanged();
}

QVariant BluetoothService::Study_IDQml() const
{
    return toVariant(m_Study_ID);
}

void BluetoothService::setStudy_IDQml(const QVariant &value)
{
    setStudy_ID(fromVariant<QString>(value));
}

// startRecording normalizes this value with "1" as the digitFilter fallback before writing it.
void BluetoothService::setSessionNr(const std::optional<QString> &value)
{
    if (m_SessionNr == value)
        return;
    m_SessionNr = value;
    emit SessionNrChanged();
}

QVariant BluetoothService::SessionNrQml() const
{
    return toVariant(m_SessionNr);
}

void BluetoothService::setSessionNrQml(const QVariant &value)
{
    setSessionNr(fromVariant<QString>(value));
}

// The remark is written at a start but is never read back by fetchRecordMetadata.
void BluetoothService::setRemark(const std::optional<QString> &value)
{
    if (m_remark == value)
        return;
    m_remark = value;
    emit remarkChanged();
}

QVariant BluetoothService::remarkQml() const
{
    return toVariant(m_remark);
}

void BluetoothService::setRemarkQml(const QVariant &value)
{
    setRemark(fromVariant<QString>(value));
}

// The last-used values have setters and QML getters only; QML cannot write them.
void BluetoothService::setLastPP_ID(const std::optional<QString> &value)
{
    if (m_lastPP_ID == value)
        return;
    m_lastPP_ID = value;
    emit lastPP_IDChanged();
}

QVariant BluetoothService::lastPP_IDQml() const
{
    return toVariant(m_lastPP_ID);
}

void BluetoothService::setLastElectrodeDistance(const std::optional<QString> &value)
{
    if (m_lastElectrodeDistance == value)
        return;
    m_lastElectrodeDistance = value;
    emit lastElectrodeDistanceChanged();
}

QVariant BluetoothService::lastElectrodeDistanceQml() const
{
    return toVariant(m_lastElectrodeDistance);
}

void BluetoothService::setLastStudy_ID(const std::optional<QString> &value)
{
    if (m_lastStudy_ID == value)
        return;
    m_lastStudy_ID = value;
    emit lastStudy_IDChanged();
}

QVariant BluetoothService::lastStudy_IDQml() const
{
    return toVariant(m_lastStudy_ID);
}

// startRecording sets this flag first. The start command step and both confirmation pollers read
// it to decide whether their start is still wanted.
void BluetoothService::setIsStartingRecording(bool value)
{
    if (m_isStartingRecording == value)
        return;
    m_isStartingRecording = value;
    emit isStartingRecordingChanged();
}

// runStopConfirmation keeps polling only while this flag is true.
void BluetoothService::setIsStoppingRecording(bool value)
{
    if (m_isStoppingRecording == value)
        return;
    m_isStoppingRecording = value;
    emit isStoppingRecordingChanged();
}

// An unchanged token is stored silently like the other ints.
void BluetoothService::setRecordingStartToken(int value)
{
    if (m_recordingStartToken == value)
        return;
    m_recordingStartToken = value;
    emit recordingStartTokenChanged();
}

void BluetoothService::setMarkerViewActive(bool value)
{
    if (m_MarkerViewActive == value)
        return;
    m_MarkerViewActive = value;
    emit MarkerViewActiveChanged();
}

void BluetoothService::setRunningViewActive(bool value)
{
    if (m_RunningViewActive == value)
        return;
    m_RunningViewActive = value;
    emit RunningViewActiveChanged();
}

void BluetoothService::setTimerViewActive(bool value)
{
    if (m_TimerViewActive == value)
        return;
    m_TimerViewActive = value;
    emit TimerViewActiveChanged();
}

// Tri-state: unset, true or false. QML sees unset as an invalid variant and otherwise a bool.
void BluetoothService::setIsASent(std::optional<bool> value)
{
    if (m_isASent == value)
        return;
    m_isASent = value;
    emit isASentChanged();
}

QVariant BluetoothService::isASentQml() const
{
    return toVariant(m_isASent);
}

void BluetoothService::setIsMSent(std::optional<bool> value)
{
    if (m_isMSent == value)
        return;
    m_isMSent = value;
    emit isMSentChanged();
}

QVariant BluetoothService::isMSentQml() const
{
    return toVariant(m_isMSent);
}

void BluetoothService::setIsGSent(std::optional<bool> value)
{
    if (m_isGSent == value)
        return;
    m_isGSent = value;
    emit isGSentChanged();
}

QVariant BluetoothService::isGSentQml() const
{
    return toVariant(m_isGSent);
}

void BluetoothService::setIsDSent(std::optional<bool> value)
{
    if (m_isDSent == value)
        return;
    m_isDSent = value;
    emit isDSentChanged();
}

QVariant BluetoothService::isDSentQml() const
{
    return toVariant(m_isDSent);
}

void BluetoothService::setDontTriggerobserver(bool value)
{
    if (m_dontTriggerobserver == value)
        return;
    m_dontTriggerobserver = value;
    emit dontTriggerobserverChanged();
}

// The graph deques are taken by value and moved in. Every write notifies, so a full deque is
// replaced on each call.
void BluetoothService::setGraphDataA(std::deque<A_block> value)
{
    m_graphDataA = std::move(value);
    emit graphDataAChanged();
}

void BluetoothService::setGraphDataM(std::deque<M_block> value)
{
    m_graphDataM = std::move(value);
    emit graphDataMChanged();
}

void BluetoothService::setGraphDataG(std::deque<G_block> value)
{
    m_graphDataG = std::move(value);
    emit graphDataGChanged();
}

void BluetoothService::setGraphDataD(std::deque<D_block> value)
{
    m_graphDataD = std::move(value);
    emit graphDataDChanged();
}

void BluetoothService::setGraphDataB(std::deque<B_block> value)
{
    m_graphDataB = std::move(value);
    emit graphDataBChanged();
}

void BluetoothService::setGraphDataIFast(std::deque<I_block> value)
{
    m_graphDataIFast = std::move(value);
    emit graphDataIFastChanged();
}

void BluetoothService::setGraphDataISlow(std::deque<I_block> value)
{
    m_graphDataISlow = std::move(value);
    emit graphDataISlowChanged();
}

void BluetoothService::setGraphDataResp(std::deque<SlowDataBlock> value)
{
    m_graphDataResp = std::move(value);
    emit graphDataRespChanged();
}

void BluetoothService::setGrapDataSCL(std::deque<SlowDataBlock> value)
{
    m_grapDataSCL = std::move(value);
    emit grapDataSCLChanged();
}

void BluetoothService::setGraphDataQor7Metrics(std::deque<Qor7MetricsPoint> value)
{
    m_graphDataQor7Metrics = std::move(value);
    emit graphDataQor7MetricsChanged();
}

// The snapshot is taken by value and moved in. The shared pointer is then compared with the shared
// empty instance.
void BluetoothService::setChartSnapshot(std::shared_ptr<const ChartRenderSnapshot> value)
{
    m_chartSnapshot = std::move(value);
    // The store was cleared: the next data starts the display time again.
    if (m_chartSnapshot == ChartRenderSnapshot::empty()) {
        // Only the exact shared empty instance triggers this reset, because shared_ptr == compares
        // addresses. A separately built empty snapshot does not.
        m_displayClock.reset();
        m_pendingDisplayTime.reset();
        // -1 is set together with the cleared clock and the pending time, so the display time
        // starts over from the next data.
        setChartDisplayTime(-1);
    }
    // The notification is emitted after the reset, so listeners already see the cleared display
    // time.
    emit chartSnapshotChanged();
}

// Every write notifies, including a null or unchanged summary.
void BluetoothService::setEdaLiveSummary(std::shared_ptr<const EdaLiveSummary> value)
{
    m_edaLiveSummary = std::move(value);
    emit edaLiveSummaryChanged();
}

void BluetoothService::setDecodedSampleRateHz(double value)
{
    if (m_decodedSampleRateHz == value)
        return;
    m_decodedSampleRateHz = value;
    emit decodedSampleRateHzChanged();
}

void BluetoothService::setMetricsFrameRateHz(double value)
{
    if (m_metricsFrameRateHz == value)
        return;
    m_metricsFrameRateHz = value;
    emit metricsFrameRateHzChanged();
}

void BluetoothService::setRenderFPS(double value)
{
    if (m_renderFPS == value)
        return;
    m_renderFPS = value;
    emit renderFPSChanged();
}

void BluetoothService::setIngestQueueLagMs(double value)
{
    if (m_ingestQueueLagMs == value)
        return;
    m_ingestQueueLagMs = value;
    emit ingestQueueLagMsChanged();
}

// A 64-bit counter; resetOnDeviceChange sets it back to 0 only when it is non-zero.
void BluetoothService::setDroppedRenderFrames(std::uint64_t value)
{
    if (m_droppedRenderFrames == value)
        return;
    m_droppedRenderFrames = value;
    emit droppedRenderFramesChanged();
}

// QML has no 64-bit integer here, so the count is converted to double. It stays exact up to 2^53.
double BluetoothService::droppedRenderFramesQml() const
{
    return double(m_droppedRenderFrames);
}

void BluetoothService::setSnapshotBuildMsEMA(double value)
{
    if (m_snapshotBuildMsEMA == value)
        return;
    m_snapshotBuildMsEMA = value;
    emit snapshotBuildMsEMAChanged();
}

void BluetoothService::setSnapshotTotalPointCount(int value)
{
    if (m_snapshotTotalPointCount == value)
        return;
    m_snapshotTotalPointCount = value;
    emit snapshotTotalPointCountChanged();
}

void BluetoothService::setSnapshotDropRate(double value)
{
    if (m_snapshotDropRate == value)
        return;
    m_snapshotDropRate = value;
    emit snapshotDropRateChanged();
}

// Converted the same way as the dropped-frame count when read from QML.
void BluetoothService::setMalformedQor7MetricsCount(std::uint64_t value)
{
    if (m_malformedQor7MetricsCount == value)
        return;
    m_malformedQor7MetricsCount = value;
    emit malformedQor7MetricsCountChanged();
}

double BluetoothService::malformedQor7MetricsCountQml() const
{
    return double(m_malformedQor7MetricsCount);
}

// std::nullopt means no valid metrics frame has been recorded yet.
void BluetoothService::setLastValidQor7MetricsDate(const std::optional<QDateTime> &value)
{
    if (m_lastValidQor7MetricsDate == value)
        return;
    m_lastValidQor7MetricsDate = value;
    emit lastValidQor7MetricsDateChanged();
}

QVariant BluetoothService::lastValidQor7MetricsDateQml() const
{
    return toVariant(m_lastValidQor7MetricsDate);
}

} // namespace qv
