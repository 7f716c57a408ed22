/*
 * Holds the marker editor's rules: the starting draft, how a name is trimmed and cut for storing,
 * and the hints and messages that say why a text cannot be sent. markerTextHint applies the
 * refusals shared by every transport, markerSendHint adds those of the given transport, and
 * markerNotSentMessage runs both again to name the reason after a failed send. canSave judges the
 * name as it would be stored, not as it was typed.
 */
#include "NewMarkerDraft.h"

#include "BluetoothService.h"

#include <QTextBoundaryFinder>

namespace qv {

NewMarkerDraft NewMarkerDraft::fresh()
{
    NewMarkerDraft d;
    d.color = markerEditorBlue();
    d.symbol = QStringLiteral("tag.fill");
    return d;
}

QColor markerEditorBlue()
{
    return QColor(0x00, 0x7A, 0xFF);
}

QString storedMarkerName(const QString &name)
{
    // Trimming first keeps leading spaces from counting toward the limit.
    const QString trimmed = name.trimmed();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype end = 0;
    // Counts grapheme boundaries, not UTF-16 units: a 40-letter name ends at the 32nd boundary,
    // offset 32, while a two-code-point emoji counts once and moves end by 4 units.
    while (count < MarkerNameLimit) {
        const qsizetype next = finder.toNextBoundary();
        // A name shorter than the limit runs out of boundaries first, so end stays at its length
        // and the whole trimmed name is kept.
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return trimmed.left(end);
}

namespace {

bool isOneCharacterMarker(const QString &text)
{
    const QString trimmed = text.trimmed();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    // "s" has its first boundary at 1, equal to its size, so it is one character; "st" has it at 1
    // of 2.
    return !trimmed.isEmpty() && finder.toNextBoundary() == trimmed.size();
}

} // namespace

QString markerTextHint(const QString &text)
{
    // Empty text gets no hint; the blank case is left to canSave and the not-sent message.
    if (text.isEmpty())
        return {};
    // The rules every transport shares; sendMarker applies them (and more on QOR7) when sending.
    if (!BluetoothService::markerTextRefusal(text, DeviceTransport::legacyQor))
        return {};
    // Blank text such as "   " gets no hint here, even when it was refused.
    if (text.trimmed().isEmpty())
        return {};
    return QStringLiteral("Markers cannot contain \";\" or control characters.");
}

QString markerSendHint(const QString &text, DeviceTransport transport)
{
    const QString shared = markerTextHint(text);
    // The shared hint takes precedence over the transport's own.
    if (!shared.isEmpty() || text.isEmpty())
        return shared;
    if (text.trimmed().isEmpty() || !BluetoothService::markerTextRefusal(text, transport))
        return {};
    // One character is refused on a guess (the recorder may obey it: "s" stops a recording), so
    // the words say "may"; the longer ones are the app's own commands.
    if (isOneCharacterMarker(text))
        return QStringLiteral("A marker of one character is not sent: this recorder may take it for a command.");
    return QStringLiteral("This recorder reads \"%1\" as a command, so it cannot be sent to it as a marker.").arg(text.trimmed());
}

QString markerNotSentMessage(const QString &text, CommandRouteResult result, DeviceTransport transport)
{
    const QString name = text.trimmed();
    switch (result) {
    case CommandRouteResult::sent:
        return {};
    case CommandRouteResult::unsupportedCapability:
        return QStringLiteral("\"%1\" was not sent: this recorder does not take markers.").arg(name);
    case CommandRouteResult::missingPeripheral:
    case CommandRouteResult::missingCharacteristic:
        return QStringLiteral("\"%1\" was not sent: the recorder is not ready for commands.").arg(name);
    case CommandRouteResult::invalidInput:
        break;
    }
    // For invalidInput, the reason is found by running the hints again in the editor's order; a
    // text passing both is taken to be blank, for example "  ".
    if (!markerTextHint(text).isEmpty())
        return QStringLiteral("\"%1\" was not sent: markers cannot contain \";\" or control characters.").arg(name);
    if (!markerSendHint(text, transport).isEmpty()) {
        if (isOneCharacterMarker(text))
            return QStringLiteral("\"%1\" was not sent: this recorder may take a marker of one character for a command.")
                .arg(name);
        return QStringLiteral("\"%1\" was not sent: this recorder reads it as a command.").arg(name);
    }
    return QStringLiteral("A marker needs a text.");
}

bool canSave(const NewMarkerDraft &draft)
{
    const QString name = storedMarkerName(draft.name);
    // "  a " is judged as "a", the name that would actually be stored.
    return !name.isEmpty() && markerTextHint(name).isEmpty();
}

} // namespace qv
