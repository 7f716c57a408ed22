#include "SnapshotBuilder.h"

#include "Decimation.h"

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

ChartRenderSnapshot buildChartSnapshot(ChartSnapshotSource source, const QDateTime &timestamp)
{
    ChartRenderSnapshot s;
    s.timestamp = timestamp;
    s.dataVersion = source.dataVersion;
    s.recordingStartTime = source.recordingStartTime;
    s.latestStreamTime = latestBlockTimestamp(source);
    s.markersFast = std::move(source.markersFast);
    s.markersSlow = std::move(source.markersSlow);

    const auto &a = source.aData;
    s.ecg1 = decimateEcg1(a);
    s.ecg2 = decimateEcg2(a);
    s.z0 = decimateZ0(a);
    s.z0Filtered = decimateZ0Filtered(a);
    s.respiration = decimateRespiration(a);
    s.vSource = decimateVSource(a);
    s.sclFast = decimateSclFast(a);
    s.tAdc = decimateTAdc(a);
    s.tickDiff = decimateTickDiff(a);

    const auto &m = source.mData;
    s.ax = decimateAx(m);
    s.ay = decimateAy(m);
    s.az = decimateAz(m);
    s.phix = decimatePhix(m);
    s.phiy = decimatePhiy(m);
    s.phiz = decimatePhiz(m);
    s.tMotility = decimateTMotility(m);

    s.gx = decimateGx(source.gData);
    s.gy = decimateGy(source.gData);
    s.gz = decimateGz(source.gData);

    s.pAir = decimatePAir(source.dData);
    s.elevation = decimateElevation(source.dData);
    s.tPressure = decimateTPressure(source.dData);

    s.battery = decimateBattery(source.bData);
    s.respSlow = decimateRespSlow(source.respData);
    s.sclSlow = decimateSclSlow(source.sclData);

    const auto &q = source.qor7Metrics;
    s.edaScl = decimateEdaScl(q);
    s.edaConductanceTotal = decimateEdaConductanceTotal(q);
    s.edaConductanceReal = decimateEdaConductanceReal(q);
    s.edaConductanceImag = decimateEdaConductanceImag(q);
    s.edaQuality = decimateEdaQuality(q);
    s.edaFreqHz = decimateEdaFreqHz(q);
    s.edaLockinMag = decimateEdaLockinMag(q);
    s.edaLockinPhasic = decimateEdaLockinPhasic(q);
    s.edaGamma2 = decimateEdaGamma2(q);
    s.edaGInphase = decimateEdaGInphase(q);
    s.edaPhiDeg = decimateEdaPhiDeg(q);
    s.edaGFastUs = decimateEdaGFastUs(q);
    s.edaConductanceRatio = decimateEdaConductanceRatio(q);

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
