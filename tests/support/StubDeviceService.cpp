/*
 * Implements the two stubs. The list model keeps its entries in a vector and brackets each change
 * with the matching model signals, so a bound view updates row by row. It emits `countChanged`
 * only when the number of rows changes. Each service method only appends a descriptive string to
 * `m_calls` and emits `callsChanged`, and `countCalls` matches those strings by prefix.
 */
#include "StubDeviceService.h"

namespace qv::test {

// The list is flat: only the invalid root index has rows.
int StubDeviceListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant StubDeviceListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end yields an empty variant rather than an out-of-range
    // read.
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const Entry &e = m_entries[std::size_t(index.row())];
    switch (role) {
    case NameRole:
        return e.name;
    case SignalStrengthRole:
        return e.signalStrength;
    case IdentifierRole:
        return e.identifier;
    default:
        return {};
    }
}

QHash<int, QByteArray> StubDeviceListModel::roleNames() const
{
    // These are the names a QML delegate uses to read each role.
    return {{NameRole, "name"}, {SignalStrengthRole, "signalStrength"}, {IdentifierRole, "identifier"}};
}

void StubDeviceListModel::append(const QString &name, int signalStrength, const QString &identifier)
{
    // New entries always go at the end, so the inserted row equals the old size.
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.push_back({name, signalStrength, identifier});
    endInsertRows();
    emit countChanged();
}

void StubDeviceListModel::moveToTop(int from)
{
    // Row 0 is already the top, and rows out of range are ignored. For example, A,B,C with `from`
    // 2 becomes C,A,B.
    if (from <= 0 || from >= int(m_entries.size()))
        return;
    beginMoveRows({}, from, from, {}, 0);
    const Entry e = m_entries[std::size_t(from)];
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin(), e);
    // A move keeps the row count, so `countChanged` is not emitted.
    endMoveRows();
}

void StubDeviceListModel::setSignalStrength(int row, int signalStrength)
{
    if (row < 0 || row >= int(m_entries.size()))
        return;
    m_entries[std::size_t(row)].signalStrength = signalStrength;
    // Only the signal-strength role is reported as changed for that single row.
    emit dataChanged(index(row), index(row), {SignalStrengthRole});
}

void StubDeviceListModel::clear()
{
    // A reset replaces all views' rows at once, which also covers an empty list.
    beginResetModel();
    m_entries.clear();
    endResetModel();
    emit countChanged();
}

StubDeviceService::StubDeviceService(QObject *parent) : QObject(parent) {}

void StubDeviceService::record(const QString &call)
{
    m_calls << call;
    emit callsChanged();
}

void StubDeviceService::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

int StubDeviceService::countCalls(const QString &prefix) const
{
    int n = 0;
    // This is a prefix match: "startDiscovery" counts every discovery start whatever its reason,
    // and an empty prefix counts every call.
    for (const QString &c : m_calls)
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

void StubDeviceService::pruneDiscoveredPeripherals() { record(QStringLiteral("pruneDiscoveredPeripherals")); }

void StubDeviceService::startDiscovery(const QString &reason, bool preferQor7)
{
    // The flag is written as "true" or "false", giving strings such as
    // "startDiscovery:<reason>:false".
    record(QStringLiteral("startDiscovery:%1:%2").arg(reason, preferQor7 ? QStringLiteral("true") : QStringLiteral("false")));
}

void StubDeviceService::restartDiscovery(const QString &reason) { record(QStringLiteral("restartDiscovery:") + reason); }

void StubDeviceService::requestNotificationAuthorization() { record(QStringLiteral("requestNotificationAuthorization")); }

// With the defaults, the selected name is "none" and the empty identifier variant gives an empty
// string, so the record reads "connectToDevice:<id>:none:".
void StubDeviceService::connectToDevice(const QString &identifier)
{
    // The name and identifier as they stand when the connection is asked for.
    record(QStringLiteral("connectToDevice:%1:%2:%3")
               .arg(identifier, m_selectedDeviceName.toString(), m_selectedDeviceIdentifier.toString()));
}

} // namespace qv::test
