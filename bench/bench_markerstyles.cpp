/*
 * Times style lookups against a table built from 200 generated markers. Each benchmark first
 * installs the markers with rebuildMarkerStyles, then calls markerStyle for one name per
 * iteration, cycling through a fixed list. The second benchmark runs the same lookups while a
 * second thread rebuilds the table until timing ends. The third times the rebuild alone.
 */
#include "MarkerStyleRebuild.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

// The style lookup the ingest and the charts make for every marker, with 200 stored styles: alone,
// and while another thread rebuilds the table over and over (as the app does after each change).

namespace {

QList<qv::Marker> storedMarkers(int n)
{
    QList<qv::Marker> markers;
    for (int i = 0; i < n; ++i)
        markers << qv::makeMarker(QStringLiteral("Marker %1").arg(i), QStringLiteral("tag.fill"),
                                  QStringLiteral("#%1").arg(i * 7919 % 0xFFFFFF, 6, 16, QLatin1Char('0')), i % 3 == 0,
                                  true);
    return markers;
}

const QStringList &names()
{
    // Built once on first call, so the timed loops only index it: 200 generated names plus two
    // more, 202 in all.
    static const QStringList n = [] {
        QStringList out;
        for (int i = 0; i < 200; ++i)
            out << QStringLiteral(" marker %1").arg(i);
        out << QStringLiteral("Sitting") << QStringLiteral("unknown");
        return out;
    }();
    return n;
}

} // namespace

static void BM_MarkerStyleLookup(benchmark::State &state)
{
    qv::rebuildMarkerStyles(storedMarkers(200));
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::markerStyle(names().at(i)));
        i = (i + 1) % names().size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarkerStyleLookup);

static void BM_MarkerStyleLookupDuringRebuilds(benchmark::State &state)
{
    const QList<qv::Marker> markers = storedMarkers(200);
    qv::rebuildMarkerStyles(markers);
    std::atomic<bool> stop{false};
    std::atomic<long> rebuilds{0};
    std::thread rebuilder([&] {
        // The thread checks the flag between rebuilds, so join waits for at most one rebuild to
        // finish after timing ends.
        while (!stop.load(std::memory_order_relaxed)) {
            qv::rebuildMarkerStyles(markers);
            rebuilds.fetch_add(1, std::memory_order_relaxed);
        }
    });
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::markerStyle(names().at(i)));
        i = (i + 1) % names().size();
    }
    stop = true;
    rebuilder.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["rebuilds"] = double(rebuilds.load());
}
// Real time, because the rebuilding thread competes with the lookups for the same wall-clock
// interval.
BENCHMARK(BM_MarkerStyleLookupDuringRebuilds)->UseRealTime();

static void BM_MarkerStyleRebuild(benchmark::State &state)
{
    const QList<qv::Marker> markers = storedMarkers(200);
    for (auto _ : state)
        qv::rebuildMarkerStyles(markers);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarkerStyleRebuild);

BENCHMARK_MAIN();
