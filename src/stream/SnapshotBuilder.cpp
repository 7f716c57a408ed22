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

// The split columns of one record type, kept per thread from build to build: the times once,
// one value column per series.
struct Columns
{
    std::vector<std::uint32_t> times;
    std::array<std::vector<double>, 13> values;
};

Columns &columnScratch()
{
    thread_local Columns columns;
    return columns;
}

// Several series of one record type in one pass over the records. A list within the point limit
// is written straight into the series. A longer one is first split into (time, value) columns,
// which the decimation then reads densely: reading a wide record once per series would move the
// whole list through the cache up to thirteen times. The result is the same as decimating each
// field of the records directly.
template<class Record, class... Field>
void splitAndDecimate(const std::array<std::vector<DataBlock> *, sizeof...(Field)> &out,
                     const std::vector<Record> &records, Field... fields)
{
    constexpr std::size_t fieldCount = sizeof...(Field);
    const std::size_t n = records.size();
    if (n <= std::size_t(kSnapshotMaxPoints)) {
        for (auto *c : out)
            c->reserve(n);
        for (const Record &r : records) {
            const std::uint32_t t = recordTime(r);
            std::size_t k = 0;
            (out[k++]->push_back(DataBlock{t, double(fields(r))}), ...);
        }
        return;
    }

    Columns &columns = columnScratch();
    static_assert(fieldCount <= std::tuple_size_v<decltype(columns.values)>);
    columns.times.resize(n);
    std::array<double *, fieldCount> values;
    for (std::size_t k = 0; k < fieldCount; ++k) {
        columns.values[k].resize(n);
        values[k] = columns.values[k].data();
    }
    std::uint32_t *times = columns.times.data();
    for (std::size_t i = 0; i < n; ++i) {
        const Record &r = records[i];
        times[i] = recordTime(r);
        std::size_t k = 0;
        ((values[k++][i] = double(fields(r))), ...);
    }
    decimateColumns(times, n, values, kSnapshotMaxPoints, out);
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
    splitAndDecimate({&s.ecg1, &s.ecg2, &s.z0, &s.z0Filtered, &s.respiration, &s.vSource, &s.sclFast, &s.tAdc,
                     &s.tickDiff},
                    source.aData, f::ecg1, f::ecg2, f::z0, f::z0Filtered, f::respiration, f::vSource, f::sclFast,
                    f::tAdc, f::tickDiff);
    splitAndDecimate({&s.ax, &s.ay, &s.az, &s.phix, &s.phiy, &s.phiz, &s.tMotility}, source.mData, f::ax, f::ay, f::az,
                    f::phix, f::phiy, f::phiz, f::tMotility);
    splitAndDecimate({&s.gx, &s.gy, &s.gz}, source.gData, f::gx, f::gy, f::gz);
    splitAndDecimate({&s.pAir, &s.elevation, &s.tPressure}, source.dData, f::pAir, f::elevation, f::tPressure);
    splitAndDecimate({&s.battery}, source.bData, f::battery);
    splitAndDecimate({&s.respSlow}, source.respData, f::respSlow);
    splitAndDecimate({&s.sclSlow}, source.sclData, f::sclSlow);
    splitAndDecimate({&s.edaScl, &s.edaConductanceTotal, &s.edaConductanceReal, &s.edaConductanceImag, &s.edaQuality,
                     &s.edaFreqHz, &s.edaLockinMag, &s.edaLockinPhasic, &s.edaGamma2, &s.edaGInphase, &s.edaPhiDeg,
                     &s.edaGFastUs, &s.edaConductanceRatio},
                    source.qor7Metrics, f::edaScl, f::edaConductanceTotal, f::edaConductanceReal,
                    f::edaConductanceImag, f::edaQuality, f::edaFreqHz, f::edaLockinMag, f::edaLockinPhasic,
                    f::edaGamma2, f::edaGInphase, f::edaPhiDeg, f::edaGFastUs, f::edaConductanceRatio);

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
