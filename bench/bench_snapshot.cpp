#include "ChartSnapshotSource.h"
#include "Decimation.h"
#include "SnapshotBufferPool.h"
#include "SignalStore.h"
#include "SnapshotBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <random>
#include <vector>

// Every allocation of the program is counted, so that a benchmark can report the bytes a build
// allocates.
namespace {
std::atomic<std::uint64_t> g_allocatedBytes{0};
}

void *operator new(std::size_t size)
{
    g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

// One snapshot build as the render loop does it up to 30 times a second: the copy of the windowed
// lists (taken under the stream-data lock in the app) and the build from that copy. Compared with
// a plain copy of the same lists measured in the same run.

namespace {

using namespace qv;

// Record rates of a legacy recorder streaming everything, and of a QOR7 recorder's metrics.
constexpr double kARate = 200, kMRate = 25, kGRate = 10, kDRate = 5, kBRate = 1;
constexpr double kSlowRate = 25, kMetricsRate = 20;

struct Store
{
    std::deque<A_block> a;
    std::deque<M_block> m;
    std::deque<G_block> g;
    std::deque<D_block> d;
    std::deque<B_block> b;
    std::deque<I_block> markersFast, markersSlow;
    std::deque<SlowDataBlock> resp, scl;
    std::deque<Qor7MetricsPoint> metrics;
    qv::IBI::Graphs beats;
};

template<class T, class Fill>
std::deque<T> series(double seconds, double rate, std::uint32_t end, Fill fill)
{
    std::deque<T> out;
    const auto n = std::size_t(seconds * rate);
    const double step = 1000.0 / rate;
    for (std::size_t i = 0; i < n; ++i) {
        T r{};
        fill(r, std::uint32_t(end - (n - i) * step), i);
        out.push_back(r);
    }
    return out;
}

Store makeStore(double fastSeconds, double slowSeconds)
{
    using namespace qv;
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 40.0);
    const std::uint32_t end = 5'000'000;
    Store s;
    s.a = series<A_block>(fastSeconds, kARate, end, [&](A_block &r, std::uint32_t t, std::size_t i) {
        r.time = t;
        const double phase = double(i % 160) / 160.0;
        r.filterdECG1 = (phase < 0.03 ? 25000.0 : 0.0) + 300 * std::sin(phase * 6.283) + noise(rng);
        r.filterdECG2 = r.filterdECG1 * 0.7;
        r.Z0 = std::int32_t(200000 + i % 997);
        r.filterdZ0_dZ = std::sin(double(i) / 30.0);
        r.filterdZ0_Resp = std::sin(double(i) / 800.0);
        r.V_source = std::int32_t(i % 4096);
        r.scl = 5 + noise(rng) / 100;
        r.Temperature = 36.5;
        r.tickDiff = 5;
    });
    s.m = series<M_block>(fastSeconds, kMRate, end, [&](M_block &r, std::uint32_t t, std::size_t i) {
        r.time = t;
        r.ax = std::int16_t(i % 500);
        r.ay = std::int16_t(noise(rng));
        r.az = 2048;
        r.phix = r.phiy = r.phiz = std::int16_t(i % 100);
        r.temperature = 30;
    });
    s.g = series<G_block>(fastSeconds, kGRate, end, [&](G_block &r, std::uint32_t t, std::size_t i) {
        r.time = t;
        r.gx = r.gy = r.gz = std::int16_t(i % 300);
    });
    s.d = series<D_block>(fastSeconds, kDRate, end, [&](D_block &r, std::uint32_t t, std::size_t) {
        r.time = t;
        r.druk = 101325 + noise(rng);
        r.hoogte = 3;
        r.temperature = 21;
    });
    s.b = series<B_block>(fastSeconds, kBRate, end, [&](B_block &r, std::uint32_t t, std::size_t) {
        r.time = t;
        r.voltage = 3.9;
    });
    s.resp = series<SlowDataBlock>(slowSeconds, kSlowRate, end, [&](SlowDataBlock &r, std::uint32_t t, std::size_t i) {
        r.time = t;
        r.slowData = 1000 * std::sin(double(i) / 50.0);
    });
    s.scl = series<SlowDataBlock>(slowSeconds, kSlowRate, end, [&](SlowDataBlock &r, std::uint32_t t, std::size_t) {
        r.time = t;
        r.slowData = 4 + noise(rng) / 100;
    });
    s.metrics = series<Qor7MetricsPoint>(slowSeconds, kMetricsRate, end,
                                         [&](Qor7MetricsPoint &r, std::uint32_t t, std::size_t i) {
                                             r.timeMs = t;
                                             r.sclUs = r.conductanceUs = 4 + noise(rng) / 100;
                                             r.conductanceRealUs = r.conductanceImagUs = r.lockinMag = double(i % 50);
                                             r.lockinPhasic = r.gamma2 = r.gInphase = r.phiDeg = noise(rng);
                                             r.gFastUs = r.conductanceRatio = r.quality = 0.9;
                                             r.freqHz = 128;
                                         });
    for (std::uint32_t t = end - std::uint32_t(slowSeconds * 1000); t < end; t += 10'000)
        s.markersSlow.push_back(I_block{t, QStringLiteral("mark"), 0});
    for (std::uint32_t t = end - std::uint32_t(fastSeconds * 1000); t < end; t += 2'000)
        s.markersFast.push_back(I_block{t, QStringLiteral("mark"), 0});
    // 75 beats a minute: intervals and RMSSD over the slow window, peaks over the fast one.
    for (std::uint32_t t = end - std::uint32_t(slowSeconds * 1000); t < end; t += 800) {
        s.beats.intervals.push_back(IBII{t, 800, 25000});
        s.beats.hrv.push_back(HRVPoint{t, 30});
        if (t >= end - std::uint32_t(fastSeconds * 1000))
            s.beats.peaks.push_back(IBII{t, 800, 25000});
    }
    return s;
}

// What the service copies under the lock, into `src` (whose lists keep their capacity).
void copySourceInto(const Store &s, qv::ChartSnapshotSource &src)
{
    src.dataVersion = 1;
    src.markersFast.assign(s.markersFast.begin(), s.markersFast.end());
    src.markersSlow = qv::mergePhaseMarkers({s.markersSlow.begin(), s.markersSlow.end()}, {});
    src.aData.assign(s.a.begin(), s.a.end());
    src.mData.assign(s.m.begin(), s.m.end());
    src.gData.assign(s.g.begin(), s.g.end());
    src.dData.assign(s.d.begin(), s.d.end());
    src.bData.assign(s.b.begin(), s.b.end());
    src.respData.assign(s.resp.begin(), s.resp.end());
    src.sclData.assign(s.scl.begin(), s.scl.end());
    src.qor7Metrics.assign(s.metrics.begin(), s.metrics.end());
    qv::fillBeatLists(src, s.beats);
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The baseline, timed in the same run as the build: the plain copy of the same source into lists
// that are already there (memory speed; a copy into fresh lists would mostly time the first
// touch of their pages, which depends on the allocator's state). The median of `rounds` copies.
double secondsPerCopy(const Store &store, int rounds)
{
    qv::ChartSnapshotSource src;
    copySourceInto(store, src);
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        copySourceInto(store, src);
        benchmark::DoNotOptimize(src.aData.data());
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return median(std::move(seconds));
}

// One frame as the service makes it: the copy into the pool's lists, the build, the share.
// `copySeconds` gets the time of the copy added.
std::shared_ptr<const qv::ChartRenderSnapshot> buildFrame(const Store &store, double &copySeconds)
{
    const auto t0 = std::chrono::steady_clock::now();
    qv::ChartSnapshotSource src = qv::SnapshotBufferPool::shared().takeSource();
    copySourceInto(store, src);
    copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return qv::shareSnapshot(qv::buildChartSnapshot(std::move(src), QDateTime()));
}

void snapshotBuild(benchmark::State &state, double fastSeconds, double slowSeconds)
{
    // The fast lists hold the fast window and the lead a sweep's previous lap needs, as the store
    // keeps them.
    const Store store = makeStore(fastSeconds + qv::store::fastWindowLeadMs / 1000.0, slowSeconds);
    long points = 0;
    // As in the app, the published snapshot stays alive until the next one replaces it. A few
    // frames first, so that the counts below are those of the steady state.
    std::shared_ptr<const qv::ChartRenderSnapshot> published;
    double copySeconds = 0;
    for (int i = 0; i < 3; ++i)
        published = buildFrame(store, copySeconds);
    copySeconds = 0;
    std::vector<double> buildSeconds;
    buildSeconds.reserve(1 << 16);
    const std::uint64_t allocatedBefore = g_allocatedBytes.load();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto snap = buildFrame(store, copySeconds);
        points = qv::snapshotPointCount(*snap);
        benchmark::DoNotOptimize(snap->ecg1.data());
        published = std::move(snap);
        if (buildSeconds.size() < buildSeconds.capacity())
            buildSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double allocated = double(g_allocatedBytes.load() - allocatedBefore) / double(state.iterations());
    // Medians, so that other work on a busy machine moves the figures less.
    const double perBuild = median(buildSeconds);
    const int copyRounds = int(std::max<benchmark::IterationCount>(state.iterations(), 5));
    state.counters["points"] = double(points);
    state.counters["msPerBuild"] = perBuild * 1000.0;
    state.counters["msOfWhichCopy"] = copySeconds * 1000.0 / double(state.iterations());
    state.counters["ratioToCopy"] = perBuild / secondsPerCopy(store, copyRounds);
    // Through operator new (the lists); Qt's own string data is not counted.
    state.counters["bytesAllocatedPerBuild"] = allocated;
}

void BM_SnapshotBuildDefaultWindows(benchmark::State &state) { snapshotBuild(state, 5, 60); }
BENCHMARK(BM_SnapshotBuildDefaultWindows)->Unit(benchmark::kMicrosecond);

void BM_SnapshotBuildLargestWindows(benchmark::State &state) { snapshotBuild(state, 120, 1200); }
BENCHMARK(BM_SnapshotBuildLargestWindows)->Unit(benchmark::kMillisecond);

// The same on a processor without AVX2: the decimation folds field by field.
void BM_SnapshotBuildLargestWindowsFieldByField(benchmark::State &state)
{
    qv::detail::allowWideLanes(false);
    snapshotBuild(state, 120, 1200);
    qv::detail::allowWideLanes(true);
}
BENCHMARK(BM_SnapshotBuildLargestWindowsFieldByField)->Unit(benchmark::kMillisecond);

void BM_PlainCopyLargestWindows(benchmark::State &state)
{
    const Store store = makeStore(120, 1200);
    qv::ChartSnapshotSource src;
    for (auto _ : state) {
        copySourceInto(store, src);
        benchmark::DoNotOptimize(src.aData.data());
    }
}
BENCHMARK(BM_PlainCopyLargestWindows)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
