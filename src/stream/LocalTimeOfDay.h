#pragma once

#include <QTime>

#include <atomic>
#include <cstdint>

namespace qv {

// The local time of day for time stamps on lines written many times a minute. Asking the system
// for local time looks up the time zone each time (a file-system call); the offset from UTC is
// looked up here once per quarter hour of UTC time instead (zone offsets only change on quarter
// hours) and applied to the clock's UTC reading. Thread-safe.
class LocalTimeOfDay
{
public:
    // The local time of day now, to the millisecond.
    QTime now();
    // The local time of day at a UTC instant (ms since the epoch).
    QTime at(std::int64_t utcMs);

    static constexpr std::int64_t slotMs = 15 * 60 * 1000;

private:
    // The quarter-hour slot of the cached offset (high 32 bits, plus one so that 0 means none)
    // and the offset in seconds (low 32 bits), swapped as one value.
    std::atomic<std::uint64_t> m_cache{0};
};

LocalTimeOfDay &sharedLocalTimeOfDay();

} // namespace qv
