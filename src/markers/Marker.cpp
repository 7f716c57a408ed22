/*
 * Builds new marker definitions that are not stored yet. Each gets a fresh id, and the built-in
 * overload passes its entry's fields to the field-by-field overload.
 */
#include "Marker.h"

#include <QUuid>

namespace qv {

QString newMarkerId()
{
    // WithoutBraces plus toUpper give the bare 36-character upper-case form.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

Marker makeMarker(const QString &name, const QString &emoji, const QString &colorHex, bool isPhase, bool isSilent)
{
    Marker m;
    m.id = newMarkerId();
    m.marker = name;
    m.emoji = emoji;
    m.colorHex = colorHex;
    m.isPhase = isPhase;
    m.isSilent = isSilent;
    return m;
}

Marker makeMarker(const BuiltInMarker &entry)
{
    return makeMarker(entry.name, entry.emoji, entry.colorHex, entry.isPhase, entry.isSilent);
}

} // namespace qv
