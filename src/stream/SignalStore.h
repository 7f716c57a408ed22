#pragma once

#include "Decimation.h"
#include "PlotScaleSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <variant>

#include <QtGlobal>

// List maintenance of the signal store. The store keeps every record kind twice: a complete list
// (the recording so far, bounded by the longest chart window) and a windowed list (what the
// charts show). Lists are std::deque, so cutting a prefix moves nothing. Records are kept in
// arrival order, which is time order while the recorder's clock runs forward.

namespace qv::store {

// The thresholds of the complete-list trim: it runs once the A list holds more than this many
// records, at most every `completeTrimSpacingMs` of device time.
inline constexpr std::size_t completeTrimThreshold = 12000;
inline constexpr std::uint32_t completeTrimSpacingMs = 1500;
// The windowed lists are trimmed at most this often (device ms).
inline constexpr std::uint32_t windowTrimSpacingMs = 120;

// After the recorder's clock went back (a new recording may start its clock again): keeps only
// the last run of the list in time order, without the elements newer than `newest`, so a list
// never holds two time bases and the trims cut it again. True when anything went.
template<class List>
bool keepNewestRun(List &list, std::uint32_t newest)
{
    const std::size_t before = list.size();
    while (!list.empty() && recordTime(list.back()) > newest)
        list.pop_back();
    if (list.size() > 1) {
        auto runStart = list.end() - 1;
        while (runStart != list.begin() && recordTime(*(runStart - 1)) <= recordTime(*runStart))
            --runStart;
        list.erase(list.begin(), runStart);
    }
    return list.size() != before;
}

// Removes the elements older than `cutoff` that stand before the first one inside the window
// [cutoff, newest]; all the older ones when none is inside. An element newer than `newest` does
// not stop it, so a stray record far ahead can never hold the trims up for good. A list left
// with its first element newer than its last is out of time order: it keeps its newest run.
// True when anything went.
template<class List>
bool leadingTrim(List &list, std::uint32_t cutoff, std::uint32_t newest)
{
    if (list.empty())
        return false;
    const auto first = std::find_if(list.begin(), list.end(), [&](const auto &e) {
        const std::uint32_t t = recordTime(e);
        return t >= cutoff && t <= newest;
    });
    const auto kept = std::remove_if(list.begin(), first, [&](const auto &e) { return recordTime(e) < cutoff; });
    const bool trimmed = kept != first;
    list.erase(kept, first);
    bool repaired = false;
    if (!list.empty() && recordTime(list.front()) > recordTime(list.back()))
        repaired = keepNewestRun(list, recordTime(list.back()));
    return trimmed || repaired;
}

// The elements whose time is at or after `cutoff`, in order.
template<class List>
List elementsFrom(const List &list, std::uint32_t cutoff)
{
    List out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out),
                 [&](const auto &e) { return recordTime(e) >= cutoff; });
    return out;
}

// The windowed copy of a complete list: of its last `maxCount` elements, those less than
// `windowMs` before `newest`. The difference is taken on the 32-bit device clock without
// overflow, so a window that spans 2^31 ms is cut like any other.
template<class List>
List recentWindow(const List &list, std::size_t maxCount, std::uint32_t newest, std::int64_t windowMs)
{
    List out;
    auto first = list.size() > maxCount ? list.end() - std::ptrdiff_t(maxCount) : list.begin();
    std::copy_if(first, list.end(), std::back_inserter(out),
                 [&](const auto &e) { return std::int64_t(deviceTimeDelta(newest, recordTime(e))) < windowMs; });
    return out;
}

// Count caps. Time alone cannot bound a list: a recorder clock that stands still or crawls would
// let it grow without end. So every list also keeps at most twice the entries that the highest
// rate of its kind fills the longest window with, the oldest going first.
// Records a second at most: A records come at 100 (the other fast kinds slower), the slow
// respiration and skin-conductance series and the QOR7 metrics at most 10, beats at most 5
// (300 a minute), markers (set by hand or by a protocol) at most 1.
inline constexpr std::size_t fastRecordsPerSecond = 100;
inline constexpr std::size_t slowRecordsPerSecond = 10;
inline constexpr std::size_t beatsPerSecond = 5;
inline constexpr std::size_t markersPerSecond = 1;
inline constexpr std::size_t countCapMargin = 2;

inline std::size_t countCap(int windowSeconds, std::size_t perSecond)
{
    return std::size_t(std::max(windowSeconds, 1)) * perSecond * countCapMargin;
}

// Removes the oldest entries beyond `cap`. True when anything went.
template<class List>
bool capCount(List &list, std::size_t cap)
{
    if (list.size() <= cap)
        return false;
    list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - cap));
    return true;
}

// At most this many distinct phase-marker texts are counted at once: far more than the built-in
// and user phase markers a lab uses. A recorder sending ever new texts that read as a phase
// (case variants, trailing NULs) pushes the least recently used out.
inline constexpr qsizetype phaseTextCap = 32;

// A record whose time leaps further than `leapMs` ahead of the record stored before it is held
// back until the next record shows what it was: a real jump of the recorder's clock when the
// next one continues from it (both are stored), a stray when the next one is back on the old
// time base (the held one is dropped). `Record` may be a std::variant of record types.
template<class Record>
class LeapGate
{
public:
    // Passes `record` through: calls `store` for every record to keep, in order. Returns the
    // number of strays dropped (0 or 1).
    template<class Store>
    int pass(const Record &record, std::uint32_t leapMs, Store &&store)
    {
        int dropped = 0;
        const std::uint32_t t = timeOf(record);
        if (m_held) {
            const std::uint32_t h = timeOf(*m_held);
            if (t >= h && t - h <= leapMs) {
                const Record held = std::move(*m_held);
                m_held.reset();
                keep(held, store);
            } else {
                m_held.reset();
                dropped = 1;
            }
        }
        if (m_lastStored && t > *m_lastStored && t - *m_lastStored > leapMs)
            m_held = record;
        else
            keep(record, store);
        return dropped;
    }
    bool holds() const { return m_held.has_value(); }
    // Forgets the held record and the time base (the store was cleared).
    void clear()
    {
        m_held.reset();
        m_lastStored.reset();
    }

private:
    static std::uint32_t timeOf(const Record &record)
    {
        if constexpr (requires { record.index(); })
            return std::visit([](const auto &r) { return recordTime(r); }, record);
        else
            return recordTime(record);
    }
    template<class Store>
    void keep(const Record &record, Store &store)
    {
        m_lastStored = timeOf(record);
        store(record);
    }

    std::optional<Record> m_held;
    std::optional<std::uint32_t> m_lastStored;
};

} // namespace qv::store
