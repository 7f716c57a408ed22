#pragma once

#include "ServiceRig.h"
#include "SimulatedCentral.h"

namespace qv::test {

// A device service talking to simulated recorders, central and service on one manual clock.
// Add recorders and script the central first, then start() the service.
struct SimulatedServiceRig : ServiceParts
{
    ble::sim::SimulatedCentral central{scheduler};

    ~SimulatedServiceRig() { service.reset(); }

    // Creates the service; `setUp` runs before the central's first reports are delivered (to
    // load a remembered recorder, as the app does when its first view appears).
    template<typename SetUp>
    BluetoothService &start(SetUp &&setUp, SerialQueue::Mode queueMode = SerialQueue::Mode::Manual)
    {
        createService(central, queueMode);
        setUp(*service);
        scheduler.runPending();
        return *service;
    }
    BluetoothService &start(SerialQueue::Mode queueMode = SerialQueue::Mode::Manual)
    {
        return start([](BluetoothService &) {}, queueMode);
    }

    static ble::sim::RecorderConfig recorder(const QString &identifier, const QString &name,
                                             ble::sim::RecorderModel model = ble::sim::RecorderModel::Kalo)
    {
        ble::sim::RecorderConfig config;
        config.identifier = identifier;
        config.name = config.localName = name;
        config.model = model;
        return config;
    }
};

} // namespace qv::test
