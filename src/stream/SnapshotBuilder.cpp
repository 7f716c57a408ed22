#include "SnapshotBuilder.h"

#include "Decimation.h"

#include <array>
#include <cmath>

namespace qv {

std::vector<DataBlock> heartRateSeries(std::span<const DataBlock> ibiIntervals)
{
    std::vector<DataBlock> out;
    out.reserve(ibiIntervals.size());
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
    return out;
}

namespace {

// Several series of one record type in one pass over the records: the fields are first split into
// (time, value) columns, which the decimation then reads densely. Reading a wide record once per
// series would move the whole list through the cache up to thirteen times; the result is the same
// as decimating each field of the records directly.
template<class Record, class... Field>
void decimateColumns(const std::array<std::vector<DataBlock> *, sizeof...(Field)> &out,
                     const std::vector<Record> &records, Field... fields)
{
    for (auto *c : out)
        c->reserve(records.size());
    for (const Record &r : records) {
        const std::uint32_t t = recordTime(r);
        std::size_t k = 0;
        (out[k++]->push_back(DataBlock{t, double(fields(r))}), ...);
    }
    if (records.size() > std::size_t(kSnapshotMaxPoints)) {
        for (auto *c : out)
            *c = decimateMinMax(*c, kSnapshotMaxPoints, [](const DataBlock &p) { return p.data; });
    }
}

} // namespace

ChartRenderSnapshot buildChartSnapshot(ChartSnapshotSource source, const QDateTime &timestamp)
{
    ChartRenderSnapshot s;
    s.timestamp = timestamp;
    s.dataVersion = source.dataVersion;
    s.recordingStartTime = source.recordingStartTime;
    s.latestStreamTime = latestBlockTimestamp(source);
    s.markersFast = std::move(source.markersFast);
    s.markersSlow = std::move(source.markersSlow);

    namespace f = snapshotField;
    decimateColumns({&s.ecg1, &s.ecg2, &s.z0, &s.z0Filtered, &s.respiration, &s.vSource, &s.sclFast, &s.tAdc,
                     &s.tickDiff},
                    source.aData, f::ecg1, f::ecg2, f::z0, f::z0Filtered, f::respiration, f::vSource, f::sclFast,
                    f::tAdc, f::tickDiff);
    decimateColumns({&s.ax, &s.ay, &s.az, &s.phix, &s.phiy, &s.phiz, &s.tMotility}, source.mData, f::ax, f::ay, f::az,
                    f::phix, f::phiy, f::phiz, f::tMotility);
    decimateColumns({&s.gx, &s.gy, &s.gz}, source.gData, f::gx, f::gy, f::gz);
    decimateColumns({&s.pAir, &s.elevation, &s.tPressure}, source.dData, f::pAir, f::elevation, f::tPressure);

    s.battery = decimateBattery(source.bData);
    s.respSlow = decimateRespSlow(source.respData);
    s.sclSlow = decimateSclSlow(source.sclData);

    decimateColumns({&s.edaScl, &s.edaConductanceTotal, &s.edaConductanceReal, &s.edaConductanceImag, &s.edaQuality,
                     &s.edaFreqHz, &s.edaLockinMag, &s.edaLockinPhasic, &s.edaGamma2, &s.edaGInphase, &s.edaPhiDeg,
                     &s.edaGFastUs, &s.edaConductanceRatio},
                    source.qor7Metrics, f::edaScl, f::edaConductanceTotal, f::edaConductanceReal,
                    f::edaConductanceImag, f::edaQuality, f::edaFreqHz, f::edaLockinMag, f::edaLockinPhasic,
                    f::edaGamma2, f::edaGInphase, f::edaPhiDeg, f::edaGFastUs, f::edaConductanceRatio);

    s.heartRate = heartRateSeries(source.ibiIntervals);
    s.rPeakHeights = std::move(source.rPeakHeights);
    s.ibiIntervals = std::move(source.ibiIntervals);
    s.hrv = std::move(source.hrv);
    s.graphDataPeaks = std::move(source.peaks);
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
