#pragma once

#include <cstdint>

namespace qv {

class BluetoothService;

// The settings page's stream rates: the service's stream counters sampled once a second, each
// difference divided by the time since the previous sample. Times are monotonic seconds.
class DebugRateSampler
{
public:
    struct Counters
    {
        std::uint64_t notifications = 0;
        std::uint64_t legacyPackets = 0;
        std::uint64_t rawPackets = 0;
        std::uint64_t metricsPackets = 0;
        std::uint64_t bytes = 0;
    };
    struct Rates
    {
        double streamHz = 0;
        double legacyHz = 0;
        double rawHz = 0;
        double metricsHz = 0;
        double bytesPerSecond = 0;
    };

    static Counters countersOf(const BluetoothService &service);

    // The page came on screen: the rates start from 0 and count from these counters.
    void reset(double now, const Counters &counters);
    // One tick. False, changing nothing, when no time has passed since the last sample (the
    // caller then skips the telemetry refresh too).
    bool sample(double now, const Counters &counters);

    const Rates &rates() const { return m_rates; }

private:
    double m_lastSampleTime = 0;
    Counters m_last;
    Rates m_rates;
};

} // namespace qv
