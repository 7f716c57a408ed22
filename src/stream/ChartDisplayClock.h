#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace qv {

// The stream time (device ms) that the live charts show in a frame.
//
// A recorder's samples arrive in bursts, one notification per connection interval, at a rate of
// their own that beats against the render tick. Charts that showed the newest sample would move
// by one burst in one frame and by two in the next. This clock moves the shown time on by the
// time that passed since the last frame instead, a fixed delay behind the freshest data seen, so
// that every frame advances the sweep by the same step and the samples it shows have arrived.
//
// "Freshest" is the largest offset between the newest sample time and the monotonic clock over
// the last few seconds (the tick that came just after a notification): the device's clock
// read off the host's with the transport's jitter taken out. A slow drift between the two clocks
// moves that offset by a fraction of a millisecond per second, which the window follows.
class ChartDisplayClock
{
public:
    // Long enough for the notification interval of a live link (25 a second on the simulated
    // recorder, 7.5 to 50 ms on a real connection) and the wait for the next tick; short enough
    // that nobody sees the charts trail.
    static constexpr double kDefaultDelaySeconds = 0.1;
    // How long an offset stays the reference: a few periods of the pattern that the ticks, the
    // notifications and the sample clock make together (a second or three), so that the freshest
    // offset comes round again before it is forgotten; a lasting change of the link's latency
    // is followed within it.
    static constexpr double kOffsetMemorySeconds = 4.0;
    // A stream time this far behind what was shown is a new stream (a recording started over),
    // not jitter: the clock starts again from it.
    static constexpr double kRestartMs = 1000.0;

    double delaySeconds() const { return m_delayMs / 1000.0; }
    void setDelaySeconds(double seconds);
    // Forgets the stream: the next frame starts from its data again.
    void reset();
    bool hasShown() const { return m_shown.has_value(); }

    // One frame at monotonic time `now` (seconds). `newestMs` is the newest sample time stored
    // (none: nothing new was read this tick); `availableMs` is the newest time the frame's snapshot
    // holds, which the shown time never passes. Returns the stream time to show, or none while
    // no sample time was ever seen. The shown time never goes back, except to a new stream.
    std::optional<double> frame(double now, std::optional<std::uint32_t> newestMs, std::uint32_t availableMs);

private:
    struct Offset
    {
        double at;       // monotonic seconds
        double offsetMs; // sample time less the monotonic clock, ms
    };
    // Offsets of the memory window, decreasing from the front: the front is their maximum.
    std::deque<Offset> m_offsets;
    std::optional<double> m_shown;
    double m_delayMs = kDefaultDelaySeconds * 1000.0;
};

} // namespace qv
