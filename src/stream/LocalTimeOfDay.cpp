/*
 * Converts UTC milliseconds to a local time of day. The zone offset is cached in one atomic word
 * and reused while the instant stays in the same quarter-hour slot, and one shared instance serves
 * all callers.
 */
#include "LocalTimeOfDay.h"

#include <QDateTime>

#include <chrono>

namespace qv {

QTime LocalTimeOfDay::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return at(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

QTime LocalTimeOfDay::at(std::int64_t utcMs)
{
    // Floor division, so instants before the epoch land in their own slot too.
    const std::int64_t slot = utcMs >= 0 ? utcMs / slotMs : -((-utcMs + slotMs - 1) / slotMs);
    // Storing slot + 1 keeps a cached word of 0 meaning empty; for example, 1,800,000 ms is slot 2
    // and key 3.
    const std::uint64_t key = std::uint64_t(std::uint32_t(slot + 1));
    std::uint64_t cached = m_cache.load(std::memory_order_relaxed);
    std::int32_t offsetSeconds;
    if (cached != 0 && (cached >> 32) == key) {
        offsetSeconds = std::int32_t(std::uint32_t(cached));
    } else {
        offsetSeconds = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
        m_cache.store((key << 32) | std::uint32_t(offsetSeconds), std::memory_order_relaxed);
    }
    constexpr std::int64_t dayMs = 24 * 60 * 60 * 1000;
    // Adding the offset can go below zero: utcMs 0 with offset -3600 s gives -3,600,000, and
    // adding a day makes that 23:00.
    std::int64_t ms = (utcMs + std::int64_t(offsetSeconds) * 1000) % dayMs;
    if (ms < 0)
        ms += dayMs;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

LocalTimeOfDay &sharedLocalTimeOfDay()
{
    static LocalTimeOfDay clock;
    return clock;
}

} // namespace qv
