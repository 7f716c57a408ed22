#include "BlockFramer.h"
#include "DigitalFilter.h"
#include "IBI.h"
#include "PeakFinder.h"
#include "TrustingFramer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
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
// chain and the R-peak detector feeding the shared beat model. With the beat lines off (as
// anyone runs who does not watch the console), and with them on into a sink that drops them.
static void aRecordProcessing(benchmark::State &state, bool beatLines)
{
    const std::vector<RawA> minute = syntheticMinute();
    qv::sharedPeakFinder().setLogSink([](const QString &) {});
    qv::sharedIbi().setLogSink([](const QString &) {});
    QLoggingCategory::setFilterRules(beatLines ? QStringLiteral("stream.beats.info=true")
                                               : QStringLiteral("stream.beats.info=false"));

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
static void BM_ARecordProcessing(benchmark::State &state) { aRecordProcessing(state, false); }
BENCHMARK(BM_ARecordProcessing);
static void BM_ARecordProcessingBeatLinesOn(benchmark::State &state) { aRecordProcessing(state, true); }
BENCHMARK(BM_ARecordProcessingBeatLinesOn);

namespace {

// The five filters as a plain loop: the same coefficients and recurrences in local arrays.
struct PlainFilter
{
    std::array<double, 5> a{}, b{}, z{};
    double step(double x)
    {
        const double y = x * b[0] + z[0];
        for (int i = 0; i < 4; ++i)
            z[std::size_t(i)] = (x * b[std::size_t(i) + 1] + z[std::size_t(i) + 1]) - y * a[std::size_t(i) + 1];
        return y;
    }
};

struct FiveFilters
{
    qv::filter scl = qv::makeSharedFilter(qv::filtercoefficients::sclLowPassA, qv::filtercoefficients::sclLowPassB, false);
    qv::filter resp = qv::makeSharedFilter(qv::filtercoefficients::respirationBandPassA,
                                           qv::filtercoefficients::respirationBandPassB, true);
    qv::filter z0Low = qv::makeSharedFilter(qv::filtercoefficients::z0LowPassA, qv::filtercoefficients::z0LowPassB, false);
    qv::filter z0High = qv::makeSharedFilter(qv::filtercoefficients::z0HighPassA, qv::filtercoefficients::z0HighPassB, false);
    qv::filter ecg2 = qv::makeSharedFilter(qv::filtercoefficients::ecg2BandPassA, qv::filtercoefficients::ecg2BandPassB, false);

    double step(const RawA &raw)
    {
        return scl.step(double(raw.V_source)) + resp.step(double(raw.Z0)) + z0Low.step(double(raw.Z0))
               + z0High.step(double(raw.Z0)) + ecg2.step(double(raw.ECG2));
    }
};

struct FivePlainFilters
{
    std::array<PlainFilter, 5> f;
    // Starts where the filters stand now (after their first sample).
    explicit FivePlainFilters(const FiveFilters &from)
    {
        const qv::filter *src[5] = {&from.scl, &from.resp, &from.z0Low, &from.z0High, &from.ecg2};
        for (std::size_t k = 0; k < 5; ++k) {
            std::copy_n(src[k]->A().begin(), 5, f[k].a.begin());
            std::copy_n(src[k]->B().begin(), 5, f[k].b.begin());
            std::copy_n(src[k]->state().begin(), 5, f[k].z.begin());
        }
    }
    double step(const RawA &raw)
    {
        return f[0].step(double(raw.V_source)) + f[1].step(double(raw.Z0)) + f[2].step(double(raw.Z0))
               + f[3].step(double(raw.Z0)) + f[4].step(double(raw.ECG2));
    }
};

} // namespace

// The five filters of the legacy ingest on one record, against the same recurrences as a plain
// loop timed in the same run; `identical` is 1 when both gave the same bits for every record.
static void BM_FiveFilters(benchmark::State &state)
{
    const std::vector<RawA> minute = syntheticMinute();
    FiveFilters filters;
    double sink = filters.step(minute[0]);
    FivePlainFilters plain(filters);
    std::size_t i = 1;
    for (auto _ : state) {
        sink += filters.step(minute[i]);
        if (++i == minute.size())
            i = 0;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());

    // The same minutes through the filters and through the plain loop, one after the other. On a
    // busy machine other work lands in some of the minutes: the fastest minute of each is the
    // figure compared.
    FiveFilters again;
    again.step(minute[0]);
    FivePlainFilters loop(again);
    const auto rounds = std::max<benchmark::IterationCount>(state.iterations(), 60'000);
    bool identical = true;
    double filterSeconds = 1e9, loopSeconds = 1e9;
    std::vector<double> a(minute.size()), b(minute.size());
    for (benchmark::IterationCount done = 0; done < rounds; done += benchmark::IterationCount(minute.size() - 1)) {
        auto t0 = std::chrono::steady_clock::now();
        for (std::size_t k = 1; k < minute.size(); ++k)
            a[k] = again.step(minute[k]);
        auto t1 = std::chrono::steady_clock::now();
        for (std::size_t k = 1; k < minute.size(); ++k)
            b[k] = loop.step(minute[k]);
        auto t2 = std::chrono::steady_clock::now();
        filterSeconds = std::min(filterSeconds, std::chrono::duration<double>(t1 - t0).count());
        loopSeconds = std::min(loopSeconds, std::chrono::duration<double>(t2 - t1).count());
        identical = identical && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    }
    state.counters["ratioToPlainLoop"] = filterSeconds / loopSeconds;
    state.counters["identical"] = identical ? 1 : 0;
}
BENCHMARK(BM_FiveFilters);

// Framing one notification of seven A records (the most a 244-byte notification holds) with a
// partial block carried over from the one before. A call is mostly its result: a list grown by
// seven appends and the remainder's copy, four or five allocations for 244 bytes, so its
// bytes per second follow the allocator and the machine's load. ratioToTrustingFramer is the
// framer against the one it replaced, over the same notifications in the same run (the fastest
// of many rounds of each, taken in turn).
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

    auto round = [&](auto &&frame) {
        qv::ParserState framing;
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 2000; ++k) {
            qv::ParsedPacketResult r = frame(notification, framing);
            benchmark::DoNotOptimize(r);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double framer = 1e9, trusting = 1e9;
    for (int pass = 0; pass < 100; ++pass) {
        if (pass % 2 == 0) {
            framer = std::min(framer, round(qv::parseBlocks));
            trusting = std::min(trusting, round(qv::bench::trustingFramer));
        } else {
            trusting = std::min(trusting, round(qv::bench::trustingFramer));
            framer = std::min(framer, round(qv::parseBlocks));
        }
    }
    state.counters["ratioToTrustingFramer"] = framer / trusting;
}
BENCHMARK(BM_FrameNotification);

BENCHMARK_MAIN();
