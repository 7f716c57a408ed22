#pragma once

#include "Qor7Types.h"
#include "Records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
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

// The time buckets of one decimation. They are anchored at device time 0, not at the series'
// first point: a window that moves on by a few samples between frames keeps every point in the
// bucket it had, so the lowest and highest point of a bucket (a spike's top) stay the ones drawn.
// The width comes from the span in steps (`bucketWidth`), so the few milliseconds by which a
// window's span differs from frame to frame leave it as it was.
struct DecimationBuckets
{
    std::int64_t width = 1;

    DecimationBuckets(std::int64_t first, std::int64_t last, int maxPoints)
        : width(bucketWidth(last - first, maxPoints > 3 ? maxPoints / 4 : 1))
    {
    }

    // The smallest width at which a span of `span` ms, wherever it starts, touches at most
    // `bucketCount` buckets (span / width <= bucketCount - 1): then a series on a rising clock
    // keeps at most four points a bucket and, with two buckets or more, is never thinned. Widths below 10 ms are whole
    // milliseconds; from 10 ms on they follow the steps 10, 11, 12, 13, 15, 16, 18, 20, 22, 24,
    // 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91 of every decade, each at most a
    // tenth above the one before, so a window keeps nearly as many buckets as fit.
    static std::int64_t bucketWidth(std::int64_t span, std::int64_t bucketCount)
    {
        const std::int64_t intervals = std::max<std::int64_t>(bucketCount - 1, 1);
        const std::int64_t least = (std::max<std::int64_t>(span, 1) + intervals - 1) / intervals;
        if (least < 10)
            return least;
        constexpr std::int64_t steps[] = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                          33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
        for (std::int64_t scale = 1;; scale *= 10) {
            for (const std::int64_t step : steps) {
                if (step * scale >= least)
                    return step * scale;
            }
        }
    }

    // The times [lo, hi] of the bucket that holds time t.
    void range(std::int64_t t, std::int64_t &lo, std::int64_t &hi) const
    {
        lo = t / width * width;
        hi = lo + width - 1;
    }
};

// The runs of a series, on its times alone: from a run's first point on, every point whose time
// lies in that point's bucket, up to the first that does not. Blocks of four times are checked
// with one unsigned comparison each.
template<class TimeAt>
class RunFinder
{
public:
    RunFinder(const TimeAt &timeAt, std::size_t n, int maxPoints)
        : m_timeAt(timeAt), m_n(n), m_buckets(timeAt(0), timeAt(n - 1), maxPoints)
    {
    }

    // The end (exclusive) of the run that starts at i < n; runs are asked for in order.
    std::size_t end(std::size_t i)
    {
        const std::int64_t width = m_buckets.width;
        const std::int64_t t = std::int64_t(m_timeAt(i));
        // On a rising clock the next run mostly lies in the next bucket: no division then.
        if (m_hi >= 0 && t > m_hi && t - m_hi <= width) {
            m_lo = m_hi + 1;
            m_hi += width;
        } else {
            m_buckets.range(t, m_lo, m_hi);
        }
        // As unsigned offsets from lo, "inside the bucket" is one comparison.
        const std::uint64_t base = std::uint64_t(m_lo);
        const std::uint64_t extent = std::uint64_t(m_hi - m_lo);
        auto offset = [&](std::size_t k) { return std::uint64_t(m_timeAt(k)) - base; };
        std::size_t e = i + 1;
        for (; e + 4 <= m_n; e += 4) {
            // Some offset of four is outside when the largest is: no branch between the four.
            if (std::max(std::max(offset(e), offset(e + 1)), std::max(offset(e + 2), offset(e + 3))) > extent)
                break;
        }
        while (e < m_n && offset(e) <= extent)
            ++e;
        return e;
    }

private:
    const TimeAt &m_timeAt;
    std::size_t m_n;
    DecimationBuckets m_buckets;
    std::int64_t m_lo = 0, m_hi = -1;
};

// The fold runs across the fields of a record type: each lane of a vector holds one field, so a
// record's fields are compared, kept and summed side by side, four at a time. GCC's vector
// extensions (which clang shares, but for the shuffle) give the same source for every
// instruction set; `foldRuns` below picks the widest the processor has.
using FieldLanes = double __attribute__((vector_size(4 * sizeof(double))));
using LanePositions = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
inline constexpr std::size_t kLanes = 4;

// Field k's value at record j; 0 for the lanes past the last field.
template<std::size_t k, class Fields>
[[gnu::always_inline]] inline double laneValue(const Fields &fields, std::size_t j)
{
    if constexpr (k < std::tuple_size_v<Fields>)
        return std::get<k>(fields)(j);
    else
        return 0.0;
}

// Loads fields 4g ... 4g + 3 of record j into a vector, one value at a time.
template<std::size_t g, class Fields>
struct LaneByLane
{
    const Fields &fields;
    [[gnu::always_inline]] void operator()(FieldLanes &v, std::size_t j) const
    {
        constexpr std::size_t k = kLanes * g;
        v = FieldLanes{laneValue<k>(fields, j), laneValue<k + 1>(fields, j), laneValue<k + 2>(fields, j),
                       laneValue<k + 3>(fields, j)};
    }
};

// Loads fields 4g ... 4g + 3 of record j with one load: they are four adjacent doubles.
template<std::size_t g, class Fields>
struct AdjacentLanes
{
    const Fields &fields;
    [[gnu::always_inline]] void operator()(FieldLanes &v, std::size_t j) const
    {
        std::memcpy(&v, &std::get<kLanes * g>(fields)(j), sizeof v);
    }
};

// Whether fields 4g ... 4g + 3 all exist and are doubles read by reference: only then can they be
// adjacent.
template<std::size_t g, class Fields>
constexpr bool lanesAreReferences()
{
    constexpr std::size_t k = kLanes * g;
    if constexpr (k + kLanes > std::tuple_size_v<Fields>) {
        return false;
    } else {
        return []<std::size_t... lane>(std::index_sequence<lane...>) {
            return (std::is_same_v<decltype(std::get<k + lane>(std::declval<const Fields &>())(0)), const double &> &&
                    ...);
        }(std::make_index_sequence<kLanes>{});
    }
}

// Whether fields 4g ... 4g + 3 are four adjacent doubles of a record (looked at on record 0).
template<std::size_t g, class Fields>
bool lanesAdjacent(const Fields &fields)
{
    if constexpr (!lanesAreReferences<g, Fields>()) {
        return false;
    } else {
        constexpr std::size_t k = kLanes * g;
        return [&]<std::size_t... lane>(std::index_sequence<lane...>) {
            return ((&std::get<k + lane>(fields)(0) == &std::get<k>(fields)(0) + lane) && ...);
        }(std::make_index_sequence<kLanes>{});
    }
}

// Two points written as one vector: a DataBlock is eight bytes that begin with its time (the rest
// is padding), then its value.
static_assert(sizeof(DataBlock) == 16 && offsetof(DataBlock, data) == 8 && std::endian::native == std::endian::little);

// Calls f.template operator()<lane>() for every lane, the lane a constant.
template<class F>
[[gnu::always_inline]] inline void forEachLane(const F &f)
{
    [&]<std::size_t... lane>(std::index_sequence<lane...>) __attribute__((always_inline)) {
        (f.template operator()<lane>(), ...);
    }(std::make_index_sequence<kLanes>{});
}

// Stores two points laid out as DataBlocks at `to`, with one store. A DataBlock is aligned to 8
// bytes only: the store must be an unaligned one (a stuck clock puts a pair anywhere).
[[gnu::always_inline]] inline void storePair(DataBlock *to, const FieldLanes &pair)
{
    std::memcpy(static_cast<void *>(to), &pair, sizeof pair);
}

// Lanes p0 ... p3 of the eight lanes of a then b, into `out` (a vector is never returned by
// value: its passing would depend on the instruction set). GCC and clang name this builtin
// differently, and clang takes the lanes as constants, not as a vector.
template<int p0, int p1, int p2, int p3>
[[gnu::always_inline]] inline void shuffleLanes(FieldLanes &out, const FieldLanes &a, const FieldLanes &b)
{
#if defined(__clang__)
    out = __builtin_shufflevector(a, b, p0, p1, p2, p3);
#else
    out = __builtin_shuffle(a, b, LanePositions{p0, p1, p2, p3});
#endif
}

// The 4 x 4 transpose: lane k of the result holds {r0[k], r1[k], r2[k], r3[k]}.
[[gnu::always_inline]] inline void transposeLanes(FieldLanes (&lane)[kLanes], const FieldLanes &r0, const FieldLanes &r1,
                                                  const FieldLanes &r2, const FieldLanes &r3)
{
    FieldLanes even01, odd01, even23, odd23;
    shuffleLanes<0, 4, 2, 6>(even01, r0, r1);
    shuffleLanes<1, 5, 3, 7>(odd01, r0, r1);
    shuffleLanes<0, 4, 2, 6>(even23, r2, r3);
    shuffleLanes<1, 5, 3, 7>(odd23, r2, r3);
    shuffleLanes<0, 1, 4, 5>(lane[0], even01, even23);
    shuffleLanes<0, 1, 4, 5>(lane[1], odd01, odd23);
    shuffleLanes<2, 3, 6, 7>(lane[2], even01, even23);
    shuffleLanes<2, 3, 6, 7>(lane[3], odd01, odd23);
}

// Folds the run [i, e) of fields 4g ... 4g + 3 (`load` puts a record's into a vector): the lowest
// and highest value of each and where they first occur (strict comparisons: of equal values the
// earliest stays), and the sum of its values into `sum`. No branch depends on the values. Then
// writes each field's candidates at `cursor[field]` and moves it on: room for four, the run's
// first point, then its lowest and highest in input order, then its last, each once. The values
// come from the lanes, the times (with the positions) from the run's keys.
template<std::size_t g, std::size_t count, class Load>
[[gnu::always_inline]] inline void foldLaneGroup(std::size_t i, std::size_t e, const std::int64_t *runKeys,
                                                 const Load &load, DataBlock **cursor, FieldLanes &sum)
{
    auto keyOf = [runKeys, i](std::size_t j) { return runKeys[j - i]; };
    FieldLanes first;
    load(first, i);
    FieldLanes lowest = first, highest = first, total = first, last = first;
    const LanePositions firstAt = LanePositions{} + keyOf(i);
    LanePositions lowAt = firstAt, highAt = firstAt;
    for (std::size_t j = i + 1; j < e; ++j) {
        load(last, j);
        total += last;
        const LanePositions at = LanePositions{} + keyOf(j);
        const LanePositions lower = last < lowest, higher = last > highest;
        lowest = lower ? last : lowest;
        lowAt = lower ? at : lowAt;
        highest = higher ? last : highest;
        highAt = higher ? at : highAt;
    }
    sum += total;
    // The lowest and the highest in input order: a before b. As first <= a <= b <= last, a
    // candidate is new when it lies past the one before it.
    const LanePositions lowFirst = lowAt < highAt;
    const LanePositions aAt = lowFirst ? lowAt : highAt, bAt = lowFirst ? highAt : lowAt;
    const FieldLanes aValue = lowFirst ? lowest : highest, bValue = lowFirst ? highest : lowest;
    const LanePositions lastAt = LanePositions{} + keyOf(e - 1);
    const LanePositions bSlot = -(aAt > firstAt) - (bAt > aAt), lastSlot = bSlot - (lastAt > bAt);
    // Each lane's four candidates as two pairs of points laid out as DataBlocks: [first, a] and
    // [b, last]; a key is the first eight bytes of its point (the position lands in the padding).
    // [first, a] goes to slots 0 and 1, [b, last] to b's slot and the one after. A candidate that
    // repeats the one before it is overwritten by the next pair or left past the end: as a lies in
    // slot 0 or 1, the second pair covers slot 1 whenever a is a repeat, and when last repeats b
    // it lies past the lane's count.
    FieldLanes firstPairs[kLanes], lastPairs[kLanes];
    transposeLanes(firstPairs, FieldLanes(firstAt), first, FieldLanes(aAt), aValue);
    transposeLanes(lastPairs, FieldLanes(bAt), bValue, FieldLanes(lastAt), last);
    forEachLane([&]<std::size_t lane>() __attribute__((always_inline)) {
        if constexpr (kLanes * g + lane < count) {
            DataBlock *const out = cursor[kLanes * g + lane];
            storePair(out, firstPairs[lane]);
            storePair(out + bSlot[lane], lastPairs[lane]);
            cursor[kLanes * g + lane] = out + lastSlot[lane] + 1;
        }
    });
}

// Folds every run (the run k is [ends[k - 1], ends[k]), the first starts at 0) of every field,
// writing each field's candidates from `cursor[field]` on (and moving it past them) and the sum
// of its values in `sums[field]`. A run's records are read once per group of four fields while
// they are in the cache. `runKeys` has room for the longest run's keys: a point's key is its time
// in the low 32 bits and its position above, so that one comparison orders positions and one
// blend keeps both.
template<class TimeAt, class Fields>
[[gnu::always_inline]] inline void foldRunsWith(const std::vector<std::size_t> &ends, const TimeAt &timeAt,
                                                const Fields &fields, std::int64_t *runKeys, DataBlock **cursor,
                                                double *sums)
{
    constexpr std::size_t count = std::tuple_size_v<Fields>;
    constexpr std::size_t groups = (count + kLanes - 1) / kLanes;
    [&]<std::size_t... g>(std::index_sequence<g...>) __attribute__((always_inline)) {
        FieldLanes groupSums[groups] = {};
        const bool adjacent[groups] = {lanesAdjacent<g>(fields)...};
        auto foldGroup = [&]<std::size_t group>(std::size_t i, std::size_t e) __attribute__((always_inline)) {
            if constexpr (lanesAreReferences<group, Fields>()) {
                if (adjacent[group]) {
                    foldLaneGroup<group, count>(i, e, runKeys, AdjacentLanes<group, Fields>{fields}, cursor,
                                                groupSums[group]);
                    return;
                }
            }
            foldLaneGroup<group, count>(i, e, runKeys, LaneByLane<group, Fields>{fields}, cursor, groupSums[group]);
        };
        std::size_t i = 0;
        for (const std::size_t e : ends) {
            for (std::size_t j = i; j < e; ++j)
                runKeys[j - i] = std::int64_t(j) << 32 | std::int64_t(timeAt(j));
            (foldGroup.template operator()<g>(i, e), ...);
            i = e;
        }
        for (std::size_t k = 0; k < count; ++k)
            sums[k] = groupSums[k / kLanes][k % kLanes];
    }(std::make_index_sequence<groups>{});
}

// Whether the processor has 256-bit vectors (AVX2) and the fold may use them.
bool wideLanesAvailable();
// Lets the fold use 256-bit vectors where the processor has them (the default), or not (field by
// field): for tests that hold both forms to the same result, and benchmarks.
void allowWideLanes(bool allowed);

#if defined(__x86_64__) || defined(__i386__)
// The same fold compiled for AVX2, where a group of four fields is one register.
template<class TimeAt, class Fields>
[[gnu::target("avx2")]] void foldRunsWide(const std::vector<std::size_t> &ends, const TimeAt &timeAt,
                                          const Fields &fields, std::int64_t *runKeys, DataBlock **cursor,
                                          double *sums)
{
    foldRunsWith(ends, timeAt, fields, runKeys, cursor, sums);
}
#endif

// Folds the run [i, e) of one field the plain way, one value at a time, and writes its candidates
// at `out` and moves it on, as `foldLaneGroup` does for four.
template<class TimeAt, class ValueAt>
[[gnu::always_inline]] inline void foldRunOfOneField(std::size_t i, std::size_t e, const TimeAt &timeAt,
                                                     const ValueAt &valueAt, DataBlock *&out, double &sum)
{
    double lowest = valueAt(i), highest = lowest, total = lowest;
    std::size_t lowAt = i, highAt = i;
    for (std::size_t j = i + 1; j < e; ++j) {
        const double v = valueAt(j);
        total += v;
        const bool lower = v < lowest, higher = v > highest;
        lowest = lower ? v : lowest;
        lowAt = lower ? j : lowAt;
        highest = higher ? v : highest;
        highAt = higher ? j : highAt;
    }
    sum += total;
    // As i <= a <= b <= last, a candidate is new when it differs from the one before it.
    const std::size_t a = std::min(lowAt, highAt), b = std::max(lowAt, highAt), last = e - 1;
    auto point = [&](std::size_t at) { return DataBlock{timeAt(at), valueAt(at)}; };
    out[0] = point(i);
    std::size_t w = 1;
    out[w] = point(a);
    w -= std::size_t(a == i);
    out[++w] = point(b);
    w -= std::size_t(b == a);
    out[++w] = point(last);
    w -= std::size_t(last == b);
    out += w + 1;
}

// The fold field by field without vectors, for processors without AVX2: there the compiler's
// stand-in for 256-bit vectors is far slower than this.
template<class TimeAt, class Fields>
void foldRunsFieldByField(const std::vector<std::size_t> &ends, const TimeAt &timeAt, const Fields &fields,
                          DataBlock **cursor, double *sums)
{
    [&]<std::size_t... k>(std::index_sequence<k...>) {
        std::size_t i = 0;
        for (const std::size_t e : ends) {
            (foldRunOfOneField(i, e, timeAt, std::get<k>(fields), cursor[k], sums[k]), ...);
            i = e;
        }
    }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

// The fold in the best form the processor runs: several fields side by side in AVX2 lanes, or
// field by field (also a single field, which would leave three lanes of four idle).
template<class TimeAt, class Fields>
void foldRuns(const std::vector<std::size_t> &ends, const TimeAt &timeAt, const Fields &fields, std::int64_t *runKeys,
              DataBlock **cursor, double *sums)
{
#if defined(__x86_64__) || defined(__i386__)
    if (std::tuple_size_v<Fields> > 1 && wideLanesAvailable()) {
        foldRunsWide(ends, timeAt, fields, runKeys, cursor, sums);
        return;
    }
#endif
    foldRunsFieldByField(ends, timeAt, fields, cursor, sums);
}

// The positions kept when thinning c candidates to at most maxPoints (c > maxPoints): the first,
// up to maxPoints - 2 spread evenly, and the last, ascending, each once. They depend on both
// counts only, so the last few lists are kept per thread.
const std::vector<std::size_t> &thinnedPositions(std::size_t c, int maxPoints);

// The point-by-point form for a series that holds a non-finite value: appends its decimation,
// skipping the non-finite values, to `out`.
void decimatePointwise(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                       std::vector<DataBlock> &out);

// Lists of the calling thread, reused from call to call.
std::vector<std::size_t> &runEnds();
std::vector<std::int64_t> &positionKeys();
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

// Thins the c candidates at `items` (the first and last point among them) by position to at most
// `maxPoints`, in place. Returns how many are left.
template<class Item>
std::size_t thinByPosition(Item *items, std::size_t c, int maxPoints)
{
    if (maxPoints >= 0 && c <= std::size_t(maxPoints))
        return c;
    const std::vector<std::size_t> &kept = thinnedPositions(c, maxPoints);
    // The k-th position is never below k, so every read is ahead of the write.
    for (std::size_t k = 0; k < kept.size(); ++k)
        items[k] = items[kept[k]];
    return kept.size();
}

// The end of one series' decimation: thins its candidates (from `start` on) in place, or, when a
// value was not finite, replaces them with the point-by-point form.
template<class TimeAt, class ValueAt>
void finishSeries(std::size_t n, int maxPoints, const TimeAt &timeAt, const ValueAt &valueAt,
                  std::vector<DataBlock> &out, std::size_t start, std::size_t count, double sum)
{
    if (std::isfinite(sum)) {
        out.resize(start + thinByPosition(out.data() + start, count, maxPoints));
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
// point j, and `valueAt(j)` of each series its value there. Writes series k's points into
// `*out[k]` from `start[k]` on, replacing whatever the list held there. A series of finite values
// takes the run-by-run form; the sum of its values tells whether they were (one that overflows
// takes the pointwise form too, which gives the same result).
template<class TimeAt, class... ValueAt>
void decimateSeries(std::size_t n, int maxPoints, const TimeAt &timeAt,
                    const std::array<std::vector<DataBlock> *, sizeof...(ValueAt)> &out,
                    const std::array<std::size_t, sizeof...(ValueAt)> &start, const ValueAt &...valueAt)
{
    constexpr std::size_t count = sizeof...(ValueAt);
    if (n == 0 || (maxPoints >= 0 && n <= std::size_t(maxPoints))) {
        for (std::size_t k = 0; k < count; ++k)
            out[k]->resize(start[k]);
        std::size_t k = 0;
        (appendPoints(*out[k++], n, [&](std::size_t j) { return DataBlock{timeAt(j), valueAt(j)}; }), ...);
        return;
    }
    // The run-by-run form keeps positions in 31 bits; a series of 2^31 points or more (far
    // beyond any window) takes the pointwise form, which gives the same result.
    if (n >= (std::size_t(1) << 31)) {
        std::size_t k = 0;
        ((finishSeries(n, maxPoints, timeAt, valueAt, *out[k], start[k], 0, std::numeric_limits<double>::quiet_NaN()),
          ++k),
         ...);
        return;
    }
    // The runs first, on the times alone; then each run is folded, all series side by side,
    // while its points are in the cache. The candidates go straight into the series, four
    // places a run; a list that held more points before keeps them as that room (only growth
    // is filled first).
    std::vector<std::size_t> &ends = runEnds();
    ends.clear();
    RunFinder runs(timeAt, n, maxPoints);
    std::size_t longestRun = 0;
    for (std::size_t i = 0; i < n; i = ends.back()) {
        ends.push_back(runs.end(i));
        longestRun = std::max(longestRun, ends.back() - i);
    }
    std::vector<std::int64_t> &runKeys = positionKeys();
    if (runKeys.size() < longestRun)
        runKeys.resize(longestRun);
    const std::size_t room = 4 * ends.size();
    std::array<DataBlock *, count> cursor{};
    for (std::size_t k = 0; k < count; ++k) {
        out[k]->resize(start[k] + room);
        cursor[k] = out[k]->data() + start[k];
    }
    std::array<double, count> sums{};
    foldRuns(ends, timeAt, std::tuple<const ValueAt &...>(valueAt...), runKeys.data(), cursor.data(), sums.data());
    std::size_t k = 0;
    ((finishSeries(n, maxPoints, timeAt, valueAt, *out[k], start[k],
                   std::size_t(cursor[k] - (out[k]->data() + start[k])), sums[k]),
      ++k),
     ...);
}

} // namespace detail

// Min/max decimation of one series held as columns: `times[i]` and `values[i]` of n points.
// Appends the kept points to `out` (which keeps its capacity). Same result as `decimateMinMax`
// over the records the columns were split from.
void decimateColumn(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                    std::vector<DataBlock> &out);

namespace detail {

// The decimation of several fields of one list of records, series k written into `*out[k]` from
// `start[k]` on.
template<class Container, class... Field>
void decimateFieldsFrom(const Container &records, int maxPoints,
                        const std::array<std::vector<DataBlock> *, sizeof...(Field)> &out,
                        const std::array<std::size_t, sizeof...(Field)> &start, const Field &...fields)
{
    const auto *base = std::data(records);
    auto timeAt = [base](std::size_t j) { return recordTime(base[j]); };
    // A field of type double is passed on by reference, so that the fold can see which are
    // adjacent; any other is converted.
    auto valueOf = [base](const auto &field) {
        return [base, &field](std::size_t j) -> decltype(auto) {
            if constexpr (std::is_same_v<decltype(field(base[j])), const double &>)
                return field(base[j]);
            else
                return double(field(base[j]));
        };
    };
    decimateSeries(std::size(records), maxPoints, timeAt, out, start, valueOf(fields)...);
}

} // namespace detail

// The decimation of several fields of one list of records (the fields of one record type), each
// appended to its own series: `*out[k]` gets the points of `fields...[k]`. The runs of the
// records' times are found once for all fields.
template<class Container, class... Field>
void decimateFields(const Container &records, int maxPoints,
                    const std::array<std::vector<DataBlock> *, sizeof...(Field)> &out, const Field &...fields)
{
    std::array<std::size_t, sizeof...(Field)> start{};
    for (std::size_t k = 0; k < start.size(); ++k)
        start[k] = out[k]->size();
    detail::decimateFieldsFrom(records, maxPoints, out, start, fields...);
}

// As `decimateFields`, but each series is replaced by its field's points. The old points of a
// list are overwritten, never read: a list kept from an earlier build is handed over as it is
// (cleared, it would be filled with zeros before the candidates go in).
template<class Container, class... Field>
void decimateFieldsInto(const Container &records, int maxPoints,
                        const std::array<std::vector<DataBlock> *, sizeof...(Field)> &out, const Field &...fields)
{
    detail::decimateFieldsFrom(records, maxPoints, out, {}, fields...);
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

// The fields that feed the snapshot series, one accessor per series. A double field is returned
// by reference (the decimation loads adjacent ones together); integer channels are converted
// exactly; the slow respiration value is divided by 200.0 (a division, so that the
// result matches the legacy figures to the last bit).
namespace snapshotField {
inline constexpr auto ecg1 = [](const A_block &r) -> const double & { return r.filterdECG1; };
inline constexpr auto ecg2 = [](const A_block &r) -> const double & { return r.filterdECG2; };
inline constexpr auto z0 = [](const A_block &r) { return double(r.Z0); };
inline constexpr auto z0Filtered = [](const A_block &r) -> const double & { return r.filterdZ0_dZ; };
inline constexpr auto respiration = [](const A_block &r) -> const double & { return r.filterdZ0_Resp; };
inline constexpr auto vSource = [](const A_block &r) { return double(r.V_source); };
inline constexpr auto sclFast = [](const A_block &r) -> const double & { return r.scl; };
inline constexpr auto tAdc = [](const A_block &r) -> const double & { return r.Temperature; };
inline constexpr auto tickDiff = [](const A_block &r) { return double(r.tickDiff); };
inline constexpr auto ax = [](const M_block &r) { return double(r.ax); };
inline constexpr auto ay = [](const M_block &r) { return double(r.ay); };
inline constexpr auto az = [](const M_block &r) { return double(r.az); };
inline constexpr auto phix = [](const M_block &r) { return double(r.phix); };
inline constexpr auto phiy = [](const M_block &r) { return double(r.phiy); };
inline constexpr auto phiz = [](const M_block &r) { return double(r.phiz); };
inline constexpr auto tMotility = [](const M_block &r) -> const double & { return r.temperature; };
inline constexpr auto gx = [](const G_block &r) { return double(r.gx); };
inline constexpr auto gy = [](const G_block &r) { return double(r.gy); };
inline constexpr auto gz = [](const G_block &r) { return double(r.gz); };
inline constexpr auto pAir = [](const D_block &r) -> const double & { return r.druk; };
inline constexpr auto elevation = [](const D_block &r) -> const double & { return r.hoogte; };
inline constexpr auto tPressure = [](const D_block &r) -> const double & { return r.temperature; };
inline constexpr auto battery = [](const B_block &r) -> const double & { return r.voltage; };
inline constexpr auto respSlow = [](const SlowDataBlock &r) { return r.slowData / 200.0; };
inline constexpr auto sclSlow = [](const SlowDataBlock &r) -> const double & { return r.slowData; };
inline constexpr auto edaScl = [](const Qor7MetricsPoint &r) -> const double & { return r.sclUs; };
inline constexpr auto edaConductanceTotal = [](const Qor7MetricsPoint &r) -> const double & { return r.conductanceUs; };
inline constexpr auto edaConductanceReal = [](const Qor7MetricsPoint &r) -> const double & { return r.conductanceRealUs; };
inline constexpr auto edaConductanceImag = [](const Qor7MetricsPoint &r) -> const double & { return r.conductanceImagUs; };
inline constexpr auto edaQuality = [](const Qor7MetricsPoint &r) -> const double & { return r.quality; };
inline constexpr auto edaFreqHz = [](const Qor7MetricsPoint &r) -> const double & { return r.freqHz; };
inline constexpr auto edaLockinMag = [](const Qor7MetricsPoint &r) -> const double & { return r.lockinMag; };
inline constexpr auto edaLockinPhasic = [](const Qor7MetricsPoint &r) -> const double & { return r.lockinPhasic; };
inline constexpr auto edaGamma2 = [](const Qor7MetricsPoint &r) -> const double & { return r.gamma2; };
inline constexpr auto edaGInphase = [](const Qor7MetricsPoint &r) -> const double & { return r.gInphase; };
inline constexpr auto edaPhiDeg = [](const Qor7MetricsPoint &r) -> const double & { return r.phiDeg; };
inline constexpr auto edaGFastUs = [](const Qor7MetricsPoint &r) -> const double & { return r.gFastUs; };
inline constexpr auto edaConductanceRatio = [](const Qor7MetricsPoint &r) -> const double & { return r.conductanceRatio; };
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
