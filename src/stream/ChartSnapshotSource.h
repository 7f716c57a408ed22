#pragma once

#include "IBI.h"
#include "Qor7Types.h"
#include "Records.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace qv {

// What a chart snapshot is built from: the store's windowed lists and the beat model's chart
// lists, copied under the stream-data lock so that the decimation can run after it is released.
struct ChartSnapshotSource
{
    std::uint64_t dataVersion = 0;
    std::vector<I_block> markersFast;
    std::vector<I_block> markersSlow; // with the open phase markers merged in
    std::vector<A_block> aData;
    std::vector<M_block> mData;
    std::vector<G_block> gData;
    std::vector<D_block> dData;
    std::vector<B_block> bData;
    std::vector<SlowDataBlock> respData;
    std::vector<SlowDataBlock> sclData;
    std::vector<Qor7MetricsPoint> qor7Metrics;
    std::vector<IBII> peaks;
    std::vector<DataBlock> ibiIntervals; // (time, interval)
    std::vector<DataBlock> rPeakHeights; // (time, valueTop)
    std::vector<DataBlock> hrv;          // (time, rmssd)
    std::uint32_t recordingStartTime = 0;
};

// The slow-window markers with every open phase marker added that the list does not already hold
// (same time, text and phase index), so that a phase whose opener scrolled out of the window still
// shows. Sorted by time, then phase index; equal keys keep their order.
std::vector<I_block> mergePhaseMarkers(std::vector<I_block> markers, const QHash<QString, I_block> &openPhases);

// The three beat series of the source from one consistent copy of the beat model's lists.
void fillBeatLists(ChartSnapshotSource &source, const IBI::Graphs &graphs);

// The newest stream time of the source: the last time of the first non-empty list among the A
// records, QOR7 metrics, respiration, beat intervals, skin conductance, M, G, D and B records;
// the recording start time when all are empty.
std::uint32_t latestBlockTimestamp(const ChartSnapshotSource &source);

} // namespace qv
