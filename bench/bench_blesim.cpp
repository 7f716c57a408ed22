/*
 * Times the BLE simulator. One benchmark streams a recorder's notifications to a counting delegate
 * on a manual clock. The other times the synthetic ECG generator one sample at a time.
 */
#include "SimulatedCentral.h"
#include "SyntheticPhysiology.h"

#include <benchmark/benchmark.h>

using namespace qv;
using namespace qv::ble;
namespace uuid = qv::ble::sim::uuid;

namespace {

// Counts what arrives; connects to the first recorder it is told about.
class CountingDelegate : public BleCentralDelegate
{
public:
    // Running totals of notifications and their payload bytes. They are never reset, so the
    // per-minute counters divide them by the iteration count.
    std::uint64_t values = 0, bytes = 0;
    void centralDidUpdateState(ManagerState) override {}
    void centralWillRestoreState(const QList<PeripheralPtr> &, const QList<BleUuid> &) override {}
    void centralDidDiscover(const PeripheralPtr &, const Advertisement &, int) override {}
    void centralDidConnect(const PeripheralPtr &) override {}
    void centralDidFailToConnect(const PeripheralPtr &, const std::optional<BleError> &) override {}
    void centralDidDisconnect(const PeripheralPtr &, const std::optional<BleError> &) override {}
    void peripheralDidDiscoverServices(const PeripheralPtr &, const std::optional<BleError> &) override {}
    void peripheralDidDiscoverCharacteristics(const PeripheralPtr &, const ServicePtr &, const std::optional<BleError> &) override {}
    // Only value updates are counted; every other callback is ignored.
    void peripheralDidUpdateValue(const PeripheralPtr &, const CharacteristicPtr &, const QByteArray &value,
                                  const std::optional<BleError> &) override
    {
        ++values;
        bytes += std::uint64_t(value.size());
    }
    void peripheralDidReadRssi(const PeripheralPtr &, int, const std::optional<BleError> &) override {}
};

// Connects and subscribes in order: connect, discover services, discover characteristics, then
// write and subscribe. Each step is followed by one simulated second before the next step reads
// p->services or their characteristics.
void subscribeAll(sim::SimulatedCentral &central, ManualScheduler &clock, const PeripheralPtr &p)
{
    central.connect(p);
    clock.advance(1.0);
    central.discoverServices(p, std::nullopt);
    clock.advance(1.0);
    for (const auto &s : p->services)
        central.discoverCharacteristics(p, s, std::nullopt);
    clock.advance(1.0);
    for (const auto &s : p->services)
        for (const auto &c : s->characteristics) {
            // The four selections are written one after another to the block-selection
            // characteristic. Every characteristic that can notify is then subscribed.
            if (c->uuid == uuid::blockSelection)
                for (const char *sel : {"At", "Mt", "Gt", "Dt"})
                    central.writeValue(p, c, sel);
            if (c->properties & PropNotify)
                central.setNotifyValue(p, true, c);
        }
    clock.advance(1.0);
}

} // namespace

// One simulated minute of a recording streaming every block (or QOR7 frames), delivered to a
// delegate on the manual clock: the cost of the simulator per simulated minute.
static void BM_SimulatedMinuteOfStream(benchmark::State &state)
{
    // Arg 0 runs a Kalo recorder and Arg 1 runs an EdaVorn recorder.
    const auto model = state.range(0) == 0 ? sim::RecorderModel::Kalo : sim::RecorderModel::EdaVorn;
    ManualScheduler clock;
    sim::SimulatedCentral central(clock);
    CountingDelegate d;
    central.setDelegate(&d);
    sim::RecorderConfig c;
    c.identifier = QStringLiteral("00000000-0000-4000-8000-000000000001");
    c.name = QStringLiteral("V1-0001");
    c.model = model;
    auto &recorder = central.addRecorder(c);
    subscribeAll(central, clock, central.peripheral(c.identifier));
    // Recording starts only after subscription, so the timed minutes carry the stream.
    recorder.setRecording(true);
    // Each iteration is 60 simulated seconds, so the totals divided by the iterations give figures
    // per simulated minute.
    for (auto _ : state)
        clock.advance(60.0);
    state.counters["notifications/min"] = benchmark::Counter(double(d.values) / double(state.iterations()));
    state.counters["bytes/min"] = benchmark::Counter(double(d.bytes) / double(state.iterations()));
}
BENCHMARK(BM_SimulatedMinuteOfStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The synthetic ECG: one sample of both leads.
static void BM_SyntheticEcgSample(benchmark::State &state)
{
    sim::SyntheticPhysiology body(1);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(body.ecg(t));
        // Time moves on by 10 each sample, so successive calls see new points of the waveform.
        t += 10.0;
    }
    // One item per call, so the rate reported is samples a second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyntheticEcgSample);

BENCHMARK_MAIN();
