/*
 * Prepares a chart snapshot source: merges open phase markers into the slow-window markers, fills
 * the three beat series from the beat model's graphs, and finds the newest stream time. The
 * functions do not call one another; fillBeatLists replaces the source's peaks and beat series, so
 * a later call leaves only its graphs.
 */
#include "ChartSnapshotSource.h"

#include "Decimation.h"

#include <algorithm>

namespace qv {

std::vector<I_block> mergePhaseMarkers(std::vector<I_block> markers, const QHash<QString, I_block> &openPhases)
{
    const std::size_t stored = markers.size();
    for (auto it = openPhases.cbegin(); it != openPhases.cend(); ++it) {
        const I_block &opener = it.value();
        // Recomputed each pass because push_back below may reallocate and invalidate an earlier
        // iterator.
        const auto end = markers.begin() + std::ptrdiff_t(stored);
        const bool present = std::any_of(markers.begin(), end, [&](const I_block &m) {
            return m.time == opener.time && m.phaseIndex == opener.phaseIndex && m.MarkerText == opener.MarkerText;
        });
        // Two open phases are never the same marker, so only the stored ones need checking.
        if (!present)
            markers.push_back(opener);
    }
    // Stable, so on equal time and phase index a stored marker stays ahead of an opener appended
    // after it.
    std::stable_sort(markers.begin(), markers.end(), [](const I_block &a, const I_block &b) {
        return a.time != b.time ? a.time < b.time : a.phaseIndex < b.phaseIndex;
    });
    return markers;
}

void fillBeatLists(ChartSnapshotSource &source, const IBI::Graphs &graphs)
{
    source.peaks.assign(graphs.peaks.cbegin(), graphs.peaks.cend());
    source.ibiIntervals.clear();
    source.rPeakHeights.clear();
    source.hrv.clear();
    source.ibiIntervals.reserve(std::size_t(graphs.intervals.size()));
    source.rPeakHeights.reserve(std::size_t(graphs.intervals.size()));
    source.hrv.reserve(std::size_t(graphs.hrv.size()));
    // Each interval yields one point in both lists, so the two stay the same length.
    for (const IBII &beat : graphs.intervals) {
        source.ibiIntervals.push_back(DataBlock{beat.time, double(beat.interval)});
        source.rPeakHeights.push_back(DataBlock{beat.time, beat.valueTop});
    }
    for (const HRVPoint &p : graphs.hrv)
        source.hrv.push_back(DataBlock{p.time, p.rmssd});
}

namespace {
template<class List>
bool lastTime(const List &list, std::uint32_t &out)
{
    if (list.empty())
        return false;
    out = recordTime(list.back());
    return true;
}
} // namespace

std::uint32_t latestBlockTimestamp(const ChartSnapshotSource &s)
{
    std::uint32_t t = 0;
    // The first non-empty list wins, not the largest time: with A records ending at 5000 and
    // respiration at 9000, 5000 is returned.
    if (lastTime(s.aData, t) || lastTime(s.qor7Metrics, t) || lastTime(s.respData, t) || lastTime(s.ibiIntervals, t)
        || lastTime(s.sclData, t) || lastTime(s.mData, t) || lastTime(s.gData, t) || lastTime(s.dData, t)
        || lastTime(s.bData, t))
        return t;
    return s.recordingStartTime;
}

} // namespace qv
