#pragma once

#include "IBI.h"

#include <optional>

namespace qv::test {

// What the beat model's RMSSD did while time passed: whether it had a value, and whether it
// changed after its first one.
struct RmssdRun
{
    bool had = false;
    bool moved = false;
};

// Lets `seconds` pass one second a step (`advanceOneSecond`), reading the RMSSD after each.
template<typename Advance>
RmssdRun watchRmssd(int seconds, Advance advanceOneSecond)
{
    std::optional<double> first;
    RmssdRun run;
    for (int second = 0; second < seconds; ++second) {
        advanceOneSecond();
        const std::optional<double> rmssd = sharedIbi().heartRateVariability();
        if (rmssd && !first)
            first = rmssd;
        else if (rmssd && first && *rmssd != *first)
            run.moved = true;
    }
    run.had = first.has_value();
    return run;
}

} // namespace qv::test
