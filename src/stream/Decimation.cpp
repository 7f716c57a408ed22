#include "Decimation.h"

#include <array>
#include <atomic>

namespace qv {

namespace {

// Room for one more run's candidates after the first `used` entries of `kept`.
inline std::size_t *roomForRun(std::vector<std::size_t> &kept, std::size_t used)
{
    if (kept.size() < used + 4)
        kept.resize(std::max(2 * kept.size(), used + 4));
    return kept.data() + used;
}

// Writes the candidates of one closed run at `out`, which has room for four: its first point,
// then its lowest and highest in input order, then its last, each once. Returns how many.
inline std::size_t keepRunIndices(std::size_t *out, std::size_t first, std::size_t minIdx, std::size_t maxIdx,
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

// Rounds a non-negative double half away from zero, as std::round does, without the library call.
double roundHalfUp(double x)
{
    const double whole = double(std::int64_t(x));
    return x - whole >= 0.5 ? whole + 1.0 : whole;
}

// Makes sure the kept indices hold the first and last point, then thins them by position to at
// most `maxPoints`.
void finishKept(std::vector<std::size_t> &kept, std::size_t n, int maxPoints)
{
    if (kept.empty() || kept.front() != 0)
        kept.insert(kept.begin(), 0);
    if (kept.back() != n - 1)
        kept.push_back(n - 1);
    kept.resize(detail::thinByPosition(kept.data(), kept.size(), maxPoints));
}

// The index work of the min/max decimation for series that hold a non-finite value: point by
// point, skipping the non-finite ones. Fills the empty `kept` with the kept indices, ascending
// (n > 0).
void decimationIndicesPointwise(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                                std::vector<std::size_t> &kept)
{
    const detail::DecimationBuckets buckets(times[0], times[n - 1], maxPoints);

    // The open run. Its bucket covers the times [lo, hi]; checking that range avoids a 64-bit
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
        const std::int64_t t = times[i];
        if (open && t >= lo && t <= hi) {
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
            used += keepRunIndices(roomForRun(kept, used), first, minIdx, maxIdx, last);
        buckets.range(t, lo, hi);
        open = true;
        first = minIdx = maxIdx = last = i;
        minVal = maxVal = v;
    }
    if (open)
        used += keepRunIndices(roomForRun(kept, used), first, minIdx, maxIdx, last);
    kept.resize(used);
    finishKept(kept, n, maxPoints);
}

// Scratch index list of the calling thread, reused from call to call.
std::vector<std::size_t> &keptScratch()
{
    thread_local std::vector<std::size_t> kept;
    return kept;
}

} // namespace

namespace detail {

const std::vector<std::size_t> &thinnedPositions(std::size_t c, int maxPoints)
{
    // The series of one build differ in their candidate counts: a few lists are kept, the
    // oldest replaced.
    struct Positions
    {
        std::size_t candidates = 0;
        int maxPoints = 0;
        std::vector<std::size_t> list;
    };
    thread_local std::array<Positions, 8> cache;
    thread_local std::size_t next = 0;
    for (const Positions &p : cache) {
        if (p.candidates == c && p.maxPoints == maxPoints)
            return p.list;
    }
    Positions &p = cache[next];
    next = (next + 1) % cache.size();
    p.candidates = c;
    p.maxPoints = maxPoints;
    p.list.assign(1, 0);
    const double last = double(c - 1);
    const double denominator = double(maxPoints - 1);
    for (int k = 1; k <= maxPoints - 2; ++k) {
        // Halves go away from zero, as std::round takes them.
        double pos = roundHalfUp((double(k) / denominator) * last);
        if (pos > last)
            pos = last;
        // Positions never decrease: a repeat can only be the one taken last.
        if (std::size_t(pos) != p.list.back())
            p.list.push_back(std::size_t(pos));
    }
    if (p.list.back() != c - 1)
        p.list.push_back(c - 1);
    return p.list;
}

void decimatePointwise(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                       std::vector<DataBlock> &out)
{
    std::vector<std::size_t> &kept = keptScratch();
    decimationIndicesPointwise(times, values, n, maxPoints, kept);
    appendPoints(out, kept.size(), [&](std::size_t k) { return DataBlock{times[kept[k]], values[kept[k]]}; });
}

std::vector<std::size_t> &runEnds()
{
    thread_local std::vector<std::size_t> ends;
    return ends;
}

std::vector<std::int64_t> &positionKeys()
{
    thread_local std::vector<std::int64_t> keys;
    return keys;
}

DecimationColumns &decimationColumns()
{
    thread_local DecimationColumns columns;
    return columns;
}

namespace {
std::atomic<bool> wideLanesAllowed{true};
}

bool wideLanesAvailable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available && wideLanesAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void allowWideLanes(bool allowed)
{
    wideLanesAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace detail

void decimateColumn(const std::uint32_t *times, const double *values, std::size_t n, int maxPoints,
                    std::vector<DataBlock> &out)
{
    detail::decimateSeries(
        n, maxPoints, [times](std::size_t j) { return times[j]; }, {&out},
        {out.size()}, [values](std::size_t j) { return values[j]; });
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
