/*
 * Narrows the shared marker list to the first stripChipLimit rows and adds the chip-name and
 * colour-readable roles; every other role goes to MarkerListModel. send reads the marker at the
 * tapped row from the store and reports any refusal through sendRefused.
 */
#include "MarkerStripModel.h"

#include "NewMarkerDraft.h"

#include "BottomBarRules.h"
#include "MarkerStore.h"
#include "MarkerStyleRebuild.h"

#include <algorithm>

namespace qv {

MarkerStripModel::MarkerStripModel(QObject *parent) : MarkerListModel(parent) {}

void MarkerStripModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    emit serviceChanged();
}

void MarkerStripModel::appear()
{
    // Without a store there is nothing to rebuild.
    if (store())
        rebuildMarkerStyles(store()->markers());
}

void MarkerStripModel::send(int row)
{
    // The row is checked against the capped rowCount, so markers beyond the strip cannot be sent
    // from here.
    if (!m_service || !store() || row < 0 || row >= rowCount())
        return;
    const Marker &marker = store()->markers().at(row);
    const CommandRouteResult result = m_service->sendMarker(marker.marker, marker.isSilent);
    // Any result other than sent produces a message built from the marker, the result and the
    // current transport.
    if (result != CommandRouteResult::sent)
        emit sendRefused(markerNotSentMessage(marker.marker, result, m_service->deviceTransport()));
}

int MarkerStripModel::rowCount(const QModelIndex &parent) const
{
    // Lists shorter than the limit keep their own length.
    return std::min(MarkerListModel::rowCount(parent), bottombar::stripChipLimit);
}

QVariant MarkerStripModel::data(const QModelIndex &index, int role) const
{
    if (!store() || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Marker &marker = store()->markers().at(index.row());
    switch (role) {
    case ChipNameRole:
        return bottombar::chipName(marker.marker);
    case HasColorRole:
        // hasColor is false whenever the stored hex text does not parse.
        return colorFromHex(marker.colorHex).has_value();
    default:
        return MarkerListModel::data(index, role);
    }
}

QHash<int, QByteArray> MarkerStripModel::roleNames() const
{
    QHash<int, QByteArray> names = MarkerListModel::roleNames();
    names.insert(ChipNameRole, "chipName");
    names.insert(HasColorRole, "hasColor");
    return names;
}

} // namespace qv
