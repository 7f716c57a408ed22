#include "NotificationFeed.h"

#include "DeviceTypes.h"
#include "DigitalFilter.h"
#include "GattUuids.h"
#include "LegacyIngest.h"
#include "PeakFinder.h"
#include "PreferenceKeys.h"
#include "StreamDataLock.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

namespace qv::test {

namespace {

QString recorderIdentifier(std::size_t index) { return QStringLiteral("feed-recorder-%1").arg(index); }
QString recorderName(std::size_t index) { return QStringLiteral("V2-000%1").arg(index + 1); }

} // namespace

NotificationFeed::NotificationFeed(ServiceParts &parts, FakeCentral &central) : m_parts(parts), m_central(central)
{
    for (std::size_t i = 0; i < m_recorders.size(); ++i)
        m_recorders[i] = makePeripheral(recorderIdentifier(i), recorderName(i));
    m_parts.createService(central, SerialQueue::Mode::Inline);
    connectNextRecorder();
}

const std::vector<ble::BleUuid> &NotificationFeed::characteristics()
{
    static const std::vector<ble::BleUuid> all{
        legacyDataCharUUID(),    qor7RawCharUUID(),         qor7MetricsCharUUID(),  qor7VitalsCharUUID(),
        qor7BeatCharUUID(),      commandCharUUID(),         batteryLevelCharUUID(), memoryCharUUID(),
        runningCharUUID(),       runningStatesCharUUID(),   autoStopCharUUID(),     blockSelectionCharUUID(),
        looseElectrodeCharUUID(), respirationPhaseCharUUID(), currentTimeCharUUID(), heartRateMeasurementCharUUID(),
        txPowerLevelCharUUID(),  modelNumberCharUUID(),     firmwareRevisionCharUUID(),
    };
    return all;
}

void NotificationFeed::feed(QByteArrayView input)
{
    BluetoothService &s = service();
    qsizetype pos = 0;
    auto byte = [&]() -> std::uint8_t { return pos < input.size() ? std::uint8_t(input[pos++]) : 0; };

    const std::uint8_t setUp = byte();
    const DeviceTransport transports[] = {DeviceTransport::legacyQor, DeviceTransport::qor7Stream,
                                          DeviceTransport::unknown};
    s.setBleFullSpeedMode((setUp & 0x20) != 0);
    s.setDeviceTransport(transports[(setUp & 0x0F) % 3]);
    s.setDeviceProfile((setUp & 0x10) ? DeviceProfile::edaVorn : DeviceProfile::kalo);
    s.setRecording((setUp & 0x40) != 0);
    m_parts.scheduler.runPending();

    const ble::PeripheralPtr &recorder = m_recorders[m_current];
    const std::vector<ble::BleUuid> &known = characteristics();
    while (pos < input.size()) {
        const std::size_t pick = byte() % (known.size() + 1);
        const int repeats = 1 << (byte() % 8);
        const qsizetype length = std::min<qsizetype>(byte(), input.size() - pos);
        const QByteArray bytes = input.sliced(pos, length).toByteArray();
        pos += length;
        if (pick == known.size()) {
            m_parts.scheduler.advance(0.01 * repeats);
            continue;
        }
        auto characteristic = std::make_shared<ble::BleCharacteristic>();
        characteristic->uuid = known[pick];
        characteristic->peripheral = recorder;
        for (int k = 0; k < repeats; ++k)
            s.peripheralDidUpdateValue(recorder, characteristic, bytes, std::nullopt);
        m_parts.scheduler.runPending();
    }
}

void NotificationFeed::connectNextRecorder()
{
    BluetoothService &s = service();
    // What the last recorder stored about itself goes with it; a new process would not know it.
    for (std::size_t i = 0; i < m_recorders.size(); ++i)
        m_parts.preferences.remove(prefkeys::hardwareScl.key(recorderIdentifier(i)));

    // The last recorder goes away, then the other of the two connects, so that the service meets a
    // new one each time: the user picks it, it connects.
    if (s.connectedToPeripheral)
        s.centralDidDisconnect(s.connectedToPeripheral, std::nullopt);
    m_current = (m_current + 1) % m_recorders.size();
    const ble::PeripheralPtr &recorder = m_recorders[m_current];
    s.setSelectedDeviceName(recorder->name);
    s.connectToPeripheral(recorder, recorder->name);
    s.centralDidConnect(recorder);
    m_parts.scheduler.runPending();

    resetSignalChains();
    // The fakes' records of the last recorder's calls.
    m_central.clear();
    m_parts.sounds.clear();
    m_parts.notifier.removeAllPendingRequests();
    m_parts.notifier.clearRecord();
    // Work posted to the manual clock wakes it with a queued call that only an event loop
    // delivers; with none running here, one such call per turn of the clock would pile up.
    QCoreApplication::sendPostedEvents(&m_parts.scheduler, QEvent::MetaCall);
}

void resetSignalChains()
{
    std::lock_guard lock(streamDataLock());
    for (filter *f : {&sharedEcg2BandPassFilter(), &sharedZ0LowPassFilter(), &sharedZ0HighPassFilter(),
                      &sharedRespirationBandPassFilter(), &sharedSclLowPassFilter()})
        f->reset();
    sharedEcg1Chain() = Ecg1Chain{};
    sharedPeakFinder() = peakFinder{};
}

} // namespace qv::test
