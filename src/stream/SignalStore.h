#pragma once

#include "Decimation.h"
#include "PlotScaleSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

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

// Removes every element before the first one whose time is at or after `cutoff`; empties the list
// when there is none. Elements after the first kept one are not looked at. True when anything
// went.
template<class List>
bool leadingTrim(List &list, std::uint32_t cutoff)
{
    if (list.empty())
        return false;
    auto first = std::find_if(list.begin(), list.end(), [&](const auto &e) { return recordTime(e) >= cutoff; });
    if (first == list.begin())
        return false;
    list.erase(list.begin(), first);
    return true;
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

} // namespace qv::store
