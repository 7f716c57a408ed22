#pragma once

#include "BluetoothService.h"
#include "MarkerListModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The bottom bar's strip of one-tap markers: the first ten stored markers in store order, each
// with its name cut for the chip, and the tap that sends the marker's full text with its own
// silent flag (whether or not a recording runs: the service decides what goes out).
// (The base is named in full so the QML type information finds it.)
class MarkerStripModel : public qv::MarkerListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)

public:
    enum StripRole {
        ChipNameRole = ColorRole + 1,
        // False when the colour text cannot be read: the chip is grey, its name in the text colour.
        HasColorRole,
    };
    Q_ENUM(StripRole)

    explicit MarkerStripModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);

    // The bar came on screen: the style cache is rebuilt from the stored markers.
    Q_INVOKABLE void appear();
    // A chip was tapped. A marker the service did not send is said at the strip (sendRefused).
    Q_INVOKABLE void send(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void serviceChanged();
    // One short sentence: which marker was not sent and why.
    void sendRefused(const QString &message);

private:
    QPointer<BluetoothService> m_service;
};

} // namespace qv
