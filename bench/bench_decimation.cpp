#include "Decimation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <span>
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
// plain pass over the same columns (lowest, highest and a sum of the times) and with writing
// every point out as a chart point, timed in the same run; keptPerPoint is the share of the
// points the decimation keeps.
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
    // Every point written out as a chart point: what a decimation that keeps them all costs at
    // least. At 12,001 points the 3,000 buckets hold four each and nearly all of them are kept.
    std::vector<qv::DataBlock> copied(n);
    auto copyPass = [&] {
        for (std::size_t i = 0; i < n; ++i)
            copied[i] = qv::DataBlock{times[i], values[i]};
        benchmark::DoNotOptimize(copied.data());
    };
    // All timed here, one after the other, so that they see the same machine.
    const double decimation = secondsPer(decimate);
    const double pass = secondsPer(plainPass);
    const double copy = secondsPer(copyPass);
    state.counters["ratioToPlainPass"] = decimation / pass;
    state.counters["plainPassPointsPerSecond"] = double(n) / pass;
    state.counters["ratioToCopy"] = decimation / copy;
    state.counters["keptPerPoint"] = double(out.size()) / double(n);
}
BENCHMARK(BM_DecimateAColumns)->Arg(1'000'000)->Arg(24'000)->Arg(12'001)->Unit(benchmark::kMicrosecond);

// What a snapshot build does with the A records: the nine series of the record type at once,
// the runs found once and the fields folded side by side, into lists kept from the last build.
// Points are counted per field (nine per record). The single-column form above is the one that
// keeps three of four vector lanes idle; this is the form the live windows use.
void BM_DecimateAFields(benchmark::State &state)
{
    auto data = makeAData(std::size_t(state.range(0)));
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (auto &a : data) {
        a.filterdECG2 = 0.8 * a.filterdECG1 + noise(rng);
        a.filterdZ0_dZ = noise(rng);
        a.filterdZ0_Resp = std::sin(double(a.time) * 0.001);
        a.V_source = std::int32_t(a.time % 97);
        a.Temperature = 30.0 + 0.01 * noise(rng);
        a.filterdECG1 += noise(rng);
    }
    namespace f = qv::snapshotField;
    std::array<std::vector<qv::DataBlock>, 9> out;
    auto decimate = [&] {
        qv::decimateFieldsInto(data, qv::kSnapshotMaxPoints,
                               {&out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7], &out[8]},
                               f::z0Filtered, f::respiration, f::ecg2, f::ecg1, f::tAdc, f::sclFast, f::z0, f::vSource,
                               f::tickDiff);
        benchmark::DoNotOptimize(out[0].data());
    };
    decimate();
    for (auto _ : state)
        decimate();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 9);
}
BENCHMARK(BM_DecimateAFields)->Arg(1'000'000)->Arg(24'000)->Arg(12'001)->Unit(benchmark::kMicrosecond);

// The A records of a live sweep at the recorder's rate (100 a second) as the store keeps them:
// the window and a one-second lead, moved on by five records (1/21 s) every frame. The nine
// series of the record type are decimated into lists kept from the last frame, as a snapshot
// build does. A full 120 s window passes the point limit and is reduced; a 5 s window is handed
// on whole: ratioTo5sWindow compares the two, timed in the same run; keptPoints is the ECG
// series' length after the reduction.
struct SweepWindow
{
    std::vector<qv::A_block> records;
    std::size_t windowRecords;
    std::size_t first = 0;
    std::array<std::vector<qv::DataBlock>, 9> out;

    explicit SweepWindow(int seconds) : windowRecords(std::size_t(seconds + 1) * 100)
    {
        // Enough records for a few hundred frames before the window starts over.
        const std::size_t n = windowRecords + 5 * 400;
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 1.0);
        records.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            qv::A_block &a = records[i];
            a.time = std::uint32_t(2'000'003 + 10 * i);
            const std::size_t beat = i % 83;
            a.filterdECG1 = (beat == 0 ? 50.0 : beat == 1 ? 20.0 : 0.0) + noise(rng);
            a.filterdECG2 = 0.8 * a.filterdECG1 + noise(rng);
            a.filterdZ0_dZ = noise(rng);
            a.filterdZ0_Resp = std::sin(double(a.time) * 0.001);
            a.Z0 = std::int32_t(200000 + i % 997);
            a.V_source = std::int32_t(i % 4096);
            a.scl = 5 + noise(rng) / 100;
            a.Temperature = 36.5;
            a.tickDiff = 10;
        }
    }
    void frame()
    {
        first += 5;
        if (first + windowRecords > records.size())
            first = 0;
        namespace f = qv::snapshotField;
        const std::span<const qv::A_block> window(records.data() + first, windowRecords);
        qv::decimateFieldsInto(window, qv::kSnapshotMaxPoints,
                               {&out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7], &out[8]},
                               f::z0Filtered, f::respiration, f::ecg2, f::ecg1, f::tAdc, f::sclFast, f::z0, f::vSource,
                               f::tickDiff);
        benchmark::DoNotOptimize(out[3].data());
    }
};

void BM_DecimateFullSweepWindow(benchmark::State &state)
{
    SweepWindow full(120), brief(5);
    for (int i = 0; i < 10; ++i) {
        full.frame();
        brief.frame();
    }
    for (auto _ : state)
        full.frame();
    state.SetItemsProcessed(state.iterations() * std::int64_t(full.windowRecords) * 9);

    // The fastest of several rounds of each, taken in turn.
    double fullSeconds = 1e9, briefSeconds = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            full.frame();
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            brief.frame();
        const auto t2 = std::chrono::steady_clock::now();
        fullSeconds = std::min(fullSeconds, std::chrono::duration<double>(t1 - t0).count());
        briefSeconds = std::min(briefSeconds, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratioTo5sWindow"] = fullSeconds / briefSeconds;
    state.counters["keptPoints"] = double(full.out[3].size());
}
BENCHMARK(BM_DecimateFullSweepWindow)->Unit(benchmark::kMicrosecond);

// A million slow records are 16 MB, read once per call: far more than the caches hold, so the
// figure is the memory's and moves with what else the machine reads. ratioToPlainPass compares
// it with one plain pass over the same records (lowest, highest, a sum of the times) in the
// same run.
void BM_DecimateSlowData(benchmark::State &state)
{
    const auto data = makeSlowData(std::size_t(state.range(0)));
    auto decimate = [&] {
        auto out = qv::decimateSclSlow(data);
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state)
        decimate();
    state.SetItemsProcessed(state.iterations() * state.range(0));

    auto plainPass = [&] {
        double lo = data[0].slowData, hi = lo;
        std::uint64_t sum = 0;
        for (const qv::SlowDataBlock &d : data) {
            lo = d.slowData < lo ? d.slowData : lo;
            hi = d.slowData > hi ? d.slowData : hi;
            sum += d.time;
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(sum);
    };
    // The fastest of several rounds of each, taken in turn.
    double decimation = 1e9, pass = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        decimate();
        const auto t1 = std::chrono::steady_clock::now();
        plainPass();
        const auto t2 = std::chrono::steady_clock::now();
        decimation = std::min(decimation, std::chrono::duration<double>(t1 - t0).count());
        pass = std::min(pass, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratioToPlainPass"] = decimation / pass;
    state.counters["plainPassPointsPerSecond"] = double(data.size()) / pass;
}
BENCHMARK(BM_DecimateSlowData)->Arg(1'000'000)->Arg(12'001)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
