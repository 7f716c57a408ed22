/*
 * Implements the kit's default tick label text, appending to an XY series with optional FIFO
 * trimming, y axis lookup by id, and redraw batching. Collections and callers report changes
 * through invalidateElement. While updates are suspended, it only marks a redraw as pending.
 * resumeUpdates then issues a single redraw when the outermost suspension ends.
 */
#include "ChartKit.h"

#include <algorithm>
#include <cmath>

namespace qv {

QString defaultNumericLabel(double value, double tickStep)
{
    int decimals = 0;
    // Decimals come from the tick step: a step of 0.1 gives -log10 = 1, and the 1e-9 keeps exact
    // powers of ten from rounding up to 2. A step of 5 gives a negative count, clamped to 0.
    if (tickStep > 0 && std::isfinite(tickStep))
        decimals = std::clamp(int(std::ceil(-std::log10(tickStep) - 1e-9)), 0, 6);
    // Snap values that are a rounding error away from zero.
    if (tickStep > 0 && std::abs(value) < tickStep * 1e-6)
        value = 0;
    return QString::number(value, 'f', decimals);
}

void XyDataSeries::append(std::span<const double> x, std::span<const double> y)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return;
    m_x.insert(m_x.end(), x.begin(), x.begin() + std::ptrdiff_t(n));
    m_y.insert(m_y.end(), y.begin(), y.begin() + std::ptrdiff_t(n));
    // Trimming drops the oldest points from the front of both arrays together: with capacity 100,
    // 90 held and 20 appended, 10 are dropped.
    if (fifoCapacity && m_x.size() > *fifoCapacity) {
        const auto drop = std::ptrdiff_t(m_x.size() - *fifoCapacity);
        m_x.erase(m_x.begin(), m_x.begin() + drop);
        m_y.erase(m_y.begin(), m_y.begin() + drop);
    }
}

void XyDataSeries::append(std::vector<double> &&x, std::vector<double> &&y)
{
    // Falls back to copying when there are existing points, when the lengths differ (so the
    // shorter one decides) or when a trim would be needed.
    if (!m_x.empty() || x.size() != y.size() || (fifoCapacity && x.size() > *fifoCapacity)) {
        append(std::span<const double>(x), std::span<const double>(y));
        return;
    }
    m_x = std::move(x);
    m_y = std::move(y);
}

ChartSurfaceModel::ChartSurfaceModel() = default;

NumericAxis *ChartSurfaceModel::yAxisById(const QString &id) const
{
    for (const auto &axis : yAxes) {
        if (axis->axisId == id)
            return axis.get();
    }
    return nullptr;
}

void ChartSurfaceModel::invalidateElement()
{
    if (m_suspendCount > 0) {
        m_pendingRedraw = true;
        return;
    }
    ++m_redrawRequests;
    redrawRequested();
}

void ChartSurfaceModel::resumeUpdates()
{
    // An unmatched resume is ignored; nested suspends only redraw when the last one resumes.
    if (m_suspendCount == 0)
        return;
    if (--m_suspendCount > 0)
        return;
    // A batch always ends in one redraw: field changes inside it are not tracked one by one.
    m_pendingRedraw = false;
    ++m_redrawRequests;
    redrawRequested();
}

} // namespace qv
