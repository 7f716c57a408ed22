/*
 * Holds the slider's pure geometry: a touch position becomes a value, a value becomes the thumb's
 * centre, and a key becomes a new value. The location and thumb functions share one mapping, in
 * which the thumb's centre travels over width minus thumbSize, so each undoes the other apart from
 * step snapping.
 */
#include "SliderRules.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

bool degenerate(double width, double thumbSize, double low, double high)
{
    // The tests are written as negations so that a NaN width, thumb size or range also counts as
    // degenerate, since every comparison with NaN is false.
    return !(width - thumbSize > 0) || !(high > low) || !std::isfinite(width) || !std::isfinite(low)
           || !std::isfinite(high);
}

} // namespace

double sliderValueForLocation(double position, double width, double thumbSize, double low, double high, double step)
{
    if (degenerate(width, thumbSize, low, high) || !std::isfinite(position))
        return low;
    const double usable = width - thumbSize;
    // The centre of the thumb stops half a thumb in from each edge. Example: width 300, thumb 20,
    // range 0 to 100, touch at 150 gives (150 - 10) / 280 = 0.5, which is the value 50.
    const double fraction = std::clamp((position - thumbSize / 2) / usable, 0.0, 1.0);
    const double raw = low + (high - low) * fraction;
    const double stepped = step > 0 ? step * std::round(raw / step) : raw;
    // The clamp catches a snap past an end, which happens when high is not a whole multiple of
    // step.
    return std::clamp(stepped, low, high);
}

std::optional<double> sliderValueForKey(int key, double value, double low, double high, double step)
{
    if (!(high >= low) || !std::isfinite(low) || !std::isfinite(high))
        return std::nullopt;
    // With no step, a key moves by a hundredth of the range; for a range of 0 to 180 that is 1.8
    // per arrow.
    const double unit = step > 0 ? step : (high - low) / 100;
    // A value outside the range first moves to the nearest end; a non-finite value starts from
    // low.
    const double from = std::isfinite(value) ? std::clamp(value, low, high) : low;
    double to = from;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        to = from - unit;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        to = from + unit;
        break;
    case Qt::Key_PageDown:
        to = from - 10 * unit;
        break;
    case Qt::Key_PageUp:
        to = from + 10 * unit;
        break;
    case Qt::Key_Home:
        return low;
    case Qt::Key_End:
        return high;
    default:
        return std::nullopt;
    }
    if (step > 0)
        to = step * std::round(to / step);
    return std::clamp(to, low, high);
}

double sliderThumbCentre(double value, double width, double thumbSize, double low, double high)
{
    if (degenerate(width, thumbSize, low, high) || !std::isfinite(value))
        return thumbSize / 2;
    // Example: the value 50 in 0 to 100, on width 300 with thumb 20, gives 10 + 280 × 0.5 = 150,
    // the position of the touch example above.
    return thumbSize / 2 + (width - thumbSize) * (std::clamp(value, low, high) - low) / (high - low);
}

} // namespace qv
