/*
 * Turns the store's definitions into the marker style table: built-in styles first, then each
 * definition under its normalised name. The whole table is rebuilt and swapped into the cache at
 * start and after every store change.
 */
#include "MarkerStyleRebuild.h"

#include "ChartMarkerStyle.h"
#include "MarkerStore.h"

#include <QSet>

namespace qv {

MarkerStyleTable buildMarkerStyleTable(const QList<Marker> &markers)
{
    MarkerStyleTable table = builtInMarkerStyleTable();
    QSet<QString> builtInNames;
    for (const BuiltInMarker &entry : builtInMarkers())
        builtInNames.insert(normalizedMarkerName(entry.name));
    for (const Marker &m : markers) {
        const QString key = normalizedMarkerName(m.marker);
        // A definition whose name normalises to a built-in name is skipped, so the built-in style
        // stays.
        if (builtInNames.contains(key))
            continue;
        table.insert(key, markerStyleOf(m.emoji, m.colorHex, m.isPhase));
    }
    return table;
}

void rebuildMarkerStyles(const QList<Marker> &markers)
{
    replaceMarkerStyles(buildMarkerStyleTable(markers));
}

void installChartMarkerStyleLookup()
{
    setChartMarkerStyleLookup([](const QString &text) {
        const MarkerStyle style = markerStyle(text);
        return ChartMarkerStyle{style.color, style.isPhase};
    });
}

void followMarkerStore(MarkerStore &store)
{
    rebuildMarkerStyles(store.markers());
    // Using the store as the context object ends the connection with the store, which the captured
    // reference relies on.
    QObject::connect(&store, &MarkerStore::changed, &store, [&store] { rebuildMarkerStyles(store.markers()); });
}

} // namespace qv
