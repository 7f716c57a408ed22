#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// The value a touch at `position` (in the slider's own coordinates) sets on a slider `width`
// wide whose thumb is `thumbSize` across: the thumb's centre follows the finger, the value is
// snapped to a whole multiple of `step` (halves away from zero) and kept within [low, high].
// A slider no wider than its thumb, or a range with no width, gives `low`.
double sliderValueForLocation(double position, double width, double thumbSize, double low, double high,
                              double step);
// Where the thumb's centre (and the end of the filled track) sits for `value`; half a thumb
// from the leading edge when the slider or its range has no width.
double sliderThumbCentre(double value, double width, double thumbSize, double low, double high);

// The value a key sets on the slider from `value`: Left/Down one step less, Right/Up one step
// more, Page Down/Page Up ten steps, Home `low`, End `high`; snapped to the step and kept within
// [low, high]. Nothing (nullopt) for any other key, so the key goes on to the slider's parents.
std::optional<double> sliderValueForKey(int key, double value, double low, double high, double step);

// The same rules for the slider's QML.
class SliderRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SliderRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static double valueForLocation(double position, double width, double thumbSize, double low,
                                               double high, double step)
    {
        return sliderValueForLocation(position, width, thumbSize, low, high, step);
    }
    // The new value, or undefined when the key does not move the slider.
    Q_INVOKABLE static QVariant valueForKey(int key, double value, double low, double high, double step)
    {
        const std::optional<double> v = sliderValueForKey(key, value, low, high, step);
        return v ? QVariant(*v) : QVariant();
    }
    Q_INVOKABLE static double thumbCentre(double value, double width, double thumbSize, double low, double high)
    {
        return sliderThumbCentre(value, width, thumbSize, low, high);
    }
};

} // namespace qv
