// The recording screen's rules and models: the sidebar rules, the swipe, the detail column, the
// live containers, the bottom bar, its pop-ups and marker strip, against the device service on a
// simulated recorder and the manual clock.
#include "BottomBarRules.h"
#include "LineThicknessPopUpModel.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "MarkerStripModel.h"
#include "PreferenceKeys.h"
#include "RecordingScreenModel.h"
#include "RecordingScreenRules.h"
#include "SimulatedServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;
using namespace qv::recordingscreen;

namespace {

const QString kKaloId = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
const QString kVornId = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");

// One simulated recorder, connected as the user would, with the screen's model on it.
struct Screen
{
    // Holds the simulated central, the manual clock and the preferences. It is declared first so
    // it is destroyed last, after the model that points at its service. The destruction of a model
    // with the timer cover up still writes to the service, as timerCoverIsOne shows.
    SimulatedServiceRig rig;
    // Points at the recorder that the rig's central owns; count reads the commands it received.
    ble::sim::SimulatedRecorder *rec = nullptr;
    // The service that rig.start returns; the model and the marker strip are handed this pointer.
    BluetoothService *s = nullptr;
    // Handed to the model by pointer. It is declared before the model, so it outlives it.
    LineWidthSettings lineWidth;
    RecordingScreenModel model;

    // A null role writes no preference, so the service's own default applies; the defaults give a
    // tablet with a Kalo recorder. The order matters: the recorder is added before the rig starts,
    // the role is written before the connect, and the model gets its layout and line width before
    // its service.
    explicit Screen(bool phone = false, const QString &role = QString(),
                    ble::sim::RecorderModel kind = ble::sim::RecorderModel::Kalo)
    {
        // Any kind other than Kalo connects under the second id.
        const QString id = kind == ble::sim::RecorderModel::Kalo ? kKaloId : kVornId;
        // This name is what headerName later shows, as barTextsFollowTheService checks.
        rec = &rig.central.addRecorder(SimulatedServiceRig::recorder(id, QStringLiteral("V2-0417"), kind));
        s = &rig.start();
        // Only a null string skips the write; an empty string is still written, and
        // roleChangesDuringALiveRecording shows that an empty role reads as a leader.
        if (!role.isNull())
            rig.preferences.set(prefkeys::userRole, role);
        // The clock moves only when advance is called; half a second runs what the start scheduled
        // before the connect is asked for.
        advance(0.5);
        s->connectToDevice(id);
        // Three simulated seconds for the connection to complete before the model sees the
        // service.
        advance(3.0);
        // Cancelled so that none of the later clock advances, such as the four seconds per
        // recording step, runs the idle disconnect.
        s->idleDisconnectWorkItem.cancel();
        model.setPhoneLayout(phone);
        model.setLineWidth(&lineWidth);
        // Last, so the layout and the line width are already in place when the model is bound to
        // the service.
        model.setService(s);
    }
    void advance(double seconds) { rig.scheduler.advance(seconds); }
    // Asks, lets four simulated seconds pass, and reports what the service then says, so callers
    // can wrap it in QVERIFY.
    bool startRecording()
    {
        s->startRecording();
        advance(4.0);
        return s->recording();
    }
    // True once the service no longer reports a recording after four simulated seconds.
    bool stopRecording()
    {
        s->stopRecording();
        advance(4.0);
        return !s->recording();
    }
    // The spinner shows and the main queue takes its turn.
    void showSpinner()
    {
        model.spinnerShown();
        // Without this turn the detail column stays on the spinner, as leaderRecordingCycle checks
        // between spinnerShown and runPending.
        rig.scheduler.runPending();
    }
    // How many times the recorder received exactly this command text; cast because the count comes
    // back as a size type.
    int count(const QString &command) const { return int(rec->commands().count(command)); }
};

// -1: the rule leaves the sidebar where it is.
int showValue(const SidebarEffect &effect)
{
    // The show field is optional: true maps to 1 and false to 0, and an empty value maps to -1. In
    // the table, 0 hides the sidebar and 1 shows it.
    return effect.show ? int(*effect.show) : -1;
}

} // namespace

// Each slot ending in _data fills the rows that QTest feeds, one at a time, to the slot of the
// same name without the suffix.
class TestRecordingScreen : public QObject
{
    Q_OBJECT
private slots:
    // ---- The sidebar rules ----

    void sidebarRuleTable_data()
    {
        // Names the trigger rule to run. Value and other are its two booleans, read as each
        // group's comment says.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("other");
        QTest::addColumn<bool>("leader");
        // The expected effect: 1 shows the sidebar, 0 hides it and -1 leaves it alone. The three
        // flags after it are expected alongside.
        QTest::addColumn<int>("show");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("resetReady");
        QTest::addColumn<bool>("closesPhonePanel");
        // appear: value = livedata, other = recording
        QTest::newRow("appear live leader") << "appear" << true << true << true << 0 << false << false << false;
        // On appear, only live data with a recording and a leader hides the sidebar; any one false
        // keeps it shown, unanimated.
        QTest::newRow("appear live participant") << "appear" << true << true << false << 1 << false << false << false;
        QTest::newRow("appear not recording") << "appear" << true << false << true << 1 << false << false << false;
        QTest::newRow("appear no live data") << "appear" << false << true << true << 1 << false << false << false;
        // recording: value = recording, other = livedata
        QTest::newRow("recording on, live, leader") << "recording" << true << true << true << 0 << true << false << false;
        // A leader's recording change that does not leave both on shows the sidebar, resets the
        // chart readiness and closes the phone's panel.
        QTest::newRow("recording on, no live, leader") << "recording" << true << false << true << 1 << true << true << true;
        QTest::newRow("recording off, live, leader") << "recording" << false << true << true << 1 << true << true << true;
        QTest::newRow("recording off, no live, leader") << "recording" << false << false << true << 1 << true << true << true;
        // For a participant no trigger moves the sidebar or sets a flag, whatever the other
        // values.
        QTest::newRow("recording on, live, participant") << "recording" << true << true << false << -1 << false << false << false;
        QTest::newRow("recording off, participant") << "recording" << false << true << false << -1 << false << false << false;
        // livedata: value = livedata, other = recording
        QTest::newRow("live on, recording, leader") << "livedata" << true << true << true << 0 << true << false << false;
        // Unlike the recording rule, a live-data change never asks to close the phone's panel.
        QTest::newRow("live on, not recording, leader") << "livedata" << true << false << true << 1 << true << true << false;
        QTest::newRow("live off, recording, leader") << "livedata" << false << true << true << 1 << true << true << false;
        QTest::newRow("live off, not recording, leader") << "livedata" << false << false << true << 1 << true << true << false;
        QTest::newRow("live on, recording, participant") << "livedata" << true << true << false << -1 << false << false << false;
        QTest::newRow("live off, participant") << "livedata" << false << true << false << -1 << false << false << false;
        // role: value = leader now, other = livedata and recording both
        QTest::newRow("to leader, live") << "role" << true << true << true << 0 << true << false << false;
        QTest::newRow("to leader, not live") << "role" << true << false << true << 1 << true << false << false;
        QTest::newRow("to participant, live") << "role" << false << true << false << -1 << false << false << false;
    }
    void sidebarRuleTable()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, value);
        QFETCH(bool, other);
        QFETCH(bool, leader);
        SidebarEffect effect;
        // On appear the three values are first combined by isLive, while the change rules take
        // them one by one.
        if (trigger == QLatin1String("appear"))
            effect = onAppear(isLive(value, other, leader));
        else if (trigger == QLatin1String("recording"))
            effect = onRecordingChanged(value, other, leader);
        else if (trigger == QLatin1String("livedata"))
            effect = onLivedataChanged(value, other, leader);
        else
            effect = onLeaderChanged(value, other, other);
        // QTEST compares against the column of that name in the current row.
        QTEST(showValue(effect), "show");
        QTEST(effect.animated, "animated");
        QTEST(effect.resetChartViewReady, "resetReady");
        QTEST(effect.closePhoneLiveData, "closesPhonePanel");
    }

    // A leader's recording: the sidebar slides away at the confirmed start, the spinner shows
    // first and the live pane one turn later; closing the pane keeps the recording's stream; the
    // end of the recording brings the sidebar back.
    void leaderRecordingCycle()
    {
        Screen screen;
        RecordingScreenModel &m = screen.model;
        m.appear();
        // The first appear shows the sidebar without animation; only a later change animates it.
        QVERIFY(m.sidebarVisible() && !m.sidebarAnimated());
        QCOMPARE(m.detailContent(), QStringLiteral("reader"));
        QVERIFY(m.isLeader() && !m.live());

        QVERIFY(screen.startRecording());
        // Starting a recording turns live data on at the service too, so the model reads as live.
        QVERIFY(screen.s->livedata());
        QVERIFY(m.live());
        QVERIFY(!m.sidebarVisible() && m.sidebarAnimated());
        QVERIFY(!m.reopenButtonVisible());
        // Live but the chart is not ready yet, so a tablet shows the spinner first.
        QCOMPARE(m.detailContent(), QStringLiteral("spinner"));
        m.spinnerShown();
        QCOMPARE(m.detailContent(), QStringLiteral("spinner")); // not inside the call
        // Runs the action spinnerShown queued; only then is the chart view ready and the live pane
        // shown.
        screen.rig.scheduler.runPending();
        QVERIFY(m.chartViewReady());
        QCOMPARE(m.detailContent(), QStringLiteral("livePane"));

        // The pane's close button: live data off, the recording's stream goes on.
        m.closePhoneLiveData();
        QVERIFY(!screen.s->livedata());
        QVERIFY(screen.s->recording());
        // The stream stays active because the recording still runs; only the live-data flag went
        // off.
        QVERIFY(screen.s->dataStreamActive);
        QVERIFY(m.sidebarVisible() && m.sidebarAnimated());
        QVERIFY(!m.chartViewReady());
        QCOMPARE(m.detailContent(), QStringLiteral("reader"));

        // "Show Live Data " turns it on again: the sidebar goes, the spinner comes first.
        screen.s->setLivedata(true);
        QVERIFY(!m.sidebarVisible());
        QCOMPARE(m.detailContent(), QStringLiteral("spinner"));
        screen.showSpinner();
        QCOMPARE(m.detailContent(), QStringLiteral("livePane"));

        // The end of a recording shows the sidebar again and resets readiness, back to the reader.
        QVERIFY(screen.stopRecording());
        QVERIFY(m.sidebarVisible() && m.sidebarAnimated());
        QVERIFY(!m.chartViewReady());
        QCOMPARE(m.detailContent(), QStringLiteral("reader"));
    }

    void appearDuringALiveRecordingHidesAtOnce()
    {
        Screen screen;
        QVERIFY(screen.startRecording());
        // A second model bound to a service that is already recording, with no layout set, so it
        // reads as a tablet.
        RecordingScreenModel later;
        later.setService(screen.s);
        later.appear();
        // Appearing while already live hides the sidebar without animation, since nothing slid on
        // screen.
        QVERIFY(!later.sidebarVisible());
        QVERIFY(!later.sidebarAnimated());
        QCOMPARE(later.detailContent(), QStringLiteral("spinner"));
        later.spinnerShown();
        later.spinnerShown(); // shown again before its turn: still one action
        // The first spinnerShown must have queued work, or the turn below would prove nothing.
        QCOMPARE(screen.rig.scheduler.pendingCount() > 0, true);
        screen.rig.scheduler.runPending();
        QCOMPARE(later.detailContent(), QStringLiteral("livePane"));
    }

    // A participant never gets the live pane, and the rules never move the sidebar; the swipe
    // and the reopen button still do.
    void participantKeepsTheSidebar()
    {
        // A participant role on a tablet.
        Screen screen(false, QStringLiteral("participant"));
        RecordingScreenModel &m = screen.model;
        m.appear();
        QVERIFY(!m.isLeader());
        QVERIFY(screen.startRecording());
        // The recording still turns live data on at the service, but the model never reads a
        // participant as live.
        QVERIFY(screen.s->livedata());
        QVERIFY(m.sidebarVisible());
        QVERIFY(!m.live());
        QCOMPARE(m.detailContent(), QStringLiteral("reader"));

        QVERIFY(!m.reopenButtonKeyboardOnly());
        QSignalSpy changes(&m, &RecordingScreenModel::stateChanged);
        // Start x 100 and a dx of -80 pass the hide thresholds (at most 320, below -70), and 5
        // vertical is less than 80 horizontal, so the swipe hides the sidebar.
        m.endSwipe(100, -80, 5);
        QVERIFY(!m.sidebarVisible());
        // Live data and recording are both on: no reopen button, whatever the role; the keyboard
        // keeps it as a Tab stop of its own, as the pointer keeps the swipe.
        QVERIFY(!m.reopenButtonVisible());
        QVERIFY(m.reopenButtonKeyboardOnly());
        // The swipe changes the model state even though no rule would move the sidebar for a
        // participant.
        QVERIFY(!changes.isEmpty());
        QVERIFY(screen.stopRecording());
        QVERIFY(!m.sidebarVisible()); // the end of the recording does not move it
        // With the recording over only live data might remain, so the pointer's reopen button
        // returns.
        QVERIFY(m.reopenButtonVisible());
        QVERIFY(!m.reopenButtonKeyboardOnly());
        // The explicit show animates, unlike the first appear.
        m.showSidebar();
        QVERIFY(m.sidebarVisible() && m.sidebarAnimated());
    }

    void roleChangesDuringALiveRecording()
    {
        Screen screen(false, QStringLiteral("participant"));
        RecordingScreenModel &m = screen.model;
        m.appear();
        QVERIFY(screen.startRecording());
        QVERIFY(m.sidebarVisible());
        QSignalSpy moves(&m, &RecordingScreenModel::sidebarVisibleChanged);
        // Becoming a leader during a live recording makes the model live and slides the sidebar
        // away.
        screen.rig.preferences.set(prefkeys::userRole, QStringLiteral("leader"));
        QVERIFY(m.isLeader() && m.live());
        QVERIFY(!m.sidebarVisible() && m.sidebarAnimated());
        screen.rig.preferences.set(prefkeys::userRole, QStringLiteral("participant"));
        QVERIFY(!m.isLeader());
        // Back to participant: the rules leave a participant's sidebar alone, so it stays hidden.
        QVERIFY(!m.sidebarVisible());
        // An empty or unknown text is a leader; writing another leader text moves nothing.
        screen.rig.preferences.set(prefkeys::userRole, QStringLiteral(""));
        QVERIFY(m.isLeader());
        // An unrecognised text with a trailing blank still reads as a leader, and going from
        // leader to leader moves nothing.
        screen.rig.preferences.set(prefkeys::userRole, QStringLiteral("Leader "));
        QVERIFY(m.isLeader());
        // One move in all, from the first switch to leader; the participant switch and the two
        // leader writes moved nothing.
        QCOMPARE(moves.count(), 1);
    }

    // ---- Swipe, reopen button, detail column ----

    void swipe_data()
    {
        // Whether the sidebar is hidden before the swipe. Then the start x and the swipe's travel.
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<double>("startX");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("visibleAfter");
        // A reopen needs a hidden sidebar, a start x of at most 28 and dx above 70: 28 with 71
        // passes, 29 or 70 fails.
        QTest::newRow("reopen from 28 by 71") << true << 28.0 << 71.0 << 0.0 << true;
        QTest::newRow("reopen from 29") << true << 29.0 << 71.0 << 0.0 << false;
        QTest::newRow("reopen by 70") << true << 28.0 << 70.0 << 0.0 << false;
        // The sidebar is already shown, so even a long swipe from 10 leaves it shown.
        QTest::newRow("reopen needs a hidden sidebar") << false << 10.0 << 200.0 << 0.0 << true;
        // A hide needs a start x of at most 320 and dx below -70: 320 with -71 hides, 321 or -70
        // does not.
        QTest::newRow("hide from 320 by -71") << false << 320.0 << -71.0 << 0.0 << false;
        QTest::newRow("hide from 321") << false << 321.0 << -71.0 << 0.0 << true;
        QTest::newRow("hide by -70") << false << 320.0 << -70.0 << 0.0 << true;
        // Equal horizontal and vertical travel, 80 against 80, counts as no swipe, and so does -80
        // against 81: the horizontal part must be the larger.
        QTest::newRow("diagonal reopen") << true << 10.0 << 80.0 << 80.0 << false;
        QTest::newRow("diagonal hide") << false << 10.0 << -80.0 << -80.0 << true;
        QTest::newRow("mostly vertical") << false << 10.0 << -80.0 << 81.0 << true;
    }
    void swipe()
    {
        QFETCH(bool, hidden);
        QFETCH(double, startX);
        QFETCH(double, dx);
        QFETCH(double, dy);
        Screen screen;
        // Appear first, so the tablet's sidebar starts shown and the hidden rows have something to
        // hide.
        screen.model.appear();
        if (hidden)
            screen.model.hideSidebar();
        screen.model.endSwipe(startX, dx, dy);
        QTEST(screen.model.sidebarVisible(), "visibleAfter");
    }

    // The reopen button for the pointer, and for the keyboard alone (a Tab stop that shows while
    // focused) where the pointer's is hidden under a hidden sidebar.
    void reopenVisibility_data()
    {
        QTest::addColumn<bool>("sidebarVisible");
        QTest::addColumn<bool>("livedata");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("keyboardOnly");
        // The pointer's button shows only under a hidden sidebar, and not when live data and
        // recording are both on. The keyboard-only one takes exactly that last case, so the two
        // are never both true.
        QTest::newRow("shown sidebar") << true << false << false << false << false;
        QTest::newRow("hidden, idle") << false << false << false << true << false;
        QTest::newRow("hidden, live data only") << false << true << false << true << false;
        QTest::newRow("hidden, recording only") << false << false << true << true << false;
        QTest::newRow("hidden, both") << false << true << true << false << true;
        QTest::newRow("shown, both") << true << true << true << false << false;
    }
    void reopenVisibility()
    {
        QFETCH(bool, sidebarVisible);
        QFETCH(bool, livedata);
        QFETCH(bool, recording);
        // Called with the namespace so the free rule is used, not the model's member of the same
        // name.
        QTEST(recordingscreen::reopenButtonVisible(sidebarVisible, livedata, recording), "shown");
        QTEST(recordingscreen::reopenButtonKeyboardOnly(sidebarVisible, livedata, recording), "keyboardOnly");
    }

    void detailChoice_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("content");
        // On a tablet, live with a ready chart gives the live pane, live without one the spinner,
        // and not live the reader, whatever the readiness.
        QTest::newRow("live, ready, tablet") << true << true << false << "livePane";
        QTest::newRow("live, not ready, tablet") << true << false << false << "spinner";
        QTest::newRow("not live, tablet") << false << true << false << "reader";
        QTest::newRow("not live, not ready, tablet") << false << false << false << "reader";
        // A phone never builds the charts in its detail column: its live panel is a cover of
        // its own, and two chart stacks would draw the same snapshots.
        QTest::newRow("live, ready, phone") << true << true << true << "spinner";
        QTest::newRow("live, not ready, phone") << true << false << true << "spinner";
        QTest::newRow("not live, phone") << false << false << true << "spinner";
    }
    void detailChoice()
    {
        QFETCH(bool, live);
        QFETCH(bool, ready);
        QFETCH(bool, phone);
        // detailContentName turns the enum into the text the rows compare against.
        QTEST(detailContentName(detailContent(live, ready, phone)), "content");
    }

    void phoneBuildsNoDetailChartsDuringItsPanel()
    {
        Screen screen(true);
        RecordingScreenModel &m = screen.model;
        m.appear();
        // The phone's panel can only be opened once a recording makes the screen live.
        QVERIFY(!m.phoneLiveDataEnabled());
        QVERIFY(screen.startRecording());
        QVERIFY(m.phoneLiveDataEnabled());
        screen.showSpinner();
        m.openPhoneLiveData();
        QVERIFY(m.showPhoneLiveData());
        // Even after the spinner's turn and with the panel open, the phone's detail column stays
        // on the spinner.
        QCOMPARE(m.detailContent(), QStringLiteral("spinner"));
    }

    void versionLogRequest_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("opens");
        QTest::newRow("phone") << true << true;
        QTest::newRow("tablet") << false << false;
    }
    void versionLogRequest()
    {
        QFETCH(bool, phone);
        Screen screen(phone);
        screen.model.appear();
        screen.s->setNavigateToVersionLog(true);
        // The service's request to show the version log opens the documentation on a phone only.
        QTEST(screen.model.showDocumentation(), "opens");
        // The request going away closes nothing.
        screen.model.setShowDocumentation(true);
        screen.s->setNavigateToVersionLog(false);
        // Clearing the request leaves documentation that is already open as it is.
        QVERIFY(screen.model.showDocumentation());
    }

    // ---- The phone panel and the containers' pop-ups ----

    void phonePanelDuringAndAfterARecording()
    {
        Screen screen(true);
        RecordingScreenModel &m = screen.model;
        m.appear();
        QVERIFY(screen.startRecording());
        QSignalSpy animated(&m, &RecordingScreenModel::sidebarAnimatedChanged);
        // On a phone the panel opens with the recording running, and the sidebar is hidden without
        // animation.
        m.openPhoneLiveData();
        QVERIFY(m.showPhoneLiveData());
        QVERIFY(screen.s->livedata());
        QVERIFY(!m.sidebarVisible() && !m.sidebarAnimated());

        // Closed during the recording: live data off, the stream goes on.
        m.closePhoneLiveData();
        QVERIFY(!m.showPhoneLiveData());
        QVERIFY(!screen.s->livedata());
        QVERIFY(screen.s->dataStreamActive);
        // Closing the panel brings the sidebar back with animation.
        QVERIFY(m.sidebarVisible() && m.sidebarAnimated());

        // Open when the recording ends: the end closes it and brings the sidebar back.
        m.openPhoneLiveData();
        QVERIFY(m.showPhoneLiveData());
        // Stopping the recording closes an open panel, shows the sidebar and ends the stream.
        QVERIFY(screen.stopRecording());
        QVERIFY(!m.showPhoneLiveData());
        QVERIFY(m.sidebarVisible());
        QVERIFY(!screen.s->dataStreamActive);
    }

    // The one loose-electrode alert says what the processed screen's alert says while that
    // screen shows, and nothing more over the raw screen, the reader or the panel alone.
    void looseElectrodeMessageRule_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("phonePanel");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("processed");
        QTest::addColumn<bool>("shown");
        const int pane = int(DetailContent::livePane), spinner = int(DetailContent::spinner),
                  reader = int(DetailContent::reader);
        // On a tablet the processed screen shows only when the detail is the live pane and
        // processed view is on.
        QTest::newRow("tablet, processed charts") << pane << false << false << true << true;
        QTest::newRow("tablet, raw charts") << pane << false << false << false << false;
        QTest::newRow("tablet, spinner") << spinner << false << false << true << false;
        QTest::newRow("tablet, reader") << reader << false << false << true << false;
        // On a phone the detail column is always the spinner, so the open panel and processed view
        // decide.
        QTest::newRow("phone, processed panel") << spinner << true << true << true << true;
        QTest::newRow("phone, raw panel") << spinner << true << true << false << false;
        QTest::newRow("phone, panel closed") << spinner << false << true << true << false;
    }
    void looseElectrodeMessageRule()
    {
        QFETCH(int, detail);
        QFETCH(bool, phonePanel);
        QFETCH(bool, phone);
        QFETCH(bool, processed);
        QFETCH(bool, shown);
        QCOMPARE(showsProcessedScreen(DetailContent(detail), phonePanel, phone, processed), shown);
        // The message text appears only when the processed screen shows, and a null string
        // otherwise.
        QCOMPARE(looseElectrodeMessage(shown),
                 shown ? QStringLiteral("Fix your electrodes for accurate data. The ecg signal might take a minute "
                                        "or two to recover after the correction.")
                       : QString());
    }

    void looseElectrodeMessageFollowsTheScreen_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("tablet") << false;
        QTest::newRow("phone") << true;
    }
    void looseElectrodeMessageFollowsTheScreen()
    {
        QFETCH(bool, phone);
        Screen screen(phone);
        RecordingScreenModel &m = screen.model;
        m.appear();
        QSignalSpy changes(&m, &RecordingScreenModel::looseElectrodeMessageChanged);
        QVERIFY(screen.startRecording());
        screen.s->setViewProcessedActive(true);
        // Processed view is on, but neither the tablet's chart nor the phone's panel is up, so
        // there is no message yet.
        QVERIFY(m.looseElectrodeMessage().isEmpty()); // the charts are not built yet
        // A phone needs its panel open, and a tablet needs the spinner's turn, before the
        // processed charts count as shown.
        if (phone)
            m.openPhoneLiveData();
        else
            screen.showSpinner();
        QVERIFY(m.looseElectrodeMessage().startsWith(QStringLiteral("Fix your electrodes")));
        QCOMPARE(changes.count(), 1);
        // "To Raw": the raw screen's alert has no message.
        m.toggleViewProcessed();
        QVERIFY(m.looseElectrodeMessage().isEmpty());
        QCOMPARE(changes.count(), 2);
        m.toggleViewProcessed();
        QVERIFY(!m.looseElectrodeMessage().isEmpty());
        // The live container closes: the recording screen's alert has none.
        m.closePhoneLiveData();
        QVERIFY(m.looseElectrodeMessage().isEmpty());
        // Four changes: shown, to raw, back to processed, and the close.
        QCOMPARE(changes.count(), 4);
    }

    void phonePanelOutsideARecordingStopsTheStream()
    {
        // A participant phone, so the panel is the only thing turning live data on.
        Screen screen(true, QStringLiteral("participant"));
        RecordingScreenModel &m = screen.model;
        m.appear();
        m.openPhoneLiveData();
        QVERIFY(screen.s->livedata());
        m.closePhoneLiveData();
        // With no recording, closing the panel ends both live data and the stream, unlike the
        // close during a recording.
        QVERIFY(!screen.s->livedata());
        QVERIFY(!screen.s->dataStreamActive);
        QVERIFY(!screen.s->recording());
    }

    void dismissOverlaysClosesThePopUps()
    {
        Screen screen;
        RecordingScreenModel &m = screen.model;
        m.toggleMarkerView();
        // The marker view lives on the service, not the model, and the overlay dismissal still
        // clears it.
        QVERIFY(screen.s->MarkerViewActive());
        m.toggleLineThicknessPopup();
        m.toggleSignalSelector();
        // The overlay counts as active while either pop-up is open.
        QVERIFY(m.showLineThicknessPopup() && m.showSignalSelector() && m.popupOverlayActive());
        m.dismissOverlays();
        QVERIFY(!screen.s->MarkerViewActive());
        QVERIFY(!m.showLineThicknessPopup() && !m.showSignalSelector() && !m.popupOverlayActive());
    }

    void popUpsAreIndependent()
    {
        Screen screen;
        RecordingScreenModel &m = screen.model;
        QSignalSpy popups(&m, &RecordingScreenModel::popupsChanged);
        m.toggleLineThicknessPopup();
        m.toggleLineThicknessPopup();
        QVERIFY(!m.showLineThicknessPopup());
        m.toggleLineThicknessPopup();
        m.toggleSignalSelector();
        QVERIFY(m.showLineThicknessPopup() && m.showSignalSelector());
        m.dismissPopups();
        QVERIFY(!m.popupOverlayActive());
        // Six signals: four from the toggles (open, close, open, open) and two more from
        // dismissPopups closing both.
        QCOMPARE(popups.count(), 6);
        m.toggleMarkerView();
        m.toggleMarkerView();
        // The marker view also toggles: twice returns it to off.
        QVERIFY(!screen.s->MarkerViewActive());
    }

    // Escape closes the pop-up opened last, one at a time.
    void escapeClosesTheLatestPopUp_data()
    {
        QTest::addColumn<QStringList>("opened"); // in order: "thickness", "signals"
        QTest::addColumn<QString>("left");        // what stays open after one Escape
        QTest::newRow("thickness, then signals") << QStringList{"thickness", "signals"} << "thickness";
        QTest::newRow("signals, then thickness") << QStringList{"signals", "thickness"} << "signals";
        QTest::newRow("signals alone") << QStringList{"signals"} << "";
        QTest::newRow("thickness alone") << QStringList{"thickness"} << "";
        // The signal selector closes and then reopens, so it is the latest, and one Escape leaves
        // the thickness pop-up.
        QTest::newRow("signals, thickness, signals again")
            << QStringList{"signals", "thickness", "signals-close", "signals"} << "thickness";
    }
    void escapeClosesTheLatestPopUp()
    {
        QFETCH(QStringList, opened);
        QFETCH(QString, left);
        Screen screen;
        RecordingScreenModel &m = screen.model;
        // The steps set each pop-up directly, not by toggling; any other step closes the signal
        // selector.
        for (const QString &step : opened) {
            if (step == "thickness")
                m.setShowLineThicknessPopup(true);
            else if (step == "signals")
                m.setShowSignalSelector(true);
            else
                m.setShowSignalSelector(false);
        }
        m.dismissLatestPopup();
        QCOMPARE(m.showLineThicknessPopup(), left == "thickness");
        QCOMPARE(m.showSignalSelector(), left == "signals");
        // The second Escape closes what remains, and a third with nothing open changes nothing.
        m.dismissLatestPopup();
        QVERIFY(!m.popupOverlayActive());
        m.dismissLatestPopup();
        QVERIFY(!m.popupOverlayActive());
    }

    void saveAndCancelTheThickness_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("notifications");
        // The stored width starts at 1.0. Saving another value stores it and notifies once; saving
        // 1.0 again notifies nothing.
        QTest::newRow("save another") << "save" << 4.0 << 4.0 << 1;
        QTest::newRow("save the same") << "save" << 1.0 << 1.0 << 0;
        // 3.0 is not a row of the pop-up, yet saving it still stores it.
        QTest::newRow("save one not offered") << "save" << 3.0 << 3.0 << 1;
        // Cancel keeps the stored 1.0 and sends no notification; either action closes the pop-up.
        QTest::newRow("cancel") << "cancel" << 4.0 << 1.0 << 0;
    }
    void saveAndCancelTheThickness()
    {
        QFETCH(QString, action);
        QFETCH(double, thickness);
        Screen screen;
        RecordingScreenModel &m = screen.model;
        QSignalSpy redraws(&screen.lineWidth, &LineWidthSettings::selectedIntervalChanged);
        m.toggleLineThicknessPopup();
        if (action == QLatin1String("save"))
            m.saveLineThickness(thickness);
        else
            m.cancelLineThickness();
        QVERIFY(!m.showLineThicknessPopup());
        QTEST(screen.lineWidth.selectedInterval(), "stored");
        QTEST(int(redraws.count()), "notifications");
    }

    void timerCoverIsOne()
    {
        Screen screen;
        RecordingScreenModel &m = screen.model;
        QSignalSpy covers(&m, &RecordingScreenModel::showTimerViewChanged);
        m.openTimer();
        // A second open while the cover is up changes nothing, so one signal in all.
        m.openTimer(); // the other timer button while the cover is up
        QVERIFY(m.showTimerView());
        QCOMPARE(covers.count(), 1);
        // The service's timer-view flag follows the cover.
        QVERIFY(screen.s->TimerViewActive());
        m.closeTimer();
        QVERIFY(!m.showTimerView());
        QVERIFY(!screen.s->TimerViewActive());
        // A screen that goes while the cover is up lets the render timer draw again.
        {
            // A model destroyed at the end of this block while its cover is up clears the
            // service's flag.
            RecordingScreenModel gone;
            gone.setService(screen.s);
            gone.openTimer();
            QVERIFY(screen.s->TimerViewActive());
        }
        QVERIFY(!screen.s->TimerViewActive());
    }

    // ---- The bars' texts ----

    void headerName_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("shown");
        // Absent, empty or blank-only names all read as the fallback; any other name is trimmed
        // and kept verbatim, markup included.
        QTest::newRow("absent") << QVariant() << "Unknown Device";
        QTest::newRow("empty") << QVariant(QString()) << "Unknown Device";
        QTest::newRow("blanks and newlines") << QVariant(QStringLiteral("  \n \t\n")) << "Unknown Device";
        QTest::newRow("trimmed") << QVariant(QStringLiteral("  V2-0417\n")) << "V2-0417";
        QTest::newRow("markup stays text") << QVariant(QStringLiteral("<b>V2</b>")) << "<b>V2</b>";
    }
    void headerName()
    {
        QFETCH(QVariant, name);
        // An invalid variant becomes nullopt, so absent and empty reach the rule differently yet
        // give the same text.
        const std::optional<QString> value = name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
        QTEST(recordingscreen::headerName(value), "shown");
    }

    void headerLine_data()
    {
        QTest::addColumn<bool>("kalo");
        QTest::addColumn<QVariant>("study");
        QTest::addColumn<QVariant>("pp");
        QTest::addColumn<QVariant>("session");
        QTest::addColumn<QString>("line");
        QTest::newRow("all given") << true << QVariant(QStringLiteral("S1")) << QVariant(QStringLiteral("P7"))
                                   << QVariant(QStringLiteral("3")) << QStringLiteral("Study S1 \u2022 PP P7 \u2022 Session 3");
        // Absent or empty values show as "-".
        QTest::newRow("empty and absent") << true << QVariant() << QVariant(QString()) << QVariant(QStringLiteral("2"))
                                          << QStringLiteral("Study - \u2022 PP - \u2022 Session 2");
        // Values are not trimmed: " S " keeps its blanks and a lone blank stays a blank, not "-".
        QTest::newRow("untrimmed") << true << QVariant(QStringLiteral(" S ")) << QVariant(QStringLiteral(" "))
                                   << QVariant() << QStringLiteral("Study  S  \u2022 PP   \u2022 Session -");
        // A recorder that is not a Kalo gets one fixed line, whatever values are given.
        QTest::newRow("not a Kalo") << false << QVariant(QStringLiteral("S1")) << QVariant() << QVariant()
                                    << QStringLiteral("EDA Vorn mode");
    }
    void headerLine()
    {
        QFETCH(bool, kalo);
        QFETCH(QVariant, study);
        QFETCH(QVariant, pp);
        QFETCH(QVariant, session);
        auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        QTEST(recordingscreen::headerLine(kalo, opt(study), opt(pp), opt(session)), "line");
    }

    void barTextsFollowTheService()
    {
        Screen screen;
        RecordingScreenModel &m = screen.model;
        // The header shows the recorder's name, as given in Screen's constructor.
        QCOMPARE(m.headerName(), QStringLiteral("V2-0417"));
        QSignalSpy texts(&m, &RecordingScreenModel::textsChanged);
        screen.s->setPP_ID(QStringLiteral("P9"));
        QVERIFY(texts.count() > 0);
        QVERIFY(m.headerLine().contains(QStringLiteral("PP P9")));
        QVERIFY(!m.showsEdaCard());
        // The switch names the view it would go to, not the one showing.
        QCOMPARE(m.viewSwitchText(), screen.s->viewProcessedActive() ? QStringLiteral("To Raw") : QStringLiteral("To Processed"));
        const bool before = screen.s->viewProcessedActive();
        m.toggleViewProcessed();
        QCOMPARE(screen.s->viewProcessedActive(), !before);
        QCOMPARE(m.viewSwitchText(), before ? QStringLiteral("To Processed") : QStringLiteral("To Raw"));
        screen.s->setRssi(-67);
        // The badge puts a blank before the reading and passes 100 through as it is.
        QCOMPARE(m.signalBadgeText(), QStringLiteral(" -67"));
        screen.s->setRssi(100);
        QCOMPARE(m.signalBadgeText(), QStringLiteral(" 100"));
    }

    void edaRecorderShowsTheMetricsCard()
    {
        Screen screen(false, QString(), ble::sim::RecorderModel::EdaVorn);
        QVERIFY(screen.model.showsEdaCard());
        QCOMPARE(screen.model.headerLine(), QStringLiteral("EDA Vorn mode"));
    }

    void stripShownByLayoutUntilStored_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        // Until a value is stored, a tablet shows the marker strip and a phone hides it; a stored
        // value overrides the layout and notifies once.
        QTest::newRow("tablet default") << false << QVariant() << true;
        QTest::newRow("phone default") << true << QVariant() << false;
        QTest::newRow("phone, stored on") << true << QVariant(true) << true;
        QTest::newRow("tablet, stored off") << false << QVariant(false) << false;
    }
    void stripShownByLayoutUntilStored()
    {
        QFETCH(bool, phone);
        QFETCH(QVariant, stored);
        Screen screen(phone);
        QSignalSpy changes(&screen.model, &RecordingScreenModel::showMarkersInBottomBarChanged);
        if (stored.isValid())
            screen.rig.preferences.set(prefkeys::showMarkersInBottomBar, stored.toBool());
        QCOMPARE(changes.count(), stored.isValid() ? 1 : 0);
        QTEST(screen.model.showMarkersInBottomBar(), "shown");
    }

    // ---- The bottom bar ----

    void stripWidth_data()
    {
        QTest::addColumn<double>("bar");
        QTest::addColumn<double>("strip");
        // The rows fit 0.55 of the bar with a floor of 240: 800 gives 440 and 1000 gives 550,
        // while 400 would give 220 and so gets 240.
        QTest::newRow("300") << 300.0 << 240.0;
        QTest::newRow("400") << 400.0 << 240.0;
        QTest::newRow("800") << 800.0 << 440.0;
        QTest::newRow("1000") << 1000.0 << 550.0;
    }
    void stripWidth()
    {
        QFETCH(double, bar);
        QFETCH(double, strip);
        QCOMPARE(bottombar::stripMaxWidth(bar), strip);
    }

    // Two columns while both fit (340 + at least 320 for the detail); below that one column at a
    // time: the sidebar takes the whole width.
    void sidebarWidth_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<bool>("single");
        QTest::newRow("tablet") << 1180.0 << 340.0 << false;
        // 660 is the first width where 340 plus 320 fit; at 659 the sidebar takes the whole
        // window, down to 0.
        QTest::newRow("both just fit") << 660.0 << 340.0 << false;
        QTest::newRow("one short") << 659.0 << 659.0 << true;
        QTest::newRow("360 x 560") << 360.0 << 360.0 << true;
        QTest::newRow("narrower than the sidebar") << 300.0 << 300.0 << true;
        QTest::newRow("nothing") << 0.0 << 0.0 << true;
    }
    void sidebarWidth()
    {
        QFETCH(double, window);
        QFETCH(double, sidebar);
        QFETCH(bool, single);
        QCOMPARE(recordingscreen::sidebarWidth(window), sidebar);
        QCOMPARE(recordingscreen::singleColumn(window), single);
    }

    void thicknessRows()
    {
        LineThicknessPopUpModel popup;
        popup.setCurrentThickness(1.0);
        // Four rows, each with a label and a point text, checked in order below.
        QCOMPARE(popup.rowCount(), 4);
        const QStringList labels{"Ultra Thin", "Thin", "Regular", "Bolded"};
        const QStringList texts{"0.5 pt", "1.0 pt", "2.0 pt", "4.0 pt"};
        auto picked = [&popup] {
            QStringList rows;
            for (int r = 0; r < popup.rowCount(); ++r)
                if (popup.data(popup.index(r), LineThicknessPopUpModel::PickedRole).toBool())
                    rows << popup.data(popup.index(r), LineThicknessPopUpModel::LabelRole).toString();
            return rows;
        };
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(popup.data(popup.index(r), LineThicknessPopUpModel::LabelRole).toString(), labels.at(r));
            QCOMPARE(popup.data(popup.index(r), LineThicknessPopUpModel::ValueTextRole).toString(), texts.at(r));
        }
        // A current thickness of 1.0 marks the "Thin" row as picked.
        QCOMPARE(picked(), QStringList{"Thin"});
        QSignalSpy rows(&popup, &QAbstractItemModel::dataChanged);
        // pick takes a row index; row 2 is the 2.0 pt row, so the selection becomes 2.0, with one
        // dataChanged.
        popup.pick(2);
        QCOMPARE(popup.selected(), 2.0);
        QCOMPARE(picked(), QStringList{"Regular"});
        QCOMPARE(rows.count(), 1);
        // An index outside the four rows is ignored, and the selection stays 2.0.
        popup.pick(7); // no such row
        QCOMPARE(popup.selected(), 2.0);

        // The next opening starts again from the thickness in use.
        LineThicknessPopUpModel next;
        next.setCurrentThickness(1.0);
        QCOMPARE(next.selected(), 1.0);

        // One not in the list highlights nothing and stays the pick.
        LineThicknessPopUpModel odd;
        odd.setCurrentThickness(3.0);
        QCOMPARE(odd.selected(), 3.0);
        bool any = false;
        for (int r = 0; r < odd.rowCount(); ++r)
            any = any || odd.data(odd.index(r), LineThicknessPopUpModel::PickedRole).toBool();
        QVERIFY(!any);
    }

    void chipName_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("chip");
        // Chips keep the first sixteen characters, counted as the reader sees them: twenty letters
        // keep the first sixteen, and shorter or empty names pass through.
        QTest::newRow("short") << "coffee" << "coffee";
        QTest::newRow("sixteen") << "abcdefghijklmnop" << "abcdefghijklmnop";
        QTest::newRow("twenty") << "abcdefghijklmnopqrst" << "abcdefghijklmnop";
        QTest::newRow("empty") << "" << "";
        // Fifteen letters, then a symbol outside the basic plane (two UTF-16 units): kept whole.
        QTest::newRow("surrogate pair at the cut") << QStringLiteral("abcdefghijklmno\U0001F600xyz")
                                                   << QStringLiteral("abcdefghijklmno\U0001F600");
        // Sixteen letters with an accent combined onto the last: the accent stays with it.
        QTest::newRow("combining sequence at the cut") << QStringLiteral("abcdefghijklmnoe\u0301\u0323zz")
                                                       << QStringLiteral("abcdefghijklmnoe\u0301\u0323");
        // A family joined with zero-width joiners counts as one character.
        QTest::newRow("joined emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 family walk outside")
                                      << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 family walk ou");
    }
    void chipName()
    {
        QFETCH(QString, marker);
        QTEST(bottombar::chipName(marker), "chip");
    }

    void chipsSendTheirMarker()
    {
        Screen screen;
        // The store file sits in a temporary directory that goes with the test.
        QTemporaryDir dir;
        MarkerStore store(dir.path() + QStringLiteral("/markers.sqlite"));
        // Twelve markers with a valid colour, then a thirteenth with a twenty-letter name and an
        // unusable colour.
        for (int i = 0; i < 12; ++i)
            QVERIFY(store.add(makeMarker(QStringLiteral("m%1").arg(i), QString(), QStringLiteral("#FF0000"), false, true)));
        QVERIFY(store.add(makeMarker(QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("star"),
                                     QStringLiteral("nonsense"), false, false)));
        MarkerStripModel strip;
        strip.setStore(&store);
        strip.setService(screen.s);
        // The strip holds ten chips at most, taken in store order, so m9 is the last.
        QCOMPARE(strip.rowCount(), 10);
        QCOMPARE(strip.data(strip.index(9), MarkerListModel::MarkerRole).toString(), QStringLiteral("m9"));

        // Remove the first three: the long one moves into the strip, in store order.
        for (int i = 0; i < 3; ++i)
            QVERIFY(store.remove(store.markers().first().key));
        QCOMPARE(strip.rowCount(), 10);
        const QModelIndex last = strip.index(9);
        QCOMPARE(strip.data(last, MarkerStripModel::ChipNameRole).toString(), QStringLiteral("abcdefghijklmnop"));
        // Its unusable colour gives no colour, while m3 in row 0 has one.
        QVERIFY(!strip.data(last, MarkerStripModel::HasColorRole).toBool());
        QVERIFY(strip.data(strip.index(0), MarkerStripModel::HasColorRole).toBool());

        // No recording runs: the taps still go out, each with its own silent flag.
        QVERIFY(!screen.s->recording());
        // Row 9 is the long marker and row 0 is m3.
        strip.send(9);
        strip.send(0);
        strip.send(10); // no such chip
        // Half a second lets the queued commands reach the recorder.
        screen.advance(0.5);
        // The command carries the full twenty-letter name, not the sixteen-letter chip text.
        QCOMPARE(screen.count(QStringLiteral("MARKERA=abcdefghijklmnopqrst")), 1);
        QCOMPARE(screen.count(QStringLiteral("MARKER=m3")), 1);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordingScreen)

#include "tst_recordingscreen.moc"
