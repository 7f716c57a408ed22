// A whole recorder session through the BLE central interface alone, without the device service:
// scan, connect, discover, subscribe, "!r;", the running value, 10 s of stream, "!s;". The
// simulated recorders run on the manual clock, so the session takes milliseconds.

#include "BleRecordingDelegate.h"
#include "SimulatedCentral.h"

#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

using namespace qv;
using namespace qv::ble;
using namespace qv::ble::test;

namespace {

// The service and characteristic UUIDs the app asks for; command is written, while running and
// data are subscribed.
const BleUuid kReadService = BleUuid::of("59462F12-9543-9999-12C8-58B459A2712D");
const BleUuid kWriteService = BleUuid::of("60462F12-9543-9999-12C8-58B459A2712D");
const BleUuid kQor7Service = BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F");
const BleUuid kCommand = BleUuid::of("5C3A659E-897E-45E1-B016-007107C96DF7");
const BleUuid kRunning = BleUuid::of("5D3A659E-897E-45E1-B016-007107C96DF7");
const BleUuid kData = BleUuid::of("5F3A659E-897E-45E1-B016-007107C96DF7");

// Counts whole "A" blocks (header: letter, 12-bit total length) across notifications.
struct BlockCounter
{
    // Tail bytes of a block that was split across notifications, kept until the rest arrives.
    QByteArray carry;
    int aBlocks = 0;
    int otherBlocks = 0;
    quint32 lastTime = 0;
    bool timesRise = true;
    // Walks the buffer by 4-byte little-endian headers whose bits 8 to 19 hold the block's total
    // length; a header is only consumed once the whole block is present. Example: bytes 41 20 00
    // xx give header low bits 0x2041, length 0x020 = 32, so it counts as an 'A' block of 32 bytes
    // and at advances by 32.
    void feed(const QByteArray &bytes)
    {
        carry += bytes;
        qsizetype at = 0;
        while (carry.size() - at >= 4) {
            const quint32 header = qFromLittleEndian<quint32>(carry.constData() + at);
            const int length = int((header >> 8) & 0xFFF);
            // A length under 5 cannot be a block, so the 4 bytes are skipped to resynchronise
            // instead of stalling on them.
            if (length < 5) {
                at += 4;
                continue;
            }
            // Incomplete block: stop and wait for the next notification rather than count half a
            // block.
            if (at + length > carry.size())
                break;
            if ((header & 0xFFFFF) == 0x2041) {
                const quint32 t = qFromLittleEndian<quint32>(carry.constData() + at + 4);
                // Each 'A' block's time, read from the 4 bytes after its header, must be exactly
                // 10 above the previous one; the first block only sets the baseline.
                if (aBlocks > 0 && t != lastTime + 10)
                    timesRise = false;
                lastTime = t;
                ++aBlocks;
            } else {
                ++otherBlocks;
            }
            at += length;
        }
        // Keeps only the unconsumed tail; the test later expects it empty, meaning the stream
        // stopped on a block boundary.
        carry = carry.mid(at);
    }
};

// A minimal app: finds the Kalo, connects, discovers everything and subscribes.
class SessionApp : public BleRecordingDelegate
{
public:
    // The hook is installed in the constructor so the very first state report already drives
    // react.
    explicit SessionApp(BleCentral &central) : m_central(central)
    {
        onEvent = [this](const BleEvent &e) { react(e); };
    }

    PeripheralPtr peripheral;
    CharacteristicPtr command, running, data;
    // Stays -1 until services are reported, then holds the number of characteristic reports still
    // owed; it reaches 0 once every service has answered.
    int pendingCharacteristicReports = -1;
    QList<QByteArray> runningValues;
    BlockCounter stream;
    int streamNotifications = 0;
    int largestNotification = 0;
    QStringList listed;

private:
    void react(const BleEvent &e)
    {
        switch (e.kind) {
        case BleEvent::State:
            if (e.state == ManagerState::PoweredOn)
                m_central.scanForPeripherals(std::nullopt, false);
            break;
        case BleEvent::Discover: {
            // Built once and matched against the lower-cased name, so "V2-0417" fits while an
            // unrelated device does not.
            static const QRegularExpression recorder(QStringLiteral("^v\\d+-\\d{4}$"));
            // Prefers the peripheral's name and falls back to the advertised local name for
            // unnamed devices.
            const QString name = e.peripheral->name.isEmpty() ? e.advertisement.localName : e.peripheral->name;
            if (recorder.match(name.toLower()).hasMatch() && !listed.contains(name))
                listed << name;
            // The !peripheral guard makes only the first match connect; the scan is stopped before
            // connecting so no further discoveries arrive.
            if (name == QLatin1String("V2-0417") && !peripheral) {
                peripheral = e.peripheral;
                m_central.stopScan();
                m_central.connect(peripheral);
            }
            break;
        }
        case BleEvent::Connect:
            // Asks for seven services; the device reports only those it has, so a Kalo answers
            // with six.
            m_central.discoverServices(peripheral, QList<BleUuid>{kReadService, kWriteService, kQor7Service,
                                                                  BleUuid::from16(0x180F), BleUuid::from16(0x180A),
                                                                  BleUuid::from16(0x1805), BleUuid::from16(0x1804)});
            break;
        case BleEvent::Services:
            // Set before the requests go out, because each request's report decrements it.
            pendingCharacteristicReports = int(peripheral->services.size());
            for (const auto &s : peripheral->services)
                m_central.discoverCharacteristics(peripheral, s, std::nullopt);
            break;
        case BleEvent::Characteristics:
            --pendingCharacteristicReports;
            // Subscribes to each of the three characteristics as soon as its service reports,
            // whichever service comes first.
            for (const auto &c : e.service->characteristics) {
                if (c->uuid == kCommand) {
                    command = c;
                    m_central.setNotifyValue(peripheral, true, c);
                } else if (c->uuid == kRunning) {
                    running = c;
                    m_central.setNotifyValue(peripheral, true, c);
                } else if (c->uuid == kData) {
                    data = c;
                    m_central.setNotifyValue(peripheral, true, c);
                }
            }
            break;
        case BleEvent::Value:
            // Compares handles, not UUIDs, so values from other characteristics never mix in.
            if (e.characteristic == running)
                runningValues << e.value;
            if (e.characteristic == data) {
                ++streamNotifications;
                largestNotification = std::max(largestNotification, int(e.value.size()));
                stream.feed(e.value);
            }
            break;
        default:
            break;
        }
    }

    BleCentral &m_central;
};

} // namespace

class TestBleSession : public QObject
{
    Q_OBJECT
private slots:
    void wholeRecorderSession()
    {
        ManualScheduler clock;
        // The factory builds the default recorder set, so the session finds the same devices the
        // app would see.
        const std::unique_ptr<BleCentral> central = createSimulatedCentral(clock);
        SessionApp app(*central);
        central->setRestorationIdentifier(QStringLiteral("org.qorview.qor.central"));
        central->setDelegate(&app);

        // Scan and connect.
        clock.advance(2.0);
        // Within 2 s the power-on report has started the scan, a discovery has started the
        // connect, and the connect has been reported.
        QVERIFY(app.peripheral);
        QCOMPARE(int(app.peripheral->state), int(PeripheralState::Connected));
        // Three of the four default devices match the recorder name pattern; the fourth is the
        // unnamed foreign device.
        QCOMPARE(app.listed.size(), 3);
        QVERIFY(!central->isScanning());
        QCOMPARE(app.count(BleEvent::Connect), 1);

        // Discover and subscribe.
        clock.advance(1.0);
        QCOMPARE(app.pendingCharacteristicReports, 0);
        // Six of the seven services requested exist on this recorder.
        QCOMPARE(app.peripheral->services.size(), 6); // no QOR7 service on a Kalo
        QVERIFY(app.command && app.running && app.data);
        QVERIFY(app.data->isNotifying && app.running->isNotifying);
        const int maxLength = central->maximumWriteValueLength(app.peripheral);
        // This length is what the connected link allows; an unconnected peripheral reports 20, and
        // the stream checks below use it as the ceiling for a notification.
        QCOMPARE(maxLength, 182);

        // Start: the running value changes after the recorder's delay.
        central->writeValue(app.peripheral, app.command, "!r;");
        // The write reports nothing synchronously; the running value only changes once the clock
        // reaches the recorder's delay.
        QVERIFY(app.runningValues.isEmpty());
        clock.advance(2.0);
        QCOMPARE(app.runningValues, QList<QByteArray>{QByteArray(1, '\x01')});

        // Ten seconds of stream.
        const int before = app.streamNotifications;
        const int aBefore = app.stream.aBlocks;
        const auto callbacksBefore = app.events.size();
        clock.advance(10.0);
        const int notifications = app.streamNotifications - before;
        // Loose bounds, since only the number of blocks is fixed and not how the recorder packs
        // them into notifications.
        QVERIFY2(notifications > 150 && notifications < 400, qPrintable(QString::number(notifications)));
        QVERIFY(app.events.size() - callbacksBefore < 500);
        QVERIFY(app.largestNotification <= maxLength);
        // About 1000 'A' blocks in 10 s, allowing 10 for blocks that straddle the edges of the
        // window.
        QVERIFY(std::abs(app.stream.aBlocks - aBefore - 1000) <= 10);
        QVERIFY(app.stream.timesRise);

        // Stop.
        central->writeValue(app.peripheral, app.command, "!s;");
        clock.advance(2.0);
        // The stop brings a second running value, zero after the earlier one.
        QCOMPARE(app.runningValues.size(), 2);
        QCOMPARE(app.runningValues.last(), QByteArray(1, '\0'));
        QVERIFY(app.stream.carry.isEmpty());
        const int after = app.streamNotifications;
        // Five more seconds without a single data notification show the stream has really ended,
        // while the link stays up.
        clock.advance(5.0);
        QCOMPARE(app.streamNotifications, after);
        QCOMPARE(app.count(BleEvent::Disconnect), 0);
    }
};

QTEST_GUILESS_MAIN(TestBleSession)
#include "tst_blesession.moc"
