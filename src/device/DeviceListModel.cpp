/*
 * Keeps a Qt list model in step with the service's list of discovered peripherals by making the
 * smallest row edits. The constructor subscribes to PeripheralsNamesChanged and syncs once, so
 * every later change goes through sync. sync removes rows that have gone, then inserts or moves
 * rows into the wanted order and updates names at once, while strength and last-seen changes are
 * held until the refresh interval has passed. Two scheduler work items act on the shared rows: one
 * re-runs sync when a held change is due, and the other clears the bounce flags after a short
 * delay.
 */
#include "DeviceListModel.h"

#include "BluetoothService.h"

#include <QSet>

namespace qv {

namespace {

// An entry without a peripheral gets an empty identifier. Rows are matched only by identifier, so
// all such entries share one key.
DeviceListModel::Row rowFor(const PeripheralsNamesEntry &entry)
{
    return {entry.name, entry.signalStrength, entry.peripheral ? entry.peripheral->identifier() : QString(),
            entry.lastSeen};
}

} // namespace

DeviceListModel::DeviceListModel(BluetoothService &service, QObject *parent)
    : QAbstractListModel(parent), m_service(service), m_scheduler(service.scheduler()), m_refresh(m_scheduler),
      m_bounceEnd(m_scheduler)
{
    // Each change signal makes the model re-read the service's current list; the signal carries no
    // payload.
    connect(&service, &BluetoothService::PeripheralsNamesChanged, this, [this] { sync(m_service.PeripheralsNames()); });
    // On first use every entry is a plain row insert.
    sync(service.PeripheralsNames());
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so any valid parent index has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    // An out-of-range row gives an empty QVariant instead of indexing past the vector.
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    // DisplayRole shares the name, so a plain view shows the device name.
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case SignalStrengthRole:
        return row.signalStrength;
    case IdentifierRole:
        return row.identifier;
    case LastSeenRole:
        return row.lastSeen;
    case AntennaBounceRole:
        return row.bouncing;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{NameRole, "name"}, {SignalStrengthRole, "signalStrength"}, {IdentifierRole, "identifier"},
            {LastSeenRole, "lastSeen"}, {AntennaBounceRole, "antennaBounce"}};
}

// This is a linear search by identifier, and the first match wins.
int DeviceListModel::rowOf(const QString &identifier) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].identifier == identifier)
            return int(i);
    return -1;
}

void DeviceListModel::sync(const std::vector<PeripheralsNamesEntry> &entries)
{
    const int countBefore = count();
    const double now = m_scheduler.monotonicSeconds();
    // m_lastRefresh starts at -1e300, so the first sync is always due. If the last refresh was at
    // 10.0, a change at 10.4 is held and a change at 11.0 is applied.
    const bool refreshNow = now - m_lastRefresh >= kStrengthRefreshSeconds;
    bool held = false;
    bool applied = false;
    bool bounced = false;
    // 1. Rows whose device left the list.
    QSet<QString> wanted;
    for (const auto &entry : entries)
        wanted.insert(rowFor(entry).identifier);
    // The loop walks backwards so that erasing row i leaves the indices of the rows still to visit
    // unchanged.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_rows[std::size_t(i)].identifier))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }

    // 2. Walk the wanted order: rows before `i` are in place, so a row found further down moves
    // up to `i` and a missing one is inserted there.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Row wantedRow = rowFor(entries[i]);
        int at = -1;
        // The search starts at i because rows above i are already in place. For example, with rows
        // [A,B,C] and entries [C,A], step 1 removes B, then C is found at 1 and moves to 0.
        for (std::size_t j = i; j < m_rows.size(); ++j)
            if (m_rows[j].identifier == wantedRow.identifier) {
                at = int(j);
                break;
            }
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(m_rows.begin() + std::ptrdiff_t(i), std::move(wantedRow));
            endInsertRows();
            continue;
        }
        if (at != int(i)) {
            // at is always greater than i here, so the move is upward and i is the destination row
            // that beginMoveRows expects.
            beginMoveRows({}, at, at, {}, int(i));
            Row moved = std::move(m_rows[std::size_t(at)]);
            m_rows.erase(m_rows.begin() + at);
            m_rows.insert(m_rows.begin() + std::ptrdiff_t(i), std::move(moved));
            endMoveRows();
        }
        Row &row = m_rows[i];
        QList<int> roles;
        if (row.name != wantedRow.name) {
            roles << NameRole << Qt::DisplayRole;
            row.name = wantedRow.name;
        }
        // Strength and last-seen are compared together. A held change leaves both old values in
        // the row, so the next sync that is due finds them again.
        const bool fresher = row.signalStrength != wantedRow.signalStrength || row.lastSeen != wantedRow.lastSeen;
        if (fresher && !refreshNow) {
            held = true;
        } else if (fresher) {
            applied = true;
            if (row.signalStrength != wantedRow.signalStrength) {
                roles << SignalStrengthRole;
                row.signalStrength = wantedRow.signalStrength;
                // The bounce role is reported only when the flag flips, but bounced is set for
                // every strength change so the end of the bounce is scheduled again.
                if (!row.bouncing) {
                    row.bouncing = true;
                    roles << AntennaBounceRole;
                }
                bounced = true;
            }
            if (row.lastSeen != wantedRow.lastSeen) {
                roles << LastSeenRole;
                row.lastSeen = wantedRow.lastSeen;
            }
        }
        if (roles.isEmpty())
            continue;
        const QModelIndex changed = index(int(i));
        emit dataChanged(changed, changed, roles);
    }
    // Only applied changes move the refresh mark. A sync that only held changes keeps the old
    // mark, so the due time of the hold stays fixed.
    if (applied)
        m_lastRefresh = now;
    if (bounced)
        m_bounceEnd.arm(kBounceSeconds, [this] { endBounces(); });
    // Held changes are shown when the second is over, from the list as it is then.
    if (held && !m_refresh.isArmed())
        m_refresh.arm(m_lastRefresh + kStrengthRefreshSeconds - now, [this] {
            // Due now, even where the clock reads a hair short of the second (the sum of the
            // delay and the time it was armed at rounds down): else it would be held and armed
            // again for no time, for ever.
            m_lastRefresh = m_scheduler.monotonicSeconds() - kStrengthRefreshSeconds;
            // The timer reads the service's list as it is when it fires, not the entries that were
            // held.
            sync(m_service.PeripheralsNames());
        });
    // countChanged is emitted only when the number of rows differs, not for moves or in-place
    // changes.
    if (count() != countBefore)
        emit countChanged();
}

// Every bouncing row is cleared, whichever sync set it, with one dataChanged per row for
// AntennaBounceRole only.
void DeviceListModel::endBounces()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].bouncing)
            continue;
        m_rows[i].bouncing = false;
        const QModelIndex changed = index(int(i));
        emit dataChanged(changed, changed, {AntennaBounceRole});
    }
}

} // namespace qv
