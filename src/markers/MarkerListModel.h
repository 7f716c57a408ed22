#pragma once

#include "MarkerStore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The stored marker definitions as a list, in the store's order: the one list the marker pop-up,
// the bottom bar's strip and the raw data screen read. A role per field, plus `color`, the
// colour to draw with (grey when the colour text cannot be read).
class MarkerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::MarkerStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        IdRole,
        MarkerRole,
        EmojiRole,
        ColorHexRole,
        IsPhaseRole,
        IsSilentRole,
        ColorRole,
    };
    Q_ENUM(Role)

    explicit MarkerListModel(QObject *parent = nullptr);
    explicit MarkerListModel(MarkerStore *store, QObject *parent = nullptr);

    MarkerStore *store() const { return m_store; }
    void setStore(MarkerStore *store);
    int count() const { return rowCount(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void storeChanged();
    void countChanged();

private:
    void storeDidChange();

    QPointer<MarkerStore> m_store;
    QMetaObject::Connection m_connection;
    int m_count = 0;
};

} // namespace qv
