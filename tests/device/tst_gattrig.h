#pragma once

// A device service wired to simulated recorders on one manual clock, for the GATT profile,
// identity and command tests.

#include "GattUuids.h"
#include "SimulatedServiceRig.h"

#include <QList>
#include <QLoggingCategory>
#include <QStringList>

#include <memory>
#include <mutex>

namespace qv::test {

// Hands the peripheral callbacks to the service and keeps the central-side ones (state,
// discovery of devices, connect and disconnect reports) away from it, so that these tests
// connect by hand and do not depend on the scan and connect logic.
class PeripheralCallbacksOnly final : public ble::BleCentralDelegate
{
public:
    BluetoothService *service = nullptr;
    bool routeHwSclReplies = true;

    void centralDidUpdateState(ble::ManagerState) override {}
    void centralWillRestoreState(const QList<ble::PeripheralPtr> &, const QList<ble::BleUuid> &) override {}
    void centralDidDiscover(const ble::PeripheralPtr &, const ble::Advertisement &, int) override {}
    void centralDidConnect(const ble::PeripheralPtr &) override {}
    void centralDidFailToConnect(const ble::PeripheralPtr &, const std::optional<ble::BleError> &) override {}
    void centralDidDisconnect(const ble::PeripheralPtr &, const std::optional<ble::BleError> &) override {}
    void peripheralDidDiscoverServices(const ble::PeripheralPtr &p, const std::optional<ble::BleError> &e) override
    {
        if (service)
            service->peripheralDidDiscoverServices(p, e);
    }
    void peripheralDidDiscoverCharacteristics(const ble::PeripheralPtr &p, const ble::ServicePtr &s,
                                              const std::optional<ble::BleError> &e) override
    {
        if (service)
            service->peripheralDidDiscoverCharacteristics(p, s, e);
    }
    void peripheralDidUpdateValue(const ble::PeripheralPtr &p, const ble::CharacteristicPtr &c, const QByteArray &v,
                                  const std::optional<ble::BleError> &e) override
    {
        if (!service)
            return;
        service->peripheralDidUpdateValue(p, c, v, e);
        // Hands a skin-conductance answer to the service as its value handler does, unless that
        // handler has dealt with it already.
        if (routeHwSclReplies && !e && c && c->uuid == commandCharUUID() && !service->sclRecieved()
            && service->isCurrentPeripheral(p)) {
            QString text = QString::fromUtf8(v);
            while (text.startsWith(QChar(0)))
                text.remove(0, 1);
            while (text.endsWith(QChar(0)))
                text.chop(1);
            if (text.startsWith(QLatin1String("HW_SCL")))
                service->handleHwSclReply(text);
        }
    }
    void peripheralDidReadRssi(const ble::PeripheralPtr &p, int rssi, const std::optional<ble::BleError> &e) override
    {
        if (service)
            service->peripheralDidReadRssi(p, rssi, e);
    }
};

// Collects the lines of the three BLE log categories while it lives.
class BleLogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    BleLogCapture()
    {
        std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&BleLogCapture::handler);
    }
    ~BleLogCapture()
    {
        std::lock_guard lock(mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    QList<Line> lines;

    QStringList texts(QtMsgType type, const QString &category) const
    {
        QStringList out;
        for (const Line &l : lines)
            if (l.type == type && l.category == category)
                out << l.text;
        return out;
    }
    void clear() { lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QString category = QString::fromUtf8(context.category ? context.category : "");
        if (category.startsWith(QLatin1String("ble."))) {
            if (BleLogCapture *self = current())
                self->lines.append({type, category, message});
        }
    }
    static BleLogCapture *&current()
    {
        static BleLogCapture *instance = nullptr;
        return instance;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    QtMessageHandler m_previous = nullptr;
};

// The simulated recorders of these tests.
namespace recorders {
inline const QString kalo = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
inline const QString kaloNoScl = QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");
inline const QString vorn = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");
inline const QString hybrid = QStringLiteral("0F6B21C4-8D3E-4B5A-9C70-2E1D4F6A8B93");
inline const QString other = QStringLiteral("E5A37C20-1D8B-4B96-A4E2-7F0C3B9D55AA");
} // namespace recorders

struct SimServiceRig : SimulatedServiceRig
{
    PeripheralCallbacksOnly callbacks;

    SimServiceRig()
    {
        for (const auto &config : ble::sim::defaultRecorderSet())
            central.addRecorder(config);
        central.addRecorder(SimulatedServiceRig::recorder(recorders::hybrid, QStringLiteral("V5-0093"), ble::sim::RecorderModel::Hybrid));

        createService(central, SerialQueue::Mode::Manual);
        callbacks.service = service.get();
        central.setDelegate(&callbacks);
        scheduler.runPending();
    }
    ~SimServiceRig()
    {
        central.setDelegate(nullptr);
        callbacks.service = nullptr;
        service.reset();
    }

    ble::sim::SimulatedRecorder &recorder(const QString &identifier) { return *central.recorder(identifier); }

    // What the connected step does once the link is up: the session is reset and the seven
    // services are asked for, in this order.
    static QList<ble::BleUuid> connectServices()
    {
        return {legacyReadServiceUUID(), legacyWriteServiceUUID(), qor7ServiceUUID(), batteryServiceUUID(),
                deviceInfoServiceUUID(), currentTimeServiceUUID(), txPowerServiceUUID()};
    }

    // Connects by hand and starts service discovery; `settle` seconds of discovery follow.
    // `services` none asks for every service (as a platform that reports more than asked).
    ble::PeripheralPtr connect(const QString &identifier, double settle = 1.0,
                               std::optional<QList<ble::BleUuid>> services = connectServices())
    {
        ble::PeripheralPtr p = central.peripheral(identifier);
        service->setSelectedDeviceIdentifier(identifier);
        service->setSelectedDeviceName(p->name);
        central.connect(p);
        scheduler.advance(0.5);
        service->connectedToPeripheral = p;
        service->resetSessionState();
        central.discoverServices(p, services);
        scheduler.advance(settle);
        return p;
    }

    // Every characteristic the central was asked to read, notify or write, as UUID texts.
    QStringList callsOn(const QString &call) const
    {
        QStringList out;
        for (const auto &e : central.callLog())
            if (e.call == call)
                out << e.characteristic.toString();
        return out;
    }
};

} // namespace qv::test
