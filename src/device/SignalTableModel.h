#pragma once

#include <QAbstractListModel>
#include <QPointer>

namespace qv {

class BluetoothService;
class SignalTable;

// One of the device service's signal tables as a list for the signal selectors: rows in table
// order, each with its key, visibility, colour, group, name and unit. setVisible edits the row
// in the service, so the table's observers run as for any other edit.
class SignalTableModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum class Table { fast, slow };
    enum Role { KeyRole = Qt::UserRole + 1, VisibleRole, ColorRole, GroupRole, NameRole, UnitRole };

    SignalTableModel(BluetoothService &service, Table table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setVisible(int row, bool visible);
    Q_INVOKABLE bool isVisible(const QString &key) const;
    Q_INVOKABLE void setVisibleByKey(const QString &key, bool visible);

signals:
    void countChanged();

private:
    const SignalTable &table() const;
    void tableWritten();

    BluetoothService &m_service;
    Table m_table;
};

} // namespace qv
