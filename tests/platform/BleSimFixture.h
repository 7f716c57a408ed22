#pragma once

// A manual clock, a simulated central and a recording delegate, for the BLE tests.

#include "BleRecordingDelegate.h"
#include "SimulatedCentral.h"

#include <QtTest>

// The BLE enums have their own toString(), which QCOMPARE would pick up; compare them as numbers.
#define QCOMPARE_ENUM(actual, expected) QCOMPARE(int(actual), int(expected))

namespace qv::ble::test {

struct BleSimFixture
{
    ManualScheduler clock;
    sim::SimulatedCentral central{clock};
    BleRecordingDelegate delegate;

    BleSimFixture()
    {
        central.setDelegate(&delegate);
        clock.runPending();
    }

    sim::SimulatedRecorder &add(sim::RecorderModel model, const QString &id = QStringLiteral("00000000-0000-4000-8000-000000000001"),
                                const QString &name = QStringLiteral("V1-0001"))
    {
        sim::RecorderConfig c;
        c.identifier = id;
        c.name = c.localName = name;
        c.model = model;
        return central.addRecorder(c);
    }

    // Connects and discovers every service and characteristic; returns the peripheral.
    PeripheralPtr connectAndDiscover(const QString &id)
    {
        const PeripheralPtr p = central.peripheral(id);
        central.connect(p);
        clock.advance(2.0);
        if (p->state != PeripheralState::Connected)
            return p;
        central.discoverServices(p, std::nullopt);
        clock.advance(1.0);
        for (const auto &s : p->services)
            central.discoverCharacteristics(p, s, std::nullopt);
        clock.advance(1.0);
        return p;
    }

    CharacteristicPtr characteristic(const PeripheralPtr &p, const BleUuid &service, const BleUuid &c) const
    {
        return findCharacteristic(p, service, c);
    }

    // Reads a value and returns what the report carried.
    QByteArray read(const PeripheralPtr &p, const CharacteristicPtr &c)
    {
        const auto before = delegate.events.size();
        central.readValue(p, c);
        clock.advance(0.5);
        for (auto i = before; i < delegate.events.size(); ++i) {
            const auto &e = delegate.events[i];
            if (e.kind == BleEvent::Value && e.characteristic == c)
                return e.value;
        }
        return QByteArrayLiteral("<no report>");
    }

    void write(const PeripheralPtr &p, const CharacteristicPtr &c, const QByteArray &value, double settle = 0.2)
    {
        central.writeValue(p, c, value);
        clock.advance(settle);
    }

    void subscribe(const PeripheralPtr &p, const CharacteristicPtr &c, bool on = true)
    {
        central.setNotifyValue(p, on, c);
        clock.advance(0.1);
    }
};

} // namespace qv::ble::test
