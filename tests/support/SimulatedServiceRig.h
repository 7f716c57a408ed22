#pragma once

#include "AppState.h"
#include "BluetoothService.h"
#include "KeepAwake.h"
#include "Notifier.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"
#include "SystemSounds.h"

#include <QTemporaryDir>

#include <memory>

namespace qv::test {

// A device service talking to simulated recorders, central and service on one manual clock.
// Add recorders and script the central first, then start() the service.
struct SimulatedServiceRig
{
    ManualScheduler scheduler;
    ble::sim::SimulatedCentral central{scheduler};
    QTemporaryDir dir;
    Preferences preferences{dir.path() + QStringLiteral("/prefs.ini")};
    KeepAwake keepAwake;
    RecordingSystemSounds sounds;
    Notifier notifier;
    AppState appState;
    std::unique_ptr<BluetoothService> service;

    // Creates the service; `setUp` runs before the central's first reports are delivered (to
    // load a remembered recorder, as the app does when its first view appears).
    template<typename SetUp>
    BluetoothService &start(SetUp &&setUp)
    {
        service = std::make_unique<BluetoothService>(scheduler, central, preferences, keepAwake, sounds, notifier,
                                                     appState, SerialQueue::Mode::Manual);
        setUp(*service);
        scheduler.runPending();
        return *service;
    }
    BluetoothService &start()
    {
        return start([](BluetoothService &) {});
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
