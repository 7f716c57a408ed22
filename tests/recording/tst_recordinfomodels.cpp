// The record-info panel's view models against the device service on simulated recorders, all on
// the manual clock.
#include "DeviceStatusModel.h"
#include "DeviceStatusPoller.h"
#include "GattUuids.h"
#include "LogCapture.h"
#include "RecordInfoModel.h"
#include "RecordingInfoFieldsModel.h"
#include "SimulatedServiceRig.h"
#include "StartStopRecordingModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString kKaloId = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
const QString kOtherKaloId = QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");
const QString kVornId = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");

// One simulated recorder (or two), connected through the service as the user would.
struct Sim
{
    SimulatedServiceRig rig;
    ble::sim::SimulatedRecorder *rec = nullptr;
    BluetoothService *s = nullptr;

    explicit Sim(ble::sim::RecorderModel model = ble::sim::RecorderModel::Kalo, bool second = false)
    {
        const QString id = model == ble::sim::RecorderModel::Kalo ? kKaloId : kVornId;
        rec = &rig.central.addRecorder(SimulatedServiceRig::recorder(id, QStringLiteral("V2-0417"), model));
        if (second)
            rig.central.addRecorder(SimulatedServiceRig::recorder(kOtherKaloId, QStringLiteral("V2-0388")));
        s = &rig.start();
        advance(0.5);
        connectTo(id);
    }
    void connectTo(const QString &id)
    {
        QVERIFY(s->connectToDevice(id));
        advance(2.0);
        QCOMPARE(s->peripheralStatus(), ConnectionStatus::connected);
        // The service's own idle shutdown runs on a longer clock; keep it out of these checks.
        s->idleDisconnectWorkItem.cancel();
    }
    void advance(double seconds) { rig.scheduler.advance(seconds); }
    void fillFields()
    {
        s->setPP_ID(QStringLiteral("P1"));
        s->setSessionNr(QStringLiteral("4"));
        s->setElectrodeDistance(QStringLiteral("80"));
        s->setStudy_ID(QStringLiteral("S1"));
    }
    int count(const QString &command) const { return int(rec->commands().count(command)); }
};

} // namespace

class TestRecordInfoModels : public QObject
{
    Q_OBJECT
private slots:
    // ---- Start/stop ----

    void startThenStopThroughTheButton()
    {
        Sim sim;
        StartStopRecordingModel button;
        button.setService(sim.s);
        sim.fillFields();
        QCOMPARE(button.labelText(), QStringLiteral("Start recording"));
        button.startStopTapped();
        QVERIFY(!button.showMissingFieldsAlert() && !button.showLowBatteryAlert() && !button.showLowStorageAlert());
        QCOMPARE(button.labelText(), QStringLiteral("Starting the recording..."));
        QVERIFY(!button.enabled());
        button.startStopTapped(); // disabled: nothing
        sim.advance(3.5);
        QVERIFY(sim.s->recording());
        QCOMPARE(button.labelText(), QStringLiteral("Stop recording"));
        QVERIFY(button.recording() && button.busy() && button.enabled());
        button.startStopTapped();
        QCOMPARE(button.labelText(), QStringLiteral("Stopping the recording..."));
        sim.advance(1.0);
        QVERIFY(!sim.s->recording());
        QCOMPARE(button.labelText(), QStringLiteral("Start recording"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(sim.count(QStringLiteral("r")), 1);
    }

    // However a recording ends, the next one gets the next session number: in the panel's
    // session field, in the service and on the recorder, and the log says how it ended. The panel
    // is on screen, as it is when the recording ends, and reads the fields back when the
    // recording state changes.
    void sessionNumberAfterTheRecordingEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("written"); // empty: nothing written after the start
        QTest::addColumn<bool>("recorderRecords");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<int>("endLines"); // lines that say a recording ended
        QTest::newRow("stop button") << "button" << "5" << "5" << false
                                     << "Recording ended: stop confirmed by the recorder; session number now 5" << 1;
        QTest::newRow("recorder's auto-stop")
            << "autoStop" << "5" << "5" << false
            << "Recording ended: the recorder stopped on its own (auto-stop); session number now 5" << 1;
        QTest::newRow("full card") << "cardFull" << "5" << "5" << false
                                   << "Recording ended: the recorder stopped on its own (card full); session number now 5" << 1;
        // The reset ends the recording here only: the recorder still records and says so when
        // the panel reads its fields again.
        QTest::newRow("reset while recording") << "reset" << "1" << "1" << true
                                               << "Recording ended: session reset; session number now 1" << 1;
        // The link is down when the recording ends (the recorder's own stop while out of range):
        // the new connection ends it here, and the raised number goes to the recorder once it is
        // back and reports that it is idle.
        QTest::newRow("ended while out of range")
            << "awayStopped" << "5" << "5" << false
            << "Session number 5 written to the recorder: its recording ended while it was out of reach" << 0;
        // Still recording when it is back: the recording goes on with its own number, and the log
        // says so, not that it ended.
        QTest::newRow("still recording after the reconnect")
            << "awayRecording" << "4" << "" << true
            << "Recording goes on after the new connection; session number stays 4" << 0;
    }
    void sessionNumberAfterTheRecordingEnds()
    {
        QFETCH(QString, end);
        QFETCH(QString, session);
        QFETCH(QString, written);
        QFETCH(bool, recorderRecords);
        QFETCH(QString, logLine);
        QFETCH(int, endLines);
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        panel.appear();
        RecordingInfoFieldsModel fields;
        fields.setService(sim.s);
        fields.setSessionFieldShown(true);
        StartStopRecordingModel button;
        button.setService(sim.s);
        sim.fillFields();
        if (end == QLatin1String("autoStop")) {
            // As the settings page saves it: auto-stop on, after one minute.
            sim.s->setAutoStop(true);
            sim.s->writeAutoStartStop();
            QCOMPARE(sim.s->writeDataIfRunningStatesSupported(QByteArray("\x01\x00", 2), sim.s->QOR_WritePeripheral,
                                                              sim.s->autostopChar),
                     CommandRouteResult::sent);
        }
        button.startStopTapped();
        sim.advance(3.5);
        QVERIFY(sim.s->recording());
        QCOMPARE(fields.sessionNumber(), QStringLiteral("4"));

        // Every text the session field shows from here on.
        QStringList shown;
        connect(&fields, &RecordingInfoFieldsModel::changed, &fields, [&] {
            if (shown.isEmpty() || shown.last() != fields.sessionNumber())
                shown << fields.sessionNumber();
        });
        const qsizetype writesBefore = sim.rig.central.writes(kKaloId, sessionNumberCharUUID()).size();
        LogCapture log;
        if (end == QLatin1String("button")) {
            button.startStopTapped();
        } else if (end == QLatin1String("autoStop")) {
            sim.advance(59.0);
            QVERIFY(sim.s->recording());
        } else if (end == QLatin1String("cardFull")) {
            sim.rec->setMemory(0, 7600);
        } else if (end == QLatin1String("reset")) {
            sim.s->resetSessionState();
        } else {
            sim.rec->dropLink();
            sim.advance(0.5);
            if (end == QLatin1String("awayStopped"))
                sim.rec->setRecording(false);
            sim.advance(20.0); // the service reconnects by itself
            QCOMPARE(sim.s->peripheralStatus(), ConnectionStatus::connected);
        }
        sim.advance(8.0);
        QCOMPARE(sim.rec->isRecording(), recorderRecords);
        QCOMPARE(sim.s->recording(), recorderRecords);
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(session));
        QCOMPARE(fields.sessionNumber(), session);
        // Once at the new number (after a reset has emptied the field), it never goes back.
        const QStringList settled = shown.mid(shown.lastIndexOf(QString()) + 1);
        QCOMPARE(settled.mid(settled.indexOf(session)), QStringList{session});
        // An answer to a read sent before the write may have the number written once more.
        QStringList writes;
        for (const QByteArray &bytes : sim.rig.central.writes(kKaloId, sessionNumberCharUUID()).mid(writesBefore))
            writes << QString::fromUtf8(bytes);
        writes.removeDuplicates();
        QCOMPARE(writes, written.isEmpty() ? QStringList{} : QStringList{written});
        QCOMPARE(sim.rec->sessionNumber(), session);
        QCOMPARE(log.count(logLine, QtInfoMsg, QStringLiteral("ble.command")), 1);
        int ended = 0;
        for (const LogCapture::Line &l : log.lines())
            ended += l.category == QLatin1String("ble.command") && l.text.startsWith(QLatin1String("Recording ended:")) ? 1 : 0;
        QCOMPARE(ended, endLines);
    }

    void missingFieldsOpenTheFormAndOfferPreviousValues()
    {
        Sim sim;
        StartStopRecordingModel button;
        button.setService(sim.s);
        sim.s->preferences().setValue(QStringLiteral("RecordingInfoSection.isExpanded"), false);
        sim.rec->setBatteryPercent(5); // low as well: only the fields alert shows
        sim.advance(1);
        QCOMPARE(sim.s->BatteryPercentValue(), 5);
        button.startStopTapped();
        QVERIFY(button.showMissingFieldsAlert());
        QVERIFY(!button.showLowBatteryAlert());
        QVERIFY(sim.s->preferences().boolValue(QStringLiteral("RecordingInfoSection.isExpanded"), false));
        QVERIFY(!button.hasPreviousRecordingValues());
        QVERIFY(button.missingFieldsMessage().startsWith(QStringLiteral("Please fill in")));
        button.dismissAlerts();
        QVERIFY(!sim.s->isStartingRecording());

        // A recording ends: its values become the previous ones.
        sim.fillFields();
        sim.s->setLastPP_ID(QStringLiteral("P0"));
        sim.s->setLastElectrodeDistance(QStringLiteral("70"));
        sim.s->setPP_ID(std::nullopt);
        sim.s->setElectrodeDistance(QStringLiteral("  ")); // blanks stay: only absent or empty is filled
        QVERIFY(button.hasPreviousRecordingValues());
        button.startStopTapped();
        QVERIFY(button.showMissingFieldsAlert());
        QVERIFY(button.missingFieldsMessage().contains(QStringLiteral("previous recording")));
        button.usePreviousValues();
        QVERIFY(!button.showMissingFieldsAlert());
        QCOMPARE(sim.s->PP_ID(), std::optional<QString>(QStringLiteral("P0")));
        // The battery check is skipped; the service writes its normalised electrode distance.
        QVERIFY(sim.s->isStartingRecording());
        sim.advance(3.5);
        QVERIFY(sim.s->recording());
    }

    void lowBatteryThenAnyway()
    {
        Sim sim;
        StartStopRecordingModel button;
        button.setService(sim.s);
        sim.fillFields();
        sim.rec->setBatteryPercent(10);
        sim.rec->setMemory(105, 1000); // low too: the battery alert alone shows
        sim.advance(1);
        button.startStopTapped();
        QVERIFY(button.showLowBatteryAlert());
        QVERIFY(!button.showLowStorageAlert());
        QVERIFY(!sim.s->isStartingRecording());
        button.startRecordingAnyway();
        QVERIFY(!button.showLowBatteryAlert());
        QVERIFY(sim.s->isStartingRecording());
        QVERIFY(!button.showLowStorageAlert());
    }

    void lowStorage()
    {
        Sim sim;
        StartStopRecordingModel button;
        button.setService(sim.s);
        sim.fillFields();
        sim.rec->setMemory(105, 1000);
        sim.advance(1);
        QCOMPARE(sim.s->diskFree(), std::optional<int>(105));
        button.startStopTapped();
        QVERIFY(button.showLowStorageAlert());
        button.dismissAlerts();
        QVERIFY(!sim.s->isStartingRecording());
    }

    void edaNeverAsksForFields()
    {
        Sim sim(ble::sim::RecorderModel::EdaVorn);
        StartStopRecordingModel button;
        button.setService(sim.s);
        QVERIFY(!sim.s->isKaloDevice());
        button.startStopTapped();
        QVERIFY(!button.showMissingFieldsAlert());
        QVERIFY(sim.s->isStartingRecording());
    }

    // ---- Fields ----

    void fieldRules()
    {
        Sim sim;
        RecordingInfoFieldsModel fields;
        fields.setService(sim.s);
        fields.setSessionFieldShown(true);
        QCOMPARE(fields.content(), QStringLiteral("fields"));
        sim.s->setSessionNr(QStringLiteral("7"));
        fields.setParticipantId(QStringLiteral("P"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("1")));
        sim.s->setSessionNr(QStringLiteral("7"));
        fields.setParticipantId(QStringLiteral("P")); // the same text: the session stays
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("7")));
        fields.setParticipantId(QString()); // cleared: absent, and a new session
        QVERIFY(!sim.s->PP_ID());
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("1")));
        sim.s->setSessionNr(QStringLiteral("7"));
        fields.setStudyId(QStringLiteral("S9"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("1")));
        sim.s->setSessionNr(QStringLiteral("7"));
        fields.setElectrodeDistance(QStringLiteral("80"));
        fields.setRemark(QStringLiteral("note"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("7")));

        // A desktop keyboard types anything: the session keeps three ASCII digits.
        fields.setSessionNumber(QStringLiteral("12a34"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("123")));
        QCOMPARE(fields.sessionNumber(), QStringLiteral("123"));
        fields.setSessionNumber(QStringLiteral("x"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QString()));
        sim.s->setSessionNr(QStringLiteral(" Unknown "));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral(" Unknown ")));
        QCOMPARE(fields.sessionNumber(), QString());

        // Collapsed or off screen, the sanitiser rests.
        fields.setSessionFieldShown(false);
        sim.s->setSessionNr(QStringLiteral("1234"));
        QCOMPARE(sim.s->SessionNr(), std::optional<QString>(QStringLiteral("1234")));
    }

    void fieldsContentFollowsTheDevice()
    {
        Sim sim(ble::sim::RecorderModel::EdaVorn);
        RecordingInfoFieldsModel fields;
        fields.setService(sim.s);
        QCOMPARE(fields.content(), QStringLiteral("unavailable"));
        sim.s->disconnectDevice();
        sim.advance(1);
        QCOMPARE(fields.content(), QStringLiteral("detecting"));
    }

    void expandedIsStored()
    {
        Sim sim;
        RecordingInfoFieldsModel fields;
        fields.setService(sim.s);
        QSignalSpy spy(&fields, &RecordingInfoFieldsModel::isExpandedChanged);
        QVERIFY(fields.isExpanded());
        fields.toggleExpanded();
        QVERIFY(!fields.isExpanded());
        QCOMPARE(spy.count(), 1);
        // The start/stop button opens it through the same key.
        StartStopRecordingModel button;
        button.setService(sim.s);
        button.startStopTapped();
        QVERIFY(fields.isExpanded());
    }

    // ---- Panel ----

    void headerFollowsTheService()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        QCOMPARE(panel.deviceName(), QStringLiteral("V2-0417"));
        QCOMPARE(panel.profileBadgeText(), QStringLiteral("Kalo"));
        QCOMPARE(panel.connectionLabelText(), QStringLiteral("Connected to a Kalo device..."));
        sim.rec->setBatteryPercent(10);
        sim.rec->setMemory(105, 1000);
        sim.advance(1);
        QCOMPARE(panel.batteryText(), QStringLiteral("10%"));
        QVERIFY(panel.batteryLow());
        QCOMPARE(panel.storageText(), QStringLiteral("11%"));
        QVERIFY(panel.isStorageLow());
    }

    void connectionLineHidesAfterFiveSeconds()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        panel.appear();
        QVERIFY(panel.showConnectingToLabel());
        sim.advance(4.9);
        QVERIFY(panel.showConnectingToLabel());
        sim.advance(0.2);
        QVERIFY(!panel.showConnectingToLabel());
    }

    void alarmCheckAtTheNextTurn()
    {
        Sim sim;
        sim.rec->setBatteryPercent(5);
        sim.advance(1);
        RecordInfoModel panel;
        panel.setService(sim.s);
        const auto before = sim.rig.notifier.requests().size();
        panel.appear();
        QCOMPARE(sim.rig.notifier.requests().size(), before); // not from inside the call
        sim.rig.scheduler.runPending();
        QCOMPARE(sim.rig.notifier.requests().size(), before + 1);
        QCOMPARE(sim.rig.notifier.requests().last().identifier, BluetoothService::lowBatteryAlarmIdentifier());
    }

    void metadataFetchOncePerKeyChange()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        const auto participantReads = [&] {
            int n = 0;
            for (const auto &e : sim.rig.central.callLog())
                n += e.call == QLatin1String("read") && e.characteristic == ble::BleUuid::of("6D3A659E-897E-45E1-B016-007107C96DF7");
            return n;
        };
        const int base = participantReads();
        panel.appear();
        QCOMPARE(participantReads(), base + 1);
        sim.s->setBatteryPercentValue(50); // not part of the key
        QCOMPARE(participantReads(), base + 1);
        sim.fillFields();
        StartStopRecordingModel button;
        button.setService(sim.s);
        button.startStopTapped();
        sim.advance(3.5);
        QVERIFY(sim.s->recording());
        // Recording on: one fetch from the panel (the service adds none of its own at the start).
        QCOMPARE(participantReads(), base + 2);
    }

    void noMetadataFetchOnAnEdaVorn()
    {
        Sim sim(ble::sim::RecorderModel::EdaVorn);
        RecordInfoModel panel;
        panel.setService(sim.s);
        int fetches = 0;
        const int before = sim.s->recordInfoRetryCount;
        panel.appear();
        sim.s->setRecording(true);
        sim.s->setRecording(false);
        fetches = sim.s->recordInfoRetryCount - before;
        QCOMPARE(fetches, 0);
        QVERIFY(!sim.s->recordInfoRetryWorkItem.isArmed());
    }

    void idlePowerOffAfterTheStop_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("command");
        QTest::newRow("Kalo") << int(ble::sim::RecorderModel::Kalo) << "Q";
        QTest::newRow("EDA Vorn") << int(ble::sim::RecorderModel::EdaVorn) << "s";
    }
    void idlePowerOffAfterTheStop()
    {
        QFETCH(int, model);
        QFETCH(QString, command);
        Sim sim{ble::sim::RecorderModel(model)};
        RecordInfoModel panel;
        panel.setService(sim.s);
        panel.appear();
        sim.fillFields();
        StartStopRecordingModel button;
        button.setService(sim.s);
        button.startStopTapped();
        sim.advance(3.5);
        QVERIFY(sim.s->recording());
        QVERIFY(!panel.idlePowerOffPending());
        button.startStopTapped();
        sim.advance(1.0);
        QVERIFY(!sim.s->recording());
        QVERIFY(panel.idlePowerOffPending());
        const int before = sim.count(command);
        sim.advance(298);
        QCOMPARE(sim.count(command), before);
        sim.advance(2);
        QCOMPARE(sim.count(command), before + 1);
        QVERIFY(!panel.idlePowerOffPending());
    }

    void togglingLeavesOnePending()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        for (int i = 0; i < 3; ++i) {
            sim.s->setRecording(true);
            QVERIFY(!panel.idlePowerOffPending());
            sim.s->setRecording(false);
            QVERIFY(panel.idlePowerOffPending());
            sim.advance(10);
        }
        const int before = sim.count(QStringLiteral("Q"));
        sim.advance(300);
        QCOMPARE(sim.count(QStringLiteral("Q")), before + 1);
    }

    void idlePowerOffSparesAnotherRecorder()
    {
        Sim sim(ble::sim::RecorderModel::Kalo, true);
        RecordInfoModel panel;
        panel.setService(sim.s);
        sim.s->setRecording(true);
        sim.s->setRecording(false);
        QVERIFY(panel.idlePowerOffPending());
        // The user disconnects and picks the other recorder within the 300 s.
        sim.s->disconnectDevice();
        sim.advance(1);
        sim.connectTo(kOtherKaloId);
        auto *other = sim.rig.central.recorder(kOtherKaloId);
        sim.advance(400);
        QVERIFY(!other->commands().contains(QStringLiteral("Q")));
        QCOMPARE(sim.count(QStringLiteral("Q")), 0);
    }

    // The pending power-off outlives a disconnect: it switches off the recorder whose recording
    // ended if that one is connected and idle when it falls due, and never another.
    void idlePowerOffAfterAReconnect_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("other");
        QTest::addColumn<int>("offCommands");
        QTest::newRow("same recorder, link dropped") << true << false << 1;
        QTest::newRow("same recorder, disconnected by hand") << false << false << 1;
        QTest::newRow("another recorder, link dropped") << true << true << 0;
        QTest::newRow("another recorder, disconnected by hand") << false << true << 0;
    }
    void idlePowerOffAfterAReconnect()
    {
        QFETCH(bool, dropped);
        QFETCH(bool, other);
        QFETCH(int, offCommands);
        Sim sim(ble::sim::RecorderModel::Kalo, true);
        auto panel = std::make_unique<RecordInfoModel>();
        panel->setService(sim.s);
        sim.s->setRecording(true);
        sim.s->setRecording(false);
        QVERIFY(panel->idlePowerOffPending());
        sim.advance(20);
        if (dropped)
            sim.rec->dropLink();
        else
            sim.s->disconnectDevice();
        // The recording screen, and its panel, go with the link.
        panel.reset();
        sim.advance(1);
        QVERIFY(sim.s->peripheralStatus() != ConnectionStatus::connected);
        sim.connectTo(other ? kOtherKaloId : kKaloId);
        QVERIFY(!sim.s->recording());
        panel = std::make_unique<RecordInfoModel>();
        panel->setService(sim.s);
        QVERIFY(panel->idlePowerOffPending());
        sim.advance(200);
        QCOMPARE(sim.count(QStringLiteral("Q")), 0);
        sim.advance(100);
        QCOMPARE(sim.count(QStringLiteral("Q")), offCommands);
        QVERIFY(!sim.rig.central.recorder(kOtherKaloId)->commands().contains(QStringLiteral("Q")));
        QVERIFY(!panel->idlePowerOffPending());
    }

    // A panel shown after the reconnect re-arms the same power-off: a stop there leaves one
    // pending, 300 s after that stop.
    void aLaterPanelReplacesThePendingPowerOff()
    {
        Sim sim;
        auto panel = std::make_unique<RecordInfoModel>();
        panel->setService(sim.s);
        sim.s->setRecording(true);
        sim.s->setRecording(false);
        sim.advance(100);
        panel = std::make_unique<RecordInfoModel>();
        panel->setService(sim.s);
        sim.s->setRecording(true);
        sim.s->setRecording(false);
        QVERIFY(panel->idlePowerOffPending());
        sim.advance(250);
        QCOMPARE(sim.count(QStringLiteral("Q")), 0);
        sim.advance(60);
        QCOMPARE(sim.count(QStringLiteral("Q")), 1);
    }

    void idlePowerOffNotSentWhileRecordingAgain()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        sim.s->setRecording(true);
        sim.s->setRecording(false);
        sim.advance(100);
        sim.s->setRecording(true);
        sim.advance(400);
        QCOMPARE(sim.count(QStringLiteral("Q")), 0);
    }

    void actionButtonsFollowRoleAndRecording()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        QVERIFY(panel.showSwitchOffButton());
        QVERIFY(!panel.showLiveDataButton());
        sim.s->setRecording(true);
        QVERIFY(!panel.showSwitchOffButton());
        QVERIFY(panel.showLiveDataButton());
        QSignalSpy spy(&panel, &RecordInfoModel::changed);
        sim.s->preferences().setValue(QStringLiteral("userRole"), QStringLiteral("participant"));
        QVERIFY(spy.count() >= 1);
        QVERIFY(!panel.showLiveDataButton());
        sim.s->preferences().setValue(QStringLiteral("userRole"), QStringLiteral("someone"));
        QVERIFY(panel.showLiveDataButton());
        panel.setPhoneLayout(true);
        QVERIFY(!panel.showLiveDataButton());
    }

    void switchOffSendsTheTransportsCommand()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        panel.powerOffDevice();
        sim.advance(0.5);
        QCOMPARE(sim.count(QStringLiteral("Q")), 1);
    }

    void timerViewHoldsTheFlag()
    {
        Sim sim;
        {
            RecordInfoModel panel;
            panel.setService(sim.s);
            panel.openTimer();
            QVERIFY(panel.timerViewShown());
            QVERIFY(sim.s->TimerViewActive());
            panel.closeTimer();
            QVERIFY(!sim.s->TimerViewActive());
            panel.openTimer();
        }
        // A panel that goes away lets go of it.
        QVERIFY(!sim.s->TimerViewActive());
        // One cover at a time: while another host shows one, the timer button opens none.
        sim.s->setTimerViewActive(true);
        RecordInfoModel panel;
        panel.setService(sim.s);
        panel.openTimer();
        QVERIFY(!panel.timerViewShown());
    }

    void markersAndSettingsToggle()
    {
        Sim sim;
        RecordInfoModel panel;
        panel.setService(sim.s);
        panel.toggleMarkers();
        QVERIFY(sim.s->MarkerViewActive());
        panel.toggleSettings();
        QVERIFY(sim.s->RunningViewActive());
        panel.disappear();
        QVERIFY(!sim.s->MarkerViewActive());
    }

    // ---- Device status ----

    void sdHoldRestartsOnADeviceChange()
    {
        Sim sim;
        DeviceStatusModel status;
        status.setService(sim.s);
        // No memory report: the held row is gray, the errors show once the hold ends.
        sim.s->setMemoryAvailableOnCard(std::nullopt);
        sim.s->setDiskSize(std::nullopt);
        sim.s->setDiskFree(std::nullopt);
        status.appear();
        QCOMPARE(status.storageValue(), QStringLiteral("Checking..."));
        sim.advance(2.0);
        sim.s->setSelectedDeviceName(QStringLiteral("V2-0999"));
        sim.advance(2.0); // 4 s after appearing, 2 s after the change: still held
        QVERIFY(!status.allowSdErrorMessages());
        QCOMPARE(status.storageTint(), QStringLiteral("gray"));
        sim.advance(1.1);
        QVERIFY(status.allowSdErrorMessages());
        QCOMPARE(status.storageValue(), QStringLiteral("Card data unavailable"));
        QCOMPARE(status.storageTint(), QStringLiteral("red"));
    }

    // The link row of a simulated Kalo: the transmit power it reports at connect (4 dBm) is no
    // received strength; the row waits for an RSSI read, then shows what the list shows.
    void linkRowShowsTheReceivedStrength()
    {
        Sim sim;
        sim.rec->setRssi(-58);
        DeviceStatusModel status;
        status.setService(sim.s);
        status.appear();
        sim.advance(1.0);
        QCOMPARE(status.linkValue(), QStringLiteral("Waiting..."));
        DeviceStatusPoller poller;
        poller.setService(sim.s);
        poller.deviceStatusTick();
        sim.advance(1.0);
        const QString link = status.linkValue();
        QVERIFY2(link.endsWith(QLatin1String(" dBm")) && link.chopped(4).toInt() <= -56 && link.chopped(4).toInt() >= -60,
                 qPrintable(link));
    }

    void clockNotificationsOnlyWhileShown()
    {
        Sim sim;
        DeviceStatusModel status;
        status.setService(sim.s);
        // Leaving within 2 s: the "on" never goes out.
        status.appear();
        sim.advance(1.5);
        QVERIFY(status.clockNotifyPending());
        status.disappear();
        QVERIFY(!status.clockNotifyPending());
        sim.advance(10);
        QVERIFY(!sim.rec->isSubscribed(ble::BleUuid::of("2A2B")));

        // Staying: on after 2 s + the service's 2 s; off 2 s after leaving.
        status.appear();
        sim.advance(4.1);
        QVERIFY(sim.rec->isSubscribed(ble::BleUuid::of("2A2B")));
        status.disappear();
        sim.advance(2.1);
        QVERIFY(!sim.rec->isSubscribed(ble::BleUuid::of("2A2B")));
    }

    void statusRatesRefuseZero()
    {
        DeviceStatusModel status;
        status.setBatteryUsePerHour(0);
        status.setDiskUsePerHour(-5);
        QCOMPARE(status.batteryUsePerHour(), 4);
        QCOMPARE(status.diskUsePerHour(), 205);
        status.setBatteryUsePerHour(8);
        QCOMPARE(status.batteryUsePerHour(), 8);
    }

    void statusRowsOnAnEdaVorn()
    {
        Sim sim(ble::sim::RecorderModel::EdaVorn);
        DeviceStatusModel status;
        status.setService(sim.s);
        QCOMPARE(status.batteryValue(), QStringLiteral("Not available on EDA Vorn"));
        QCOMPARE(status.storageValue(), QStringLiteral("Not exposed on EDA Vorn firmware yet"));
        QVERIFY(!status.storageLow());
        QCOMPARE(status.profileValue(), QString::fromUtf8("EDA Vorn • QOR7 Stream"));
    }
};

QTEST_GUILESS_MAIN(TestRecordInfoModels)
#include "tst_recordinfomodels.moc"
