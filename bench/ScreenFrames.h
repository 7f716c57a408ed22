#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// Times a screen's frames: `screen` has `ok`, `mainThread()` (the work the GUI thread does for one
// frame) and `syncAndRender()`. Reports the mean main-thread and whole-frame times in ms.
template <typename Screen>
void timeScreenFrames(benchmark::State &state, Screen &screen)
{
    if (!screen.ok) {
        state.SkipWithError("no OpenGL context or the screen did not load (run under xvfb-run)");
        return;
    }
    // The first frames set the charts up; live frames reuse their buffers.
    for (int i = 0; i < 3; ++i) {
        screen.mainThread();
        screen.syncAndRender();
    }
    using Clock = std::chrono::steady_clock;
    double mainMs = 0, frameMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.mainThread();
        const auto t1 = Clock::now();
        screen.syncAndRender();
        const auto t2 = Clock::now();
        mainMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        frameMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["mainThreadMs"] = mainMs / n;
    state.counters["frameMs"] = frameMs / n;
}
