#pragma once

#include "Marker.h"

#include <QList>

namespace qv {

class MarkerStore;

// The style table of the built-in markers plus the given definitions, in list order: a built-in
// name always keeps its built-in style, and of several definitions with one normalised name the
// last wins.
MarkerStyleTable buildMarkerStyleTable(const QList<Marker> &markers);

// Builds that table whole, then swaps it into the style cache. Main thread.
void rebuildMarkerStyles(const QList<Marker> &markers);

// The chart annotations' lookup over the style cache.
void installChartMarkerStyleLookup();

// Keeps the style cache in step with the store: rebuilt now and after every change. The
// connection lives as long as the store.
void followMarkerStore(MarkerStore &store);

} // namespace qv
