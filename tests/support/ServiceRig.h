#pragma once

#include "AppState.h"
#include "BluetoothService.h"
#include "FakeCentral.h"
#include "KeepAwake.h"
#include "Notifier.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "SystemSounds.h"

#include <QTemporaryDir>

#include <memory>

namespace qv::test {

// Everything a device service is built on except its central: the manual clock, preferences in a
// scratch folder, keep-awake, recorded sounds, notifier and app state. The rigs below add a
// central; a rig resets `service` in its destructor, so the service goes before the central.
struct ServiceParts
{
    ManualScheduler scheduler;
    QTemporaryDir dir;
    Preferences preferences{dir.path() + QStringLiteral("/prefs.ini")};
    KeepAwake keepAwake;
    RecordingSystemSounds sounds;
    Notifier notifier{scheduler};
    AppState appState;
    std::unique_ptr<BluetoothService> service;

    BluetoothService &createService(ble::BleCentral &central, SerialQueue::Mode queueMode)
    {
        service = std::make_unique<BluetoothService>(scheduler, central, preferences, keepAwake, sounds, notifier,
                                                     appState, queueMode);
        return *service;
    }
};

// A device service on the manual clock with a fake central.
struct ServiceRig : ServiceParts
{
    FakeCentral central;

    explicit ServiceRig(SerialQueue::Mode queueMode = SerialQueue::Mode::Manual) { createService(central, queueMode); }
    ~ServiceRig() { service.reset(); }
};

} // namespace qv::test
