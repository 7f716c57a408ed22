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

// A device service on the manual clock with a fake central and preferences in a scratch folder.
struct ServiceRig
{
    ManualScheduler scheduler;
    FakeCentral central;
    QTemporaryDir dir;
    Preferences preferences{dir.path() + QStringLiteral("/prefs.ini")};
    KeepAwake keepAwake;
    RecordingSystemSounds sounds;
    Notifier notifier{scheduler};
    AppState appState;
    std::unique_ptr<BluetoothService> service;

    explicit ServiceRig(SerialQueue::Mode queueMode = SerialQueue::Mode::Manual)
    {
        service = std::make_unique<BluetoothService>(scheduler, central, preferences, keepAwake, sounds, notifier,
                                                     appState, queueMode);
    }
};

} // namespace qv::test
