// The whole notification path: a fresh device service on the fake central per input, fed the
// input as notifications of every characteristic the service handles, then a chart snapshot and
// the EDA live summary built from what it stored.
//
// Input: one set-up byte (transport, full-speed mode, recording, model), then entries of
//   [characteristic] [repeats] [length] [length bytes]
// The characteristic byte picks one of `characteristics()` (one past them lets the clock run);
// the same notification arrives 2^(repeats % 8) times, so that a short input can fill the store
// up to its count caps (a stuck clock repeats itself, too).
#include "ChartRenderSnapshot.h"
#include "DeviceTypes.h"
#include "EdaLiveSummary.h"
#include "FuzzSupport.h"
#include "GattUuids.h"
#include "IBI.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "ServiceRig.h"
#include "SignalStore.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

using namespace qv;

namespace {

// What a service is built on, once; the service itself is new for each input.
test::ServiceParts *parts = nullptr;
test::FakeCentral *central = nullptr;

const std::vector<ble::BleUuid> &characteristics()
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

template<class List>
void requireBounded(const List &list, std::size_t cap)
{
    fuzz::require(std::size_t(list.size()) <= cap);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    sharedPeakFinder().setLogSink([](const QString &) {});
    sharedIbi().setLogSink([](const QString &) {});
    // The service's log lines would fill the fuzzer's output.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    static test::ServiceParts instance;
    static test::FakeCentral fake;
    parts = &instance;
    central = &fake;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    // The beat model is the process's own: each input starts it empty.
    sharedIbi().clearAllPeaks();
    sharedIbi().clearIbis();
    sharedIbi().resetDeviceHeartRate();

    BluetoothService &s = parts->createService(*central, SerialQueue::Mode::Inline);
    const std::uint8_t setUp = input.byte();
    const DeviceTransport transports[] = {DeviceTransport::legacyQor, DeviceTransport::qor7Stream,
                                          DeviceTransport::unknown};
    s.setDeviceTransport(transports[setUp % 3]);
    s.setDeviceProfile((setUp & 0x10) ? DeviceProfile::edaVorn : DeviceProfile::kalo);
    s.setBleFullSpeedMode((setUp & 0x20) != 0);
    const ble::PeripheralPtr peripheral = test::makePeripheral(QStringLiteral("fuzz-recorder"), QStringLiteral("V2-0001"));
    s.connectedToPeripheral = peripheral;
    s.resetSessionState();
    s.setRecording((setUp & 0x40) != 0);
    parts->scheduler.runPending();

    const std::vector<ble::BleUuid> &known = characteristics();
    while (!input.empty()) {
        const std::size_t pick = input.byte() % (known.size() + 1);
        const int repeats = 1 << (input.byte() % 8);
        const QByteArray bytes = input.take(input.byte());
        if (pick == known.size()) {
            parts->scheduler.advance(0.01 * repeats);
            continue;
        }
        auto characteristic = std::make_shared<ble::BleCharacteristic>();
        characteristic->uuid = known[pick];
        characteristic->peripheral = peripheral;
        for (int k = 0; k < repeats; ++k)
            s.peripheralDidUpdateValue(peripheral, characteristic, bytes, std::nullopt);
        parts->scheduler.runPending();
    }

    // The store stays within its count caps whatever the clock did.
    const std::size_t fastCap = store::countCap(slowPlotScale().largestInterval(), store::fastRecordsPerSecond);
    requireBounded(s.totalAdata, fastCap);
    requireBounded(s.totalMdata, fastCap);
    requireBounded(s.graphDataA(), store::countCap(fastPlotScale().largestInterval(), store::fastRecordsPerSecond));
    requireBounded(s.totalQor7Metrics, store::countCap(slowPlotScale().largestInterval(), store::slowRecordsPerSecond));

    // What the render loop does with it.
    const std::shared_ptr<const ChartRenderSnapshot> snapshot = s.buildChartSnapshot();
    for (int i = 0; i < kSnapshotSeriesCount; ++i)
        requireBounded(snapshot->series(static_cast<SeriesId>(i)), std::size_t(kSnapshotMaxPoints));
    const std::shared_ptr<const EdaLiveSummary> summary = s.buildEdaLiveSummary(*snapshot);
    fuzz::require(summary != nullptr);

    parts->service.reset();
    parts->scheduler.runPending();
    return 0;
}
