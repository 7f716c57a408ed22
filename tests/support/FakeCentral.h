#pragma once

#include "BleCentral.h"

#include <QStringList>

namespace qv::test {

// A central that talks to no radio: it records every call, and tests set the adapter state and
// call the delegate themselves.
class FakeCentral final : public ble::BleCentral
{
    Q_OBJECT
public:
    // One `writeValue` call, with the objects it named and the raw bytes.
    struct Write
    {
        ble::PeripheralPtr peripheral;
        ble::CharacteristicPtr characteristic;
        QByteArray value;
    };

    using BleCentral::BleCentral;

    QString backendName() const override { return QStringLiteral("fake"); }
    ble::ManagerState state() const override { return m_state; }
    // Changes the state and tells the delegate, as an adapter would.
    void setState(ble::ManagerState state)
    {
        // The state is stored before the delegate is told, so a delegate that reads `state()`
        // inside the callback sees the new value.
        m_state = state;
        if (delegate())
            delegate()->centralDidUpdateState(state);
    }

    // The service filter and the option are ignored; only the call line and the scanning flag
    // change.
    void scanForPeripherals(const std::optional<QList<ble::BleUuid>> &, bool) override { record("scan"); m_scanning = true; }
    void stopScan() override { record("stopScan"); m_scanning = false; }
    bool isScanning() const override { return m_scanning; }
    void connect(const ble::PeripheralPtr &p) override { record("connect " + p->identifier()); }
    void cancelPeripheralConnection(const ble::PeripheralPtr &p) override { record("cancel " + p->identifier()); }
    // The same length for every peripheral.
    int maximumWriteValueLength(const ble::PeripheralPtr &) const override { return 182; }
    void discoverServices(const ble::PeripheralPtr &p, const std::optional<QList<ble::BleUuid>> &) override
    {
        record("discoverServices " + p->identifier());
    }
    void discoverCharacteristics(const ble::PeripheralPtr &p, const ble::ServicePtr &s,
                                 const std::optional<QList<ble::BleUuid>> &) override
    {
        record("discoverCharacteristics " + p->identifier() + " " + s->uuid.toString());
    }
    void readValue(const ble::PeripheralPtr &p, const ble::CharacteristicPtr &c) override
    {
        record("read " + p->identifier() + " " + c->uuid.toString());
    }
    void writeValue(const ble::PeripheralPtr &p, const ble::CharacteristicPtr &c, const QByteArray &value) override
    {
        // The call line shows the value decoded as UTF-8, while `writes` keeps the exact bytes.
        record("write " + p->identifier() + " " + c->uuid.toString() + " " + QString::fromUtf8(value));
        writes.append({p, c, value});
    }
    void setNotifyValue(const ble::PeripheralPtr &p, bool enabled, const ble::CharacteristicPtr &c) override
    {
        // Recorded as "notify <identifier> <uuid> on" or "... off".
        record(QStringLiteral("notify %1 %2 %3").arg(p->identifier(), c->uuid.toString(), enabled ? "on" : "off"));
    }
    void readRssi(const ble::PeripheralPtr &p) override { record("readRssi " + p->identifier()); }

    QStringList calls;
    QList<Write> writes;
    // Only the records are emptied; the state and the scanning flag stay as they were.
    void clear()
    {
        calls.clear();
        writes.clear();
    }

private:
    void record(const QString &call) { calls << call; }
    // Unknown until a test calls setState.
    ble::ManagerState m_state = ble::ManagerState::Unknown;
    bool m_scanning = false;
};

// A peripheral and characteristics for references in tests.
inline ble::PeripheralPtr makePeripheral(const QString &identifier, const QString &name = {})
{
    // The name stays empty unless one is given.
    auto p = std::make_shared<ble::BlePeripheral>(identifier);
    p->name = name;
    return p;
}

// The peripheral defaults to a null pointer, for tests that need only the uuid.
inline ble::CharacteristicPtr makeCharacteristic(const char *uuid, const ble::PeripheralPtr &peripheral = {})
{
    auto c = std::make_shared<ble::BleCharacteristic>();
    c->uuid = ble::BleUuid::of(uuid);
    c->peripheral = peripheral;
    return c;
}

} // namespace qv::test
