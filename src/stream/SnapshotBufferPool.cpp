/*
 * Keeps released vectors on shelves, one per series id and one per source record list, all behind
 * one mutex, so that snapshot builds reuse capacity instead of touching fresh memory. `put`
 * shelves a buffer only while it has capacity and its shelf holds fewer than `keptPerKind`, and
 * `take` hands back the most recently shelved one. A build takes a source with empty lists, plus
 * series buffers either cleared or as they were. After building it gives the source lists back.
 * The snapshot's series return through the deleter made by `shareSnapshot`, once its last holder
 * lets go.
 */
#include "SnapshotBufferPool.h"

namespace qv {

SnapshotBufferPool &SnapshotBufferPool::shared()
{
    // Never destroyed: a snapshot may be let go by an object that outlives the statics.
    static SnapshotBufferPool *pool = new SnapshotBufferPool;
    return *pool;
}

template<class T>
void SnapshotBufferPool::put(Shelf<T> &shelf, std::vector<T> &buffer)
{
    // A buffer without capacity saves nothing, and one over the cap stays with the caller, who
    // frees it when it goes out of scope.
    if (buffer.capacity() == 0 || shelf.buffers.size() >= keptPerKind)
        return;
    if (shelf.buffers.capacity() < keptPerKind)
        shelf.buffers.reserve(keptPerKind);
    // Kept as it is: whoever takes it clears it, or overwrites it.
    shelf.buffers.push_back(std::move(buffer));
    // A moved-from vector is only valid, not necessarily empty, so it is reset to leave the
    // caller's slot plainly empty.
    buffer = std::vector<T>();
}

template<class T>
void SnapshotBufferPool::take(Shelf<T> &shelf, std::vector<T> &into)
{
    // On an empty shelf `into` is left as the caller made it, which is an empty vector at every
    // call here.
    if (shelf.buffers.empty())
        return;
    into = std::move(shelf.buffers.back());
    shelf.buffers.pop_back();
}

std::vector<DataBlock> SnapshotBufferPool::takeSeries(SeriesId id)
{
    std::vector<DataBlock> buffer = takeSeriesAsRoom(id);
    // `clear` drops the stale points but keeps the capacity, which is the point of taking from the
    // pool.
    buffer.clear();
    return buffer;
}

std::vector<DataBlock> SnapshotBufferPool::takeSeriesAsRoom(SeriesId id)
{
    std::vector<DataBlock> buffer;
    std::lock_guard lock(m_mutex);
    take(m_series[std::size_t(id)], buffer);
    return buffer;
}

template<class Op>
void SnapshotBufferPool::forEachSourceList(ChartSnapshotSource &source, Op op)
{
    op(m_a, source.aData);
    op(m_m, source.mData);
    op(m_g, source.gData);
    op(m_d, source.dData);
    op(m_b, source.bData);
    op(m_resp, source.respData);
    op(m_scl, source.sclData);
    op(m_metrics, source.qor7Metrics);
    // The three beat lists use the series shelves of the same id, so a buffer can pass between a
    // source list and a snapshot series.
    op(m_series[std::size_t(SeriesId::ibiIntervals)], source.ibiIntervals);
    op(m_series[std::size_t(SeriesId::rPeakHeights)], source.rPeakHeights);
    op(m_series[std::size_t(SeriesId::hrv)], source.hrv);
}

ChartSnapshotSource SnapshotBufferPool::takeSource()
{
    ChartSnapshotSource source;
    std::lock_guard lock(m_mutex);
    forEachSourceList(source, [](auto &shelf, auto &list) {
        take(shelf, list);
        // A taken buffer still holds the points of its last use; clearing it keeps the capacity
        // for the source copy to fill.
        list.clear();
    });
    return source;
}

void SnapshotBufferPool::give(ChartRenderSnapshot &snapshot)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < kSnapshotSeriesCount; ++i)
        put(m_series[std::size_t(i)], snapshot.series(static_cast<SeriesId>(i)));
}

void SnapshotBufferPool::give(ChartSnapshotSource &source)
{
    std::lock_guard lock(m_mutex);
    forEachSourceList(source, [](auto &shelf, auto &list) { put(shelf, list); });
}

std::size_t SnapshotBufferPool::heldSeriesBuffers() const
{
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto &shelf : m_series)
        n += shelf.buffers.size();
    return n;
}

std::size_t SnapshotBufferPool::heldBytes() const
{
    std::lock_guard lock(m_mutex);
    std::size_t bytes = 0;
    auto add = [&bytes](const auto &shelf) {
        for (const auto &b : shelf.buffers)
            bytes += b.capacity() * sizeof(b[0]);
    };
    for (const auto &shelf : m_series)
        add(shelf);
    add(m_a);
    add(m_m);
    add(m_g);
    add(m_d);
    add(m_b);
    add(m_resp);
    add(m_scl);
    add(m_metrics);
    return bytes;
}

std::shared_ptr<const ChartRenderSnapshot> shareSnapshot(ChartRenderSnapshot snapshot)
{
    // The deleter runs once, after the last reader: the buffers are no longer anyone's to read.
    return std::shared_ptr<const ChartRenderSnapshot>(new ChartRenderSnapshot(std::move(snapshot)),
                                                      [](const ChartRenderSnapshot *s) {
                                                          // The snapshot was made non-const by the `new`
                                                          // below, so the cast only undoes the const view the
                                                          // shared pointer gives readers.
                                                          auto *owned = const_cast<ChartRenderSnapshot *>(s);
                                                          SnapshotBufferPool::shared().give(*owned);
                                                          delete owned;
                                                      });
}

} // namespace qv
