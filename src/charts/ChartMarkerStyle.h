#pragma once

#include <QColor>
#include <QString>

#include <functional>

namespace qv {

// What the charts need of a marker's style: its colour and whether it opens and closes phases.
struct ChartMarkerStyle
{
    QColor color;
    bool isPhase = false;
};

// The style of a marker text. The markers subsystem owns the real lookup (normalised text, its
// style cache); until it installs one, every marker is grey and no phase.
using ChartMarkerStyleLookup = std::function<ChartMarkerStyle(const QString &markerText)>;

ChartMarkerStyle defaultChartMarkerStyle();
// Installs the app-wide lookup; an empty function restores the default. Main thread only.
void setChartMarkerStyleLookup(ChartMarkerStyleLookup lookup);
const ChartMarkerStyleLookup &chartMarkerStyleLookup();
// True once a lookup other than the default is installed.
bool chartMarkerStyleLookupInstalled();

} // namespace qv
