#pragma once

#include "ChartRenderSnapshot.h"
#include "ChartSnapshotSource.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

// The large buffers of snapshot builds, kept for the next build instead of freed: the series
// buffers of released snapshots and the record lists of used sources. Touching fresh memory is
// slow (the first write to every page faults), and a build at the largest windows needs a few
// MB. A buffer comes back only when nothing reads it any more (the last holder of a published
// snapshot lets go), so a published snapshot never changes. Thread-safe; a few buffers of each
// kind are kept, the rest freed.
class SnapshotBufferPool
{
public:
    static SnapshotBufferPool &shared();

    // An empty buffer for the series, with the capacity of a released one when there is one.
    std::vector<DataBlock> takeSeries(SeriesId id);
    // A released buffer of the series as it was, old points and all, for a build that
    // overwrites them (a cleared list would be filled with zeros again as it grows); empty when
    // none is held.
    std::vector<DataBlock> takeSeriesAsRoom(SeriesId id);
    // A source whose record lists are empty and keep the capacity of a used source's.
    ChartSnapshotSource takeSource();

    // Takes back every series buffer of a snapshot that nothing reads any more.
    void give(ChartRenderSnapshot &snapshot);
    // Takes back the record lists of a source that has been built from.
    void give(ChartSnapshotSource &source);

    // Series buffers held, and the bytes of their capacity.
    std::size_t heldSeriesBuffers() const;
    std::size_t heldBytes() const;

    // Buffers kept per series and of each source list: one for the build in flight and one spare.
    static constexpr std::size_t keptPerKind = 2;

private:
    template<class T>
    struct Shelf
    {
        std::vector<std::vector<T>> buffers;
    };
    template<class T>
    static void put(Shelf<T> &shelf, std::vector<T> &buffer);
    template<class T>
    static void take(Shelf<T> &shelf, std::vector<T> &into);
    // Calls op(shelf, list) for every record list of a source and its shelf.
    template<class Op>
    void forEachSourceList(ChartSnapshotSource &source, Op op);

    mutable std::mutex m_mutex;
    std::array<Shelf<DataBlock>, kSnapshotSeriesCount> m_series;
    Shelf<A_block> m_a;
    Shelf<M_block> m_m;
    Shelf<G_block> m_g;
    Shelf<D_block> m_d;
    Shelf<B_block> m_b;
    Shelf<SlowDataBlock> m_resp;
    Shelf<SlowDataBlock> m_scl;
    Shelf<Qor7MetricsPoint> m_metrics;
};

// A built snapshot made shareable: read-only from here on, its buffers back to the shared pool
// when the last holder lets go.
std::shared_ptr<const ChartRenderSnapshot> shareSnapshot(ChartRenderSnapshot snapshot);

} // namespace qv
