#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

// How a marker name is drawn and whether it opens and closes a phase. Marker names arrive as bare
// text (in the recorder's marker records and in chart annotations); one process-wide cache,
// keyed by the normalised name, resolves them.
struct MarkerStyle
{
    std::optional<QString> emoji; // a system symbol name; none when the definition has none
    QColor color;
    bool isPhase = false;
    friend bool operator==(const MarkerStyle &, const MarkerStyle &) = default;
};

// A marker the app supplies itself.
struct BuiltInMarker
{
    QString name;
    QString emoji;
    QString colorHex;
    bool isPhase = false;
    bool isSilent = true;
};

// "sitting" (a phase marker) and "jump", in this order.
const QList<BuiltInMarker> &builtInMarkers();

// The cache key of a marker name: trimmed of white space and line breaks at both ends, every NUL
// removed, lower-cased (in that order, so a trailing NUL shields the blanks before it).
QString normalizedMarkerName(const QString &name);

// The answer for every name the cache does not hold: no symbol, grey, not a phase.
const MarkerStyle &defaultMarkerStyle();

// Makes the cache hold the built-in styles and nothing else.
void loadBuiltInMarkerStyles();

// The style of a marker name exactly as received; fills the cache with the built-in styles first
// when it is empty. Safe from any thread (the stream parser calls it for every marker record).
MarkerStyle markerStyle(const QString &name);

} // namespace qv
