#include "SnapshotBuilder.h"

#include "Decimation.h"
#include "SnapshotBufferPool.h"

#include <array>
#include <cmath>

namespace qv {

namespace {

void appendHeartRate(std::span<const DataBlock> ibiIntervals, std::vector<DataBlock> &out)
{
    out.reserve(out.size() + ibiIntervals.size());
    double h = 0;
    bool first = true;
    for (const DataBlock &beat : ibiIntervals) {
        // NaN fails both comparisons, so test for the accepted range instead of the rejected one.
        if (!(beat.data >= 200.0 && beat.data <= 3000.0))
            continue;
        const double r = 60000.0 / beat.data;
        if (first) {
            h = r;
            first = false;
        } else if (std::abs(r - h) > 10.0) {
            h += r > h ? 5.0 : -5.0;
        } else {
            h = r;
        }
        out.push_back(DataBlock{beat.time, h});
    }
}

} // namespace

std::vector<DataBlock> heartRateSeries(std::span<const DataBlock> ibiIntervals)
{
    std::vector<DataBlock> out;
    appendHeartRate(ibiIntervals, out);
    return out;
}

ChartRenderSnapshot buildChartSnapshot(ChartSnapshotSource source, const QDateTime &timestamp)
{
    SnapshotBufferPool &pool = SnapshotBufferPool::shared();
    ChartRenderSnapshot s;
    for (int i = 0; i < kSnapshotSeriesCount; ++i) {
        const auto id = static_cast<SeriesId>(i);
        if (id != SeriesId::rPeakHeights && id != SeriesId::ibiIntervals && id != SeriesId::hrv)
            s.series(id) = pool.takeSeries(id);
    }
    s.timestamp = timestamp;
    s.dataVersion = source.dataVersion;
    s.recordingStartTime = source.recordingStartTime;
    s.latestStreamTime = latestBlockTimestamp(source);
    s.markersFast = std::move(source.markersFast);
    s.markersSlow = std::move(source.markersSlow);

    namespace f = snapshotField;
    constexpr int limit = kSnapshotMaxPoints;
    // Fields in the order of the record (of a group of four adjacent ones the fold loads all at
    // once), each with the series it fills.
    decimateFields(source.aData, limit,
                   {&s.z0Filtered, &s.respiration, &s.ecg2, &s.ecg1, &s.tAdc, &s.sclFast, &s.z0, &s.vSource,
                    &s.tickDiff},
                   f::z0Filtered, f::respiration, f::ecg2, f::ecg1, f::tAdc, f::sclFast, f::z0, f::vSource,
                   f::tickDiff);
    decimateFields(source.mData, limit, {&s.ax, &s.ay, &s.az, &s.phix, &s.phiy, &s.phiz, &s.tMotility}, f::ax, f::ay,
                   f::az, f::phix, f::phiy, f::phiz, f::tMotility);
    decimateFields(source.gData, limit, {&s.gx, &s.gy, &s.gz}, f::gx, f::gy, f::gz);
    decimateFields(source.dData, limit, {&s.pAir, &s.elevation, &s.tPressure}, f::pAir, f::elevation, f::tPressure);
    decimateFields(source.bData, limit, {&s.battery}, f::battery);
    decimateFields(source.respData, limit, {&s.respSlow}, f::respSlow);
    decimateFields(source.sclData, limit, {&s.sclSlow}, f::sclSlow);
    decimateFields(source.qor7Metrics, limit,
                   {&s.edaScl, &s.edaConductanceTotal, &s.edaConductanceReal, &s.edaConductanceImag, &s.edaLockinMag,
                    &s.edaLockinPhasic, &s.edaGamma2, &s.edaGInphase, &s.edaPhiDeg, &s.edaGFastUs,
                    &s.edaConductanceRatio, &s.edaQuality, &s.edaFreqHz},
                   f::edaScl, f::edaConductanceTotal, f::edaConductanceReal, f::edaConductanceImag, f::edaLockinMag,
                   f::edaLockinPhasic, f::edaGamma2, f::edaGInphase, f::edaPhiDeg, f::edaGFastUs,
                   f::edaConductanceRatio, f::edaQuality, f::edaFreqHz);

    appendHeartRate(source.ibiIntervals, s.heartRate);
    s.rPeakHeights = std::move(source.rPeakHeights);
    s.ibiIntervals = std::move(source.ibiIntervals);
    s.hrv = std::move(source.hrv);
    s.graphDataPeaks = std::move(source.peaks);
    // The record lists are done with: the next source copies into them.
    pool.give(source);
    return s;
}

long snapshotPointCount(const ChartRenderSnapshot &snapshot)
{
    long n = 0;
    for (int i = 0; i < kSnapshotSeriesCount; ++i)
        n += long(snapshot.series(static_cast<SeriesId>(i)).size());
    return n;
}

} // namespace qv
