#include "BlockFramer.h"
#include "DigitalFilter.h"
#include "IBI.h"
#include "PeakFinder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Raw channels of one A record as the recorder sends them.
struct RawA
{
    std::int32_t Z0, ECG2, V_source, ECG1;
};

// One minute of synthetic recording at 100 records per second: ECG with R-waves at 72 bpm,
// impedance with breathing, a slowly drifting skin-conductance source.
std::vector<RawA> syntheticMinute()
{
    std::vector<RawA> out;
    out.reserve(6000);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 6000; ++i) {
        const double t = i / 100.0;
        const double phase = std::fmod(t, 60.0 / 72.0);
        const double r = 60000.0 * std::exp(-std::pow((phase - 0.2) / 0.012, 2.0));
        const double noise = double((i * 7919) % 201 - 100);
        out.push_back({std::int32_t(800000 + 20000 * std::sin(2 * pi * 0.25 * t) + noise),
                       std::int32_t(r * 0.8 + noise), std::int32_t(300000 + 500 * std::sin(2 * pi * 0.01 * t)),
                       std::int32_t(r + noise)});
    }
    return out;
}

} // namespace

// The per-record signal processing of the legacy ingest: the five shared filters, the ECG1
// chain and the R-peak detector feeding the shared beat model.
static void BM_ARecordProcessing(benchmark::State &state)
{
    const std::vector<RawA> minute = syntheticMinute();
    qv::sharedPeakFinder().setLogSink([](const QString &) {});
    qv::sharedIbi().setLogSink([](const QString &) {});

    // One long recording across the runs that the benchmark makes: the clock goes on.
    static double hp = 0.0, previous = 0.0, lp = 0.0;
    static std::uint32_t time = 0;
    static std::size_t i = 0;
    std::vector<qv::A_block> store(1);
    std::uint64_t beats = 0;
    for (auto _ : state) {
        const RawA &raw = minute[i];
        qv::A_block a;
        a.time = time;
        a.scl = qv::sharedSclLowPassFilter().step(double(raw.V_source));
        a.filterdZ0_Resp = qv::sharedRespirationBandPassFilter().step(double(raw.Z0));
        a.filterdZ0 = qv::sharedZ0LowPassFilter().step(double(raw.Z0));
        a.filterdZ0_dZ = qv::sharedZ0HighPassFilter().step(double(raw.Z0));
        a.filterdECG2 = qv::sharedEcg2BandPassFilter().step(double(raw.ECG2));
        const double x = double(raw.ECG1);
        hp = 0.9695409720485788 * (hp + x - previous);
        previous = x;
        lp = lp + 0.6533742138978953 * (hp - lp);
        a.filterdECG1 = lp;
        a.beat = qv::sharedPeakFinder().process(time, store, lp);
        beats += a.beat;
        store.front() = a;
        benchmark::DoNotOptimize(a);

        time += 10;
        if (++i == minute.size()) {
            i = 0;
            // Every 20 minutes of data, start afresh as a new recording would.
            if (time % 1200000 == 0) {
                qv::sharedIbi().clearAllPeaks();
                qv::sharedIbi().clearIbis();
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Real-time factor: records per second over the recorder's 100 records per second.
    state.counters["realtime_x"] = benchmark::Counter(double(state.iterations()) / 100.0, benchmark::Counter::kIsRate);
    state.counters["beats_per_minute"] = double(beats) * 6000.0 / double(state.iterations());
}
BENCHMARK(BM_ARecordProcessing);

// Framing one notification of seven A records (the most a 244-byte notification holds) with a
// partial block carried over from the one before.
static void BM_FrameNotification(benchmark::State &state)
{
    QByteArray block(32, '\0');
    block[0] = 'A';
    block[1] = 32;
    QByteArray notification;
    for (int k = 0; k < 7; ++k)
        notification += block;
    notification += block.left(20);
    qv::ParserState parser;
    for (auto _ : state) {
        qv::ParsedPacketResult r = qv::parseBlocks(notification, parser);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * notification.size());
}
BENCHMARK(BM_FrameNotification);

BENCHMARK_MAIN();
