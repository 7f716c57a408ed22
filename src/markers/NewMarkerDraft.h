#pragma once

#include "DeviceTypes.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The editable form of a marker definition, owned by the pop-up and edited in the editor sheet.
// It has no defaults of its own: fresh() is the pop-up's starting draft.
struct NewMarkerDraft
{
    Q_GADGET
    QML_VALUE_TYPE(newMarkerDraft)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool isPhase MEMBER isPhase)
    Q_PROPERTY(bool isSilent MEMBER isSilent)
public:
    QString name;
    QColor color;
    QString symbol;
    bool isPhase = false;
    bool isSilent = false;

    // Empty name, the platform's blue, "tag.fill", neither phase nor silent (so a new marker is
    // audible unless the user switches "silent marker" on).
    static NewMarkerDraft fresh();

    friend bool operator==(const NewMarkerDraft &, const NewMarkerDraft &) = default;
};

// The platform's blue: a fresh draft's colour, and the editor's colour for an unreadable one.
QColor markerEditorBlue();

// The most user-perceived characters a stored name keeps.
inline constexpr int MarkerNameLimit = 32;

// A name as stored: trimmed of white space and line breaks at both ends, then cut to its first
// 32 user-perceived characters (a cut never splits an emoji or a combining sequence).
QString storedMarkerName(const QString &name);

// Why a marker text could never reach a recorder (";" ends a marker frame, control characters
// are refused on every transport), as a short hint; empty when it can.
QString markerTextHint(const QString &text);

// Why `text` cannot be sent as a marker to a recorder on `transport`, as a short hint for the
// editor and the one-off field: the shared rules above, and on QOR7 (sent bare) a name the
// recorder would read as a command ("s", "reset", "1700000000T"). Empty when it can be sent.
QString markerSendHint(const QString &text, DeviceTransport transport);

// What the user is told when the service did not send a marker (`result` other than sent):
// one short sentence naming the marker and the reason. Empty for a sent one.
QString markerNotSentMessage(const QString &text, CommandRouteResult result, DeviceTransport transport);

// Save is enabled for a name that is not blank and that every recorder would take.
bool canSave(const NewMarkerDraft &draft);

} // namespace qv
