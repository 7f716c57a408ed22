/*
 * Builds a chart snapshot from a source copy without any shared lock, taking its series buffers
 * from the shared pool. The record lists are decimated field by field into one series per signal.
 * The markers, beat lists, R-peak heights and peaks are moved over whole, and the heart-rate
 * series is derived from the beat intervals. The source's remaining lists then go back to the
 * pool. The order matters: the heart rate must be derived before the beat intervals are moved out
 * of the source.
 */
#include "SnapshotBuilder.h"

#include "Decimation.h"
#include "SnapshotBufferPool.h"

#include <array>
#include <cmath>

namespace qv {

namespace {

// Example: intervals 800, 600, 600 give rates 75, 100, 100. The first sets h to 75. The second is
// 25 off, so h moves to 80, and the third is 20 off, so h moves to 85. A rate within 10 of h sets
// h to it at once.
void appendHeartRate(std::span<const DataBlock> ibiIntervals, std::vector<DataBlock> &out)
{
    out.reserve(out.size() + ibiIntervals.size());
    double h = 0;
    bool first = true;
    for (const DataBlock &beat : ibiIntervals) {
        // NaN fails both comparisons, so test for the accepted range instead of the rejected one.
        if (!(beat.data >= 200.0 && beat.data <= 3000.0))
            continue;
        // The 200..3000 ms range limits r to 20..300 per minute, so the division never sees zero.
        const double r = 60000.0 / beat.data;
        if (first) {
            h = r;
            first = false;
        } else if (std::abs(r - h) > 10.0) {
            h += r > h ? 5.0 : -5.0;
        } else {
            h = r;
        }
        // Each point carries its beat's time; a skipped interval leaves no point and does not move
        // h.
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
    // The heart-rate buffer is taken cleared, because `appendHeartRate` appends to it rather than
    // overwriting.
    s.heartRate = pool.takeSeries(SeriesId::heartRate);
    s.timestamp = timestamp;
    s.dataVersion = source.dataVersion;
    s.recordingStartTime = source.recordingStartTime;
    // This is read from the source before any of its lists are moved out or given back.
    s.latestStreamTime = latestBlockTimestamp(source);
    s.markersFast = std::move(source.markersFast);
    s.markersSlow = std::move(source.markersSlow);

    namespace f = snapshotField;
    constexpr int limit = kSnapshotMaxPoints;
    // A decimated series takes a released buffer as it is: the decimation overwrites its old
    // points.
    auto into = [&](SeriesId id) {
        std::vector<DataBlock> &series = s.series(id);
        // Each id is used once, so every series slot receives its own pooled buffer; the pointer
        // lets the decimation write into it.
        series = pool.takeSeriesAsRoom(id);
        return &series;
    };
    using enum SeriesId;
    // Fields in the order of the record (of a group of four adjacent ones the fold loads all at
    // once), each with the series it fills.
    decimateFieldsInto(source.aData, limit,
                       {into(z0Filtered), into(respiration), into(ecg2), into(ecg1), into(tAdc), into(sclFast),
                        into(z0), into(vSource), into(tickDiff)},
                       f::z0Filtered, f::respiration, f::ecg2, f::ecg1, f::tAdc, f::sclFast, f::z0, f::vSource,
                       f::tickDiff);
    decimateFieldsInto(source.mData, limit,
                       {into(ax), into(ay), into(az), into(phix), into(phiy), into(phiz), into(tMotility)}, f::ax,
                       f::ay, f::az, f::phix, f::phiy, f::phiz, f::tMotility);
    decimateFieldsInto(source.gData, limit, {into(gx), into(gy), into(gz)}, f::gx, f::gy, f::gz);
    decimateFieldsInto(source.dData, limit, {into(pAir), into(elevation), into(tPressure)}, f::pAir, f::elevation,
                       f::tPressure);
    decimateFieldsInto(source.bData, limit, {into(battery)}, f::battery);
    decimateFieldsInto(source.respData, limit, {into(respSlow)}, f::respSlow);
    decimateFieldsInto(source.sclData, limit, {into(sclSlow)}, f::sclSlow);
    decimateFieldsInto(source.qor7Metrics, limit,
                       {into(edaScl), into(edaConductanceTotal), into(edaConductanceReal), into(edaConductanceImag),
                        into(edaLockinMag), into(edaLockinPhasic), into(edaGamma2), into(edaGInphase),
                        into(edaPhiDeg), into(edaGFastUs), into(edaConductanceRatio), into(edaQuality),
                        into(edaFreqHz)},
                       f::edaScl, f::edaConductanceTotal, f::edaConductanceReal, f::edaConductanceImag,
                       f::edaLockinMag, f::edaLockinPhasic, f::edaGamma2, f::edaGInphase, f::edaPhiDeg, f::edaGFastUs,
                       f::edaConductanceRatio, f::edaQuality, f::edaFreqHz);

    // This has to come before the move of `source.ibiIntervals` below, which leaves the source
    // list unspecified.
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
    // Only the indexed series are summed; the marker lists and `graphDataPeaks` are separate
    // members and are left out.
    for (int i = 0; i < kSnapshotSeriesCount; ++i)
        n += long(snapshot.series(static_cast<SeriesId>(i)).size());
    return n;
}

} // namespace qv
