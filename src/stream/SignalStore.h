#pragma once

#include "Decimation.h"
#include "PlotScaleSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <variant>
#include <vector>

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
// The fast windows keep this much more than the fast chart window (device ms). A sweep draws the
// whole window before the frame's display time, so its previous lap runs up to the sweep head; the
// display time lags the newest stored sample (its delay, the notification interval) and the trims
// come in steps. With this lead the chart's own window decides where that lap ends: cut at the
// store's edge instead, the lap ended a band short of the head whose far side jumped with every
// trim.
inline constexpr std::uint32_t fastWindowLeadMs = 1000;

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

// The recorder's clock seen from the stream. Records of one stream arrive nearly in time order:
// the kinds interleave, and a device reports a beat or a slow block a little after its time.
// A step of more than `clockStepMs` either way is no such delay: a new run of the recorder's
// clock, or a stray (a record whose time was corrupted on the way).
inline constexpr std::uint32_t clockStepMs = 10'000;
// A record off the stream's time base becomes the new base only once this many records in a row
// continue from it; a shorter burst that the stream leaves again is dropped.
inline constexpr int clockStepConfirmCount = 16;

// True when `t` lies within `clockStepMs` of `base`, either way.
constexpr bool onTimeBase(std::uint32_t t, std::uint32_t base)
{
    return t >= base ? t - base <= clockStepMs : base - t <= clockStepMs;
}

// Holds back the records that step off the stream's time base (further than `clockStepMs` from
// the newest stored time, either way) until the records after them show what they were: a new
// run of the recorder's clock when `clockStepConfirmCount` records in a row continue from them
// (all are stored, in order), strays when the stream goes on from its old base or they do not
// continue from one another (they are dropped). So one stray costs only itself, a short burst
// only the burst, and a real jump or restart is kept whole, a few records late. `Record` may be
// a std::variant of record types.
template<class Record>
class LeapGate
{
public:
    // Passes `record` through: calls `store` for every record to keep, in order. Returns the
    // number of strays dropped.
    template<class Store>
    int pass(const Record &record, Store &&store)
    {
        const std::uint32_t t = timeOf(record);
        if (!m_base || onTimeBase(t, *m_base)) {
            const int dropped = int(m_held.size());
            m_held.clear();
            keep(record, store);
            return dropped;
        }
        int dropped = 0;
        // Off the base: a held run grows while its records continue from one another.
        if (!m_held.empty() && !onTimeBase(t, m_heldNewest)) {
            dropped = int(m_held.size());
            m_held.clear();
        }
        m_heldNewest = m_held.empty() ? t : std::max(m_heldNewest, t);
        m_held.push_back(record);
        if (int(m_held.size()) >= clockStepConfirmCount) {
            // The stream has moved: the held run is the new time base.
            m_base.reset();
            std::vector<Record> run;
            run.swap(m_held);
            for (const Record &r : run)
                keep(r, store);
            // The list keeps its room for the next held run (unless storing began one).
            if (m_held.empty()) {
                run.clear();
                m_held.swap(run);
            }
        }
        return dropped;
    }
    bool holds() const { return !m_held.empty(); }
    // Forgets the held records and the time base (the store was cleared).
    void clear()
    {
        m_held.clear();
        m_base.reset();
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
        // The base is the newest time stored: a record a little behind it (another kind, a late
        // report) leaves it where it is.
        const std::uint32_t t = timeOf(record);
        m_base = m_base ? std::max(*m_base, t) : t;
        store(record);
    }

    std::vector<Record> m_held;
    std::uint32_t m_heldNewest = 0;
    std::optional<std::uint32_t> m_base;
};

} // namespace qv::store
