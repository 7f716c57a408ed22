// The command channel: framing for each transport, the choice of characteristic, the gated byte
// writers and their refusals, markers (and the marker texts that are refused), and the
// block-selection requests of the processed and raw views.
#include "tst_gattrig.h"

#include "FakeCentral.h"
#include "ServiceRig.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// UUID strings of the command, QOR7 control and block characteristics. Tests parse them with
// BleUuid::fromString and compare whole UUIDs to find which characteristic a write went to.
const char *kCommand = "5C3A659E-897E-45E1-B016-007107C96DF7";
const char *kControl = "346B4A0E-9B21-0A9E-B649-C3646A7B894F";
const char *kBlock = "763A659E-897E-45E1-B016-007107C96DF7";

// A service with a write peripheral and both command characteristics.
struct CommandRig : ServiceRig
{
    // All three characteristics hang off the one peripheral p, so every write in these tests can
    // be checked against p. Default member initializers run before the constructor body, so these
    // objects already exist when the constructor hands them to the service.
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("P"));
    ble::CharacteristicPtr command = makeCharacteristic(kCommand, p);
    ble::CharacteristicPtr control = makeCharacteristic(kControl, p);
    ble::CharacteristicPtr block = makeCharacteristic(kBlock, p);

    // Installs the peripheral and the characteristics in the service's public fields. Tests then
    // reset single fields to make one of them missing, while the rig keeps its own pointers.
    CommandRig()
    {
        BluetoothService &s = *service;
        s.QOR_WritePeripheral = p;
        s.sendCommandChar = command;
        s.qor7ControlChar = control;
        s.sendBlockChar = block;
    }

    BluetoothService &s() { return *service; }

    // Keeps only the payloads of the fake central's writes, in write order, so tests can compare
    // bytes without peripheral or characteristic.
    QList<QByteArray> written() const
    {
        QList<QByteArray> out;
        for (const auto &w : central.writes)
            out << w.value;
        return out;
    }

    // Legacy block streaming with the reports given (none: no report yet).
    void legacyDevice(std::optional<bool> a, std::optional<bool> m, std::optional<bool> g, std::optional<bool> d,
                      bool hasSCL = false, bool hasVSource = true)
    {
        // Sets the transport, then the capabilities, then the four reported block flags. A
        // std::nullopt flag means the device has not reported that block, and it is always
        // requested (see processedViewRequests).
        DeviceCapabilities caps;
        caps.supportsLegacyBlockStreaming = true;
        caps.hasSCL = hasSCL;
        caps.hasVSource = hasVSource;
        s().setDeviceTransport(DeviceTransport::legacyQor);
        s().setDeviceCapabilities(caps);
        s().setIsASent(a);
        s().setIsMSent(m);
        s().setIsGSent(g);
        s().setIsDSent(d);
    }

    // Shows exactly these rows of the fast table, without asking the device.
    void showOnly(const QStringList &keys)
    {
        // Every key of plotSelection is set, the hidden ones included, so a row that was visible
        // before is not left on. The flag is cleared again afterwards, so later setSignalVisible
        // calls ask the device again, as signalTableChangesAskTheDevice relies on.
        s().setDontTriggerobserver(true);
        for (const QString &key : s().plotSelection().keys())
            s().setSignalVisible(true, key, keys.contains(key));
        s().setDontTriggerobserver(false);
    }
};

// Maps an invalid QVariant, the "none" of the data tables, to std::nullopt and anything else to
// its bool. This lets one QVariant column carry a tri-state report flag or an absent silent
// argument.
std::optional<bool> flag(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    return v.toBool();
}

// UTF-8 encodes each expected text so the list compares directly with written().
QList<QByteArray> byteList(const QStringList &texts)
{
    QList<QByteArray> out;
    for (const QString &t : texts)
        out << t.toUtf8();
    return out;
}

} // namespace

// Each private slot is a QtTest case. A slot named X_data supplies rows for X, which then runs
// once per row with its own CommandRig and BleLogCapture, so writes and log lines never carry over
// between rows.
class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    // ---- Framing and routing -------------------------------------------------------------------

    void framing_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("target");

        // The framed text is what the legacy and unknown transports send. The QOR7 rows expect the
        // text unchanged.
        struct Row
        {
            const char *name;
            QString text;
            QString framed; // on every transport but QOR7
        };
        // Single characters, the clock row and text that begins with a digit are sent bare, and an
        // already framed marker is kept as it is. Anything else is wrapped in "!" and ";": "beep
        // twice" becomes "!beep twice;", while "7up" stays "7up". "e" plus a combining accent is
        // two QChars and the emoji is two UTF-16 units, yet both go out bare like "r", whereas
        // "ab" is framed.
        const QList<Row> rows{
            {"r", "r", "r"},
            {"s", "s", "s"},
            {"Q", "Q", "Q"},
            {"clock", "1734567890T", "1734567890T"},
            {"reset", "reset", "!reset;"},
            {"HW_SCL", "HW_SCL", "!HW_SCL;"},
            {"LED_DIM", "LED_DIM", "!LED_DIM;"},
            {"LED_LOW", "LED_LOW", "!LED_LOW;"},
            {"LED_DIM=", "LED_DIM=40", "!LED_DIM=40;"},
            {"LED_LOW=", "LED_LOW=10", "!LED_LOW=10;"},
            {"marker", "!MARKER=Start;", "!MARKER=Start;"},
            {"free text", "beep twice", "!beep twice;"},
            {"two letters", "ab", "!ab;"},
            {"begins with a digit", "7up", "7up"},
            {"one perceived character", QStringLiteral("e\u0301"), QStringLiteral("e\u0301")},
            {"one character outside the BMP", QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
        };
        // Each row becomes three test rows. QOR7 expects the bare text on the control
        // characteristic; the other two transports expect the framed text on the command
        // characteristic.
        for (const Row &r : rows) {
            QTest::addRow("legacy %s", r.name) << "legacyQor" << r.text << r.framed << kCommand;
            QTest::addRow("unknown %s", r.name) << "unknown" << r.text << r.framed << kCommand;
            QTest::addRow("qor7 %s", r.name) << "qor7Stream" << r.text << r.text << kControl;
        }
    }

    void framing()
    {
        QFETCH(QString, transport);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QFETCH(QString, target);
        CommandRig rig;
        // The optional from deviceTransportFromRawValue is dereferenced without a check, so every
        // data row must use a valid raw transport name.
        rig.s().setDeviceTransport(*deviceTransportFromRawValue(transport));
        QCOMPARE(rig.s().sendCommand(text), CommandRouteResult::sent);
        // Exactly one write: the payload is the UTF-8 form of the expected text, sent to
        // peripheral p and the target UUID.
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(rig.central.writes[0].value, sent.toUtf8());
        QCOMPARE(rig.central.writes[0].peripheral, rig.p);
        QCOMPARE(rig.central.writes[0].characteristic->uuid, ble::BleUuid::fromString(target).value());
    }

    void emptyTextWritesNothing_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("legacy") << "legacyQor";
        QTest::newRow("qor7") << "qor7Stream";
        QTest::newRow("unknown") << "unknown";
    }

    // Both a null QString and "" are refused as invalidInput. Unlike the other refusals in this
    // file, no log line is written.
    void emptyTextWritesNothing()
    {
        QFETCH(QString, transport);
        BleLogCapture log;
        CommandRig rig;
        rig.s().setDeviceTransport(*deviceTransportFromRawValue(transport));
        QCOMPARE(rig.s().sendCommand(QString()), CommandRouteResult::invalidInput);
        QCOMPARE(rig.s().sendCommand(""), CommandRouteResult::invalidInput);
        QVERIFY(rig.central.writes.isEmpty());
        QVERIFY(log.lines.isEmpty());
    }

    void textWithoutUtf8FormIsRefused()
    {
        CommandRig rig;
        // 0xD800 is a lone high surrogate with no UTF-8 form. The whole command is refused even
        // though the "LED_DIM=" prefix is valid, and nothing is written.
        const QString loneSurrogate(QChar(0xD800));
        QCOMPARE(rig.s().sendCommand(QStringLiteral("LED_DIM=") + loneSurrogate), CommandRouteResult::invalidInput);
        QVERIFY(rig.central.writes.isEmpty());
    }

    void routing_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("hasCommand");
        QTest::addColumn<bool>("hasControl");
        QTest::addColumn<QString>("target"); // empty: none

        // QOR7 prefers the control characteristic; legacy and unknown prefer the command
        // characteristic. Each falls back to the other one when its preferred characteristic is
        // missing.
        QTest::newRow("qor7 uses control") << "qor7Stream" << true << true << kControl;
        QTest::newRow("qor7 falls back to command") << "qor7Stream" << true << false << kCommand;
        QTest::newRow("legacy uses command") << "legacyQor" << true << true << kCommand;
        QTest::newRow("legacy falls back to control") << "legacyQor" << false << true << kControl;
        QTest::newRow("unknown uses command") << "unknown" << true << true << kCommand;
        QTest::newRow("unknown falls back to control") << "unknown" << false << true << kControl;
        QTest::newRow("neither") << "qor7Stream" << false << false << "";
    }

    // commandCharacteristic() is read before sending, so the test can check that sendCommand
    // writes to the same choice.
    void routing()
    {
        QFETCH(QString, transport);
        QFETCH(bool, hasCommand);
        QFETCH(bool, hasControl);
        QFETCH(QString, target);
        BleLogCapture log;
        CommandRig rig;
        rig.s().setDeviceTransport(*deviceTransportFromRawValue(transport));
        if (!hasCommand)
            rig.s().sendCommandChar.reset();
        if (!hasControl)
            rig.s().qor7ControlChar.reset();
        const ble::CharacteristicPtr chosen = rig.s().commandCharacteristic();
        const CommandRouteResult result = rig.s().sendCommand("r");
        // With neither characteristic, the send is refused with missingCharacteristic and exactly
        // one critical line in the ble.command category.
        if (target.isEmpty()) {
            QVERIFY(!chosen);
            QCOMPARE(result, CommandRouteResult::missingCharacteristic);
            QVERIFY(rig.central.writes.isEmpty());
            QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                     QStringList{QStringLiteral("Command rejected: missing characteristic")});
        } else {
            QVERIFY(chosen);
            QCOMPARE(chosen->uuid, ble::BleUuid::fromString(target).value());
            QCOMPARE(result, CommandRouteResult::sent);
            QCOMPARE(rig.central.writes.size(), 1);
            QCOMPARE(rig.central.writes[0].characteristic, chosen);
        }
    }

    void explicitCharacteristicAndMissingPeripheral()
    {
        BleLogCapture log;
        CommandRig rig;
        rig.s().setDeviceTransport(DeviceTransport::qor7Stream);
        // An explicit characteristic overrides the routing: on QOR7 the write goes to the command
        // characteristic but stays unframed.
        QCOMPARE(rig.s().sendCommand("HW_SCL", rig.command), CommandRouteResult::sent);
        QCOMPARE(rig.central.writes[0].characteristic, rig.command);
        QCOMPARE(rig.central.writes[0].value, QByteArray("HW_SCL")); // framing follows the transport

        // Removing the peripheral refuses the next send, so the write count stays at the one
        // earlier write.
        rig.s().QOR_WritePeripheral.reset();
        QCOMPARE(rig.s().sendCommand("r"), CommandRouteResult::missingPeripheral);
        QCOMPARE(rig.central.writes.size(), 1);
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Command rejected: missing peripheral")});
    }

    // ---- The gated byte writers ----------------------------------------------------------------

    void writersCheckInOrder_data()
    {
        // Each gated writer checks capability, then peripheral, then characteristic, and reports
        // the first failure. The later conditions are false as well in each row: "capability
        // first" has all three false yet must report unsupportedCapability, which only the check
        // order can explain.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("capable");
        QTest::addColumn<bool>("peripheral");
        QTest::addColumn<bool>("characteristic");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line");

        const QString unsupported = QStringLiteral("Command rejected: unsupported capability");
        const QString noPeripheral = QStringLiteral("Command rejected: missing peripheral");
        const QString noCharacteristic = QStringLiteral("Command rejected: missing characteristic");
        for (const char *writer : {"legacyBlock", "respPhase", "runningStates"}) {
            QTest::addRow("%s: capability first", writer)
                << writer << false << false << false << "unsupportedCapability" << unsupported;
            QTest::addRow("%s: then peripheral", writer)
                << writer << true << false << false << "missingPeripheral" << noPeripheral;
            QTest::addRow("%s: then characteristic", writer)
                << writer << true << true << false << "missingCharacteristic" << noCharacteristic;
            QTest::addRow("%s: sent", writer) << writer << true << true << true << "sent" << "";
        }
        // writeCommandData has no capability gate, so capable=false still sends, and its first
        // check is the peripheral.
        QTest::newRow("command: no capability needed") << "command" << false << true << true << "sent" << "";
        QTest::newRow("command: peripheral first")
            << "command" << false << false << false << "missingPeripheral" << noPeripheral;
        QTest::newRow("command: then characteristic")
            << "command" << false << true << false << "missingCharacteristic" << noCharacteristic;
    }

    void writersCheckInOrder()
    {
        QFETCH(QString, writer);
        QFETCH(bool, capable);
        QFETCH(bool, peripheral);
        QFETCH(bool, characteristic);
        QFETCH(QString, result);
        QFETCH(QString, line);

        BleLogCapture log;
        CommandRig rig;
        DeviceCapabilities caps;
        // Each writer's capability is switched on only for that writer, so a gated writer cannot
        // pass through another writer's flag.
        caps.supportsLegacyBlockStreaming = capable && writer == QLatin1String("legacyBlock");
        caps.supportsRespPhaseWrite = capable && writer == QLatin1String("respPhase");
        caps.supportsRunningStates = capable && writer == QLatin1String("runningStates");
        rig.s().setDeviceCapabilities(caps);
        const ble::PeripheralPtr p = peripheral ? rig.p : nullptr;
        // The block characteristic serves every writer here, writeCommandData included.
        const ble::CharacteristicPtr c = characteristic ? rig.block : nullptr;
        const QByteArray bytes("At");

        // The initial value is overwritten in every branch below.
        CommandRouteResult r = CommandRouteResult::invalidInput;
        if (writer == QLatin1String("legacyBlock"))
            r = rig.s().writeDataIfLegacyBlockStreamingSupported(bytes, p, c);
        else if (writer == QLatin1String("respPhase"))
            r = rig.s().writeDataIfRespPhaseWriteSupported(bytes, p, c);
        else if (writer == QLatin1String("runningStates"))
            r = rig.s().writeDataIfRunningStatesSupported(bytes, p, c);
        else
            r = rig.s().writeCommandData(bytes, p, c);

        // caseName turns the enum value into its case name, which matches the data column's text.
        QCOMPARE(caseName(r), result);
        const QStringList lines = log.texts(QtCriticalMsg, QStringLiteral("ble.command"));
        // Success means no critical line and exactly the given bytes written. A refusal means
        // exactly one line and no write.
        if (line.isEmpty()) {
            QVERIFY(lines.isEmpty());
            QCOMPARE(rig.written(), QList<QByteArray>{bytes});
        } else {
            QCOMPARE(lines, QStringList{line});
            QVERIFY(rig.central.writes.isEmpty());
        }
    }

    // ---- Markers -------------------------------------------------------------------------------

    void markerForms_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QVariant>("silent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        // On legacy and unknown a marker is framed as "!MARKER=text;", or as "!MARKERA=text;" when
        // silent is false; an absent silent counts as silent. Inside the frame the text is kept
        // verbatim, including "=", blanks and command words.
        QTest::newRow("legacy, silent absent") << "kalo" << "legacyQor" << QVariant() << "Start" << "!MARKER=Start;";
        QTest::newRow("legacy, silent") << "kalo" << "legacyQor" << QVariant(true) << "Start" << "!MARKER=Start;";
        QTest::newRow("legacy, loud") << "kalo" << "legacyQor" << QVariant(false) << "Start" << "!MARKERA=Start;";
        // The edaVorn profile on the unknown transport still gets the legacy frame.
        QTest::newRow("named by texts only") << "edaVorn" << "unknown" << QVariant() << "Lap 2" << "!MARKER=Lap 2;";
        QTest::newRow("= is kept") << "kalo" << "legacyQor" << QVariant() << "a=b" << "!MARKER=a=b;";
        QTest::newRow("command letter on legacy is framed") << "kalo" << "legacyQor" << QVariant() << "s"
                                                           << "!MARKER=s;";
        QTest::newRow("command word on legacy is framed") << "kalo" << "legacyQor" << QVariant(false) << "reset"
                                                         << "!MARKERA=reset;";
        // On QOR7 the marker is sent bare and silent is ignored. "12" (digits without T) and
        // "resets" pass because they do not match a command form; compare the refused QOR7 rows
        // further down.
        QTest::newRow("qor7") << "edaVorn" << "qor7Stream" << QVariant() << "Start" << "Start";
        QTest::newRow("qor7 ignores loud") << "edaVorn" << "qor7Stream" << QVariant(false) << "Start" << "Start";
        QTest::newRow("qor7 digits without T") << "edaVorn" << "qor7Stream" << QVariant() << "12" << "12";
        QTest::newRow("qor7 text around a command") << "edaVorn" << "qor7Stream" << QVariant() << "resets"
                                                    << "resets";
        QTest::newRow("surrounding blanks are kept") << "kalo" << "legacyQor" << QVariant() << " go " << "!MARKER= go ;";
        // Blanks only are a marker like any other: harmless inside the frame, no command bare.
        QTest::newRow("blanks only, legacy") << "kalo" << "legacyQor" << QVariant() << "   " << "!MARKER=   ;";
        QTest::newRow("blanks only, qor7") << "edaVorn" << "qor7Stream" << QVariant() << "  " << "  ";
    }

    void markerForms()
    {
        QFETCH(QString, profile);
        QFETCH(QString, transport);
        QFETCH(QVariant, silent);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        CommandRig rig;
        // Both the profile and the transport are set. flag() passes an absent silent through as
        // std::nullopt.
        rig.s().setDeviceProfile(*deviceProfileFromRawValue(profile));
        rig.s().setDeviceTransport(*deviceTransportFromRawValue(transport));
        QCOMPARE(rig.s().sendMarker(text, flag(silent)), CommandRouteResult::sent);
        QCOMPARE(rig.written(), QList<QByteArray>{sent.toUtf8()});
    }

    void markerWithoutIdentifiedDevice()
    {
        BleLogCapture log;
        // This rig never sets a device profile. supportsMarkers is false, and sendMarker is
        // refused before any write.
        CommandRig rig;
        QVERIFY(!rig.s().supportsMarkers());
        QCOMPARE(rig.s().sendMarker("Start"), CommandRouteResult::unsupportedCapability);
        QVERIFY(rig.central.writes.isEmpty());
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Marker rejected: unsupported on active device")});
    }

    void refusedMarkerTexts_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("text");
        // These texts are refused on both transports. A semicolon could end the frame early:
        // "x;!Q" would become "!MARKER=x;!Q;", which carries a second framed "!Q;". Line feed,
        // tab, NUL and DEL are refused as well.
        const QList<std::pair<const char *, QString>> anywhere{
            {"empty", QString()},
            {"semicolon", QStringLiteral("x;!Q")},
            {"semicolon at the end", QStringLiteral("Start;")},
            {"line feed", QStringLiteral("a\nb")},
            {"tab", QStringLiteral("a\tb")},
            {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
            {"DEL", QStringLiteral("a\x7F")},
        };
        for (const auto &[name, text] : anywhere) {
            QTest::addRow("legacy %s", name) << "legacyQor" << text;
            QTest::addRow("qor7 %s", name) << "qor7Stream" << text;
        }
        // These are refused only on QOR7, where markers go out bare and would be read as commands.
        // The list covers single characters, including a combining cluster and " s " with blanks,
        // the clock form, command words and LED settings, even "LED_LOW=" with no value. On
        // legacy, such texts go inside the frame (see markerForms).
        const QList<std::pair<const char *, QString>> qor7Commands{
            {"s", QStringLiteral("s")},
            {"Q", QStringLiteral("Q")},
            {"r", QStringLiteral("r")},
            {"one character", QStringLiteral("x")},
            {"one perceived character", QStringLiteral("e\u0301")},
            {"s with blanks", QStringLiteral(" s ")},
            {"clock", QStringLiteral("1734567890T")},
            {"reset", QStringLiteral("reset")},
            {"HW_SCL", QStringLiteral("HW_SCL")},
            {"LED_DIM=", QStringLiteral("LED_DIM=100")},
            {"LED_LOW=", QStringLiteral("LED_LOW=")},
        };
        for (const auto &[name, text] : qor7Commands)
            QTest::addRow("qor7 %s", name) << "qor7Stream" << text;
    }

    void refusedMarkerTexts()
    {
        QFETCH(QString, transport);
        QFETCH(QString, text);
        BleLogCapture log;
        CommandRig rig;
        // The kalo profile makes markers supported. Passing false would pick the loud form, but
        // the refusal comes first.
        rig.s().setDeviceProfile(DeviceProfile::kalo);
        rig.s().setDeviceTransport(*deviceTransportFromRawValue(transport));
        QCOMPARE(rig.s().sendMarker(text, false), CommandRouteResult::invalidInput);
        QVERIFY(rig.central.writes.isEmpty());
        const QStringList lines = log.texts(QtCriticalMsg, QStringLiteral("ble.command"));
        // Exactly one critical line is logged; the test fixes only its "Marker rejected: " prefix.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("Marker rejected: ")), qPrintable(lines[0]));
    }

    // The simulated recorders' markers are checked only after the scheduler has advanced. The
    // refused "x;!Q" leaves only "Lap 1", and the recorder stays on.
    void markersReachTheSimulatedRecorders()
    {
        SimServiceRig rig;
        rig.connect(recorders::kalo);
        QCOMPARE(rig.service->sendMarker("Lap 1"), CommandRouteResult::sent);
        QCOMPARE(rig.service->sendMarker("x;!Q"), CommandRouteResult::invalidInput);
        rig.scheduler.advance(1.0);
        QCOMPARE(rig.recorder(recorders::kalo).markers(), QStringList{QStringLiteral("Lap 1")});
        QVERIFY(rig.recorder(recorders::kalo).isPoweredOn());

        // On QOR7 a marker called "s" would switch the idle recorder off.
        rig.connect(recorders::vorn);
        QCOMPARE(rig.service->deviceTransport(), DeviceTransport::qor7Stream);
        QCOMPARE(rig.service->sendMarker("s"), CommandRouteResult::invalidInput);
        QCOMPARE(rig.service->sendMarker("Lap 2"), CommandRouteResult::sent);
        rig.scheduler.advance(1.0);
        QVERIFY(rig.recorder(recorders::vorn).isPoweredOn());
        QCOMPARE(rig.recorder(recorders::vorn).markers(), QStringList{QStringLiteral("Lap 2")});
        // The only write to the QOR7 control characteristic is the bare "Lap 2"; the refused "s"
        // never reached it.
        QCOMPARE(rig.central.writes(recorders::vorn, qor7ControlCharUUID()), QList<QByteArray>{"Lap 2"});
    }

    void qmlSendsAndGetsTheOutcomeText()
    {
        CommandRig rig;
        rig.s().setDeviceProfile(DeviceProfile::kalo);
        rig.s().setDeviceTransport(DeviceTransport::legacyQor);
        QQmlEngine engine;
        // The service is exposed to QML as "bluetooth". Results come back to QML as their case
        // names in strings.
        engine.rootContext()->setContextProperty(QStringLiteral("bluetooth"), rig.service.get());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                function command(text) { return bluetooth.sendCommand(text) }
                function marker(text) { return bluetooth.sendMarker(text) }
                function loudMarker(text) { return bluetooth.sendMarker(text, false) }
                property bool markers: bluetooth.supportsMarkers
            }
        )", QUrl());
        // component.create() returns an object the caller owns. It is declared after the engine,
        // so it is destroyed before the engine.
        std::unique_ptr<QObject> root(component.create());
        // On failure, the component's error text is shown.
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(root->property("markers").toBool());
        QVariant result;
        // QML functions take and return QVariant, so invokeMethod uses QVariant for the argument
        // and the return value.
        QMetaObject::invokeMethod(root.get(), "command", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, "LED_DIM"));
        QCOMPARE(result.toString(), QStringLiteral("sent"));
        QMetaObject::invokeMethod(root.get(), "marker", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, "M1"));
        QCOMPARE(result.toString(), QStringLiteral("sent"));
        QMetaObject::invokeMethod(root.get(), "loudMarker", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, "M2"));
        QCOMPARE(result.toString(), QStringLiteral("sent"));
        QMetaObject::invokeMethod(root.get(), "command", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, ""));
        QCOMPARE(result.toString(), QStringLiteral("invalidInput"));
        // Without a silent argument QML gets the silent form "!MARKER=M1;", and false gives
        // "!MARKERA=M2;". The empty command wrote nothing, so there are three writes.
        QCOMPARE(rig.written(), (QList<QByteArray>{"!LED_DIM;", "!MARKER=M1;", "!MARKERA=M2;"}));

        rig.s().QOR_WritePeripheral.reset();
        // A refusal after the QML call still comes back as its case name.
        QMetaObject::invokeMethod(root.get(), "command", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, "r"));
        QCOMPARE(result.toString(), QStringLiteral("missingPeripheral"));
    }

    // ---- Block selection -----------------------------------------------------------------------

    void processedViewRequests_data()
    {
        // The processed view wants A on and M, G, D off. Each request is the block letter plus t
        // or f, and a block is written only when its reported flag is absent or differs. Worked
        // through "partly reported": a=true matches and is skipped, m absent gives "Mf", g=false
        // is skipped, d absent gives "Df".
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("m");
        QTest::addColumn<QVariant>("g");
        QTest::addColumn<QVariant>("d");
        QTest::addColumn<QStringList>("writes");
        const QVariant none;
        QTest::newRow("no report yet") << none << none << none << none << QStringList{"At", "Mf", "Gf", "Df"};
        QTest::newRow("already as wanted") << QVariant(true) << QVariant(false) << QVariant(false) << QVariant(false)
                                           << QStringList{};
        QTest::newRow("everything the other way") << QVariant(false) << QVariant(true) << QVariant(true)
                                                  << QVariant(true) << QStringList{"At", "Mf", "Gf", "Df"};
        QTest::newRow("motion still on") << QVariant(true) << QVariant(true) << QVariant(false) << QVariant(false)
                                         << QStringList{"Mf"};
        QTest::newRow("partly reported") << QVariant(true) << none << QVariant(false) << none
                                         << QStringList{"Mf", "Df"};
    }

    void processedViewRequests()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, m);
        QFETCH(QVariant, g);
        QFETCH(QVariant, d);
        QFETCH(QStringList, writes);
        CommandRig rig;
        rig.legacyDevice(flag(a), flag(m), flag(g), flag(d));
        // Rows that would need other blocks in the raw view do not count here.
        rig.showOnly({QStringLiteral("ECG1"), QStringLiteral("ax"), QStringLiteral("Gx"), QStringLiteral("P_Air")});
        // Drops any writes and calls made during setup, so only the update's own traffic is
        // compared.
        rig.central.clear();
        rig.s().updateLegacyBlockRequests();
        QCOMPARE(rig.written(), byteList(writes));
        // The device's report is asked for after the requests, so that it tells the state they
        // leave; the flags are not changed by the requests themselves.
        QCOMPARE(rig.central.calls.last(), QStringLiteral("read P %1").arg(QLatin1String(kBlock)));
        // Exactly one read in total: the call text names peripheral P and the block
        // characteristic.
        QCOMPARE(rig.central.calls.filter(QStringLiteral("read")).size(), 1);
        QCOMPARE(rig.s().isASent(), flag(a));
        // Every request goes to the block characteristic.
        for (const auto &w : rig.central.writes)
            QCOMPARE(w.characteristic, rig.block);
    }

    void rawViewRequests_data()
    {
        // In the raw view, each block's wanted state follows from the visible rows. The default
        // rows want A and M on, G and D off. Gx wants only G, and the pressure rows want only D.
        // V_source and SCL want A only when the device has the source or the circuit. Rows outside
        // the blocks want all four off.
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("m");
        QTest::addColumn<QVariant>("g");
        QTest::addColumn<QVariant>("d");
        QTest::addColumn<bool>("hasSCL");
        QTest::addColumn<bool>("hasVSource");
        QTest::addColumn<QStringList>("writes");
        const QVariant none;
        const QVariant on(true);
        const QVariant off(false);
        const QStringList defaults{"ECG1", "Z0", "ax"};
        QTest::newRow("default rows, no report") << defaults << none << none << none << none << false << true
                                                 << QStringList{"At", "Mt", "Gf", "Df"};
        QTest::newRow("default rows, already as wanted")
            << defaults << on << on << off << off << false << true << QStringList{};
        QTest::newRow("magnetic field only") << QStringList{"Gx"} << none << none << none << none << false << true
                                             << QStringList{"Af", "Mf", "Gt", "Df"};
        QTest::newRow("pressure block rows") << QStringList{"T_Pressure", "Elevation"} << on << off << off << off
                                             << false << true << QStringList{"Af", "Dt"};
        // Both rows ask for M, so with the report a on, m off, g on, d off, the update writes
        // "Af", "Mt" and "Gf", and d is left alone.
        QTest::newRow("motion temperature") << QStringList{"T_Motility", "\u03C6y"} << on << off << on << off
                                            << false << true << QStringList{"Af", "Mt", "Gf"};
        QTest::newRow("V_source with the source") << QStringList{"V_source"} << off << off << off << off << false
                                                  << true << QStringList{"At"};
        // Without a source V_source wants A off, and A is already reported off, so nothing is
        // written.
        QTest::newRow("V_source without it") << QStringList{"V_source"} << off << off << off << off << false << false
                                             << QStringList{};
        QTest::newRow("SCL with the circuit") << QStringList{"SCL"} << off << off << off << off << true << true
                                              << QStringList{"At"};
        QTest::newRow("SCL without it") << QStringList{"SCL"} << on << off << off << off << false << true
                                        << QStringList{"Af"};
        QTest::newRow("rows outside the blocks") << QStringList{"Battery", "Tickdiff_ADC"} << none << none << none
                                                 << none << false << true << QStringList{"Af", "Mf", "Gf", "Df"};
    }

    void rawViewRequests()
    {
        QFETCH(QStringList, visible);
        QFETCH(QVariant, a);
        QFETCH(QVariant, m);
        QFETCH(QVariant, g);
        QFETCH(QVariant, d);
        QFETCH(bool, hasSCL);
        QFETCH(bool, hasVSource);
        QFETCH(QStringList, writes);
        CommandRig rig;
        rig.legacyDevice(flag(a), flag(m), flag(g), flag(d), hasSCL, hasVSource);
        // The view is switched before showOnly and clear, so the four writes of the switch itself
        // are dropped by clear.
        rig.s().setViewProcessedActive(false);
        rig.showOnly(visible);
        rig.central.clear();
        rig.s().updateLegacyBlockRequests();
        QCOMPARE(rig.written(), byteList(writes));
    }

    // On qor7Stream with no capabilities set, the update does nothing at all: no write, no read,
    // no log line.
    void noRequestsWithoutLegacyBlockStreaming()
    {
        BleLogCapture log;
        CommandRig rig;
        rig.s().setDeviceTransport(DeviceTransport::qor7Stream);
        rig.s().updateLegacyBlockRequests();
        QVERIFY(rig.central.calls.isEmpty());
        QVERIFY(log.lines.isEmpty());
    }

    void requestsWithoutTheCharacteristicAreRefused()
    {
        BleLogCapture log;
        CommandRig rig;
        rig.legacyDevice(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        rig.s().sendBlockChar.reset();
        rig.s().updateLegacyBlockRequests();
        // Each of the four requests is refused with its own critical line, and the report read is
        // skipped too.
        QVERIFY(rig.central.calls.isEmpty()); // nothing to read either
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList(4, QStringLiteral("Command rejected: missing characteristic")));
    }

    void signalTableChangesAskTheDevice()
    {
        CommandRig rig;
        // Raw view with the report A on, M on, G off, D off. Showing Gx with the observer left on
        // starts an update; only G's block differs, so only "Gt" is written.
        rig.legacyDevice(true, true, false, false);
        rig.s().setViewProcessedActive(false);
        rig.central.clear();
        rig.s().setSignalVisible(true, QStringLiteral("Gx"), true);
        QCOMPARE(rig.written(), QList<QByteArray>{"Gt"});
    }

    void viewSwitchWritesAllFour()
    {
        CommandRig rig;
        // The device already streams what the raw view needs: the switch writes all four anyway.
        rig.legacyDevice(true, true, false, false);
        rig.s().setViewProcessedActive(false);
        // The write order is A, M, G, D, with the raw view's wanted states.
        QCOMPARE(rig.written(), (QList<QByteArray>{"At", "Mt", "Gf", "Df"}));
        // The switch reads nothing; only the update asks for the device's report.
        QVERIFY(rig.central.calls.filter(QStringLiteral("read")).isEmpty());
        rig.central.clear();
        rig.s().setViewProcessedActive(false); // the same value again: nothing
        QVERIFY(rig.central.writes.isEmpty());

        // The flags are first set to match the processed view, so the writes below again show that
        // the switch ignores the report.
        rig.legacyDevice(true, false, false, false);
        rig.s().setViewProcessedActive(true);
        QCOMPARE(rig.written(), (QList<QByteArray>{"At", "Mf", "Gf", "Df"}));
        rig.central.clear();
        rig.s().setViewProcessedActive(true);
        QVERIFY(rig.central.writes.isEmpty());
    }

    // On QOR7 the view switch still tries all four requests, and each is refused with one
    // unsupported-capability line.
    void viewSwitchOnDeviceWithoutBlockStreaming()
    {
        BleLogCapture log;
        CommandRig rig;
        rig.s().setDeviceTransport(DeviceTransport::qor7Stream);
        rig.s().setViewProcessedActive(false);
        QVERIFY(rig.central.writes.isEmpty());
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList(4, QStringLiteral("Command rejected: unsupported capability")));
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
