#pragma once

#include "Qor7Types.h"
#include "Records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace qv {

// Every snapshot series is bounded to this many points before it reaches a chart.
inline constexpr int kSnapshotMaxPoints = 12000;

// Device time of a record: `time` for the block records, `timeMs` for QOR7 metrics.
template<class Record>
inline std::uint32_t recordTime(const Record &record)
{
    if constexpr (requires { record.timeMs; })
        return record.timeMs;
    else
        return record.time;
}

namespace detail {

// The kept indices of a min/max decimation of n points held as columns, ascending, into `kept`.
void decimationIndices(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                       std::vector<std::size_t> &kept);

// The points point(at) for ascending `at`, read by a list's insert.
template<class Point>
struct GeneratedPoints
{
    using iterator_category = std::forward_iterator_tag;
    using value_type = DataBlock;
    using difference_type = std::ptrdiff_t;
    using pointer = const DataBlock *;
    using reference = DataBlock;
    std::size_t at;
    const Point *point;
    DataBlock operator*() const { return (*point)(at); }
    GeneratedPoints &operator++()
    {
        ++at;
        return *this;
    }
    GeneratedPoints operator++(int)
    {
        GeneratedPoints old = *this;
        ++at;
        return old;
    }
    bool operator==(const GeneratedPoints &other) const { return at == other.at; }
};

// Appends point(0) ... point(count - 1) to `out`. One insert sizes the list once and writes
// through a plain pointer; a push_back per point stores and reloads the list's end each time.
template<class Point>
void appendPoints(std::vector<DataBlock> &out, std::size_t count, const Point &point)
{
    out.insert(out.end(), GeneratedPoints<Point>{0, &point}, GeneratedPoints<Point>{count, &point});
}

// Columns of the calling thread, reused from call to call.
struct DecimationColumns
{
    std::vector<std::uint32_t> times;
    std::vector<double> values;
};
DecimationColumns &decimationColumns();

} // namespace detail

// Min/max decimation of one series held as columns: `times[i]` and `values[i]` of n points.
// Appends the kept points to `out` (which keeps its capacity). Same result as `decimateMinMax`
// over the records the columns were split from.
void decimateColumn(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                    std::vector<DataBlock> &out);
// The same for several value columns over the same times (the fields of one record type): the
// runs of the times are found once. `out[k]` gets the points of `values[k]`.
void decimateColumns(const std::uint32_t *times, std::size_t n, std::span<const double *const> values, int maxPoints,
                     std::span<std::vector<DataBlock> *const> out);

// Reduces a series of records to at most `maxPoints` chart points, keeping the first, lowest,
// highest and last finite point of every short stretch of time, so that spikes and troughs
// survive. `value(record)` returns the plotted field as a double. A series at or under the limit
// comes back whole, non-finite values included. The output is in input order, begins with the
// first record and ends with the last one.
//
// `records` is any contiguous container (std::vector, QList, std::span) of one record type that
// has `time` (or `timeMs`).
template<class Container, class Value>
std::vector<DataBlock> decimateMinMax(const Container &records, int maxPoints, Value value)
{
    const std::size_t n = std::size(records);
    std::vector<DataBlock> out;
    if (n == 0)
        return out;
    const auto *base = std::data(records);
    auto point = [&](std::size_t i) {
        const auto &r = base[i];
        return DataBlock{recordTime(r), double(value(r))};
    };
    if (maxPoints >= 0 && n <= std::size_t(maxPoints)) {
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(point(i));
        return out;
    }
    // Split into columns first: the decimation reads each field densely, and one implementation
    // serves every record type.
    detail::DecimationColumns &columns = detail::decimationColumns();
    columns.times.resize(n);
    columns.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        columns.times[i] = recordTime(base[i]);
        columns.values[i] = double(value(base[i]));
    }
    decimateColumn(columns.times.data(), columns.values.data(), n, maxPoints, out);
    return out;
}

// The fields that feed the snapshot series, one accessor per series. Integer channels are
// converted exactly; the slow respiration value is divided by 200.0 (a division, so that the
// result matches the legacy figures to the last bit).
namespace snapshotField {
inline constexpr auto ecg1 = [](const A_block &r) { return r.filterdECG1; };
inline constexpr auto ecg2 = [](const A_block &r) { return r.filterdECG2; };
inline constexpr auto z0 = [](const A_block &r) { return double(r.Z0); };
inline constexpr auto z0Filtered = [](const A_block &r) { return r.filterdZ0_dZ; };
inline constexpr auto respiration = [](const A_block &r) { return r.filterdZ0_Resp; };
inline constexpr auto vSource = [](const A_block &r) { return double(r.V_source); };
inline constexpr auto sclFast = [](const A_block &r) { return r.scl; };
inline constexpr auto tAdc = [](const A_block &r) { return r.Temperature; };
inline constexpr auto tickDiff = [](const A_block &r) { return double(r.tickDiff); };
inline constexpr auto ax = [](const M_block &r) { return double(r.ax); };
inline constexpr auto ay = [](const M_block &r) { return double(r.ay); };
inline constexpr auto az = [](const M_block &r) { return double(r.az); };
inline constexpr auto phix = [](const M_block &r) { return double(r.phix); };
inline constexpr auto phiy = [](const M_block &r) { return double(r.phiy); };
inline constexpr auto phiz = [](const M_block &r) { return double(r.phiz); };
inline constexpr auto tMotility = [](const M_block &r) { return r.temperature; };
inline constexpr auto gx = [](const G_block &r) { return double(r.gx); };
inline constexpr auto gy = [](const G_block &r) { return double(r.gy); };
inline constexpr auto gz = [](const G_block &r) { return double(r.gz); };
inline constexpr auto pAir = [](const D_block &r) { return r.druk; };
inline constexpr auto elevation = [](const D_block &r) { return r.hoogte; };
inline constexpr auto tPressure = [](const D_block &r) { return r.temperature; };
inline constexpr auto battery = [](const B_block &r) { return r.voltage; };
inline constexpr auto respSlow = [](const SlowDataBlock &r) { return r.slowData / 200.0; };
inline constexpr auto sclSlow = [](const SlowDataBlock &r) { return r.slowData; };
inline constexpr auto edaScl = [](const Qor7MetricsPoint &r) { return r.sclUs; };
inline constexpr auto edaConductanceTotal = [](const Qor7MetricsPoint &r) { return r.conductanceUs; };
inline constexpr auto edaConductanceReal = [](const Qor7MetricsPoint &r) { return r.conductanceRealUs; };
inline constexpr auto edaConductanceImag = [](const Qor7MetricsPoint &r) { return r.conductanceImagUs; };
inline constexpr auto edaQuality = [](const Qor7MetricsPoint &r) { return r.quality; };
inline constexpr auto edaFreqHz = [](const Qor7MetricsPoint &r) { return r.freqHz; };
inline constexpr auto edaLockinMag = [](const Qor7MetricsPoint &r) { return r.lockinMag; };
inline constexpr auto edaLockinPhasic = [](const Qor7MetricsPoint &r) { return r.lockinPhasic; };
inline constexpr auto edaGamma2 = [](const Qor7MetricsPoint &r) { return r.gamma2; };
inline constexpr auto edaGInphase = [](const Qor7MetricsPoint &r) { return r.gInphase; };
inline constexpr auto edaPhiDeg = [](const Qor7MetricsPoint &r) { return r.phiDeg; };
inline constexpr auto edaGFastUs = [](const Qor7MetricsPoint &r) { return r.gFastUs; };
inline constexpr auto edaConductanceRatio = [](const Qor7MetricsPoint &r) { return r.conductanceRatio; };
} // namespace snapshotField

// The decimation of each snapshot series, named after the series it fills; e.g.
// `snapshot.ecg1 = decimateEcg1(source.aData)`.
#define QV_DECIMATE_SERIES(Name, field)                                                            \
    template<class Container>                                                                      \
    std::vector<DataBlock> Name(const Container &records, int maxPoints = kSnapshotMaxPoints)      \
    {                                                                                              \
        return decimateMinMax(records, maxPoints, snapshotField::field);                           \
    }
QV_DECIMATE_SERIES(decimateEcg1, ecg1)
QV_DECIMATE_SERIES(decimateEcg2, ecg2)
QV_DECIMATE_SERIES(decimateZ0, z0)
QV_DECIMATE_SERIES(decimateZ0Filtered, z0Filtered)
QV_DECIMATE_SERIES(decimateRespiration, respiration)
QV_DECIMATE_SERIES(decimateVSource, vSource)
QV_DECIMATE_SERIES(decimateSclFast, sclFast)
QV_DECIMATE_SERIES(decimateTAdc, tAdc)
QV_DECIMATE_SERIES(decimateTickDiff, tickDiff)
QV_DECIMATE_SERIES(decimateAx, ax)
QV_DECIMATE_SERIES(decimateAy, ay)
QV_DECIMATE_SERIES(decimateAz, az)
QV_DECIMATE_SERIES(decimatePhix, phix)
QV_DECIMATE_SERIES(decimatePhiy, phiy)
QV_DECIMATE_SERIES(decimatePhiz, phiz)
QV_DECIMATE_SERIES(decimateTMotility, tMotility)
QV_DECIMATE_SERIES(decimateGx, gx)
QV_DECIMATE_SERIES(decimateGy, gy)
QV_DECIMATE_SERIES(decimateGz, gz)
QV_DECIMATE_SERIES(decimatePAir, pAir)
QV_DECIMATE_SERIES(decimateElevation, elevation)
QV_DECIMATE_SERIES(decimateTPressure, tPressure)
QV_DECIMATE_SERIES(decimateBattery, battery)
QV_DECIMATE_SERIES(decimateRespSlow, respSlow)
QV_DECIMATE_SERIES(decimateSclSlow, sclSlow)
QV_DECIMATE_SERIES(decimateEdaScl, edaScl)
QV_DECIMATE_SERIES(decimateEdaConductanceTotal, edaConductanceTotal)
QV_DECIMATE_SERIES(decimateEdaConductanceReal, edaConductanceReal)
QV_DECIMATE_SERIES(decimateEdaConductanceImag, edaConductanceImag)
QV_DECIMATE_SERIES(decimateEdaQuality, edaQuality)
QV_DECIMATE_SERIES(decimateEdaFreqHz, edaFreqHz)
QV_DECIMATE_SERIES(decimateEdaLockinMag, edaLockinMag)
QV_DECIMATE_SERIES(decimateEdaLockinPhasic, edaLockinPhasic)
QV_DECIMATE_SERIES(decimateEdaGamma2, edaGamma2)
QV_DECIMATE_SERIES(decimateEdaGInphase, edaGInphase)
QV_DECIMATE_SERIES(decimateEdaPhiDeg, edaPhiDeg)
QV_DECIMATE_SERIES(decimateEdaGFastUs, edaGFastUs)
QV_DECIMATE_SERIES(decimateEdaConductanceRatio, edaConductanceRatio)
#undef QV_DECIMATE_SERIES

// The points at or after `cutoff` whose value is finite, in their order.
std::vector<DataBlock> windowFilter(std::span<const DataBlock> series, std::uint32_t cutoff);

// The mean of the finite values, summed in list order; absent when there is none.
std::optional<double> finiteMean(std::span<const DataBlock> series);

} // namespace qv
