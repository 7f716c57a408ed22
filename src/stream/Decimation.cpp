#include "Decimation.h"

#include <bit>
#include <limits>

namespace qv {

namespace {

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

// Writes the candidates of one closed run at `out`, which has room for four: its first point,
// then its lowest and highest in input order, then its last, each once. Returns how many; no
// branch on the data.
inline std::size_t keepRun(std::size_t *out, std::size_t first, std::size_t minIdx, std::size_t maxIdx,
                           std::size_t last)
{
    const std::size_t a = minIdx < maxIdx ? minIdx : maxIdx;
    const std::size_t b = minIdx < maxIdx ? maxIdx : minIdx;
    std::size_t w = 0;
    out[w++] = first;
    out[w] = a;
    w += std::size_t(a != first);
    out[w] = b;
    w += std::size_t((b != a) & (b != first));
    out[w] = last;
    w += std::size_t((last != b) & (last != first));
    return w;
}

// Room for one more run's candidates after the first `used` entries of `kept`.
inline std::size_t *roomForRun(std::vector<std::size_t> &kept, std::size_t used)
{
    if (kept.size() < used + 4)
        kept.resize(std::max(2 * kept.size(), used + 4));
    return kept.data() + used;
}

// Rounds a non-negative double half away from zero, as std::round does, without the library call.
double roundHalfUp(double x)
{
    const double whole = double(std::int64_t(x));
    return x - whole >= 0.5 ? whole + 1.0 : whole;
}

// The thinning positions depend on the candidate count and the limit only, and most series of
// one build share both: the last list is kept per thread.
struct ThinningPositions
{
    std::size_t candidates = 0;
    int maxPoints = 0;
    std::vector<std::size_t> positions;
};

const std::vector<std::size_t> &thinningPositions(std::size_t c, int maxPoints)
{
    thread_local ThinningPositions cache;
    if (cache.candidates == c && cache.maxPoints == maxPoints)
        return cache.positions;
    cache.candidates = c;
    cache.maxPoints = maxPoints;
    cache.positions.clear();
    const double last = double(c - 1);
    const double denominator = double(maxPoints - 1);
    for (int k = 1; k <= maxPoints - 2; ++k) {
        // Halves go away from zero, as std::round takes them.
        double pos = roundHalfUp((double(k) / denominator) * last);
        if (pos > last)
            pos = last;
        cache.positions.push_back(std::size_t(pos));
    }
    return cache.positions;
}

// Makes sure the kept indices hold the first and last point, then thins them by position to at
// most `maxPoints`.
void finishKept(std::vector<std::size_t> &kept, std::size_t n, int maxPoints)
{
    if (kept.empty() || kept.front() != 0)
        kept.insert(kept.begin(), 0);
    if (kept.back() != n - 1)
        kept.push_back(n - 1);

    const std::size_t c = kept.size();
    if (maxPoints >= 0 && c <= std::size_t(maxPoints))
        return;
    // Thinned in place: the k-th position is never below k, so every read is ahead of the write.
    const std::size_t lastKept = kept.back();
    std::size_t w = 1;
    if (maxPoints > 2) {
        for (std::size_t pos : thinningPositions(c, maxPoints)) {
            const std::size_t idx = kept[pos];
            // Positions never decrease, so a duplicate can only be the previous entry.
            if (idx != kept[w - 1])
                kept[w++] = idx;
        }
    }
    if (lastKept != kept[w - 1])
        kept[w++] = lastKept;
    kept.resize(w);
}

// The index work of the min/max decimation for series that hold a non-finite value: point by
// point, skipping the non-finite ones. Fills the empty `kept` with the kept indices, ascending
// (n > 0).
void decimationIndicesPointwise(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                                std::vector<std::size_t> &kept)
{
    const DecimationBuckets buckets(times[0], times[n - 1], maxPoints);
    const std::int64_t t0 = buckets.t0;

    // The open run. Its bucket covers the offsets [lo, hi]; checking that range avoids a 64-bit
    // division per point (the bucket only changes a few thousand times per series).
    bool open = false;
    std::int64_t lo = 0;
    std::int64_t hi = -1;
    std::size_t first = 0, minIdx = 0, maxIdx = 0, last = 0;
    double minVal = 0, maxVal = 0;
    std::size_t used = 0;

    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[i];
        if (!std::isfinite(v))
            continue;
        const std::int64_t d = std::int64_t(times[i]) - t0;
        if (open && d >= lo && d <= hi) {
            last = i;
            // Strict comparisons: on equal values the earliest stays the candidate.
            if (v < minVal) {
                minVal = v;
                minIdx = i;
            } else if (v > maxVal) {
                maxVal = v;
                maxIdx = i;
            }
            continue;
        }
        if (open)
            used += keepRun(roomForRun(kept, used), first, minIdx, maxIdx, last);
        buckets.range(d, lo, hi);
        open = true;
        first = minIdx = maxIdx = last = i;
        minVal = maxVal = v;
    }
    if (open)
        used += keepRun(roomForRun(kept, used), first, minIdx, maxIdx, last);
    kept.resize(used);
    finishKept(kept, n, maxPoints);
}

// The runs of a series, on its times alone: from a run's first point on, every point whose time
// lies in that point's bucket, up to the first that does not. `ends` gets each run's end
// (exclusive), in order. Blocks of four times are checked with one unsigned comparison each.
void findRuns(const std::uint32_t *times, std::size_t n, int maxPoints, std::vector<std::size_t> &ends)
{
    ends.clear();
    const DecimationBuckets buckets(times[0], times[n - 1], maxPoints);
    const std::int64_t t0 = buckets.t0;
    const std::int64_t width = buckets.width;
    std::int64_t lo = 0, hi = -1;
    std::size_t i = 0;
    while (i < n) {
        const std::int64_t d = std::int64_t(times[i]) - t0;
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
        auto outside = [&](std::size_t k) { return std::uint64_t(times[k]) - base > extent; };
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

// The kept indices of a series of finite values over its runs (from findRuns). No branch depends
// on the values. Returns false (with `kept` in no particular state) when the series holds a
// non-finite value, which the pointwise form handles. n > 0.
bool decimationIndicesOverRuns(const double *values, std::size_t n, int maxPoints, const std::vector<std::size_t> &ends,
                               std::vector<std::size_t> &kept)
{
    // Every run of five points or more is read in blocks of four, the last one moved back to end
    // with the run (points read twice change no extreme). Runs of a regular clock all take the
    // same number of blocks: that many are always read, so the loop's end is always foreseen.
    const std::size_t typicalLength = (n + ends.size() - 1) / ends.size();
    const std::size_t typicalBlocks = std::max<std::size_t>((typicalLength + 2) / 4, 1);
    // The sum of every value read is finite only if they all are (one that overflows sends the
    // series to the pointwise form, which gives the same result).
    double sum = 0;
    std::size_t used = 0;
    std::size_t i = 0;
    for (const std::size_t e : ends) {
        double lowest = values[i], highest = values[i];
        std::size_t lowAt = i, highAt = i;
        sum += values[i];
        // Strict comparisons: of equal extremes the earliest stays the candidate.
        auto fold = [&](double low, double high, std::size_t at) {
            const bool lower = low < lowest, higher = high > highest;
            lowest = lower ? low : lowest;
            lowAt = lower ? at : lowAt;
            highest = higher ? high : highest;
            highAt = higher ? at : highAt;
        };
        if (e - i >= 5) {
            const std::size_t blocks = std::max((e - i + 2) / 4, typicalBlocks);
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t j = std::min(i + 1 + 4 * b, e - 4);
                const double v0 = values[j], v1 = values[j + 1], v2 = values[j + 2], v3 = values[j + 3];
                sum += (v0 + v1) + (v2 + v3);
                const double a = v1 < v0 ? v1 : v0, c = v3 < v2 ? v3 : v2;
                const double f = v1 > v0 ? v1 : v0, g = v3 > v2 ? v3 : v2;
                fold(c < a ? c : a, g > f ? g : f, j);
            }
            // An extreme's position is now known to four points (the run's first point or the
            // start of the block where it first appeared): its first occurrence there.
            // A mask of the matches, not a chain of selects: those become branches on the values.
            auto firstOf = [&](double v, std::size_t from) {
                const unsigned matches = unsigned(values[from] == v) | unsigned(values[from + 1] == v) << 1
                                         | unsigned(values[from + 2] == v) << 2 | 8u;
                return from + std::size_t(std::countr_zero(matches));
            };
            lowAt = firstOf(lowest, lowAt);
            highAt = firstOf(highest, highAt);
        } else {
            for (std::size_t j = i + 1; j < e; ++j) {
                sum += values[j];
                fold(values[j], values[j], j);
            }
        }
        used += keepRun(roomForRun(kept, used), i, lowAt, highAt, e - 1);
        i = e;
    }
    if (!std::isfinite(sum))
        return false;
    kept.resize(used);
    finishKept(kept, n, maxPoints);
    return true;
}

// Run ends of the calling thread, reused from call to call.
std::vector<std::size_t> &runScratch()
{
    thread_local std::vector<std::size_t> ends;
    return ends;
}

// The kept indices of one value column over runs already found, into `kept`.
void indicesOverRuns(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                     const std::vector<std::size_t> &ends, std::vector<std::size_t> &kept)
{
    if (!decimationIndicesOverRuns(values, n, maxPoints, ends, kept))
        decimationIndicesPointwise(times, values, n, maxPoints, kept);
}

// Appends the kept points of one column.
void appendKept(const std::uint32_t *times, const double *values, const std::vector<std::size_t> &kept, int maxPoints,
                std::vector<DataBlock> &out)
{
    // Room for the most a decimation keeps, so that a reused list is not grown by the next one.
    if (out.capacity() < out.size() + kept.size())
        out.reserve(out.size() + std::max(kept.size(), std::size_t(std::max(maxPoints, 2))));
    detail::appendPoints(out, kept.size(), [&](std::size_t k) {
        const std::size_t at = kept[k];
        return DataBlock{times[at], values[at]};
    });
}

// Scratch index list of the calling thread, reused from call to call.
std::vector<std::size_t> &keptScratch()
{
    thread_local std::vector<std::size_t> kept;
    return kept;
}

} // namespace

namespace detail {

void decimationIndices(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                       std::vector<std::size_t> &kept)
{
    // `kept` is written by position and cut to length at the end: its old entries need no
    // clearing, and its length from the last call is room that needs no zeroing.
    if (n == 0) {
        kept.clear();
        return;
    }
    std::vector<std::size_t> &ends = runScratch();
    findRuns(times, n, maxPoints, ends);
    indicesOverRuns(times, values, n, maxPoints, ends, kept);
}

DecimationColumns &decimationColumns()
{
    thread_local DecimationColumns columns;
    return columns;
}

} // namespace detail

void decimateColumn(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                    std::vector<DataBlock> &out)
{
    if (n == 0)
        return;
    // Appended one by one into reserved room: growing the list first would write every point
    // twice.
    if (maxPoints >= 0 && n <= std::size_t(maxPoints)) {
        detail::appendPoints(out, n, [&](std::size_t i) { return DataBlock{times[i], values[i]}; });
        return;
    }
    std::vector<std::size_t> &kept = keptScratch();
    detail::decimationIndices(times, values, n, maxPoints, kept);
    appendKept(times, values, kept, maxPoints, out);
}

void decimateColumns(const std::uint32_t *times, std::size_t n, std::span<const double *const> values, int maxPoints,
                     std::span<std::vector<DataBlock> *const> out)
{
    if (n == 0 || (maxPoints >= 0 && n <= std::size_t(maxPoints))) {
        for (std::size_t k = 0; k < values.size(); ++k)
            decimateColumn(times, values[k], n, maxPoints, *out[k]);
        return;
    }
    std::vector<std::size_t> &ends = runScratch();
    findRuns(times, n, maxPoints, ends);
    std::vector<std::size_t> &kept = keptScratch();
    for (std::size_t k = 0; k < values.size(); ++k) {
        indicesOverRuns(times, values[k], n, maxPoints, ends, kept);
        appendKept(times, values[k], kept, maxPoints, *out[k]);
    }
}

std::vector<DataBlock> windowFilter(std::span<const DataBlock> series, std::uint32_t cutoff)
{
    std::vector<DataBlock> out;
    out.reserve(series.size());
    for (const DataBlock &p : series) {
        if (p.time >= cutoff && std::isfinite(p.data))
            out.push_back(p);
    }
    return out;
}

std::optional<double> finiteMean(std::span<const DataBlock> series)
{
    double sum = 0;
    std::size_t count = 0;
    for (const DataBlock &p : series) {
        if (std::isfinite(p.data)) {
            sum += p.data;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / double(count);
}

} // namespace qv
