#pragma once

#include "BluetoothService.h"

#include <QList>
#include <QObject>

#include <initializer_list>

namespace qv {

// The change signals a panel model follows on its device service. Handing the model another
// service drops every connection to the old one first, so a stale service never reaches it.
class ServiceSubscription
{
public:
    using Signal = void (BluetoothService::*)();

    ServiceSubscription() = default;
    ServiceSubscription(const ServiceSubscription &) = delete;
    ServiceSubscription &operator=(const ServiceSubscription &) = delete;
    ~ServiceSubscription() { clear(); }

    void clear()
    {
        for (const auto &connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
    }

    // Calls `slot` on `receiver` whenever `service` emits any of `changes`.
    template<typename Receiver, typename Slot>
    void onAny(BluetoothService *service, std::initializer_list<Signal> changes, Receiver *receiver, Slot slot)
    {
        for (Signal change : changes)
            m_connections << QObject::connect(service, change, receiver, slot);
    }

private:
    QList<QMetaObject::Connection> m_connections;
};

} // namespace qv
