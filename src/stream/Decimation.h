#pragma once

#include "Qor7Types.h"
#include "Records.h"

#include <algorithm>
#include <array>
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

// The time buckets of one decimation: `bucketCount` equal stretches of the series' time span.
struct DecimationBuckets
{
    std::int64_t t0 = 0;
    std::int64_t width = 1;

    DecimationBuckets(std::int64_t first, std::int64_t last, int maxPoints) : t0(first)
    {
        std::int64_t span = last - first;
        if (span < 1)
            span = 1;
        const std::int64_t bucketCount = maxPoints > 3 ? maxPoints / 4 : 1;
        width = span / bucketCount;
        if (width < 1)
            width = 1;
    }

    // The offsets [lo, hi] of the bucket that holds offset d. Truncation toward zero, so bucket 0
    // reaches one width either side of t0.
    void range(std::int64_t d, std::int64_t &lo, std::int64_t &hi) const
    {
        const std::int64_t bucket = d / width;
        if (bucket > 0) {
            lo = bucket * width;
            hi = lo + width - 1;
        } else if (bucket < 0) {
            hi = bucket * width;
            lo = hi - width + 1;
        } else {
            lo = -(width - 1);
            hi = width - 1;
        }
    }
};

// The runs of a series, on its times alone: from a run's first point on, every point whose time
// lies in that point's bucket, up to the first that does not. `ends` gets each run's end
// (exclusive), in order. Blocks of four times are checked with one unsigned comparison each.
template<class TimeAt>
void findRuns(const TimeAt &timeAt, std::size_t n, int maxPoints, std::vector<std::size_t> &ends)
{
    ends.clear();
    const DecimationBuckets buckets(timeAt(0), timeAt(n - 1), maxPoints);
    const std::int64_t t0 = buckets.t0;
    const std::int64_t width = buckets.width;
    std::int64_t lo = 0, hi = -1;
    std::size_t i = 0;
    while (i < n) {
        const std::int64_t d = std::int64_t(timeAt(i)) - t0;
        // On a rising clock the next run mostly lies in the next bucket: no division then.
        if (hi >= width - 1 && d > hi && d - hi <= width) {
            lo = hi + 1;
            hi += width;
        } else {
            buckets.range(d, lo, hi);
        }
        // As unsigned offsets from t0 + lo, "inside the bucket" is one comparison.
        const std::uint64_t base = std::uint64_t(t0 + lo);
        const std::uint64_t extent = std::uint64_t(hi - lo);
        auto outside = [&](std::size_t k) { return std::uint64_t(timeAt(k)) - base > extent; };
        std::size_t e = i + 1;
        for (; e + 4 <= n; e += 4) {
            if (outside(e) | outside(e + 1) | outside(e + 2) | outside(e + 3))
                break;
        }
        while (e < n && !outside(e))
            ++e;
        ends.push_back(e);
        i = e;
    }
}

// Folds the run [i, e) of one series of finite values and writes its candidates at `to`, which
// has room for four: the run's first point, then its lowest and highest in input order, then its
// last, each once. Returns how many. Adds the values to `sum`. No branch depends on the values.
template<class TimeAt, class ValueAt>
std::size_t keepRun(std::size_t i, std::size_t e, const TimeAt &timeAt, const ValueAt &valueAt, DataBlock *to,
                    double &sum)
{
    double lowest = valueAt(i), highest = lowest, total = lowest;
    std::size_t lowAt = i, highAt = i;
    for (std::size_t j = i + 1; j < e; ++j) {
        const double v = valueAt(j);
        total += v;
        // Strict comparisons: of equal values the earliest stays the candidate.
        const bool lower = v < lowest, higher = v > highest;
        lowest = lower ? v : lowest;
        lowAt = lower ? j : lowAt;
        highest = higher ? v : highest;
        highAt = higher ? j : highAt;
    }
    sum += total;
    const std::size_t last = e - 1;
    const std::size_t a = std::min(lowAt, highAt), b = std::max(lowAt, highAt);
    auto point = [&](std::size_t at) { return DataBlock{timeAt(at), valueAt(at)}; };
    std::size_t w = 0;
    to[w++] = point(i);
    to[w] = point(a);
    w += std::size_t(a != i);
    to[w] = point(b);
    w += std::size_t((b != a) & (b != i));
    to[w] = point(last);
    w += std::size_t((last != b) & (last != i));
    return w;
}

// The positions to keep when thinning c candidates to maxPoints (maxPoints > 2): they depend on
// both counts only, so the last list is kept per thread.
const std::vector<std::size_t> &thinningPositions(std::size_t c, int maxPoints);

// Thins the c candidates at `items` (the first and last point among them) by position to at most
// `maxPoints`, in place. Returns how many are left.
template<class Item>
std::size_t thinByPosition(Item *items, std::size_t c, int maxPoints)
{
    if (maxPoints >= 0 && c <= std::size_t(maxPoints))
        return c;
    // The k-th position is never below k, so every read is ahead of the write.
    const Item last = items[c - 1];
    std::size_t w = 1;
    std::size_t taken = 0;
    if (maxPoints > 2) {
        for (const std::size_t pos : thinningPositions(c, maxPoints)) {
            // Positions never decrease: a repeat can only be the one taken last.
            if (pos != taken) {
                items[w++] = items[pos];
                taken = pos;
            }
        }
    }
    if (taken != c - 1)
        items[w++] = last;
    return w;
}

// The point-by-point form for a series that holds a non-finite value: appends its decimation,
// skipping the non-finite values, to `out`.
void decimatePointwise(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                       std::vector<DataBlock> &out);

// Lists of the calling thread, reused from call to call.
std::vector<std::size_t> &runScratch();
struct DecimationColumns
{
    std::vector<std::uint32_t> times;
    std::vector<double> values;
};
DecimationColumns &decimationColumns();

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

// The end of one series' decimation: thins the candidates from `start` on, or, when a value was
// not finite, replaces them with the point-by-point form.
template<class TimeAt, class ValueAt>
void finishSeries(std::size_t n, int maxPoints, const TimeAt &timeAt, const ValueAt &valueAt,
                  std::vector<DataBlock> &out, std::size_t start, std::size_t candidates, double sum)
{
    if (std::isfinite(sum)) {
        out.resize(start + thinByPosition(out.data() + start, candidates, maxPoints));
        return;
    }
    out.resize(start);
    DecimationColumns &columns = decimationColumns();
    columns.times.resize(n);
    columns.values.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        columns.times[j] = timeAt(j);
        columns.values[j] = valueAt(j);
    }
    decimatePointwise(columns.times.data(), columns.values.data(), n, maxPoints, out);
}

// The min/max decimation of several series over the same n times: `timeAt(j)` is the time of
// point j, and `valueAt(j)` of each series its value there. Appends series k's points to
// `*out[k]`.
//
// The runs are found once on the times. Each run is then folded series by series, while its
// points are in the cache. A series of finite values takes the run-by-run form; the sum of its
// values tells whether they were (one that overflows takes the pointwise form too, which gives
// the same result).
template<class TimeAt, class... ValueAt>
void decimateSeries(std::size_t n, int maxPoints, const TimeAt &timeAt,
                    const std::array<std::vector<DataBlock> *, sizeof...(ValueAt)> &out, const ValueAt &...valueAt)
{
    constexpr std::size_t count = sizeof...(ValueAt);
    if (n == 0)
        return;
    if (maxPoints >= 0 && n <= std::size_t(maxPoints)) {
        std::size_t k = 0;
        (appendPoints(*out[k++], n, [&](std::size_t j) { return DataBlock{timeAt(j), valueAt(j)}; }), ...);
        return;
    }
    std::vector<std::size_t> &ends = runScratch();
    findRuns(timeAt, n, maxPoints, ends);
    // Room for four candidates a run, written straight into the series.
    std::array<std::size_t, count> start{}, used{};
    std::array<double, count> sums{};
    std::array<DataBlock *, count> to{};
    for (std::size_t k = 0; k < count; ++k) {
        start[k] = out[k]->size();
        out[k]->resize(start[k] + 4 * ends.size());
        to[k] = out[k]->data() + start[k];
    }
    std::size_t i = 0;
    for (const std::size_t e : ends) {
        std::size_t k = 0;
        ((used[k] += keepRun(i, e, timeAt, valueAt, to[k] + used[k], sums[k]), ++k), ...);
        i = e;
    }
    std::size_t k = 0;
    ((finishSeries(n, maxPoints, timeAt, valueAt, *out[k], start[k], used[k], sums[k]), ++k), ...);
}

} // namespace detail

// Min/max decimation of one series held as columns: `times[i]` and `values[i]` of n points.
// Appends the kept points to `out` (which keeps its capacity). Same result as `decimateMinMax`
// over the records the columns were split from.
void decimateColumn(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                    std::vector<DataBlock> &out);

// The decimation of several fields of one list of records (the fields of one record type), each
// appended to its own series: `*out[k]` gets the points of `fields...[k]`. The runs of the
// records' times are found once for all fields.
template<class Container, class... Field>
void decimateFields(const Container &records, int maxPoints,
                    const std::array<std::vector<DataBlock> *, sizeof...(Field)> &out, const Field &...fields)
{
    const auto *base = std::data(records);
    auto timeAt = [base](std::size_t j) { return recordTime(base[j]); };
    detail::decimateSeries(std::size(records), maxPoints, timeAt, out,
                           [base, &fields](std::size_t j) { return double(fields(base[j])); }...);
}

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
    std::vector<DataBlock> out;
    decimateFields(records, maxPoints, {&out}, value);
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
