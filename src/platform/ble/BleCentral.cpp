/*
 * Maps manager and peripheral states to the lower-camel names used in log lines.
 */
#include "BleCentral.h"

namespace qv::ble {

QString toString(ManagerState state)
{
    switch (state) {
    case ManagerState::Unknown: return QStringLiteral("unknown");
    case ManagerState::Resetting: return QStringLiteral("resetting");
    case ManagerState::Unsupported: return QStringLiteral("unsupported");
    case ManagerState::Unauthorized: return QStringLiteral("unauthorized");
    case ManagerState::PoweredOff: return QStringLiteral("poweredOff");
    case ManagerState::PoweredOn: return QStringLiteral("poweredOn");
    }
    // Reached only for a value outside the enumerators, for example one cast from an integer. It
    // gives the same text as the Unknown state.
    return QStringLiteral("unknown");
}

QString toString(PeripheralState state)
{
    switch (state) {
    case PeripheralState::Disconnected: return QStringLiteral("disconnected");
    case PeripheralState::Connecting: return QStringLiteral("connecting");
    case PeripheralState::Connected: return QStringLiteral("connected");
    case PeripheralState::Disconnecting: return QStringLiteral("disconnecting");
    }
    // As above: a value outside the enumerators prints as "disconnected".
    return QStringLiteral("disconnected");
}

} // namespace qv::ble
