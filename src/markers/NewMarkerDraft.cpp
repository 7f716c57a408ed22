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
    const QString trimmed = name.trimmed();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype end = 0;
    while (count < MarkerNameLimit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return trimmed.left(end);
}

QString markerTextHint(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The rules every transport shares; sendMarker applies them (and more on QOR7) when sending.
    if (!BluetoothService::markerTextRefusal(text, DeviceTransport::legacyQor))
        return {};
    if (text.trimmed().isEmpty())
        return {};
    return QStringLiteral("Markers cannot contain \";\" or control characters.");
}

bool canSave(const NewMarkerDraft &draft)
{
    const QString name = storedMarkerName(draft.name);
    return !name.isEmpty() && markerTextHint(name).isEmpty();
}

} // namespace qv
