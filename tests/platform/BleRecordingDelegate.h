/*
 * Records each central and peripheral callback as a flat BleEvent, in arrival order, so a test can
 * drive the clock and then inspect what the central reported. Each override fills only the fields
 * its callback carries and hands the event to add. add appends the event and then runs the
 * optional onEvent hook. ofKind, count and valuesOf filter the recorded list without changing it,
 * so a test that clears events starts these queries afresh. findCharacteristic looks a handle up
 * among a peripheral's discovered services.
 */
#pragma once

// A delegate that writes down every report of a BLE central, for the BLE tests.

#include "BleCentral.h"

#include <QList>

#include <functional>

namespace qv::ble::test {

// One record shape for every callback; fields a kind does not use keep their defaults (kind State,
// state Unknown, null pointers, rssi 0, no error), so a reader must check kind before trusting any
// other field.
struct BleEvent
{
    enum Kind { State, Restore, Discover, Connect, FailToConnect, Disconnect, Services, Characteristics, Value, Rssi };
    Kind kind = State;
    ManagerState state = ManagerState::Unknown;
    PeripheralPtr peripheral;
    ServicePtr service;
    CharacteristicPtr characteristic;
    QByteArray value;
    std::optional<BleError> error;
    int rssi = 0;
    Advertisement advertisement;
    QList<PeripheralPtr> restored;
    QList<BleUuid> scanServices;
};

class BleRecordingDelegate : public BleCentralDelegate
{
public:
    // Public so a test can clear it to count only what happens next; add is the only place that
    // appends.
    QList<BleEvent> events;
    // Optional reactions, run after the event was written down.
    std::function<void(const BleEvent &)> onEvent;

    // Returns copies in recording order; an empty list when nothing of that kind was recorded.
    QList<BleEvent> ofKind(BleEvent::Kind kind) const
    {
        QList<BleEvent> out;
        for (const auto &e : events)
            if (e.kind == kind)
                out.append(e);
        return out;
    }
    // Builds the whole filtered list only to take its size.
    int count(BleEvent::Kind kind) const { return int(ofKind(kind).size()); }
    // Matches on the characteristic's UUID rather than its handle, so values reported on an old
    // and a new handle with the same UUID both count; Value events without a characteristic are
    // skipped.
    QList<BleEvent> valuesOf(const BleUuid &characteristic) const
    {
        QList<BleEvent> out;
        for (const auto &e : events)
            if (e.kind == BleEvent::Value && e.characteristic && e.characteristic->uuid == characteristic)
                out.append(e);
        return out;
    }

    void centralDidUpdateState(ManagerState state) override
    {
        BleEvent e;
        e.kind = BleEvent::State;
        e.state = state;
        add(e);
    }
    void centralWillRestoreState(const QList<PeripheralPtr> &peripherals, const QList<BleUuid> &scanServices) override
    {
        BleEvent e;
        e.kind = BleEvent::Restore;
        e.restored = peripherals;
        e.scanServices = scanServices;
        add(e);
    }
    void centralDidDiscover(const PeripheralPtr &peripheral, const Advertisement &advertisement, int rssi) override
    {
        BleEvent e;
        e.kind = BleEvent::Discover;
        e.peripheral = peripheral;
        e.advertisement = advertisement;
        e.rssi = rssi;
        add(e);
    }
    void centralDidConnect(const PeripheralPtr &peripheral) override
    {
        BleEvent e;
        e.kind = BleEvent::Connect;
        e.peripheral = peripheral;
        add(e);
    }
    void centralDidFailToConnect(const PeripheralPtr &peripheral, const std::optional<BleError> &error) override
    {
        BleEvent e;
        e.kind = BleEvent::FailToConnect;
        e.peripheral = peripheral;
        e.error = error;
        add(e);
    }
    void centralDidDisconnect(const PeripheralPtr &peripheral, const std::optional<BleError> &error) override
    {
        BleEvent e;
        e.kind = BleEvent::Disconnect;
        e.peripheral = peripheral;
        e.error = error;
        add(e);
    }
    void peripheralDidDiscoverServices(const PeripheralPtr &peripheral, const std::optional<BleError> &error) override
    {
        BleEvent e;
        e.kind = BleEvent::Services;
        e.peripheral = peripheral;
        e.error = error;
        add(e);
    }
    void peripheralDidDiscoverCharacteristics(const PeripheralPtr &peripheral, const ServicePtr &service,
                                              const std::optional<BleError> &error) override
    {
        BleEvent e;
        e.kind = BleEvent::Characteristics;
        e.peripheral = peripheral;
        e.service = service;
        e.error = error;
        add(e);
    }
    void peripheralDidUpdateValue(const PeripheralPtr &peripheral, const CharacteristicPtr &characteristic,
                                  const QByteArray &value, const std::optional<BleError> &error) override
    {
        BleEvent e;
        e.kind = BleEvent::Value;
        e.peripheral = peripheral;
        e.characteristic = characteristic;
        e.value = value;
        e.error = error;
        add(e);
    }
    void peripheralDidReadRssi(const PeripheralPtr &peripheral, int rssi, const std::optional<BleError> &error) override
    {
        BleEvent e;
        e.kind = BleEvent::Rssi;
        e.peripheral = peripheral;
        e.rssi = rssi;
        e.error = error;
        add(e);
    }

private:
    // Appending before the hook means a reaction already finds its own event in events, and
    // anything a reaction records synchronously lands after it; an empty onEvent is skipped.
    void add(const BleEvent &e)
    {
        events.append(e);
        if (onEvent)
            onEvent(e);
    }
};

// Finds a discovered characteristic of a peripheral by service and characteristic UUID.
inline CharacteristicPtr findCharacteristic(const PeripheralPtr &p, const BleUuid &service, const BleUuid &characteristic)
{
    // Searches only services and characteristics already discovered on p, returns the first match
    // in discovery order, and gives nullptr when the service or characteristic is absent; p itself
    // must not be null.
    for (const auto &s : p->services)
        if (s->uuid == service)
            for (const auto &c : s->characteristics)
                if (c->uuid == characteristic)
                    return c;
    return nullptr;
}

} // namespace qv::ble::test
