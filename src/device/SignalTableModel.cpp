/*
 * Presents one of the service's two signal tables, fast or slow, as a flat QML list model. Every
 * read goes through table() to the service's current table, so the model keeps no rows of its own.
 * Edits go back through the service's setSignalVisible, and the table's changed signal drives
 * tableWritten to refresh the visibility role.
 */
#include "SignalTableModel.h"

#include "BluetoothService.h"

namespace qv {

SignalTableModel::SignalTableModel(BluetoothService &service, Table table, QObject *parent)
    : QAbstractListModel(parent)
    , m_service(service)
    , m_table(table)
{
    if (table == Table::fast)
        connect(&service, &BluetoothService::plotSelectionChanged, this, &SignalTableModel::tableWritten);
    else
        connect(&service, &BluetoothService::plotSelectionSlowChanged, this, &SignalTableModel::tableWritten);
}

const SignalTable &SignalTableModel::table() const
{
    return m_table == Table::fast ? m_service.plotSelection() : m_service.plotSelectionSlow();
}

int SignalTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : table().size();
}

QVariant SignalTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= table().size())
        return {};
    const auto &[key, signal] = table().at(index.row());
    switch (role) {
    case KeyRole:
        return key;
    // DisplayRole shares the name. An absent name or unit gives an invalid QVariant, which QML
    // sees as undefined.
    case Qt::DisplayRole:
    case NameRole:
        return signal.name ? QVariant(*signal.name) : QVariant();
    case VisibleRole:
        return signal.visible;
    case ColorRole:
        return signal.color;
    case GroupRole:
        return signal.group;
    case UnitRole:
        return signal.unit ? QVariant(*signal.unit) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> SignalTableModel::roleNames() const
{
    return {
        {KeyRole, "key"}, {VisibleRole, "visible"}, {ColorRole, "color"},
        {GroupRole, "group"}, {NameRole, "name"}, {UnitRole, "unit"},
    };
}

void SignalTableModel::setVisible(int row, bool visible)
{
    if (row < 0 || row >= table().size())
        return;
    // The first argument tells the service which table to change; the model itself changes nothing
    // here.
    m_service.setSignalVisible(m_table == Table::fast, table().at(row).first, visible);
}

bool SignalTableModel::isVisible(const QString &key) const
{
    return table().isVisible(key);
}

void SignalTableModel::setVisibleByKey(const QString &key, bool visible)
{
    // Keys not in this table are ignored rather than passed on.
    if (table().contains(key))
        m_service.setSignalVisible(m_table == Table::fast, key, visible);
}

void SignalTableModel::tableWritten()
{
    // Rows are never added or removed; any write may have changed any flag.
    if (table().size() > 0)
        emit dataChanged(index(0), index(table().size() - 1), {VisibleRole});
}

} // namespace qv
