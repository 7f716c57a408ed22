#pragma once

#include "BleUuid.h"
#include "FakeCentral.h"
#include "ServiceRig.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

namespace qv::test {

// The whole notification path driven by a byte string: the input format of the fuzz target
// fuzz_notifications, so that a test replays exactly what the fuzzer runs.
//
// One device service lives for the whole process and meets one recorder after another, as the app
// does when the user picks another one: each recorder connects through the app's own connection
// path, which forgets what the previous recorder left behind (session, store, beat lists), and
// then streams the input.
//
// Input: one set-up byte, then entries of
//   [characteristic] [repeats] [length] [length bytes]
// The set-up byte's bits 0-3 pick the transport (modulo 3: legacy, QOR7, unknown), bit 4 an EDA
// Vorn rather than a Kalo, bit 5 full-speed mode, bit 6 a running recording.
// The characteristic byte picks one of `characteristics()` (one past them lets the clock run);
// the same notification arrives 2^(repeats % 8) times, so that a short input can fill the store
// up to its count caps (a stuck clock repeats itself, too).
class NotificationFeed
{
public:
    // Builds the service on `parts` with inline queues and connects the first recorder.
    NotificationFeed(ServiceParts &parts, FakeCentral &central);
    NotificationFeed(const NotificationFeed &) = delete;
    NotificationFeed &operator=(const NotificationFeed &) = delete;

    BluetoothService &service() const { return *m_parts.service; }

    // Every characteristic whose notifications the service handles, in the order the input's
    // characteristic byte names them.
    static const std::vector<ble::BleUuid> &characteristics();

    // Streams one input from the connected recorder.
    void feed(QByteArrayView input);
    // Another recorder connects: what the last one left goes, through the app's connection path,
    // and the process-wide signal chains start again as in a new process.
    void connectNextRecorder();

private:
    ServiceParts &m_parts;
    FakeCentral &m_central;
    std::array<ble::PeripheralPtr, 2> m_recorders;
    std::size_t m_current = 1;
};

// The signal chains the app keeps for the whole process (the record filters, the first ECG
// lead's chain and the R-peak detector) as a new process starts them. The app never resets them:
// a recording continues from what the previous one left; a replayed input must not depend on
// the inputs before it.
void resetSignalChains();

} // namespace qv::test
