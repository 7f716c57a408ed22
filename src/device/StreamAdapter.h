#pragma once

#include "BleUuid.h"
#include "DeviceTypes.h"

#include <QByteArray>

namespace qv {

class BluetoothService;

// The stream characteristics by UUID: what the notification handler counts and routes and what
// the adapters accept.
// One streaming protocol: switches its notifications on and off and decodes one notification
// into the service's signal store. Adapters keep no state; everything lives in the service, which
// is why their bodies live with it (BluetoothServiceIngest.cpp).
class StreamAdapter
{
public:
    virtual ~StreamAdapter() = default;
    virtual DeviceTransport transport() const = 0;
    virtual void start(BluetoothService &service) = 0;
    virtual void stop(BluetoothService &service) = 0;
    virtual void ingest(const ble::BleUuid &uuid, const QByteArray &data, BluetoothService &service) = 0;
};

// The legacy block stream on the data characteristic.
class LegacyQorAdapter final : public StreamAdapter
{
public:
    DeviceTransport transport() const override { return DeviceTransport::legacyQor; }
    void start(BluetoothService &service) override;
    void stop(BluetoothService &service) override;
    void ingest(const ble::BleUuid &uuid, const QByteArray &data, BluetoothService &service) override;
};

// QOR7 RAW and METRICS frames.
class Qor7StreamAdapter final : public StreamAdapter
{
public:
    DeviceTransport transport() const override { return DeviceTransport::qor7Stream; }
    void start(BluetoothService &service) override;
    void stop(BluetoothService &service) override;
    void ingest(const ble::BleUuid &uuid, const QByteArray &data, BluetoothService &service) override;
};

} // namespace qv
