// The byte writers every device write goes through. Each checks, in this order, the capability
// it needs, the peripheral and the characteristic, and writes with response without waiting.
#include "BluetoothService.h"

#include "Logging.h"

namespace qv {

namespace {

// The checks run in a fixed order and the first failure decides the result, so a write that lacks
// both the capability and a peripheral reports unsupportedCapability. A null central is reported
// as a missing peripheral. Nothing is written unless all three checks pass.
CommandRouteResult writeChecked(ble::BleCentral *central, bool capable, const QByteArray &bytes,
                                const ble::PeripheralPtr &peripheral, const ble::CharacteristicPtr &characteristic)
{
    if (!capable) {
        qCCritical(lcBleCommand) << "Command rejected: unsupported capability";
        return CommandRouteResult::unsupportedCapability;
    }
    if (!peripheral || !central) {
        qCCritical(lcBleCommand) << "Command rejected: missing peripheral";
        return CommandRouteResult::missingPeripheral;
    }
    if (!characteristic) {
        qCCritical(lcBleCommand) << "Command rejected: missing characteristic";
        return CommandRouteResult::missingCharacteristic;
    }
    // The result of writeValue is not examined, so sent only means the checks passed and the write
    // was issued.
    central->writeValue(peripheral, characteristic, bytes);
    return CommandRouteResult::sent;
}

} // namespace

CommandRouteResult BluetoothService::writeCommandData(const QByteArray &bytes, const ble::PeripheralPtr &peripheral,
                                                      const ble::CharacteristicPtr &characteristic)
{
    // The capability is passed as true, so plain commands skip that check and can fail only for a
    // missing central, peripheral or characteristic.
    return writeChecked(m_centralManager, true, bytes, peripheral, characteristic);
}

CommandRouteResult BluetoothService::writeDataIfLegacyBlockStreamingSupported(const QByteArray &bytes,
                                                                              const ble::PeripheralPtr &peripheral,
                                                                              const ble::CharacteristicPtr &characteristic)
{
    // The capability flag is read from m_deviceCapabilities at call time, so a change to the flags
    // applies from the next write on.
    return writeChecked(m_centralManager, m_deviceCapabilities.supportsLegacyBlockStreaming, bytes, peripheral,
                        characteristic);
}

CommandRouteResult BluetoothService::writeDataIfRespPhaseWriteSupported(const QByteArray &bytes,
                                                                        const ble::PeripheralPtr &peripheral,
                                                                        const ble::CharacteristicPtr &characteristic)
{
    // This uses the same checks as the other writers, gated on supportsRespPhaseWrite.
    return writeChecked(m_centralManager, m_deviceCapabilities.supportsRespPhaseWrite, bytes, peripheral,
                        characteristic);
}

CommandRouteResult BluetoothService::writeDataIfRunningStatesSupported(const QByteArray &bytes,
                                                                       const ble::PeripheralPtr &peripheral,
                                                                       const ble::CharacteristicPtr &characteristic)
{
    // This uses the same checks as the other writers, gated on supportsRunningStates.
    return writeChecked(m_centralManager, m_deviceCapabilities.supportsRunningStates, bytes, peripheral,
                        characteristic);
}

} // namespace qv
