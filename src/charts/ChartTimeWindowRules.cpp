/*
 * Computes the labels, menu entries and scroll offsets of the chart time-window control as free
 * functions. Static QML wrappers convert variant lists and settings pointers before calling them.
 * Selections always go through the settings' setter, and the wrappers ignore a null settings
 * pointer.
 */
#include "ChartTimeWindowRules.h"

#include "PlotScaleSettings.h"

#include <algorithm>

namespace qv {

QString intervalLabel(int seconds)
{
    // Only whole minutes switch to minutes: 120 gives "2m", 90 stays "90s", and 0 or a negative
    // value stays in seconds.
    if (seconds >= 60 && seconds % 60 == 0)
        return QString::number(seconds / 60) + QLatin1Char('m');
    return QString::number(seconds) + QLatin1Char('s');
}

QString intervalChipLabel(int seconds)
{
    return QString::number(seconds) + QLatin1Char('s');
}

QList<int> presetIntervals(const QList<int> &quickPresets, const QList<int> &choices)
{
    QList<int> out = quickPresets.isEmpty() ? QList<int>{60, 300, 900} : quickPresets;
    out += choices;
    // std::unique only drops adjacent repeats, so the list must be sorted first: {60,300,900} plus
    // {300,30} becomes {30,60,300,900}.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void selectInterval(PlotScaleSettings &settings, int seconds)
{
    settings.setSelectedInterval(seconds);
}

int presetTarget(int seconds)
{
    return std::max(seconds, 1);
}

double choiceRowStep(double contentX, double viewWidth, double contentWidth, bool forward)
{
    // If the content is narrower than the view, end is 0 and every step clamps to 0. Example:
    // contentX 100, view 400 and content 1000, stepping forward, gives 300 within 0..600.
    const double end = std::max(0.0, contentWidth - viewWidth);
    return std::clamp(contentX + (forward ? viewWidth : -viewWidth) / 2, 0.0, end);
}

void ChartTimeWindowRules::selectInterval(PlotScaleSettings *settings, int seconds)
{
    if (settings)
        qv::selectInterval(*settings, seconds);
}

void ChartTimeWindowRules::selectPreset(PlotScaleSettings *settings, int seconds)
{
    if (settings)
        qv::selectInterval(*settings, presetTarget(seconds));
}

QList<int> ChartTimeWindowRules::presetIntervals(const QVariantList &quickPresets, const QVariantList &choices)
{
    const auto ints = [](const QVariantList &values) {
        QList<int> out;
        out.reserve(values.size());
        // A value that is not a number converts to 0, which the preset wrapper raises to one
        // second.
        for (const QVariant &value : values)
            out.append(value.toInt());
        return out;
    };
    return qv::presetIntervals(ints(quickPresets), ints(choices));
}

QVariantList ChartTimeWindowRules::menuEntries(const QVariantList &quickPresets, const QVariantList &choices)
{
    QVariantList out;
    for (int seconds : presetIntervals(quickPresets, choices))
        out.append(seconds);
    return out;
}

} // namespace qv
