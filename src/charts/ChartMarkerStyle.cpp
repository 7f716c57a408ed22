/*
 * Holds one app-wide marker-style lookup in a function-local static. Readers get that lookup, or,
 * while it is empty, a constant fallback that gives every marker the default grey, non-phase
 * style.
 */
#include "ChartMarkerStyle.h"

namespace qv {

namespace {

ChartMarkerStyleLookup &installed()
{
    static ChartMarkerStyleLookup lookup;
    return lookup;
}

const ChartMarkerStyleLookup &fallback()
{
    static const ChartMarkerStyleLookup lookup = [](const QString &) { return defaultChartMarkerStyle(); };
    return lookup;
}

} // namespace

ChartMarkerStyle defaultChartMarkerStyle()
{
    // The platform's plain grey.
    return ChartMarkerStyle{QColor::fromRgbF(0.5f, 0.5f, 0.5f), false};
}

void setChartMarkerStyleLookup(ChartMarkerStyleLookup lookup)
{
    installed() = std::move(lookup);
}

const ChartMarkerStyleLookup &chartMarkerStyleLookup()
{
    // Both branches return statics, so the reference stays valid after the call.
    return installed() ? installed() : fallback();
}

bool chartMarkerStyleLookupInstalled()
{
    return bool(installed());
}

} // namespace qv
