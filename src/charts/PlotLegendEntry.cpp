/*
 * Builds one legend row's title, unit and colour from a signal table entry, and keeps a QML
 * object's row current with the service's fast or slow table. Each setter stores its input, emits
 * inputsChanged and calls refresh. Changing the service or the slow flag drops the table
 * connection, so the next refresh connects to the change signal of the table now chosen. refresh
 * rebuilds the entry and emits entryChanged only when it differs from the last one.
 */
#include "PlotLegendEntry.h"

#include "BluetoothService.h"
#include "SignalTables.h"

namespace qv {

LegendEntry legendEntry(const SignalTable &table, const QString &key, const QColor &drawnColor)
{
    const Signal *signal = table.find(key);
    // A missing or switched-off signal gives the default entry: shown false, empty title and unit,
    // invalid colour.
    if (!signal || !signal->visible)
        return {};
    LegendEntry entry;
    entry.shown = true;
    entry.title = signal->name.value_or(key);
    entry.unit = signal->unit.value_or(QString());
    // Both QColor() and a colour with alpha 0 fall back to the table's colour for this signal.
    entry.color = drawnColor.isValid() && drawnColor.alpha() > 0 ? drawnColor : signal->color;
    return entry;
}

void PlotLegendEntry::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    disconnect(m_tableConnection);
    m_tableConnection = {};
    m_service = service;
    emit inputsChanged();
    refresh();
}

void PlotLegendEntry::setIsSlowSelection(bool slow)
{
    if (m_slow == slow)
        return;
    m_slow = slow;
    disconnect(m_tableConnection);
    m_tableConnection = {};
    emit inputsChanged();
    refresh();
}

void PlotLegendEntry::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit inputsChanged();
    refresh();
}

void PlotLegendEntry::setDrawnColor(const QColor &color)
{
    if (m_drawnColor == color)
        return;
    m_drawnColor = color;
    emit inputsChanged();
    refresh();
}

void PlotLegendEntry::refresh()
{
    LegendEntry next;
    if (m_service) {
        // A reset or never-made connection tests false, so the connection is made once per service
        // and slow flag, not on every refresh.
        if (!m_tableConnection) {
            m_tableConnection = m_slow ? connect(m_service, &BluetoothService::plotSelectionSlowChanged, this, &PlotLegendEntry::refresh)
                                       : connect(m_service, &BluetoothService::plotSelectionChanged, this, &PlotLegendEntry::refresh);
        }
        // With no service, or once the QPointer has cleared, next stays the default entry, so the
        // row reads as not shown.
        next = legendEntry(m_slow ? m_service->plotSelectionSlow() : m_service->plotSelection(), m_key, m_drawnColor);
    }
    if (next == m_entry)
        return;
    m_entry = next;
    emit entryChanged();
}

} // namespace qv
