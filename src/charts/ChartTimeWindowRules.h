#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("PlotScaleSettings.h")

namespace qv {

class PlotScaleSettings;

// The texts and choices of the time-window control.
// "5s", "90s"; a whole number of minutes from one minute up reads "1m", "20m".
QString intervalLabel(int seconds);
// The text of a choice chip: the seconds as they are ("120s").
QString intervalChipLabel(int seconds);
// The compact menu's entries: the quick presets (or 60, 300 and 900 when there are none) and the
// choices, without repeats, ascending.
QList<int> presetIntervals(const QList<int> &quickPresets, const QList<int> &choices);
// Selects n through the settings' setter: the counter moves only when the selection changes.
void selectInterval(PlotScaleSettings &settings, int seconds);
// What a preset selects: never less than one second.
int presetTarget(int seconds);
// The offset of the scrolling choice row after a click on its chevron: half the view on, forward
// or back, never past either end of the content.
double choiceRowStep(double contentX, double viewWidth, double contentWidth, bool forward);

// The same for QML.
class ChartTimeWindowRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString intervalLabel(int seconds) { return qv::intervalLabel(seconds); }
    Q_INVOKABLE static QString chipLabel(int seconds) { return intervalChipLabel(seconds); }
    // Takes plain lists: QML hands over script arrays and list properties alike.
    Q_INVOKABLE static QList<int> presetIntervals(const QVariantList &quickPresets, const QVariantList &choices);
    // The same as a plain list, the form a menu's instantiator takes as its model.
    Q_INVOKABLE static QVariantList menuEntries(const QVariantList &quickPresets, const QVariantList &choices);
    Q_INVOKABLE static void selectInterval(qv::PlotScaleSettings *settings, int seconds);
    // A quick chip or a menu entry: a preset below one second selects one second.
    Q_INVOKABLE static void selectPreset(qv::PlotScaleSettings *settings, int seconds);
    Q_INVOKABLE static double choiceRowStep(double contentX, double viewWidth, double contentWidth, bool forward)
    {
        return qv::choiceRowStep(contentX, viewWidth, contentWidth, forward);
    }
};

} // namespace qv
