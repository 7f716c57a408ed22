#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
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

// A whole style table, keyed by normalised name. The cache swaps tables whole, never edits one.
using MarkerStyleTable = QHash<QString, MarkerStyle>;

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

// Reads a stored colour text ("#4A90D9"): blanks around it and one leading "#" are dropped, and
// exactly six user-perceived characters must remain. The digits are read like a text scanner
// does (an optional 0x, then hexadecimal digits up to the first character that is not one), so
// six characters without a digit give black. None for anything else.
std::optional<QColor> colorFromHex(const QString &text);
// Writes a colour as stored colour text, "#RRGGBB" in upper case. Each component is truncated,
// not rounded (half intensity is 7F), so a colour read by colorFromHex writes back the same
// digits. None for an invalid colour.
std::optional<QString> hexString(const QColor &color);

// The grey of a marker whose colour text cannot be read.
QColor markerGrey();

// The style of one definition: no symbol for an empty name, grey for an unreadable colour.
MarkerStyle markerStyleOf(const QString &emoji, const QString &colorHex, bool isPhase);

// The cache key of a marker name: trimmed of white space and line breaks at both ends, every NUL
// removed, lower-cased (in that order, so a trailing NUL shields the blanks before it).
QString normalizedMarkerName(const QString &name);

// The answer for every name the cache does not hold: no symbol, grey, not a phase.
const MarkerStyle &defaultMarkerStyle();

// The built-in styles alone.
MarkerStyleTable builtInMarkerStyleTable();

// Makes the cache hold the built-in styles and nothing else.
void loadBuiltInMarkerStyles();

// Replaces the cache by `table` in one step: a lookup on another thread sees the old table or
// the new one, never a mix.
void replaceMarkerStyles(MarkerStyleTable table);

// The style of a marker name exactly as received; fills the cache with the built-in styles first
// when it is empty. Safe from any thread (the stream parser calls it for every marker record);
// the lock is held only to take the current table.
MarkerStyle markerStyle(const QString &name);

} // namespace qv
