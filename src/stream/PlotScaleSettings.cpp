/*
 * Computes window starts on 32-bit device times without wrapping, and keeps each chart group's
 * interval choices and selection. The choices sit under a mutex and the selection and change
 * counter in atomics, with signals emitted outside any lock. Two shared instances are made lazily
 * and moved to the application's thread.
 */
#include "PlotScaleSettings.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace qv {

std::uint32_t windowStartMs(std::uint32_t end, std::uint64_t windowMs)
{
    // Example: end 12,000 with a 5,000 ms window starts at 7,000, while end 3,000 starts at 0
    // rather than wrapping.
    if (end <= windowMs)
        return 0;
    return std::uint32_t(end - windowMs);
}

std::uint32_t windowStart(std::uint32_t end, double seconds)
{
    const double windowMs = seconds * 1000.0;
    if (!(windowMs > 0.0)) // also NaN: a window of no length starts at its end
        return end;
    if (double(end) <= windowMs)
        return 0;
    // The fractional millisecond is truncated.
    return std::uint32_t(double(end) - windowMs);
}

PlotScaleSettings::PlotScaleSettings(QList<int> intervalChoices, int selectedInterval, QObject *parent)
    : QObject(parent)
    , m_intervalChoices(std::move(intervalChoices))
    , m_selectedInterval(selectedInterval)
{
}

QList<int> PlotScaleSettings::intervalChoices() const
{
    std::lock_guard lock(m_choicesMutex);
    return m_intervalChoices;
}

void PlotScaleSettings::setIntervalChoices(const QList<int> &choices)
{
    {
        std::lock_guard lock(m_choicesMutex);
        if (m_intervalChoices == choices)
            return;
        m_intervalChoices = choices;
    }
    // Emitted after the lock is released, so a slot that reads intervalChoices does not deadlock
    // on the non-recursive mutex.
    emit intervalChoicesChanged();
}

void PlotScaleSettings::setSelectedInterval(int seconds)
{
    // exchange stores and compares in one atomic step, so two racing writers of the same value
    // notify only once.
    if (m_selectedInterval.exchange(seconds) == seconds)
        return;
    emit selectedIntervalChanged();
    m_changeCount.fetch_add(1); // unsigned: wraps
    emit changeCountChanged();
}

std::uint64_t PlotScaleSettings::windowMs() const
{
    const int s = selectedInterval();
    // A non-positive selection gives a zero-length window, whose start is its end.
    return s > 0 ? std::uint64_t(s) * 1000u : 0u;
}

std::uint32_t PlotScaleSettings::windowStart(std::uint32_t end) const
{
    return windowStartMs(end, windowMs());
}

int PlotScaleSettings::largestInterval() const
{
    // Read before taking the lock, since the selection is atomic and needs no mutex.
    const int selected = selectedInterval();
    std::lock_guard lock(m_choicesMutex);
    if (m_intervalChoices.isEmpty())
        return selected;
    return std::max(selected, *std::max_element(m_intervalChoices.cbegin(), m_intervalChoices.cend()));
}

namespace {

// A shared object may first be reached from a worker; screens observe it on the main thread.
template<typename T>
T *onMainThread(T *object)
{
    if (auto *app = QCoreApplication::instance(); app && object->thread() != app->thread())
        object->moveToThread(app->thread());
    return object;
}

} // namespace

PlotScaleSettings &fastPlotScale()
{
    // Function-local static initialisation runs once even under concurrent first calls, and the
    // object is never deleted.
    static PlotScaleSettings *instance =
        onMainThread(new PlotScaleSettings(PlotScaleSettings::fastChoices(), PlotScaleSettings::fastDefault));
    return *instance;
}

PlotScaleSettings &slowPlotScale()
{
    static PlotScaleSettings *instance =
        onMainThread(new PlotScaleSettings(PlotScaleSettings::slowChoices(), PlotScaleSettings::slowDefault));
    return *instance;
}

} // namespace qv
