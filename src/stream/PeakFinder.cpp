/*
 * Detects R peaks in filtered ECG samples held in a seven-slot ring. Each call updates a decaying
 * running maximum and a threshold drifting down towards 30 % of it. A beat is accepted once the
 * refractory gap is over, the window has no time gap, its centre is the maximum above the
 * threshold and the newest sample has fallen below a third of that maximum. The refined beat goes
 * to the beat model and may be logged and sounded.
 */
#include "PeakFinder.h"

#include "IBI.h"
#include "LocalTimeOfDay.h"
#include "Logging.h"
#include "SystemSounds.h"

#include <QTime>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

namespace qv {

Q_LOGGING_CATEGORY(lcStreamBeats, "stream.beats", QtInfoMsg)

namespace {

// Atomic so the app may set the player on one thread while a detector reads it on another.
std::atomic<SystemSounds *> g_beatSoundPlayer{nullptr};

} // namespace

void setBeatSoundPlayer(SystemSounds *sounds) { g_beatSoundPlayer.store(sounds); }
SystemSounds *beatSoundPlayer() { return g_beatSoundPlayer.load(); }

QString formatDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Fixed notation covers 1e-4 up to 1e16 with shortest round-trip digits, so 2500.0 prints
    // "2500" and gets ".0", while 1e-5 goes scientific.
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (fixed && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

ParabolicPeak parabolicPeak(double y0, double y1, double y2, double dt)
{
    const double d = y2 + (y0 - (y1 + y1));
    // A zero second difference means the three points lie on a line, and the centre is kept as it
    // is.
    if (d + d == 0.0)
        return {0.0, y1};
    // Example: 1, 3, 2 give d = -3, offset 0.01 × (1 - 2) / -6 ≈ 0.00167 s towards the older side,
    // and height 3 + 1/24 ≈ 3.042.
    const double offset = dt * ((y0 - y2) / (d + d));
    const double height = y1 + (y0 - y2) * (y0 - y2) / (d * -8.0);
    return {offset, height};
}

peakFinder::peakFinder(IBI *model) : m_model(model) {}

std::size_t peakFinder::slotAfter(std::size_t slot, std::int64_t k) const
{
    // |k| is below the ring's size here, so one correction either way is enough.
    const std::int64_t n = m_bufferSize;
    std::int64_t s = std::int64_t(slot) + k;
    if (s >= n)
        s -= n;
    else if (s < 0)
        s += n;
    return std::size_t(s);
}

std::uint32_t peakFinder::beatTime(std::uint32_t time, double offsetSeconds)
{
    // The offset becomes milliseconds and is subtracted, and +0.5 with truncation rounds: time
    // 1000 with offset 0.00167 s gives 998.8, stored as 998. NaN and non-positive results give 0.
    const double t = double(time) + offsetSeconds * -1000.0 + 0.5;
    if (!(t > 0.0))
        return 0;
    if (t >= 4294967295.0)
        return 4294967295u;
    return std::uint32_t(t);
}

bool peakFinder::process(std::uint32_t time, std::span<const A_block> buffer, double value)
{
    ++m_counter;
    ++m_samplesSinceLastPeak;

    // Samples missing (a lost notification) or the clock gone back (a new run). The unsigned
    // difference makes a step back huge and takes the 2^32 wrap as a step like any other.
    if (m_previousTime && std::uint32_t(time - *m_previousTime) > maximumARecordStepMs)
        m_contiguousSamples = 1;
    else if (m_contiguousSamples < m_bufferSize)
        ++m_contiguousSamples;
    m_previousTime = time;

    m_newestSlot = m_newestSlot + 1 == std::size_t(m_bufferSize) ? 0 : m_newestSlot + 1;
    const std::size_t newest = m_newestSlot;
    m_ringBuffer[newest] = value;

    // The running maximum jumps to a new high at once and otherwise decays by 0.2 % per sample.
    if (m_runningMax < value)
        m_runningMax = value;
    else
        m_runningMax = m_runningMax * 0.998;

    // The threshold only falls here, towards 30 % of the running maximum; a beat raises it.
    double target = m_runningMax * 0.3;
    if (target <= triggerFloor)
        target = triggerFloor;
    if (target < m_peakTriggerLevel)
        m_peakTriggerLevel = m_peakTriggerLevel * 0.99 + target * 0.01;

    if (m_samplesSinceLastPeak < refractorySamples)
        return false;
    if (m_contiguousSamples < m_bufferSize)
        return false;

    const double m = *std::max_element(m_ringBuffer.cbegin(), m_ringBuffer.cend());
    if (!(m_peakTriggerLevel < m))
        return false;

    // The candidate is the centre of the window and must be its maximum.
    const std::size_t c = slotAfter(newest, m_peakOffsetIndex);
    if (m_ringBuffer[c] != m)
        return false;
    // The newest sample must have fallen well below the peak.
    if (!(m_ringBuffer[newest] < m / 3.0))
        return false;

    m_samplesSinceLastPeak = 0;
    // One slot after the centre is the newer neighbour and one before it the older, matching
    // parabolicPeak's argument order.
    const double y0 = m_ringBuffer[slotAfter(c, 1)];
    const double y1 = m_ringBuffer[c];
    const double y2 = m_ringBuffer[slotAfter(c, -1)];
    const ParabolicPeak peak = parabolicPeak(y0, y1, y2, samplePeriod);

    IBI &model = m_model ? *m_model : sharedIbi();
    model.addPeak(beatTime(time, peak.offset), buffer, peak.height);

    // After a beat the threshold jumps to 55 % of the refined height, never below the floor, and
    // then only drifts down.
    m_peakTriggerLevel = peak.height * 0.55;
    if (m_peakTriggerLevel <= triggerFloor)
        m_peakTriggerLevel = triggerFloor;

    if (lcStreamBeats().isInfoEnabled()) {
        const QTime now = sharedLocalTimeOfDay().now();
        // Fields are not zero-padded, so 9:05:03 prints as 9:5:3.
        const QString line = QStringLiteral("new peak found, new peak trigger level: ")
            + formatDouble(m_peakTriggerLevel) + QStringLiteral("------------------------------------")
            + QString::number(now.hour()) + QLatin1Char(':') + QString::number(now.minute())
            + QLatin1Char(':') + QString::number(now.second());
        if (m_logSink)
            m_logSink(line);
        else
            consoleLine(line);
    }

    if (model.soundActive()) {
        // A player set on this detector wins; otherwise the process-wide one is used, and with
        // neither no sound plays.
        if (SystemSounds *sounds = m_sounds ? m_sounds : beatSoundPlayer())
            sounds->play(beatSound);
    }
    return true;
}

peakFinder &sharedPeakFinder()
{
    static peakFinder instance;
    return instance;
}

} // namespace qv
