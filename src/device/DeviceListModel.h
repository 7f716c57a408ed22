#pragma once

#include "DeviceTypes.h"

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
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    // For the empty-list state of the screens.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, SignalStrengthRole, IdentifierRole, LastSeenRole };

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
    };
    // Brings the rows in line with `entries` with the fewest row operations.
    void sync(const std::vector<PeripheralsNamesEntry> &entries);

signals:
    void countChanged();

private:
    std::vector<Row> m_rows;
};

} // namespace qv
