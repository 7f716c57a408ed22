#include "Decimation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// Decimation runs for 38 series on every snapshot build, up to 30 builds a second.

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
