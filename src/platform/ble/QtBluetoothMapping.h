#pragma once

// Pure translations between QtBluetooth's types and our BLE interface. Kept apart from the
// backend so that they are tested on machines without a Bluetooth adapter.

#include "BleCentral.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>

#include <optional>

namespace qv::ble {

BleUuid fromQtUuid(const QBluetoothUuid &uuid);
QBluetoothUuid toQtUuid(const BleUuid &uuid);

// Adapter state from the local device's host mode; an invalid local device (no adapter, no
// daemon) is unsupported.
ManagerState managerStateFor(bool localDeviceValid, QBluetoothLocalDevice::HostMode mode);
// What a scan error says about the adapter; nullopt when it says nothing lasting (an I/O
// hiccup), in which case the scan is simply tried again.
std::optional<ManagerState> managerStateForScanError(QBluetoothDeviceDiscoveryAgent::Error error);

// A controller error as the interface reports it: while connecting every error is a failed
// connect; once connected, it is the reason of the disconnect. NoError gives nullopt.
std::optional<BleError> bleErrorForController(QLowEnergyController::Error error, bool wasConnected,
                                              const QString &text = {});
// A service (GATT operation) error; NoError gives nullopt.
std::optional<BleError> bleErrorForService(QLowEnergyService::ServiceError error, const QString &text = {});

PeripheralState peripheralStateFor(QLowEnergyController::ControllerState state);

unsigned characteristicPropertiesFromQt(QLowEnergyCharacteristic::PropertyTypes types);

// The client characteristic configuration value that switches updates on or off: notify
// (01 00) when offered, else indicate (02 00); off is 00 00. nullopt when switching on a
// characteristic that offers neither.
std::optional<QByteArray> clientConfigurationValue(bool enabled, unsigned properties);

// Longest value one write may carry: the ATT MTU less its 3-byte header, 20 before an MTU is
// negotiated (the 23-byte default), never more than an attribute value may hold (512).
int maximumWriteLengthForMtu(int mtu);

// The service filter of a scan: nullopt or an empty list lets every device through; otherwise
// the device must advertise one of the services.
bool passesServiceFilter(const std::optional<QList<BleUuid>> &filter, const QList<BleUuid> &advertised);

// The stable identifier of a device: its address where the platform gives one, else the
// platform's own device UUID (macOS and iOS hide addresses).
QString peripheralIdentifierFor(const QBluetoothDeviceInfo &info);
bool isLowEnergyDevice(const QBluetoothDeviceInfo &info);
QList<BleUuid> advertisedServices(const QBluetoothDeviceInfo &info);

} // namespace qv::ble
