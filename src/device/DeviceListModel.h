#pragma once

#include "DeviceTypes.h"
#include "Scheduler.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>

#include <vector>

namespace qv {

class BluetoothService;

// The discovered recorders as a list model. A broad scan reports each device several times a
// second, so the model follows the service's list row by row: a new device is an inserted row, a
// pruned one a removed row, a re-sort a moved row and a fresher signal a changed row. Nothing
// resets the whole model.
//
// Each advertisement brings a new strength, and each shown change costs the window a frame. So a
// row, its name and its place follow the list at once, but the strengths (and times seen) of all
// rows are shown together at most once a second: the first change after a quiet second at once,
// later ones at the end of that second. A row whose shown strength changed bounces its antenna
// (`antennaBounce`) for one short step, inside the same refresh, so an idle list draws about two
// frames a second however many recorders advertise.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    // For the empty-list state of the screens.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, SignalStrengthRole, IdentifierRole, LastSeenRole, AntennaBounceRole };

    // Shortest time between two shown strength refreshes, and how long a bounce lasts.
    static constexpr double kStrengthRefreshSeconds = 1.0;
    static constexpr double kBounceSeconds = 0.15;

    explicit DeviceListModel(BluetoothService &service, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // Row of a device, -1 when it is not listed.
    Q_INVOKABLE int rowOf(const QString &identifier) const;

    struct Row
    {
        QString name;
        int signalStrength = 0;
        QString identifier;
        QDateTime lastSeen;
        bool bouncing = false;
    };
    // Brings the rows in line with `entries` with the fewest row operations; strengths as above.
    void sync(const std::vector<PeripheralsNamesEntry> &entries);

signals:
    void countChanged();

private:
    void endBounces();

    BluetoothService &m_service;
    Scheduler &m_scheduler;
    std::vector<Row> m_rows;
    // Monotonic time of the last shown strength refresh.
    double m_lastRefresh = -1e300;
    WorkItem m_refresh;
    WorkItem m_bounceEnd;
};

} // namespace qv
