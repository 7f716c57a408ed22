#include "Decimation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// Decimation runs for 38 series on every snapshot build, up to 30 builds a second. The build
// decimates all fields of a record type straight from the records; the benchmarks below take one
// series, from records or from (time, value) columns.

namespace {

// A dense ECG-like series: one sample a millisecond, a beat shape plus noise.
std::vector<qv::A_block> makeAData(std::size_t n)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 50.0);
    std::vector<qv::A_block> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        data[i].time = std::uint32_t(1000 + i);
        const double phase = double(i % 800) / 800.0;
        data[i].filterdECG1 = (phase < 0.02 ? 30000.0 : 0.0) + 200.0 * std::sin(phase * 6.283) + noise(rng);
        data[i].Z0 = std::int32_t(i % 5000);
    }
    return data;
}

std::vector<qv::SlowDataBlock> makeSlowData(std::size_t n)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<qv::SlowDataBlock> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = {std::uint32_t(10 * i), value(rng)};
    return data;
}

void BM_DecimateAData(benchmark::State &state)
{
    const auto data = makeAData(std::size_t(state.range(0)));
    for (auto _ : state) {
        auto out = qv::decimateEcg1(data);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecimateAData)->Arg(1'000'000)->Arg(12'001)->Unit(benchmark::kMicrosecond);

// The ECG1 series of A records, decimated from columns into a reused list. Compared with one
// plain pass over the same columns (lowest, highest and a sum of the times), timed in the same
// run.
void BM_DecimateAColumns(benchmark::State &state)
{
    const auto data = makeAData(std::size_t(state.range(0)));
    std::vector<std::uint32_t> times;
    std::vector<double> values;
    for (const auto &a : data) {
        times.push_back(a.time);
        values.push_back(qv::snapshotField::ecg1(a));
    }
    const std::size_t n = times.size();
    std::vector<qv::DataBlock> out;
    auto decimate = [&] {
        out.clear();
        qv::decimateColumn(times.data(), values.data(), n, qv::kSnapshotMaxPoints, out);
        benchmark::DoNotOptimize(out.data());
    };
    auto plainPass = [&] {
        double lo = values[0], hi = values[0];
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            lo = values[i] < lo ? values[i] : lo;
            hi = values[i] > hi ? values[i] : hi;
            sum += times[i];
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(sum);
    };
    decimate();
    for (auto _ : state)
        decimate();
    state.SetItemsProcessed(state.iterations() * state.range(0));

    auto secondsPer = [&](auto &&work) {
        const int rounds = int(std::max<benchmark::IterationCount>(state.iterations(), 5));
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
    };
    // Both timed here, one after the other, so that they see the same machine.
    const double decimation = secondsPer(decimate);
    const double pass = secondsPer(plainPass);
    state.counters["ratioToPlainPass"] = decimation / pass;
    state.counters["plainPassPointsPerSecond"] = double(n) / pass;
}
BENCHMARK(BM_DecimateAColumns)->Arg(1'000'000)->Arg(24'000)->Arg(12'001)->Unit(benchmark::kMicrosecond);

void BM_DecimateSlowData(benchmark::State &state)
{
    const auto data = makeSlowData(std::size_t(state.range(0)));
    for (auto _ : state) {
        auto out = qv::decimateSclSlow(data);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecimateSlowData)->Arg(1'000'000)->Arg(12'001)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
