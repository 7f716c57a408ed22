#include "Scheduler.h"

#include <benchmark/benchmark.h>

// Cost of arming and running delayed work on the main queue.
static void BM_ScheduleAndRun(benchmark::State &state)
{
    qv::ManualScheduler s;
    const int n = int(state.range(0));
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            s.schedule(0.001 * (i % 17), [&] { ++ran; });
        s.advance(1.0);
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScheduleAndRun)->Arg(1000);

BENCHMARK_MAIN();
