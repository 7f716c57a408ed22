/*
 * Holds one marker editor sheet: its draft, its transport and whether its symbol picker is open.
 * Every draft edit copies m_draft, changes one field and hands the copy to setDraft, so
 * draftChanged fires only when the draft really differs. setTransport also emits draftChanged,
 * because saveHint reads the transport.
 */
#include "NewMarkerSheetModel.h"

namespace qv {

NewMarkerSheetModel::NewMarkerSheetModel(const QString &title, QObject *parent) : QObject(parent), m_title(title) {}

void NewMarkerSheetModel::setDraft(const NewMarkerDraft &draft)
{
    // An equal draft emits nothing, so a binding that writes back the value it just read does not
    // start another change.
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

void NewMarkerSheetModel::setName(const QString &name)
{
    NewMarkerDraft d = m_draft;
    d.name = name;
    setDraft(d);
}

bool NewMarkerSheetModel::canSave() const
{
    return qv::canSave(m_draft);
}

QString NewMarkerSheetModel::saveHint() const
{
    // The hint judges storedMarkerName of the name, not the raw text in the field.
    return markerSendHint(storedMarkerName(m_draft.name), m_transport);
}

void NewMarkerSheetModel::setTransport(DeviceTransport transport)
{
    if (m_transport == transport)
        return;
    m_transport = transport;
    // saveHint's property declares draftChanged as its signal, so a transport change must use it
    // to refresh the hint.
    emit draftChanged();
}

void NewMarkerSheetModel::setSaveProblem(const QString &problem)
{
    if (m_saveProblem == problem)
        return;
    m_saveProblem = problem;
    emit saveProblemChanged();
}

void NewMarkerSheetModel::setPresented(bool presented)
{
    if (m_presented == presented)
        return;
    m_presented = presented;
    emit isPresentedChanged();
}

void NewMarkerSheetModel::togglePhase()
{
    NewMarkerDraft d = m_draft;
    d.isPhase = !d.isPhase;
    setDraft(d);
}

void NewMarkerSheetModel::toggleSilent()
{
    NewMarkerDraft d = m_draft;
    d.isSilent = !d.isSilent;
    setDraft(d);
}

void NewMarkerSheetModel::pickSymbol(const QString &symbol, const QColor &color)
{
    NewMarkerDraft d = m_draft;
    d.symbol = symbol;
    // An invalid colour keeps the draft's current colour, so the picker can pass a symbol alone.
    if (color.isValid())
        d.color = color;
    setDraft(d);
    // The picker closes after the draft is written, so anything reacting to isPresentedChanged
    // already sees the new symbol.
    setPresented(false);
}

void NewMarkerSheetModel::pickColor(const QColor &color)
{
    if (!color.isValid())
        return;
    NewMarkerDraft d = m_draft;
    d.color = color;
    setDraft(d);
}

} // namespace qv
