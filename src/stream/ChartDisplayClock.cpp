#include "ChartDisplayClock.h"

#include <algorithm>
#include <cmath>

namespace qv {

void ChartDisplayClock::setDelaySeconds(double seconds)
{
    m_delayMs = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000.0 : kDefaultDelaySeconds * 1000.0;
}

void ChartDisplayClock::reset()
{
    m_offsets.clear();
    m_shown.reset();
}

std::optional<double> ChartDisplayClock::frame(double now, std::optional<std::uint32_t> newestMs,
                                               std::uint32_t availableMs)
{
    const double nowMs = now * 1000.0;
    if (newestMs) {
        if (m_shown && double(*newestMs) < *m_shown - kRestartMs)
            reset();
        const double offset = double(*newestMs) - nowMs;
        // An offset at least as large as older ones outlives them in the window: they can no
        // longer be its maximum.
        while (!m_offsets.empty() && m_offsets.back().offsetMs <= offset)
            m_offsets.pop_back();
        m_offsets.push_back({now, offset});
    }
    // The newest offset stays while no data comes, so the shown time rests at the last sample.
    while (m_offsets.size() > 1 && m_offsets.front().at < now - kOffsetMemorySeconds)
        m_offsets.pop_front();
    if (m_offsets.empty())
        return m_shown;
    double shown = std::min(nowMs + m_offsets.front().offsetMs - m_delayMs, double(availableMs));
    if (m_shown && shown < *m_shown)
        shown = *m_shown;
    m_shown = shown;
    return shown;
}

} // namespace qv
