/*
 * Drives SettingsViewModel and DeviceSettingsController against fake and simulated recorders on a
 * manual scheduler clock, and checks what the page shows and which writes reach the recorder, and
 * when. FakeSession wires a connected legacy recorder into a service rig, with run-state,
 * auto-stop and command characteristics, and builds a page on it. Tests feed replies through
 * deliver and read the writes back as short text. Time moves only when a test advances the rig's
 * scheduler, so the waits between the load, save and read-back steps can be asserted to the
 * hundredth of a second. The simulated-recorder cases connect through the service itself and check
 * the commands the recorder received.
 */
#include "ConsoleCapture.h"
#include "DeploymentSettings.h"
#include "DeviceSettingsController.h"
#include "DeviceStatusPoller.h"
#include "GattUuids.h"
#include "LogCapture.h"
#include "ServiceRig.h"
#include "SettingsViewModel.h"
#include "SimulatedServiceRig.h"

#include <QDir>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Builds a bare characteristic with only its uuid and owning peripheral set; writes() tells these
// apart by pointer.
ble::CharacteristicPtr characteristic(const ble::BleUuid &uuid, const ble::PeripheralPtr &peripheral)
{
    auto c = std::make_shared<ble::BleCharacteristic>();
    c->uuid = uuid;
    c->peripheral = peripheral;
    return c;
}

// A connected legacy recorder on the fake central, with run states, and the settings page over it.
struct FakeSession
{
    // Member order matters: rig comes first, then s and controller, which reference it, then the
    // peripheral and characteristics that the constructor installs on s.
    ServiceRig rig;
    BluetoothService &s = *rig.service;
    DeviceSettingsController controller{rig.scheduler, s};
    ble::PeripheralPtr device = makePeripheral(QStringLiteral("dev-1"), QStringLiteral("Kalo 12"));
    ble::CharacteristicPtr runStates = characteristic(runningStatesCharUUID(), device);
    ble::CharacteristicPtr autoStop = characteristic(autoStopCharUUID(), device);
    ble::CharacteristicPtr command = characteristic(commandCharUUID(), device);
    // page is created last in the constructor, once the service is configured. Tests may reset it
    // to model the host removing the page while the controller keeps running.
    std::unique_ptr<SettingsViewModel> page;

    // The role is stored before the page is built, and the page reads it through the same
    // preference store.
    explicit FakeSession(const QString &role = QStringLiteral("leader"))
    {
        rig.preferences.set(prefkeys::userRole, role);
        s.connectedToPeripheral = device;
        s.QOR_WritePeripheral = device;
        s.runningStatesChar = runStates;
        s.autostopChar = autoStop;
        s.sendCommandChar = command;
        DeviceCapabilities caps;
        // Running-states support is what lets the auto-stop minutes be sent;
        // minutesAreRefusedWithoutRunStates clears it to see the refusal.
        caps.supportsRunningStates = true;
        s.setDeviceCapabilities(caps);
        s.setDeviceTransport(DeviceTransport::legacyQor);
        s.setSelectedDeviceName(QStringLiteral("Kalo 12"));
        page = makePage();
    }

    // Builds a page bound to this session's service, preferences and controller; the caller owns
    // the result.
    std::unique_ptr<SettingsViewModel> makePage()
    {
        auto model = std::make_unique<SettingsViewModel>();
        model->setService(&s);
        model->setPreferenceStore(&rig.preferences);
        model->setController(&controller);
        return model;
    }

    // Writes since the last clear, as "autostop <hex>", "runstate <hex>" or "command <text>".
    QStringList writes() const
    {
        QStringList out;
        // Each write is classed by the characteristic pointer it went to; anything that is neither
        // auto-stop nor run-state is shown as UTF-8 command text. For example, bytes 0x5a 0x00
        // sent to autoStop read "autostop 5a00".
        for (const FakeCentral::Write &w : rig.central.writes) {
            if (w.characteristic == autoStop)
                out << QStringLiteral("autostop ") + QString::fromLatin1(w.value.toHex());
            else if (w.characteristic == runStates)
                out << QStringLiteral("runstate ") + QString::fromLatin1(w.value.toHex());
            else
                out << QStringLiteral("command ") + QString::fromUtf8(w.value);
        }
        return out;
    }
    // The recorder answers on the command characteristic, or delivers a characteristic's value.
    void deliver(const ble::CharacteristicPtr &c, const QByteArray &value) { s.handleValueUpdate(device, c, value); }
};

} // namespace

// Each slot builds its own session, so nothing carries between cases except the default locale
// that initTestCase sets once.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // The C locale keeps number texts such as "40.0 Hz" and "2.00 kB/s" the same whatever the
    // machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- gating and header

    void gatingFollowsTheStoredRole_data()
    {
        // Only the exact text "participant" makes a non-leader; a change of case, a trailing
        // blank, an empty role and an unknown role all count as leader.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("leader");
        QTest::newRow("participant") << "participant" << false;
        QTest::newRow("leader") << "leader" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("other case") << "Participant" << true;
        QTest::newRow("blank after") << "participant " << true;
        QTest::newRow("unknown") << "admin" << true;
    }
    void gatingFollowsTheStoredRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, leader);
        // The role goes through FakeSession so it is stored before the page is built.
        FakeSession session(role);
        SettingsViewModel &page = *session.page;
        QCOMPARE(page.isLeader(), leader);
        // Badge and title follow isLeader together; the badge writes "Study leader" in lower case,
        // while the title capitalises "Leader".
        QCOMPARE(page.roleBadge(), leader ? QStringLiteral("Study leader") : QStringLiteral("Participant"));
        QCOMPARE(page.roleTitle(), leader ? QStringLiteral("Study Leader") : QStringLiteral("Study Participant"));
    }

    // With no role ever stored, the page treats the user as leader. Storing a role afterwards must
    // emit roleChanged exactly once, which shows the page follows the preference store live.
    void neverStoredRoleIsLeader()
    {
        ServiceRig rig;
        SettingsViewModel page;
        page.setPreferenceStore(&rig.preferences);
        QVERIFY(page.isLeader());
        QSignalSpy roleChanges(&page, &SettingsViewModel::roleChanged);
        rig.preferences.set(prefkeys::userRole, QStringLiteral("participant"));
        QCOMPARE(roleChanges.count(), 1);
        QVERIFY(!page.isLeader());
    }

    void modelBadge_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("badge");
        // The badge is "Kalo" when either the transport is legacyQor or the profile is kalo; every
        // other combination falls back to "EDA", including no recorder at all.
        QTest::newRow("legacy transport") << "legacyQor" << "unknown" << "Kalo";
        QTest::newRow("Kalo profile") << "unknown" << "kalo" << "Kalo";
        QTest::newRow("QOR7 transport") << "qor7Stream" << "unknown" << "EDA";
        QTest::newRow("EDA Vorn profile") << "unknown" << "edaVorn" << "EDA";
        QTest::newRow("no recorder") << "unknown" << "unknown" << "EDA";
    }
    void modelBadge()
    {
        QFETCH(QString, transport);
        QFETCH(QString, profile);
        QFETCH(QString, badge);
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // The raw-value parsers return optionals, dereferenced here because every row names a
        // valid value.
        s.setDeviceTransport(*deviceTransportFromRawValue(transport));
        s.setDeviceProfile(*deviceProfileFromRawValue(profile));
        SettingsViewModel page;
        page.setService(&s);
        QCOMPARE(page.modelBadge(), badge);
    }

    // A page on a bare service with no recorder, where each row shows its fallback text.
    void headerAndInfoWithoutARecorder()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        SettingsViewModel page;
        page.setService(&s);
        page.setPreferenceStore(&rig.preferences);
        // The service's own placeholder is shown as it is.
        QCOMPARE(page.deviceName(), QStringLiteral("none"));
        QCOMPARE(page.infoDeviceText(), QStringLiteral("none"));
        // Clearing the selected name switches both texts from the service's placeholder to the
        // page's own disconnected wording.
        s.setSelectedDeviceName(std::nullopt);
        QCOMPARE(page.deviceName(), QStringLiteral("Device connection lost"));
        QCOMPARE(page.infoDeviceText(), QStringLiteral("Not connected"));
        QCOMPARE(page.studyText(), QStringLiteral("N/A"));
        // The study text is returned as it was stored, markup and all.
        rig.preferences.set(prefkeys::userStudy, QStringLiteral("<b>Sleep</b>"));
        QCOMPARE(page.studyText(), QStringLiteral("<b>Sleep</b>"));
        QCOMPARE(page.firmwareText(), QStringLiteral("Zuzaduz"));
        QCOMPARE(page.connectionText(), QStringLiteral("Disconnected"));
        QCOMPARE(page.transportText(), QStringLiteral("unknown"));
        QCOMPARE(page.profileText(), QStringLiteral("unknown"));
        QCOMPARE(page.rssiText(), QStringLiteral("100 dBm"));
        QCOMPARE(page.streamRateText(), QStringLiteral("0.0 Hz"));
        QCOMPARE(page.ingestLagText(), QStringLiteral("0.0 ms"));
        QCOMPARE(page.droppedFramesText(), QStringLiteral("0"));
        QCOMPARE(page.throughputText(), QStringLiteral("0 bytes/s"));
    }

    // While the store cannot be written, the page says so over the form; what it stores still
    // holds for the run. The line goes once the store takes writes again.
    void storeNoticeWhileTheStoreCannotBeWritten()
    {
        ServiceRig rig;
        SettingsViewModel page;
        page.setService(rig.service.get());
        page.setPreferenceStore(&rig.preferences);
        QCOMPARE(page.storeNotice(), QString());
        QSignalSpy notice(&page, &SettingsViewModel::storeNoticeChanged);

        // A folder where the file should be: no write can replace it.
        const QString file = rig.preferences.fileName();
        // Removing the file and then making a directory at its path makes every later save fail;
        // this is how the unwritable store is produced.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        page.setMarkerSoundTimer(true);
        // Events are processed before each check, so a notice that arrives through the event loop
        // is counted.
        QCoreApplication::processEvents();
        QCOMPARE(page.storeNotice(), QStringLiteral("Settings can't be saved. Changes last until the app quits."));
        QCOMPARE(notice.count(), 1);
        // The setting keeps its new value in memory even though it could not be written.
        QVERIFY(page.markerSoundTimer());
        page.setMarkerSoundOther(true);
        QCoreApplication::processEvents();
        // A second failed write leaves the text unchanged, so the notice signal is not emitted
        // again.
        QCOMPARE(notice.count(), 1);

        // Once the directory is gone, the next write succeeds, which clears the notice and gives a
        // second change signal.
        QVERIFY(QDir(file).removeRecursively());
        page.setMarkerSoundQuestionnaire(true);
        QCoreApplication::processEvents();
        QCOMPARE(page.storeNotice(), QString());
        QCOMPARE(notice.count(), 2);
    }

    // A settings file found unusable at start is moved aside; the page says so, naming where it
    // is kept, for the rest of the run (and beside the unwritable-store line when both hold).
    void setAsideFileIsSaid_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("notice");
        // A good file is not moved, so keptAs is empty and there is no notice.
        QTest::newRow("a good file") << QByteArray("[General]\nappAppearance=dark\n") << QString() << QString();
        // A payload of MaxFileBytes on top of the header makes the file larger than Preferences
        // accepts.
        QTest::newRow("too large") << QByteArray("[General]\nuserStudy=") + QByteArray(Preferences::MaxFileBytes, 'x')
                                   << ".toolarge"
                                   << "The settings file was too large to read. It is kept as FILE.toolarge, and the app "
                                      "started on the default settings.";
        // With a file where one line cannot be parsed, the readable settings are kept and the
        // notice says so; where nothing parses, the app starts on defaults.
        QTest::newRow("partly garbled") << QByteArray("[General]\nappAppearance=dark\n\"garbled\n") << ".unreadable"
                                        << "Part of the settings file could not be read. It is kept as FILE.unreadable, "
                                           "and the app started on the settings that could be read.";
        // The explicit length 16 keeps the embedded zero bytes; without it the QByteArray would
        // stop at the first zero.
        QTest::newRow("nothing parses") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << ".unreadable"
                                        << "The settings file could not be read. It is kept as FILE.unreadable, and the "
                                           "app started on the default settings.";
    }
    void setAsideFileIsSaid()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kept);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QorView.conf"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // setAside().keptAs is the path the unusable file was moved to, which is the original path
        // plus the row's suffix, and empty when nothing was moved.
        const std::unique_ptr<Preferences> prefs = Preferences::openChecked(path);
        QCOMPARE(prefs->setAside().keptAs, kept.isEmpty() ? QString() : path + kept);
        ServiceRig rig;
        SettingsViewModel page;
        page.setService(rig.service.get());
        page.setPreferenceStore(prefs.get());
        // The notice names the path with native separators; swapping it for FILE makes the
        // expected text the same on every platform and in every temporary folder.
        QCOMPARE(page.storeNotice().replace(QDir::toNativeSeparators(path), QStringLiteral("FILE")), notice);
        QCoreApplication::processEvents();
        // Checked again after processEvents: the notice stays for the rest of the run and is not
        // cleared by a later event.
        QCOMPARE(page.storeNotice().replace(QDir::toNativeSeparators(path), QStringLiteral("FILE")), notice);
        if (kept.isEmpty())
            return;
        // A store that then cannot be written adds its own line.
        QFile::remove(path);
        // As in storeNoticeWhileTheStoreCannotBeWritten, a directory at the file's path makes the
        // next save fail.
        QVERIFY(QDir().mkpath(path));
        page.setMarkerSoundTimer(true);
        QCoreApplication::processEvents();
        QCOMPARE(page.storeNotice().replace(QDir::toNativeSeparators(path), QStringLiteral("FILE")),
                 notice + QStringLiteral("\nSettings can't be saved. Changes last until the app quits."));
    }

    // Height goes from 680 to 720 when recording starts with auto-stop on, and back to 680 when
    // recording stops. The minutes field needs auto-stop, and the minutes-left row also needs
    // recording.
    void heightAndAutoStopRowsFollowTheService()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        QSignalSpy changes(&page, &SettingsViewModel::autoStopInfoChanged);
        QCOMPARE(page.maximumHeight(), 680);
        QVERIFY(!page.showsMinutesField());
        QVERIFY(!page.showsMinutesLeft());
        session.s.setAutoStop(true);
        QVERIFY(page.showsMinutesField());
        QVERIFY(!page.showsMinutesLeft());
        session.s.setRecording(true);
        QCOMPARE(page.maximumHeight(), 720);
        QVERIFY(page.showsMinutesLeft());
        // With no stop time known yet, the minutes left show "0".
        QCOMPARE(page.minutesLeftText(), QStringLiteral("0"));
        session.s.setStopTimeLeft(std::uint16_t(37));
        QCOMPARE(page.minutesLeftText(), QStringLiteral("37"));
        session.s.setRecording(false);
        QCOMPARE(page.maximumHeight(), 680);
        // Only a lower bound is pinned: the four changes of auto-stop, recording, time left and
        // recording must each have been announced.
        QVERIFY(changes.count() >= 4);
    }

    // ---- appearing, loading and the change handlers

    void appearReadsFillsAndLoadsWithTwoWaits()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        session.s.setAutoStopTime(std::uint16_t(1440));
        session.rig.central.clear();
        // Appearing reads the run-state and auto-stop characteristics first, fills the minutes
        // from the service's stored value, and sends the first LED query.
        page.appear();
        QCOMPARE(session.rig.central.calls.mid(0, 2),
                 QStringList({"read dev-1 " + runningStatesCharUUID().toString(),
                              "read dev-1 " + autoStopCharUUID().toString()}));
        QCOMPARE(page.timeString(), QStringLiteral("1440"));
        QCOMPARE(session.writes(), QStringList({"command !LED_DIM;"}));
        // Nobody answers: after each wait the field takes the service's value, "0" without one.
        session.rig.scheduler.advance(0.59);
        QCOMPARE(page.ledDimString(), QString());
        QCOMPARE(session.writes().size(), 1);
        session.rig.scheduler.advance(0.01);
        QCOMPARE(page.ledDimString(), QStringLiteral("0"));
        QCOMPARE(session.writes(), QStringList({"command !LED_DIM;", "command !LED_LOW;"}));
        session.rig.scheduler.advance(0.59);
        QCOMPARE(page.ledPercent(), QString());
        // The second wait ends 1.2 s after appearing. The percent "0" maps to the level "None",
        // and the controller has no steps left.
        session.rig.scheduler.advance(0.01);
        QCOMPARE(page.ledPercent(), QStringLiteral("0"));
        QCOMPARE(page.selectedBrightness(), QStringLiteral("None"));
        QCOMPARE(session.controller.pendingSteps(), std::size_t(0));
    }

    // Without a stored auto-stop time, the minutes field shows "0" right after appearing.
    void appearWithoutMinutesFillsZero()
    {
        FakeSession session;
        session.page->appear();
        QCOMPARE(session.page->timeString(), QStringLiteral("0"));
    }

    void minutesFollowTheRecordersAnswer()
    {
        // The minutes are not known before the read that appearing starts is answered: a "Save"
        // then must not write the "0" of the empty field over the recorder's minutes.
        FakeSession session;
        SettingsViewModel &page = *session.page;
        page.appear();
        QCOMPARE(page.timeString(), QStringLiteral("0"));
        session.deliver(session.autoStop, QByteArray::fromHex("0000a005")); // 1440 minutes, none left
        QCOMPARE(page.timeString(), QStringLiteral("1440"));
        QCOMPARE(page.minutesLeftText(), QStringLiteral("0"));
        session.rig.central.clear();
        page.save();
        // The minutes are written as two bytes, low byte first: 1440 is 0x05A0, so the write is a0
        // 05, the recorder's value and not the 0 the field held before the reply.
        QCOMPARE(session.writes().first(), QStringLiteral("autostop a005"));
    }

    void repliesReachTheFieldsOnlyAfterAppearing()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        // The value present before the page appears is not copied by the handlers.
        session.deliver(session.command, "LED_DIM=15");
        QCOMPARE(page.ledDimString(), QString());
        page.appear();
        session.deliver(session.command, "LED_DIM=25");
        QCOMPARE(page.ledDimString(), QStringLiteral("25"));
        page.setLedDimString(QStringLiteral("99"));
        session.deliver(session.command, "LED_DIM=26"); // a reply overwrites what was typed
        QCOMPARE(page.ledDimString(), QStringLiteral("26"));
    }

    void brightnessReplies_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QString>("percentAfter");
        // A reply of 50 or 100 selects the matching level. 30 is no level: with "None" selected
        // the field keeps 30, but with "Low" selected the picker falls back to "None" and the
        // field to "0".
        QTest::newRow("50 selects Medium") << "None" << QByteArray("LED_LOW=50") << "Medium" << "50";
        QTest::newRow("30 while None keeps 30") << "None" << QByteArray("LED_LOW=30") << "None" << "30";
        QTest::newRow("30 while Low moves to None") << "Low" << QByteArray("LED_LOW=30") << "None" << "0";
        QTest::newRow("100 selects High") << "Low" << QByteArray("LED_LOW=100") << "High" << "100";
    }
    void brightnessReplies()
    {
        QFETCH(QString, selected);
        QFETCH(QByteArray, reply);
        QFETCH(QString, selectedAfter);
        QFETCH(QString, percentAfter);
        FakeSession session;
        SettingsViewModel &page = *session.page;
        page.appear();
        // Advancing 1.2 s lets both LED queries from appearing time out first, so their fallback
        // values cannot overwrite the reply under test.
        session.rig.scheduler.advance(1.2);
        page.setSelectedBrightness(selected);
        session.deliver(session.command, reply);
        QCOMPARE(page.selectedBrightness(), selectedAfter);
        QCOMPARE(page.ledPercent(), percentAfter);
        // "Save" without touching the picker sends what the field holds.
        page.setLedDimString(QStringLiteral("10"));
        session.rig.central.clear();
        page.save();
        // The last write is the brightness command, built from the percent that the reply left in
        // the field.
        QCOMPARE(session.writes().last(), "command !LED_LOW=" + percentAfter + ";");
    }

    void pickingALevelWritesItsPercent()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        QSignalSpy percent(&page, &SettingsViewModel::ledPercentChanged);
        page.setSelectedBrightness(QStringLiteral("High"));
        QCOMPARE(page.ledPercent(), QStringLiteral("100"));
        page.setSelectedBrightness(QStringLiteral("high")); // not a level: nothing changes
        page.setSelectedBrightness(QStringLiteral("High"));
        // One emission in all: picking the level already selected does not emit ledPercentChanged
        // again.
        QCOMPARE(percent.count(), 1);
        QCOMPARE(SettingsViewModel::brightnessLevels(), QStringList({"None", "Low", "Medium", "High"}));
    }

    // ---- the run-state byte

    void runStateWrites_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("steps"); // "start=1", "stop=0", "read=06"; each its own turn
        QTest::addColumn<QStringList>("writes");
        // Auto-start sets 0x04 and auto-stop sets 0x02 in the written byte: start gives 04, then
        // stop gives 06, start off gives 02, and both off give 00.
        QTest::newRow("auto-start on") << "leader" << QStringList{"start=1"} << QStringList{"runstate 04"};
        QTest::newRow("then auto-stop") << "leader" << QStringList{"start=1", "stop=1"}
                                        << QStringList{"runstate 04", "runstate 06"};
        QTest::newRow("both off again") << "leader" << QStringList{"start=1", "stop=1", "start=0", "stop=0"}
                                        << QStringList{"runstate 04", "runstate 06", "runstate 02", "runstate 00"};
        // A read that changes the auto-start or auto-stop state is written back as the byte it
        // read; a read that changes nothing causes no write.
        QTest::newRow("a read of 6 writes once") << "leader" << QStringList{"read=06"} << QStringList{"runstate 06"};
        QTest::newRow("a read of 4") << "leader" << QStringList{"read=04"} << QStringList{"runstate 04"};
        QTest::newRow("a read of 0 after 6") << "leader" << QStringList{"read=06", "read=00"}
                                             << QStringList{"runstate 06", "runstate 00"};
        QTest::newRow("a read that changes nothing") << "leader" << QStringList{"read=00"} << QStringList{};
        // Participants get no run-state section, so neither setting a flag nor a read leads to a
        // write.
        QTest::newRow("participant: no section, no write") << "participant" << QStringList{"start=1", "read=06"}
                                                           << QStringList{};
    }
    void runStateWrites()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, writes);
        FakeSession session(role);
        session.page->appear();
        // The LED loading that follows appear is left to time out before central.clear, so only
        // run-state writes remain in the log.
        session.rig.scheduler.advance(1.2);
        session.rig.central.clear();
        for (const QString &step : steps) {
            // section(..., 1) takes the text after "=", for example "06" from "read=06", which is
            // decoded from hex for reads.
            const QString value = step.section(QLatin1Char('='), 1);
            if (step.startsWith(QLatin1String("start")))
                session.s.setAutoStart(value == QLatin1String("1"));
            else if (step.startsWith(QLatin1String("stop")))
                session.s.setAutoStop(value == QLatin1String("1"));
            else
                session.deliver(session.runStates, QByteArray::fromHex(value.toLatin1()));
            // runPending lets any write the step scheduled go out before the next step, which
            // keeps the writes in step order.
            session.rig.scheduler.runPending();
        }
        QCOMPARE(session.writes(), writes);
    }

    // After disappear, a change of auto-start must not lead to a run-state write.
    void noRunStateWriteOnceThePageIsGone()
    {
        FakeSession session;
        session.page->appear();
        session.page->disappear();
        session.rig.central.clear();
        session.s.setAutoStart(true);
        session.rig.scheduler.runPending();
        QCOMPARE(session.writes(), QStringList());
    }

    // ---- "Save"

    void saveSendsOnlyCheckedValues_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("dim");
        QTest::addColumn<QString>("low");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("refusals");
        // Minutes go out as two little-endian bytes: 90 is 0x005A, written as "5a00", and 1440 is
        // written as "a005".
        QTest::newRow("all valid") << "90" << "5" << "20"
                                   << QStringList{"autostop 5a00", "command !LED_DIM=5;", "command !LED_LOW=20;"} << 0;
        QTest::newRow("1440 minutes") << "1440" << "65535" << "100"
                                      << QStringList{"autostop a005", "command !LED_DIM=65535;", "command !LED_LOW=100;"}
                                      << 0;
        // Empty LED fields are refused and logged, which makes two refusals; empty minutes send
        // nothing and are not counted as a refusal.
        QTest::newRow("every field empty") << "" << "" << "" << QStringList{} << 2;
        // A semicolon inside a value could end the frame and start another command, so such a
        // value is refused; minutes that do not parse, such as "abc", are simply not sent.
        QTest::newRow("a second command in the seconds")
            << "abc" << "5;!s" << "20" << QStringList{"command !LED_LOW=20;"} << 1;
        QTest::newRow("frame in the percent") << "70000" << "10" << "20;!r"
                                              << QStringList{"command !LED_DIM=10;"} << 1;
        // Refused bounds: minutes with a leading blank, a dim time past 65535 and a brightness
        // past 100.
        QTest::newRow("out of range") << " 90" << "65536" << "101" << QStringList{} << 2;
        // A leading plus is accepted for the minutes, so "+5" writes 5, while a blank inside a
        // number and letters are refused.
        QTest::newRow("letters and blanks") << "+5" << "1 0" << "x" << QStringList{"autostop 0500"} << 2;
    }
    void saveSendsOnlyCheckedValues()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, dim);
        QFETCH(QString, low);
        QFETCH(QStringList, writes);
        QFETCH(int, refusals);
        FakeSession session;
        BluetoothService &s = session.s;
        // Known starting values show which LED values the service keeps: they are replaced only by
        // values that were actually sent.
        s.setAutoStopTime(std::uint16_t(7));
        s.setLedDim(QStringLiteral("40"));
        s.setLedPercent(QStringLiteral("50"));
        LogCapture log;
        const DeviceSettingsController::SaveOutcome outcome = session.controller.saveSettings({minutes, dim, low});
        QCOMPARE(session.writes(), writes);
        // The service's minutes take whatever settingsrules::parseAutoStopMinutes yields for the
        // field, which is empty when the text does not parse.
        QCOMPARE(s.autoStopTime(), settingsrules::parseAutoStopMinutes(minutes));
        QCOMPARE(outcome.minutes.has_value(), s.autoStopTime().has_value());
        // Only what was sent is kept as the recorder's value.
        const bool dimSent = outcome.ledDim == CommandRouteResult::sent;
        const bool lowSent = outcome.ledLow == CommandRouteResult::sent;
        QCOMPARE(s.ledDim(), std::optional<QString>(dimSent ? dim : QStringLiteral("40")));
        QCOMPARE(s.ledPercent(), std::optional<QString>(lowSent ? low : QStringLiteral("50")));
        int refused = 0;
        for (const LogCapture::Line &line : log.lines())
            refused += line.category == QLatin1String("ble.command") && line.text.contains(QLatin1String("not sent"));
        QCOMPARE(refused, refusals);
        // Each LED value not sent must appear as exactly one logged refusal; minutes refusals are
        // not counted here.
        QCOMPARE(int(!dimSent) + int(!lowSent), refusals);
    }

    // Without running-states support the minutes are not sent, yet the service still stores 90 and
    // the LED commands still go out.
    void minutesAreRefusedWithoutRunStates()
    {
        FakeSession session;
        session.s.setDeviceCapabilities(DeviceCapabilities{});
        // ignoreMessage declares the critical line as expected; the case fails if that line is
        // never emitted.
        QTest::ignoreMessage(QtCriticalMsg, "Command rejected: unsupported capability");
        const auto outcome = session.controller.saveSettings({QStringLiteral("90"), QStringLiteral("5"), QStringLiteral("0")});
        QCOMPARE(outcome.minutes, std::optional<CommandRouteResult>(CommandRouteResult::unsupportedCapability));
        QCOMPARE(session.s.autoStopTime(), std::optional<std::uint16_t>(90));
        QCOMPARE(session.writes(), QStringList({"command !LED_DIM=5;", "command !LED_LOW=0;"}));
    }

    void saveReadsTheDimTimeBackAfterThePageCloses()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        // RunningViewActive starts true, so the check after save shows that saving clears it.
        session.s.setRunningViewActive(true);
        page.appear();
        session.rig.scheduler.advance(1.2);
        page.setLedDimString(QStringLiteral("30"));
        page.setSelectedBrightness(QStringLiteral("Medium"));
        session.rig.central.clear();
        ConsoleCapture console;
        QSignalSpy closed(&page, &SettingsViewModel::closed);
        // save closes the page at once; the writes and the read-back continue on the controller
        // after the page is destroyed.
        page.save();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!session.s.RunningViewActive());
        session.page.reset(); // the host removes the page
        QCOMPARE(console.lines, QStringList({"DEBUG: Saving LED_DIM with value: '30'",
                                             "DEBUG: Saving LED_LOW with value: '50'"}));
        session.rig.scheduler.advance(0.49);
        // The minutes field held "0" after appearing, so "autostop 0000" goes out along with both
        // LED values, all before 0.5 s.
        QCOMPARE(session.writes(), QStringList({"autostop 0000", "command !LED_DIM=30;", "command !LED_LOW=50;"}));
        session.rig.scheduler.advance(0.01);
        // The LED_DIM read-back query follows 0.5 s after the save. 0.5 s after that, the
        // service's value is printed, "30" here because the sent value is kept.
        QCOMPARE(console.lines.last(), QStringLiteral("DEBUG: Reading back LED_DIM to verify..."));
        QCOMPARE(session.writes().last(), QStringLiteral("command !LED_DIM;"));
        session.rig.scheduler.advance(0.5);
        QCOMPARE(console.lines.last(), QStringLiteral("DEBUG: LED_DIM readback value: '30'"));
        QCOMPARE(session.writes().size(), 4);
    }

    // With both LED values refused nothing is sent, yet the read-back still runs and prints 'nil',
    // because the service holds no LED_DIM value.
    void readBackPrintsNilWithoutAValue()
    {
        FakeSession session;
        ConsoleCapture console;
        session.controller.saveSettings({QString(), QStringLiteral("x"), QStringLiteral("y")});
        session.rig.scheduler.advance(1.0);
        QCOMPARE(console.lines, QStringList({"DEBUG: Reading back LED_DIM to verify...",
                                             "DEBUG: LED_DIM readback value: 'nil'"}));
    }

    void cancelAndSaveClose_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("wasActive");
        QTest::newRow("cancel") << false << true;
        // Closing while the running view is already inactive emits no change of that flag, but the
        // page still reports closed.
        QTest::newRow("cancel when already closed") << false << false;
        QTest::newRow("save") << true << true;
        QTest::newRow("save when already closed") << true << false;
    }
    void cancelAndSaveClose()
    {
        QFETCH(bool, save);
        QFETCH(bool, wasActive);
        FakeSession session;
        session.s.setRunningViewActive(wasActive);
        session.page->setTimeString(QStringLiteral("90"));
        session.rig.central.clear();
        QSignalSpy flag(&session.s, &BluetoothService::RunningViewActiveChanged);
        QSignalSpy closed(session.page.get(), &SettingsViewModel::closed);
        save ? session.page->save() : session.page->cancel();
        QVERIFY(!session.s.RunningViewActive());
        QCOMPARE(flag.count(), wasActive ? 1 : 0);
        QCOMPARE(closed.count(), 1);
        // "Cancel" sends nothing; "Save" writes the minutes.
        QCOMPARE(session.writes().contains(QStringLiteral("autostop 5a00")), save);
    }

    // ---- the simulated recorder: order and times of the commands

    void loadAndSaveAgainstTheSimulatedRecorder()
    {
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417"),
                                                              QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        ble::sim::SimulatedRecorder *recorder = rig.recorderNamed(QStringLiteral("V2-0417"));
        // The waits give discovery and connection time to finish on the manual clock; the
        // connected status is then checked.
        rig.scheduler.advance(0.5);
        QVERIFY(s.connectToDevice(recorder->identifier()));
        rig.scheduler.advance(3.0);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        s.idleDisconnectWorkItem.cancel(); // the service's own idle shutdown is not looked at here
        DeviceSettingsController controller(rig.scheduler, s);

        // LED commands as the recorder received them, with the tenth of a second after `start`.
        auto timeline = [&](double start, double seconds) {
            QStringList out;
            // Steps the clock 10 ms at a time and stamps each new LED command with its time since
            // start, rounded down to a tenth; a command seen at 0.63 s shows as "0.6".
            for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
                const qsizetype seen = recorder->commands().size();
                rig.scheduler.advance(0.01);
                for (qsizetype i = seen; i < recorder->commands().size(); ++i) {
                    if (!recorder->commands()[i].startsWith(QLatin1String("LED_")))
                        continue; // the service's own probes
                    const double at = rig.scheduler.monotonicSeconds() - start;
                    out << QStringLiteral("%1 %2").arg(std::floor(at * 10) / 10, 0, 'f', 1).arg(recorder->commands()[i]);
                }
            }
            return out;
        };

        auto page = std::make_unique<SettingsViewModel>();
        page->setService(&s);
        page->setPreferenceStore(&rig.preferences);
        page->setController(&controller);
        double start = rig.scheduler.monotonicSeconds();
        page->appear();
        // The second query still waits the full 0.6 s, even though the recorder answered the
        // first.
        QCOMPARE(timeline(start, 1.5), QStringList({"0.0 LED_DIM", "0.6 LED_LOW"}));
        QCOMPARE(page->ledDimString(), recorder->ledDim());
        QCOMPARE(page->ledPercent(), recorder->ledLow());

        // Choose "High", a dim time and minutes, "Save".
        page->setSelectedBrightness(QStringLiteral("High"));
        page->setLedDimString(QStringLiteral("25"));
        page->setTimeString(QStringLiteral("90"));
        start = rig.scheduler.monotonicSeconds();
        page->save();
        // The page is destroyed right after save; the controller still sends the values and, 0.5 s
        // later, the read-back query.
        page.reset();
        QCOMPARE(timeline(start, 1.5), QStringList({"0.0 LED_DIM=25", "0.0 LED_LOW=100", "0.5 LED_DIM"}));
        QCOMPARE(recorder->autoStopMinutes(), std::uint16_t(90));
        QCOMPARE(recorder->ledLow(), QStringLiteral("100"));

        // Reopen: the recorder's values come back.
        s.setLedDim(std::nullopt);
        s.setLedPercent(std::nullopt);
        page = std::make_unique<SettingsViewModel>();
        page->setService(&s);
        page->setPreferenceStore(&rig.preferences);
        page->setController(&controller);
        page->appear();
        rig.scheduler.advance(1.5);
        // The percent 100 that comes back selects "High" in the picker.
        QCOMPARE(page->selectedBrightness(), QStringLiteral("High"));
        QCOMPARE(page->ledPercent(), QStringLiteral("100"));
        QCOMPARE(page->ledDimString(), QStringLiteral("25"));
        QCOMPARE(page->timeString(), QStringLiteral("90"));
    }

    // Four framed commands in one manual write: the recorder answers each, and the lights fields
    // show numbers only, never the rest of a reply.
    void chainedLedCommandsFillTheFieldsWithNumbers()
    {
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417"),
                                                              QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        ble::sim::SimulatedRecorder *recorder = rig.recorderNamed(QStringLiteral("V2-0417"));
        rig.scheduler.advance(0.5);
        QVERIFY(s.connectToDevice(recorder->identifier()));
        rig.scheduler.advance(3.0);
        s.idleDisconnectWorkItem.cancel();
        DeviceSettingsController controller(rig.scheduler, s);
        rig.preferences.set(prefkeys::userRole, QStringLiteral("leader"));
        SettingsViewModel page;
        page.setService(&s);
        page.setPreferenceStore(&rig.preferences);
        page.setController(&controller);
        page.appear();
        rig.scheduler.advance(1.5);
        page.setCommandString(QStringLiteral("LED_DIM=7;!LED_LOW=50;!LED_DIM=12345;!LED_LOW=20"));
        QVERIFY(page.sendCommand());
        rig.scheduler.advance(1.0);
        QCOMPARE(recorder->ledDim(), QStringLiteral("12345"));
        QCOMPARE(recorder->ledLow(), QStringLiteral("20"));
        QCOMPARE(page.ledDimString(), QStringLiteral("12345"));
        QCOMPARE(page.ledPercent(), QStringLiteral("20"));
        // The result text is the last reply alone, not the whole chain.
        QCOMPARE(page.commandResultText(), QStringLiteral("LED_LOW=20"));
    }

    // The RSSI row of a simulated Kalo: the recorder's transmit power (4 dBm) read at connect is
    // no signal strength; the row shows the service's start value, then the strength read.
    void rssiRowShowsTheLinksStrength()
    {
        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417"),
                                                              QStringLiteral("V2-0417")));
        BluetoothService &s = rig.start();
        ble::sim::SimulatedRecorder *recorder = rig.recorderNamed(QStringLiteral("V2-0417"));
        recorder->setRssi(-61);
        rig.scheduler.advance(0.5);
        QVERIFY(s.connectToDevice(recorder->identifier()));
        rig.scheduler.advance(3.0);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        s.idleDisconnectWorkItem.cancel();
        SettingsViewModel page;
        page.setService(&s);
        page.setPreferenceStore(&rig.preferences);
        QCOMPARE(page.rssiText(), QStringLiteral("100 dBm"));
        // One status tick asks for the link strength, and the second of clock time lets the answer
        // arrive.
        DeviceStatusPoller poller;
        poller.setService(&s);
        poller.deviceStatusTick();
        rig.scheduler.advance(1.0);
        // chopped(4) drops " dBm"; the check accepts -63 to -59, within 2 dBm of the -61 set on
        // the recorder.
        const int shown = page.rssiText().chopped(4).toInt();
        QVERIFY2(shown >= -63 && shown <= -59, qPrintable(page.rssiText()));
    }

    void ledRepliesThatAreNoNumberLeaveTheFields_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("dim");
        QTest::addColumn<QString>("percent");
        // Starting from dim 12 and percent 40, only a whole number in range replaces a field. A
        // chain, a dim time past 65535, a brightness past 100 or text after "=" leave both fields
        // as they were.
        QTest::newRow("a number") << QByteArray("LED_DIM=30") << "30" << "40";
        QTest::newRow("a chain after the number") << QByteArray("LED_DIM=7;!LED_LOW=50;!LED_DIM=12345;!LED_LOW=20")
                                                  << "12" << "40";
        QTest::newRow("past 65535") << QByteArray("LED_DIM=70000") << "12" << "40";
        QTest::newRow("brightness past 100") << QByteArray("LED_LOW=150") << "12" << "40";
        QTest::newRow("brightness as text") << QByteArray("LED_LOW=.ED_LOW=50") << "12" << "40";
        QTest::newRow("brightness 60") << QByteArray("LED_LOW=60") << "12" << "60";
    }
    void ledRepliesThatAreNoNumberLeaveTheFields()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, dim);
        QFETCH(QString, percent);
        FakeSession session;
        SettingsViewModel &page = *session.page;
        page.appear();
        // These two replies set the starting values 12 and 40 before the reply under test.
        session.deliver(session.command, "LED_DIM=12");
        session.deliver(session.command, "LED_LOW=40");
        session.deliver(session.command, reply);
        QCOMPARE(page.ledDimString(), dim);
        QCOMPARE(page.ledPercent(), percent);
    }

    // Destroying the page 0.3 s into loading does not stop the controller: the second query still
    // goes out and the step queue empties.
    void loadFinishesAfterThePageIsGone()
    {
        FakeSession session;
        session.page->appear();
        session.rig.scheduler.advance(0.3);
        session.page.reset();
        session.rig.scheduler.advance(1.0);
        QCOMPARE(session.writes(), QStringList({"command !LED_DIM;", "command !LED_LOW;"}));
        QCOMPARE(session.controller.pendingSteps(), std::size_t(0));
    }

    // ---- the debug rates

    void ratesTickEverySecondWhileShown()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        BluetoothService &s = session.s;
        s.streamNotificationCount = 500; // counts from before the page are not rates
        s.streamBytesReceived = 100000;
        page.appear();
        // Right after appearing the rate shows 0, because the counts present at appear are taken
        // as the starting point.
        QCOMPARE(page.streamRateText(), QStringLiteral("0.0 Hz"));
        s.streamNotificationCount += 40;
        s.streamLegacyPacketCount += 40;
        s.streamBytesReceived += 2048;
        QSignalSpy rates(&page, &SettingsViewModel::ratesChanged);
        // The first tick comes exactly one second after appear: 40 notifications in that second
        // give 40.0 Hz, and 2048 bytes give 2.00 kB/s, that is 2048 / 1024.
        session.rig.scheduler.advance(0.99);
        QCOMPARE(rates.count(), 0);
        session.rig.scheduler.advance(0.01);
        QCOMPARE(rates.count(), 1);
        QCOMPARE(page.streamRateText(), QStringLiteral("40.0 Hz"));
        QCOMPARE(page.legacyRateText(), QStringLiteral("40.0 Hz"));
        QCOMPARE(page.rawRateText(), QStringLiteral("0.0 Hz"));
        QCOMPARE(page.throughputText(), QStringLiteral("2.00 kB/s"));
        // With no new counts in the following second, the rate falls back to 0.
        session.rig.scheduler.advance(1.0);
        QCOMPARE(page.streamRateText(), QStringLiteral("0.0 Hz"));
        page.disappear();
        s.streamNotificationCount += 10;
        // No ticks run after disappear: three seconds pass without a third signal.
        session.rig.scheduler.advance(3.0);
        QCOMPARE(rates.count(), 2);
        // A new appearance starts from 0.
        s.streamNotificationCount += 10;
        // Counts added while the page was hidden are not turned into a rate on the next
        // appearance.
        page.appear();
        session.rig.scheduler.advance(1.0);
        QCOMPARE(page.streamRateText(), QStringLiteral("0.0 Hz"));
    }

    // ---- manual command

    void manualCommand_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("writes");
        // On legacy and unknown transports, text longer than one character is framed as "!text;";
        // a single character, and anything on QOR7, goes out unchanged. The text is not trimmed,
        // so blanks end up inside the frame.
        QTest::newRow("framed on legacy") << "leader" << "legacyQor" << "LED_DIM" << QStringList{"command !LED_DIM;"};
        QTest::newRow("framed while unknown") << "leader" << "unknown" << "LED_DIM" << QStringList{"command !LED_DIM;"};
        QTest::newRow("one character") << "leader" << "legacyQor" << "s" << QStringList{"command s"};
        QTest::newRow("one character on QOR7") << "leader" << "qor7Stream" << "s" << QStringList{"command s"};
        QTest::newRow("unchanged on QOR7") << "leader" << "qor7Stream" << "LED_DIM" << QStringList{"command LED_DIM"};
        QTest::newRow("not trimmed") << "leader" << "legacyQor" << " x y " << QStringList{"command ! x y ;"};
        // Nothing is written for empty text, for a participant, or for text that cannot be
        // encoded, such as a lone surrogate.
        QTest::newRow("empty") << "leader" << "legacyQor" << "" << QStringList{};
        QTest::newRow("participant") << "participant" << "legacyQor" << "s" << QStringList{};
        QTest::newRow("unencodable") << "leader" << "legacyQor" << QString(QChar(0xD800)) << QStringList{};
    }
    void manualCommand()
    {
        QFETCH(QString, role);
        QFETCH(QString, transport);
        QFETCH(QString, text);
        QFETCH(QStringList, writes);
        FakeSession session(role);
        session.s.setDeviceTransport(*deviceTransportFromRawValue(transport));
        SettingsViewModel &page = *session.page;
        page.setCommandString(text);
        ConsoleCapture console;
        LogCapture log;
        // sendCommand returns true exactly when a write went out.
        QCOMPARE(page.sendCommand(), !writes.isEmpty());
        QCOMPARE(session.writes(), writes);
        // The line is printed for every leader's text the service was asked to send.
        const bool asked = role == QLatin1String("leader") && !text.isEmpty();
        // In the unencodable row the line is printed, although nothing is written.
        QCOMPARE(console.lines, asked ? QStringList{"SEND COMMAND STRING: " + text} : QStringList());
        QCOMPARE(page.commandString(), text); // the field keeps its text
        QCOMPARE(log.count(QStringLiteral("Manual command refused: only a study leader sends commands"), QtWarningMsg,
                           QStringLiteral("ble.command")),
                 role == QLatin1String("participant") ? 1 : 0);
    }

    // The result text follows the service's command result as it is, markup included, with one
    // change signal per update.
    void commandResultIsTheServicesReply()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        QCOMPARE(page.commandResultText(), QString());
        QSignalSpy changes(&page, &SettingsViewModel::commandResultTextChanged);
        session.s.setCommandResult(QStringLiteral("<i>OK</i>"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(page.commandResultText(), QStringLiteral("<i>OK</i>"));
    }

    // ---- other sections

    void logOutForgetsRoleAndStudy()
    {
        FakeSession session(QStringLiteral("participant"));
        Preferences &prefs = session.rig.preferences;
        prefs.set(prefkeys::userStudy, QStringLiteral("Sleep 2"));
        prefs.set(prefkeys::onboardingCompleted, true);
        SettingsViewModel &page = *session.page;
        QCOMPARE(page.roleTitle(), QStringLiteral("Study Participant"));
        QSignalSpy stored(&prefs, &Preferences::changed);
        session.rig.central.clear();
        page.logOut();
        QCOMPARE(stored.count(), 3);
        QCOMPARE(stored.at(0).at(0).toString(), QStringLiteral("userRole"));
        QCOMPARE(stored.at(1).at(0).toString(), QStringLiteral("userStudy"));
        QCOMPARE(stored.at(2).at(0).toString(), QStringLiteral("onboardingCompleted"));
        // The role is stored as an empty value, not removed.
        QVERIFY(prefs.contains(QStringLiteral("userRole")));
        QCOMPARE(prefs.get(prefkeys::userRole), QString());
        QCOMPARE(prefs.get(prefkeys::userStudy), QString());
        QCOMPARE(prefs.get(prefkeys::onboardingCompleted), false);
        // The empty role counts as a leader until the onboarding stores one; the link stays.
        QVERIFY(page.isLeader());
        QCOMPARE(page.roleTitle(), QStringLiteral("Study Leader"));
        QCOMPARE(page.studyText(), QStringLiteral("N/A"));
        QVERIFY(session.rig.central.calls.isEmpty());
    }

    void discoveryToggleWhileNotScanning()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        // The display settings carry the reason that is attached to each discovery restart they
        // request.
        QCOMPARE(page.display()->restartReason(), QStringLiteral("settings-device-filter-toggle"));
        PeripheralsNamesEntry entry;
        entry.name = QStringLiteral("Kalo 3");
        entry.peripheral = makePeripheral(QStringLiteral("dev-3"), entry.name);
        session.s.setPeripheralsNames({entry});
        session.rig.central.clear();
        QSignalSpy restarts(page.display(), &DiscoveryAppearanceSettings::discoveryRestartRequested);
        page.display()->setShowAllDiscoveredDevices(false); // the value stored: nothing
        QCOMPARE(restarts.count(), 0);
        QCOMPARE(session.s.PeripheralsNames().size(), std::size_t(1));
        // Turning on show-all requests one restart, sets the service's flag and clears the list of
        // named peripherals, without starting a scan itself.
        page.display()->setShowAllDiscoveredDevices(true);
        QCOMPARE(restarts.count(), 1);
        QCOMPARE(restarts.at(0).at(0).toString(), QStringLiteral("settings-device-filter-toggle"));
        QVERIFY(session.s.showAllDiscoveredDevices());
        QVERIFY(session.s.PeripheralsNames().empty());
        QVERIFY(!session.rig.central.calls.contains(QStringLiteral("scan")));
    }

    // The stored appearance is read back in the case it was stored in, and a new value is stored
    // as given, with no case folding.
    void appearanceInAnotherCaseSelectsNothing()
    {
        FakeSession session;
        session.rig.preferences.set(prefkeys::appAppearance, QStringLiteral("Dark"));
        QCOMPARE(session.page->display()->appAppearanceRaw(), QStringLiteral("Dark"));
        session.page->display()->setAppAppearanceRaw(QStringLiteral("light"));
        QCOMPARE(session.rig.preferences.get(prefkeys::appAppearance), QStringLiteral("light"));
    }

    // Each marker sound is written to preferences when it is set; setting a value that is already
    // held emits nothing, so three real changes give three signals.
    void markerSoundsAreStoredAtOnce()
    {
        FakeSession session;
        SettingsViewModel &page = *session.page;
        Preferences &prefs = session.rig.preferences;
        QVERIFY(!page.markerSoundTimer() && !page.markerSoundQuestionnaire() && !page.markerSoundOther());
        QSignalSpy changes(&page, &SettingsViewModel::markerSoundChanged);
        page.setMarkerSoundOther(true);
        QVERIFY(prefs.get(prefkeys::markerSoundOther));
        QVERIFY(!prefs.get(prefkeys::markerSoundTimer));
        QVERIFY(!prefs.get(prefkeys::markerSoundQuestionnaire));
        page.setMarkerSoundTimer(true);
        page.setMarkerSoundQuestionnaire(true);
        page.setMarkerSoundQuestionnaire(true); // no second write
        QCOMPARE(changes.count(), 3);
        QVERIFY(page.markerSoundTimer() && page.markerSoundQuestionnaire());
    }

    void contactNumberAndItsLink_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("opened"); // empty: no link
        // The international number becomes a tel: link with its blanks removed; the number
        // containing letters gets no link.
        QTest::newRow("international") << "+41 44 555 12 34" << "tel:+41445551234";
        QTest::newRow("no link") << "call 0800 SUPPORT" << "";
    }
    void contactNumberAndItsLink()
    {
        QFETCH(QString, number);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deployment.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The deployment file is written fresh for each row, with the phone under test and a fixed
        // email.
        file.write("supportPhone=" + number.toUtf8() + "\nsupportEmail=help@lab.example\n");
        file.close();
        DeploymentSettings deployment;
        deployment.load(path);
        SettingsViewModel page;
        page.setDeploymentSettings(&deployment);
        QStringList urls;
        // The opener is replaced by one that records each URL, so nothing is opened outside the
        // test.
        page.setLinkOpener([&urls](const QUrl &url) {
            urls << url.toString();
            return true;
        });
        QCOMPARE(page.supportPhone(), number);
        QCOMPARE(page.supportEmail(), QStringLiteral("help@lab.example"));
        QCOMPARE(page.supportPhoneIsLink(), !opened.isEmpty());
        // When the number is no link, openSupportPhone returns false and the opener records
        // nothing.
        QCOMPARE(page.openSupportPhone(), !opened.isEmpty());
        QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, which the processEvents calls above
// rely on.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
