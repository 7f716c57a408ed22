// Switching the device's live stream on and off through the adapter of its transport, with a start
// that waits for discovery, the once-per-connection skin-conductance probe and the delayed switch
// of the device-clock notifications.
#include "BluetoothService.h"

#include "Logging.h"

namespace qv {

namespace {

constexpr double kStreamProbeDelay = 0.5;
constexpr double kStreamProbeReadBackDelay = 0.6;
constexpr double kStreamRestartInterval = 0.6;
constexpr double kClockNotifyDelay = 2.0;

} // namespace

bool BluetoothService::characteristicsReadyForStream() const
{
    switch (m_deviceTransport) {
    case DeviceTransport::legacyQor:
        return QOR_ReadPeripheral && DataChar;
    case DeviceTransport::qor7Stream:
        return connectedToPeripheral && (qor7RawChar || qor7MetricsChar);
    case DeviceTransport::unknown:
        break;
    }
    if (QOR_ReadPeripheral) {
        if (!connectedToPeripheral)
            return DataChar != nullptr;
        return qor7RawChar || DataChar || qor7MetricsChar;
    }
    return connectedToPeripheral && (qor7RawChar || qor7MetricsChar);
}

void BluetoothService::startDataStream()
{
    // Ask a legacy device once per connection whether it carries skin-conductance hardware.
    if (!m_sclRecieved && !didProbeHwSclThisConnection && sendCommandChar
        && m_deviceTransport != DeviceTransport::qor7Stream) {
        didProbeHwSclThisConnection = true;
        lazyWorkItem(m_streamProbeWorkItem).arm(kStreamProbeDelay, [this] {
            if (m_sclRecieved)
                return;
            sendCommand(QStringLiteral("reset"));
            sendCommand(QStringLiteral("HW_SCL"));
            lazyWorkItem(m_streamProbeReadBackWorkItem).arm(kStreamProbeReadBackDelay, [this] {
                if (!m_sclRecieved && sendCommandChar && QOR_WritePeripheral && m_centralManager)
                    m_centralManager->readValue(QOR_WritePeripheral, sendCommandChar);
            });
        });
    }

    if (!dataStreamActive) {
        if (!characteristicsReadyForStream()) {
            qCDebug(lcBleConnection).noquote() << QStringLiteral("Deferring stream start until characteristics are ready");
            setLivedata(true);
            // The only retry: it keeps going until the characteristics are known or live data
            // is switched off.
            lazyWorkItem(m_streamRestartWorkItem).arm(kStreamRestartInterval, [this] {
                if (m_livedata && !dataStreamActive)
                    startDataStream();
            });
            return;
        }
        activeStreamAdapter().start(*this);
        dataStreamActive = true;
    }

    if (m_deviceCapabilities.supportsLegacyBlockStreaming)
        updateLegacyBlockRequests();
    setLivedata(true);
}

void BluetoothService::stopDataStream()
{
    if (dataStreamActive) {
        activeStreamAdapter().stop(*this);
        dataStreamActive = false;
    }
    setLivedata(false);
}

void BluetoothService::setCurrentTimeNotify(bool on)
{
    lazyWorkItem(m_clockNotifyWorkItem).arm(kClockNotifyDelay, [this, on] {
        if (currentTimeChar && TimePeripheral && m_centralManager)
            m_centralManager->setNotifyValue(TimePeripheral, on, currentTimeChar);
    });
}

} // namespace qv
