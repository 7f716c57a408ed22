#pragma once

#include "MarkerStyles.h"

#include <QString>

namespace qv {

// One stored marker definition. `key` is the row of the store: the identity that edits and
// deletes address and the list order (insertion order). `id` is the definition's own UUID text,
// shown to nothing but list identity; it is not unique (seeding and resetting make new ones).
struct Marker
{
    qint64 key = 0;
    QString id;
    QString marker;
    QString emoji;
    QString colorHex = QStringLiteral("#808080");
    bool isPhase = false;
    bool isSilent = true;

    friend bool operator==(const Marker &, const Marker &) = default;
};

// A fresh UUID text: 36 characters, upper-case hexadecimal digits and hyphens.
QString newMarkerId();

// A new definition with a fresh id (not stored yet).
Marker makeMarker(const QString &name, const QString &emoji, const QString &colorHex, bool isPhase, bool isSilent);
Marker makeMarker(const BuiltInMarker &entry);

} // namespace qv
