// Which recorder is connected (model, transport, capabilities), decided from what discovery
// found and, without a clue there, from the device texts; and the skin-conductance question
// asked of older recorders over the command channel.
#include "BluetoothService.h"

#include "GattUuids.h"
#include "Logging.h"

namespace qv {

namespace {

constexpr double kHwSclSecondStepDelay = 3.0;
constexpr double kHwSclThirdStepDelay = 1.0;

const QString kHwSclCommand = QStringLiteral("HW_SCL");

} // namespace

bool BluetoothService::wireIdentityAnswers()
{
    // The computed answers read these members; screens bound to them follow every change.
    const auto answers = &BluetoothService::identityAnswersChanged;
    connect(this, &BluetoothService::deviceProfileChanged, this, answers);
    connect(this, &BluetoothService::deviceTransportChanged, this, answers);
    connect(this, &BluetoothService::deviceCapabilitiesChanged, this, answers);
    connect(this, &BluetoothService::ModelNameChanged, this, answers);
    connect(this, &BluetoothService::firmwareRevisionChanged, this, answers);
    connect(this, &BluetoothService::manufactureNameChanged, this, answers);
    connect(this, &BluetoothService::selectedDeviceNameChanged, this, answers);
    return true;
}

void BluetoothService::refreshDeviceIdentity()
{
    // 1. The device texts, for the name rules.
    const QString names = QStringList{m_ModelName, m_firmwareRevision, m_manufactureName,
                                      m_selectedDeviceName.value_or(QString())}
                              .join(QLatin1Char(' '))
                              .toLower();

    // 2. Clues from discovery.
    const bool legacyService = discoveredServiceUUIDs.contains(legacyReadServiceUUID())
                               || discoveredServiceUUIDs.contains(legacyWriteServiceUUID());
    const bool qor7Service = discoveredServiceUUIDs.contains(qor7ServiceUUID());
    const bool rawOrMetrics = discoveredCharacteristicUUIDs.contains(qor7RawCharUUID())
                              || discoveredCharacteristicUUIDs.contains(qor7MetricsCharUUID());
    const bool qor7Characteristics = rawOrMetrics || discoveredCharacteristicUUIDs.contains(qor7ControlCharUUID());
    const bool legacyData = discoveredCharacteristicUUIDs.contains(legacyDataCharUUID());
    const bool blockSelection = discoveredCharacteristicUUIDs.contains(blockSelectionCharUUID());

    // 3. The first rule that applies; a device with both kinds of clue is legacy.
    DeviceProfile profile = DeviceProfile::unknown;
    DeviceTransport transport = DeviceTransport::unknown;
    bool legacyOutcome = false;
    bool qor7Outcome = false;
    if (legacyData || legacyService || blockSelection) {
        profile = DeviceProfile::kalo;
        transport = DeviceTransport::legacyQor;
        legacyOutcome = true;
    } else if (qor7Service || qor7Characteristics) {
        profile = DeviceProfile::edaVorn;
        transport = DeviceTransport::qor7Stream;
        qor7Outcome = true;
    } else if (names.contains(QLatin1String("vorn")) || names.contains(QLatin1String("eda"))) {
        profile = DeviceProfile::edaVorn;
    } else if (names.contains(QLatin1String("kalo"))) {
        profile = DeviceProfile::kalo;
    }

    // 4. Capabilities.
    const bool remembered = hardwareSclRemembered();
    DeviceCapabilities caps;
    caps.supportsQor7Streaming = qor7Outcome || rawOrMetrics;
    caps.supportsLegacyBlockStreaming = legacyOutcome || legacyData;
    caps.hasVSource = caps.supportsLegacyBlockStreaming;
    caps.supportsStudyInfo = profile == DeviceProfile::kalo;
    caps.supportsLooseElectrode = discoveredCharacteristicUUIDs.contains(looseElectrodeCharUUID());
    caps.supportsRespPhaseWrite = discoveredCharacteristicUUIDs.contains(respirationPhaseCharUUID());
    caps.supportsRunningStates = discoveredCharacteristicUUIDs.contains(runningStatesCharUUID());
    caps.hasSCL = remembered || caps.supportsQor7Streaming;

    // 5. The setters tell observers only of real changes.
    setDeviceProfile(profile);
    setDeviceTransport(transport);
    setDeviceCapabilities(caps);

    // 6. A QOR7 device is thereby remembered as having the circuit; false is never stored.
    setHardwareSclRemembered(caps.hasSCL);

    // 7. Nothing left to ask once the answer is known.
    if (hardwareSclRemembered() || caps.supportsQor7Streaming)
        setSclRecieved(true);

    // 8.
    applyCapabilitiesToPlotSelection();

    // The discovered sets are plain members; tell the screens that the answers may differ.
    emit identityAnswersChanged();
}

StreamAdapter &BluetoothService::activeStreamAdapter()
{
    switch (m_deviceTransport) {
    case DeviceTransport::legacyQor: return legacyStreamAdapter;
    case DeviceTransport::qor7Stream: return qor7StreamAdapter;
    case DeviceTransport::unknown: break;
    }
    if (m_deviceCapabilities.supportsQor7Streaming)
        return qor7StreamAdapter;
    return legacyStreamAdapter;
}

StreamAdapter *BluetoothService::streamAdapterForCharacteristic(const ble::BleUuid &uuid)
{
    if (uuid == legacyDataCharUUID())
        return &legacyStreamAdapter;
    if (uuid == qor7RawCharUUID() || uuid == qor7MetricsCharUUID())
        return &qor7StreamAdapter;
    return nullptr;
}

bool BluetoothService::isEdaDevice() const
{
    if (m_deviceProfile == DeviceProfile::edaVorn)
        return true;
    if (m_deviceTransport == DeviceTransport::qor7Stream)
        return true;
    const QString names = QStringList{m_selectedDeviceName.value_or(QString()), m_ModelName, m_firmwareRevision,
                                      m_manufactureName}
                              .join(QLatin1Char(' '))
                              .toLower();
    return names.contains(QLatin1String("qor7")) || names.contains(QLatin1String("eda"))
           || names.contains(QLatin1String("vorn"));
}

bool BluetoothService::isDeviceIdentified() const
{
    return m_deviceTransport != DeviceTransport::unknown || m_deviceProfile != DeviceProfile::unknown;
}

bool BluetoothService::supportsMarkers() const
{
    return m_deviceTransport == DeviceTransport::legacyQor || m_deviceTransport == DeviceTransport::qor7Stream
           || m_deviceProfile != DeviceProfile::unknown;
}

bool BluetoothService::isKaloDevice() const
{
    if (m_deviceTransport == DeviceTransport::legacyQor)
        return true;
    if (m_deviceProfile == DeviceProfile::kalo)
        return true;
    if (m_deviceTransport == DeviceTransport::qor7Stream)
        return false;
    if (m_deviceProfile == DeviceProfile::edaVorn)
        return false;
    if (discoveredServiceUUIDs.contains(legacyReadServiceUUID()))
        return true;
    if (discoveredServiceUUIDs.contains(legacyWriteServiceUUID()))
        return true;
    if (discoveredServiceUUIDs.contains(qor7ServiceUUID()))
        return false;
    if (discoveredCharacteristicUUIDs.contains(legacyDataCharUUID()))
        return true;
    return discoveredCharacteristicUUIDs.contains(blockSelectionCharUUID());
}

void BluetoothService::applyCapabilitiesToPlotSelection()
{
    // Bulk edit: the table observer must not send block requests for these rows.
    setDontTriggerobserver(true);
    const QString scl = QStringLiteral("SCL");
    if (!m_deviceCapabilities.hasSCL) {
        if (m_plotSelection.contains(scl))
            editPlotSelection([&](SignalTable &table) { table.find(scl)->visible = false; });
        if (m_plotSelectionSlow.contains(scl))
            editPlotSelectionSlow([&](SignalTable &table) { table.find(scl)->visible = false; });
    }
    const QString vSource = QStringLiteral("V_source");
    if (!m_deviceCapabilities.hasVSource && m_plotSelection.contains(vSource))
        editPlotSelection([&](SignalTable &table) { table.find(vSource)->visible = false; });
    setDontTriggerobserver(false);
}

std::optional<bool> BluetoothService::parseHwSclReply(const QString &text)
{
    // The prefix is compared exactly: "hw_scl=1" is not an answer.
    if (!text.startsWith(kHwSclCommand, Qt::CaseSensitive))
        return std::nullopt;
    // Split once at "=", dropping empty pieces; the word always makes the first piece.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0 || eq + 1 >= text.size())
        return false; // the bare word, or the word and "=" with nothing after it
    const QString value = text.mid(eq + 1).trimmed().toLower();
    if (value.isEmpty())
        return std::nullopt;
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    return std::nullopt;
}

void BluetoothService::handleHwSclReply(const QString &text)
{
    if (const std::optional<bool> value = parseHwSclReply(text)) {
        setHardwareSclRemembered(*value); // only true is stored
        setSclRecieved(true);
        refreshDeviceIdentity();
        return;
    }
    // An unusable answer ends the probing; the remembered flag stays as it was.
    setSclRecieved(true);
    qCCritical(lcBleCommand).noquote() << QStringLiteral("Malformed HW_SCL response: %1").arg(text);
}

void BluetoothService::hwSclProbeFirstStep()
{
    if (sclRecieved())
        return;
    sendCommand(kHwSclCommand);
    m_hwSclProbeWorkItem.arm(kHwSclSecondStepDelay, [this] { hwSclProbeSecondStep(); });
}

void BluetoothService::hwSclProbeSecondStep()
{
    if (sclRecieved())
        return;
    // A later characteristic discovery may arm the probe again from here on.
    didProbeHwSclThisConnection = false;
    sendCommand(kHwSclCommand);
    m_hwSclProbeWorkItem.arm(kHwSclThirdStepDelay, [this] { hwSclProbeThirdStep(); });
}

void BluetoothService::hwSclProbeThirdStep()
{
    if (sclRecieved())
        return;
    // The reply may have been written without a notification: read it.
    if (sendCommandChar && m_centralManager && QOR_WritePeripheral)
        m_centralManager->readValue(QOR_WritePeripheral, sendCommandChar);
}

void BluetoothService::ensureCommandNotifications()
{
    if (!sendCommandChar || !QOR_WritePeripheral) {
        flashLine(QStringLiteral("sendCommandChar or peripheral is nil!"));
        return;
    }
    if (sendCommandChar->isNotifying) {
        flashLine(QStringLiteral("sendCommandChar notifications active"));
        return;
    }
    flashLine(QStringLiteral("sendCommandChar notifications INACTIVE — re-enabling"));
    if (m_centralManager)
        m_centralManager->setNotifyValue(QOR_WritePeripheral, true, sendCommandChar);
}

void BluetoothService::scheduleHardwareSclRecheck()
{
    m_hwSclRecheckSteps.schedule(1.0, [this] {
        // The reply may have been written without a notification: read it.
        if (sendCommandChar && m_centralManager && QOR_WritePeripheral)
            m_centralManager->readValue(QOR_WritePeripheral, sendCommandChar);
    });
    m_hwSclRecheckSteps.schedule(2.0, [this] {
        auto text = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        flashLine(QStringLiteral("After: hwScl=") + text(hardwareSclRemembered()) + QStringLiteral(" sclRecieved=")
                  + text(sclRecieved()) + QStringLiteral(" hasSCL=") + text(m_deviceCapabilities.hasSCL));
        refreshDeviceIdentity();
    });
}

} // namespace qv
