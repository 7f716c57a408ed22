/*
 * Turns the service's ever-growing stream counters into per-second rates. countersOf takes a
 * snapshot of the five counters, and reset makes a snapshot the baseline and zeroes the rates.
 * Each later sample divides each counter's growth since the baseline by the time elapsed, then
 * makes the new snapshot the baseline.
 */
#include "DebugRateSampler.h"

#include "BluetoothService.h"

namespace qv {

DebugRateSampler::Counters DebugRateSampler::countersOf(const BluetoothService &service)
{
    return {service.streamNotificationCount, service.streamLegacyPacketCount, service.streamRawPacketCount,
            service.streamMetricsPacketCount, service.streamBytesReceived};
}

void DebugRateSampler::reset(double now, const Counters &counters)
{
    m_lastSampleTime = now;
    m_last = counters;
    m_rates = {};
}

bool DebugRateSampler::sample(double now, const Counters &counters)
{
    const double dt = now - m_lastSampleTime;
    // Written as !(dt > 0) so that a NaN time is also refused; a zero or backward time leaves the
    // rates and the baseline as they were.
    if (!(dt > 0))
        return false;
    // The counters only grow while the service lives; a smaller one counts as no traffic.
    auto rate = [dt](std::uint64_t current, std::uint64_t last) {
        // Example: 1200 notifications, then 1230 half a second later, gives 30 / 0.5 = 60 Hz.
        return current > last ? double(current - last) / dt : 0.0;
    };
    m_rates.streamHz = rate(counters.notifications, m_last.notifications);
    m_rates.legacyHz = rate(counters.legacyPackets, m_last.legacyPackets);
    m_rates.rawHz = rate(counters.rawPackets, m_last.rawPackets);
    m_rates.metricsHz = rate(counters.metricsPackets, m_last.metricsPackets);
    m_rates.bytesPerSecond = rate(counters.bytes, m_last.bytes);
    m_lastSampleTime = now;
    m_last = counters;
    return true;
}

} // namespace qv
