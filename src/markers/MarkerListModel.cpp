/*
 * Presents a MarkerStore's markers as a flat QML list model. Rows are read from the store on every
 * call and not copied here. Any store change resets the whole model, and m_count holds the last
 * announced size so countChanged fires only when the size moves.
 */
#include "MarkerListModel.h"

#include "MarkerStore.h"

namespace qv {

MarkerListModel::MarkerListModel(QObject *parent) : QAbstractListModel(parent) {}

MarkerListModel::MarkerListModel(MarkerStore *store, QObject *parent) : QAbstractListModel(parent)
{
    setStore(store);
}

void MarkerListModel::setStore(MarkerStore *store)
{
    if (m_store == store)
        return;
    beginResetModel();
    // The old connection is cut first, so a replaced store can no longer reset this model.
    QObject::disconnect(m_connection);
    m_store = store;
    if (store)
        m_connection = connect(store, &MarkerStore::changed, this, &MarkerListModel::storeDidChange);
    endResetModel();
    emit storeChanged();
    // Comparing with m_count skips needless signals: swapping a 5-row store for another 5-row
    // store emits no countChanged.
    if (m_count != rowCount()) {
        m_count = rowCount();
        emit countChanged();
    }
}

void MarkerListModel::storeDidChange()
{
    // Lists are short and a change can touch several rows (reset): redraw them all.
    beginResetModel();
    endResetModel();
    if (m_count != rowCount()) {
        m_count = rowCount();
        emit countChanged();
    }
}

int MarkerListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_store)
        return 0;
    return int(m_store->markers().size());
}

QVariant MarkerListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, or a row outside the store's current list, yields an empty QVariant.
    if (!m_store || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Marker &m = m_store->markers().at(index.row());
    switch (role) {
    case KeyRole:
        // Each role reads one field of the row's Marker. Qt::DisplayRole and MarkerRole both give
        // the name.
        return m.key;
    case IdRole:
        return m.id;
    case Qt::DisplayRole:
    case MarkerRole:
        return m.marker;
    case EmojiRole:
        return m.emoji;
    case ColorHexRole:
        return m.colorHex;
    case IsPhaseRole:
        return m.isPhase;
    case IsSilentRole:
        return m.isSilent;
    case ColorRole:
        return colorFromHex(m.colorHex).value_or(markerGrey());
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkerListModel::roleNames() const
{
    return {
        {KeyRole, "markerKey"},   {IdRole, "markerId"},       {MarkerRole, "marker"},
        {EmojiRole, "emoji"},     {ColorHexRole, "colorHex"}, {IsPhaseRole, "isPhase"},
        {IsSilentRole, "isSilent"}, {ColorRole, "color"},
    };
}

} // namespace qv
