#pragma once

#include "ChartRenderSnapshot.h"
#include "ChartSnapshotSource.h"

#include <QDateTime>

#include <span>
#include <vector>

namespace qv {

// Turns a copied source into a snapshot: the record series decimated to at most 12,000 points
// each, the beat series and R peaks taken whole, the heart-rate series derived from the beat
// intervals. Touches nothing shared, so it runs without the stream-data lock.
ChartRenderSnapshot buildChartSnapshot(ChartSnapshotSource source, const QDateTime &timestamp);

// The heart rate drawn from beat intervals (time, ms): intervals outside 200..3000 ms are
// skipped; after the first beat a jump of more than 10 per minute moves the line only 5 per beat.
std::vector<DataBlock> heartRateSeries(std::span<const DataBlock> ibiIntervals);

// Points in the 42 series (markers and R peaks not counted).
long snapshotPointCount(const ChartRenderSnapshot &snapshot);

} // namespace qv
