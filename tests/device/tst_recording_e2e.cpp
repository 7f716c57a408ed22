// Recording start and stop end to end on simulated recorders, the recorder answering the commands
// on the same manual clock. The first tests scan, pick and connect through the service itself;
// the others make the link by hand (as the connect step would) to script the faults precisely.
#include "SimulatedServiceRig.h"
#include "tst_gattrig.h"

#include "IBI.h"

#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Times (scheduler seconds) at which `bytes` were written to `characteristic`.
QList<double> writeTimes(const ble::sim::SimulatedCentral &central, const ble::BleUuid &characteristic,
                         const QByteArray &bytes)
{
    // Collects, in call-log order, the time of each write whose characteristic and bytes both
    // match exactly, so a command sent twice yields two entries and any other payload on the same
    // characteristic is ignored.
    QList<double> out;
    for (const auto &e : central.callLog())
        if (e.call == QLatin1String("write") && e.characteristic == characteristic && e.bytes == bytes)
            out << e.time;
    return out;
}

// Counts the reads of `characteristic` logged at or after `since`; the bound is inclusive, and
// each matching entry adds the bool as 0 or 1.
int readsAfter(const ble::sim::SimulatedCentral &central, const ble::BleUuid &characteristic, double since)
{
    int n = 0;
    for (const auto &e : central.callLog())
        n += e.call == QLatin1String("read") && e.characteristic == characteristic && e.time >= since;
    return n;
}

// Fixture for the hand-made link: the rig, the service and the kalo recorder, connected in the
// constructor. `s` and `rec` refer into `rig`, so `rig` must stay declared first for it to be
// built before them.
struct Session
{
    SimServiceRig rig;
    BluetoothService &s = *rig.service;
    ble::sim::SimulatedRecorder &rec = rig.recorder(recorders::kalo);
    ble::PeripheralPtr p;

    Session()
    {
        // A fixed wall clock is set before connecting, so the clock the service sends at start is
        // known and a test can rebuild the expected command from `scheduler.now()`.
        rig.scheduler.setWallClock(QDateTime::fromSecsSinceEpoch(1797253507, Qt::UTC));
        p = rig.connect(recorders::kalo);
    }
    double now() const { return rig.scheduler.monotonicSeconds(); }
    void advance(double seconds) { rig.scheduler.advance(seconds); }
    // True once the recorder has received the unframed start command "r".
    bool sentStart() const { return rec.commands().contains(QStringLiteral("r")); }
};

} // namespace

class TestRecordingEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    // Goes through the service's own scan and connect, unlike the `Session` tests, and checks the
    // legacy transport and its three characteristics before starting.
    void scanConnectDiscoverStartStop()
    {
        const QString id = QStringLiteral("9A1D3C55-0B7E-4C21-8F6A-3E2D1C0B9A88");
        SimulatedServiceRig rig;
        ble::sim::SimulatedRecorder &rec =
            rig.central.addRecorder(SimulatedServiceRig::recorder(id, QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5); // powered on, scanning, the recorder advertises
        QVERIFY(s.connectToDevice(id));
        rig.scheduler.advance(2.0); // connected, services and characteristics discovered
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        QCOMPARE(s.deviceTransport(), DeviceTransport::legacyQor);
        QVERIFY(s.PP_IDChar && s.RunningChar && s.sendCommandChar);

        s.setPP_ID(QStringLiteral("P-3"));
        s.setSessionNr(QStringLiteral("11"));
        s.setStudy_ID(QStringLiteral("S"));
        s.setElectrodeDistance(QStringLiteral("40"));
        s.setRemark(QStringLiteral("r1"));
        // `t0` is taken before the start, so the single "r" write can be checked to land exactly
        // 2.5 s later.
        const double t0 = rig.scheduler.monotonicSeconds();
        QCOMPARE(s.startRecording(), CommandRouteResult::sent);
        // 3.5 s covers the 2.5 s delay before "r" plus the 0.6 s the recorder takes to report
        // running, which is 3.1 s in all.
        rig.scheduler.advance(3.5);
        QCOMPARE(rec.participantId(), QStringLiteral("P-3"));
        QCOMPARE(rec.sessionNumber(), QStringLiteral("11"));
        QCOMPARE(int(rec.respirationPhase()), 45);
        const QList<double> r = writeTimes(rig.central, commandCharUUID(), "r");
        QCOMPARE(r.size(), 1);
        QVERIFY(qAbs(r.first() - t0 - 2.5) < 1e-6);
        QVERIFY(rec.isRecording());
        QVERIFY(s.recording());
        QVERIFY(s.dataStreamActive);
        QVERIFY(s.livedata());

        rig.scheduler.advance(20);
        const double tStop = rig.scheduler.monotonicSeconds();
        QCOMPARE(s.stopRecording(), CommandRouteResult::sent);
        rig.scheduler.advance(1.0);
        QVERIFY(!rec.isRecording());
        QVERIFY(!s.recording());
        QVERIFY(!s.livedata());
        // The stop moves the session number on by one, from 11 to 12, on the recorder and in the
        // service.
        QCOMPARE(rec.sessionNumber(), QStringLiteral("12"));
        QCOMPARE(s.SessionNr(), std::optional<QString>(QStringLiteral("12")));
        // Exactly one read of the participant id comes 0.6 s or more after the stop, which is the
        // read-back of the fields.
        QCOMPARE(readsAfter(rig.central, participantIdCharUUID(), tStop + 0.6), 1);
    }

    // The link drops 1.0 s into the 2.5 s delay, so "r" has not been written yet when the
    // disconnect handling runs.
    void linkLostWhileStartingSendsNoStart()
    {
        const QString id = QStringLiteral("9A1D3C55-0B7E-4C21-8F6A-3E2D1C0B9A88");
        SimulatedServiceRig rig;
        ble::sim::SimulatedRecorder &rec =
            rig.central.addRecorder(SimulatedServiceRig::recorder(id, QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        rig.scheduler.advance(0.5);
        QVERIFY(s.connectToDevice(id));
        rig.scheduler.advance(2.0);
        s.startRecording();
        rig.scheduler.advance(1.0);
        // Capture starts just before the drop, so only messages caused by the drop and what
        // follows are checked.
        BleLogCapture log;
        rec.dropLink(); // the service's own disconnect handling runs
        rig.scheduler.advance(0.1);
        // Either the peripheral is forgotten or its status has left connected; the test accepts
        // both outcomes of the service's disconnect handling.
        QVERIFY(!s.connectedToPeripheral || s.peripheralStatus() != ConnectionStatus::connected);
        QVERIFY(!s.isStartingRecording()); // the start ends with its command
        QVERIFY(log.texts(QtCriticalMsg, QStringLiteral("ble.command"))
                    .contains(QStringLiteral("Start command withdrawn: the connection changed")));
        // Even 10 s later, with a possible reconnect in between, the withdrawn start must not send
        // "r".
        rig.scheduler.advance(10.0); // the reconnect may well succeed meanwhile
        QVERIFY(!rec.commands().contains(QStringLiteral("r")));
        QVERIFY(!rec.isRecording());
        QVERIFY(!s.recording());
    }

    // The vorn recorder uses the qor7Stream transport, yet start and stop still go out as the
    // plain "r" and "s".
    void vornStartsAndReportsItsVitals()
    {
        SimServiceRig rig;
        BluetoothService &s = *rig.service;
        ble::sim::SimulatedRecorder &rec = rig.recorder(recorders::vorn);
        rig.connect(recorders::vorn);
        QCOMPARE(s.deviceTransport(), DeviceTransport::qor7Stream);
        QCOMPARE(s.startRecording(), CommandRouteResult::sent);
        rig.scheduler.advance(3.5);
        QVERIFY(rec.commands().contains(QStringLiteral("r"))); // unframed on every transport
        QVERIFY(rec.isRecording());
        QVERIFY(s.recording());
        QVERIFY(s.dataStreamActive);
        rig.scheduler.advance(1.0);
        QCOMPARE(s.stopRecording(), CommandRouteResult::sent);
        rig.scheduler.advance(1.0);
        QVERIFY(rec.commands().contains(QStringLiteral("s")));
        QVERIFY(!s.recording());
    }

    void discoveryLeavesTheKaloReady()
    {
        Session k;
        QCOMPARE(k.s.deviceTransport(), DeviceTransport::legacyQor);
        QVERIFY(k.s.RunningChar && k.s.PP_IDChar && k.s.SessionNrChar && k.s.sendCommandChar);
        // Battery and disk size come from the reads at discovery, before any recording starts.
        QCOMPARE(k.s.BatteryPercentValue(), 80);           // read at discovery
        QCOMPARE(k.s.diskSize(), std::optional<int>(7600)); // read at discovery
        QVERIFY(!k.s.recording());
    }

    void startConfirmStopAndNextSession()
    {
        Session k;
        k.s.setPP_ID(QStringLiteral(" P-17 "));
        k.s.setSessionNr(QStringLiteral("4"));
        k.s.setStudy_ID(QStringLiteral("ST"));
        k.s.setElectrodeDistance(QStringLiteral("42 mm"));
        k.s.setRemark(QStringLiteral("first run"));

        const double t0 = k.now();
        // The expected clock command is seconds since the epoch followed by 'T', computed from the
        // same scheduler clock just before the start.
        const QString clock = QString::number(k.rig.scheduler.now().toSecsSinceEpoch()) + QLatin1Char('T');
        QCOMPARE(k.s.startRecording(), CommandRouteResult::sent);
        k.advance(0.5);
        // The fields, the respiration phase and the clock reached the recorder.
        QCOMPARE(k.rec.participantId(), QStringLiteral("P-17"));
        QCOMPARE(k.rec.sessionNumber(), QStringLiteral("4"));
        QCOMPARE(k.rec.studyId(), QStringLiteral("ST"));
        // "42 mm" reaches the recorder as "42", and " P-17 " is stored without its spaces.
        QCOMPARE(k.rec.electrodeDistance(), QStringLiteral("42"));
        QCOMPARE(k.rec.remark(), QStringLiteral("first run"));
        QCOMPARE(int(k.rec.respirationPhase()), 45);
        // At 0.5 s the clock sync is the only command so far; "r" waits for the 2.5 s mark.
        QCOMPARE(k.rec.commands(), QStringList{clock});
        QVERIFY(k.s.deviceTimeInSync()); // the clock read back after the sync
        QVERIFY(k.s.isStartingRecording());
        QVERIFY(!k.sentStart());

        k.advance(3.0); // "r" at 2.5 s; the recorder runs 0.6 s later and reports it
        const QList<double> r = writeTimes(k.rig.central, commandCharUUID(), "r");
        QCOMPARE(r.size(), 1);
        QVERIFY(qAbs(r.first() - t0 - 2.5) < 1e-6);
        QVERIFY(k.rec.isRecording());
        QVERIFY(k.s.recording()); // confirmed by the recorder's running report
        QVERIFY(!k.s.isStartingRecording());
        // The first confirmed start of this service gets token 1.
        QCOMPARE(k.s.recordingStartToken(), 1);
        QVERIFY(k.s.dataStreamActive);
        QVERIFY(k.s.livedata());

        k.advance(30);
        QVERIFY(k.s.recording());
        // The legacy stream arrived while it recorded; this recorder reports no heart rate of
        // its own (the app finds the beats in the ECG as it decodes).
        QVERIFY(k.s.streamLegacyPacketCount > 0);
        QVERIFY(!k.s.qor7Vitals());
        const double tStop = k.now();
        QCOMPARE(k.s.stopRecording(), CommandRouteResult::sent);
        QVERIFY(k.s.isStoppingRecording());
        k.advance(1.0);
        QVERIFY(k.rec.commands().contains(QStringLiteral("s")));
        QVERIFY(!k.rec.isRecording());
        QVERIFY(!k.s.recording());
        QVERIFY(!k.s.isStoppingRecording());
        QVERIFY(!k.s.livedata());
        QVERIFY(!k.s.dataStreamActive);
        // The next session number went to the recorder, and the fields were read back.
        QCOMPARE(k.s.SessionNr(), std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(k.rec.sessionNumber(), QStringLiteral("5"));
        // The participant id of the finished session is kept as the last one, and the read-back
        // leaves the current id unchanged.
        QCOMPARE(k.s.lastPP_ID(), std::optional<QString>(QStringLiteral("P-17")));
        QCOMPARE(readsAfter(k.rig.central, participantIdCharUUID(), tStop + 0.6), 1);
        QCOMPARE(readsAfter(k.rig.central, sessionNumberCharUUID(), tStop + 0.6), 1);
        QCOMPARE(k.s.PP_ID(), std::optional<QString>(QStringLiteral("P-17")));
    }

    // With no start delay the recorder never reports running, so only the service's confirmation
    // timeout can end the start.
    void recorderThatNeverConfirms()
    {
        Session k;
        k.rec.setStartDelay(std::nullopt);
        BleLogCapture log;
        const double t0 = k.now();
        k.s.startRecording();
        // At 10.49 s "r" has been sent, and the service is still waiting with live data on.
        k.advance(10.49);
        QVERIFY(k.sentStart());
        QVERIFY(k.s.isStartingRecording());
        QVERIFY(k.s.livedata());
        // The running state is polled while the service waits, giving 20 reads of that
        // characteristic since `t0`.
        QCOMPARE(readsAfter(k.rig.central, runningCharUUID(), t0), 20);
        // Between 10.49 s and 10.51 s after the start the timeout fires and clears the start and
        // live data.
        k.advance(0.02);
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
        QVERIFY(!k.s.recording());
        QCOMPARE(log.texts(QtCriticalMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Start confirmation timed out; no running-state update received")});
    }

    void recorderThatConfirmsLate()
    {
        Session k;
        // The 6.0 s delay plus the 2.5 s before "r" makes 8.5 s, inside the window that times out
        // at about 10.5 s.
        k.rec.setStartDelay(6.0); // running 8.5 s after the start
        BleLogCapture log;
        k.s.startRecording();
        k.advance(8.4);
        QVERIFY(!k.s.recording());
        QVERIFY(k.s.isStartingRecording());
        // The report arriving at 8.5 s confirms the start, so no critical message is logged.
        k.advance(0.2);
        QVERIFY(k.s.recording());
        QVERIFY(!k.s.isStartingRecording());
        k.advance(10);
        QVERIFY(k.s.recording());
        QVERIFY(k.s.livedata());
        QVERIFY(log.texts(QtCriticalMsg, QStringLiteral("ble.command")).isEmpty());
    }

    // The stop comes 1.0 s into the 2.5 s delay, cancelling the pending start before "r" is ever
    // written.
    void stopPressedDuringTheDelay()
    {
        Session k;
        k.s.startRecording();
        k.advance(1.0);
        QCOMPARE(k.s.stopRecording(), CommandRouteResult::sent);
        k.advance(10);
        QVERIFY(!k.sentStart());
        QVERIFY(!k.rec.isRecording());
        QVERIFY(!k.s.recording());
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.isStoppingRecording());
        QVERIFY(!k.s.livedata());
    }

    void disconnectDuringTheDelay()
    {
        Session k;
        BleLogCapture log;
        k.s.startRecording();
        k.advance(1.0);
        // The link drops; the disconnect handling forgets the peripheral and stops the stream.
        k.rec.dropLink();
        k.s.connectedToPeripheral.reset();
        k.s.stopDataStream();
        // Three seconds takes the clock past the 2.5 s point at which "r" would have been written.
        k.advance(3.0);
        QVERIFY(!k.sentStart());
        QVERIFY(writeTimes(k.rig.central, commandCharUUID(), "r").isEmpty());
        QVERIFY(!k.s.isStartingRecording());
        QVERIFY(!k.s.livedata());
        QVERIFY(log.texts(QtCriticalMsg, QStringLiteral("ble.command"))
                    .contains(QStringLiteral("Start command withdrawn: the connection changed")));
    }

    void disconnectWhileStopping()
    {
        Session k;
        k.s.setSessionNr(QStringLiteral("9"));
        k.s.startRecording();
        // Four seconds is past the 3.1 s it takes for the start to be confirmed.
        k.advance(4.0);
        QVERIFY(k.s.recording());
        k.rec.setStopDelay(std::nullopt); // the link goes before the recorder answers
        BleLogCapture log;
        k.s.stopRecording();
        k.advance(0.1);
        k.rec.dropLink();
        k.s.connectedToPeripheral.reset();
        k.s.stopDataStream();
        // 0.1 + 5.8 = 5.9 s after "s", still short of the app's 6 s stop timeout, so recording is
        // still reported.
        k.advance(5.8);
        QVERIFY(k.s.recording());
        k.advance(0.2); // 6 s after "s": the app stops on its own
        QVERIFY(!k.s.recording());
        QVERIFY(!k.s.isStoppingRecording());
        QVERIFY(!k.s.livedata());
        // The session number still moves on from 9 to 10, though the recorder never confirmed the
        // stop.
        QCOMPARE(k.s.SessionNr(), std::optional<QString>(QStringLiteral("10")));
        QVERIFY(log.texts(QtCriticalMsg, QStringLiteral("ble.command"))
                    .contains(QStringLiteral("Stop confirmation timed out; forcing local stop state")));
        // Exactly one info line on the command category describes how the recording ended.
        QCOMPARE(log.texts(QtInfoMsg, QStringLiteral("ble.command")),
                 QStringList{QStringLiteral("Recording ended: the recorder did not confirm the stop, stopped by the app; "
                                            "session number now 10")});
    }

    void lowBatteryWhileStartingPostsTheAlarm()
    {
        Session k;
        // The recorder now reports 8 %, below the 80 % that was read at discovery.
        k.rec.setBatteryPercent(8);
        k.s.startRecording(); // reads the battery afresh
        k.advance(0.5);
        QCOMPARE(k.s.BatteryPercentValue(), 8);
        // Reading 8 % during the start posts exactly one notification request.
        QCOMPARE(k.rig.notifier.requests().size(), 1);
        QCOMPARE(k.rig.notifier.requests().first().identifier, QStringLiteral("Low Battery Alarm"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordingEndToEnd)
#include "tst_recording_e2e.moc"
