// The marker pop-up's rules on a device service with a fake central: seeding, the add and edit
// drafts, deletes and resets, the bytes each send writes, the one-off marker's silent flag, the
// bottom-bar preference and the keyboard lift; the row's mode table and Save's rule.
#include "MarkerPopUpModel.h"
#include "MarkerStore.h"
#include "ServiceRig.h"
#include "SymbolPickerModel.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Identifier the rig gives its command characteristic; the rig's service is handed this
// characteristic as the one it sends commands through.
const char *kCommand = "5C3A659E-897E-45E1-B016-007107C96DF7";

// A connected recorder with a command characteristic, a marker store in the rig's folder and a
// pop-up model over both.
struct PopUpRig : ServiceRig
{
    // Members are built in declaration order after the ServiceRig base, so `command` can use `p`
    // and `store` can use the base's `dir`; reordering these lines would read members before they
    // exist.
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("P"));
    ble::CharacteristicPtr command = makeCharacteristic(kCommand, p);
    // Each rig opens its own SQLite file under the rig's folder, so markers added in one test
    // start from that file's state.
    MarkerStore store{dir.path() + QStringLiteral("/data/markers.sqlite")};
    MarkerPopUpModel model;

    // Makes the service a connected recorder on the chosen transport (legacy by default), then
    // hands the model the service, the store and the rig's preferences; the tests below rely on
    // `connected` for sending and on the transport for framing and refusals.
    explicit PopUpRig(DeviceTransport transport = DeviceTransport::legacyQor)
    {
        service->QOR_WritePeripheral = p;
        service->sendCommandChar = command;
        service->setDeviceTransport(transport);
        service->setPeripheralStatus(ConnectionStatus::connected);
        model.setService(service.get());
        model.setStore(&store);
        model.setPreferenceStore(&preferences);
    }

    // Decodes every write the fake central recorded, in order, as UTF-8, so a send compares as
    // text such as "!MARKER=sitting;". Tests clear `central.writes` first when only later sends
    // should count.
    QStringList written() const
    {
        QStringList out;
        for (const auto &w : central.writes)
            out << QString::fromUtf8(w.value);
        return out;
    }

    // Marker names in the store's order, which is the order the pop-up lists them.
    QStringList names() const
    {
        QStringList out;
        for (const Marker &m : store.markers())
            out << m.marker;
        return out;
    }

    // Key of the first stored marker with exactly this name, or 0 when none matches; names are
    // stored trimmed, so callers look up the trimmed form.
    qint64 keyOf(const QString &name) const
    {
        for (const Marker &m : store.markers())
            if (m.marker == name)
                return m.key;
        return 0;
    }

    // Goes through the add sheet as a user would: opens it, starts from the sheet's current draft
    // (its symbol and colour), sets name and flags, then saves. The result of `addMarker` is
    // dropped, so callers check the store to see whether anything was added.
    void add(const QString &name, bool isPhase = false, bool isSilent = false)
    {
        model.openAddSheet();
        NewMarkerDraft d = model.addSheet()->draft();
        d.name = name;
        d.isPhase = isPhase;
        d.isSilent = isSilent;
        model.addSheet()->setDraft(d);
        model.addMarker();
    }
};

// Makes the store's file read-only from now on, as a read-only file or folder does (SQLite then
// answers every write with "attempt to write a readonly database"). Root ignores file modes, so
// the connection itself is told.
void makeReadOnly(const MarkerStore &store)
{
    // Visits every connection this process holds and switches on `query_only` for each one open on
    // the store's file; `database(name, false)` does not open a closed connection. Only
    // connections in this process are affected.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.databaseName() == store.filePath())
            QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1"));
    }
}

} // namespace

// Drives the pop-up model, its add and edit sheets, the row modes and the symbol picker through
// the fake-central rig.
class TestMarkerPopUpModel : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives edit mode, recording state and the expected delete button, tap action and
    // mode symbol. A row whose tag begins with "refused" stands for a marker the recorder will not
    // accept, so renaming a tag changes what it tests.
    void rowModes_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("showsDelete");
        QTest::addColumn<int>("tap");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("idle") << false << false << false << int(MarkerRowMode::Tap::None) << "lock";
        QTest::newRow("recording") << false << true << false << int(MarkerRowMode::Tap::Send) << "paperplane.fill";
        QTest::newRow("editing") << true << false << true << int(MarkerRowMode::Tap::Edit) << "pencil";
        QTest::newRow("editing while recording") << true << true << true << int(MarkerRowMode::Tap::Edit) << "pencil";
        QTest::newRow("refused while recording") << false << true << false << int(MarkerRowMode::Tap::Send)
                                                 << "exclamationmark.triangle.fill";
        QTest::newRow("refused, idle") << false << false << false << int(MarkerRowMode::Tap::None) << "lock";
        QTest::newRow("refused, editing") << true << true << true << int(MarkerRowMode::Tap::Edit) << "pencil";
    }
    // The table it checks: editing always gives Edit, a delete button and "pencil", refusal or
    // not; outside editing, recording gives Send and idle gives None with "lock". Refusal only
    // swaps the symbol, to the warning triangle, in the recording-and-not-editing case.
    void rowModes()
    {
        QFETCH(bool, editing);
        QFETCH(bool, recording);
        QFETCH(bool, showsDelete);
        QFETCH(int, tap);
        QFETCH(QString, symbol);
        const bool refused = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("refused"));
        const MarkerRowMode mode = MarkerRowMode::of(editing, recording, !refused);
        QCOMPARE(mode.showsDelete, showsDelete);
        QCOMPARE(int(mode.tap), tap);
        // In every row the row is enabled exactly when its tap does something.
        QCOMPARE(mode.enabled(), tap != int(MarkerRowMode::Tap::None));
        QCOMPARE(mode.modeSymbol, symbol);
    }

    // Rule for Save: the trimmed name must be non-empty and must not hold a semicolon, line break
    // or tab. Only those inner characters earn a hint; an empty or blank name is refused silently.
    // Markup is just text to this rule.
    void canSaveRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("hint");
        QTest::newRow("plain") << "walking" << true << false;
        QTest::newRow("blanks around") << "  walking \n" << true << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blanks and line breaks") << " \n\t " << false << false;
        QTest::newRow("semicolon") << "a;b" << false << true;
        QTest::newRow("inner line break") << "a\nb" << false << true;
        QTest::newRow("tab inside") << "a\tb" << false << true;
        QTest::newRow("markup") << "<b>x</b>" << true << false;
        // Saved, explained only on a recorder that would read it as a command (below).
        QTest::newRow("command-like is fine for a name") << "s" << true << false;
    }
    // Checks the free `canSave` and the sheet's own `canSave` agree on the same draft, and that
    // the sheet shows a hint exactly in the rows marked for one.
    void canSaveRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, saves);
        QFETCH(bool, hint);
        NewMarkerDraft d = NewMarkerDraft::fresh();
        d.name = name;
        QCOMPARE(canSave(d), saves);
        NewMarkerSheetModel sheet(QStringLiteral("New Marker"));
        sheet.setDraft(d);
        QCOMPARE(sheet.canSave(), saves);
        QCOMPARE(!sheet.saveHint().isEmpty(), hint);
    }

    // `storedMarkerName` trims first, then keeps 32 user-visible characters without splitting one.
    // "emoji at 32": 31 'a' plus one emoji is kept whole although the emoji takes two UTF-16 units
    // (33 units stored); the family emoji joined by zero-width joiners and "e" with a combining
    // accent likewise count as one character and survive intact.
    void namesAreCutWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        const QString a31(31, QLatin1Char('a'));
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("40 letters") << QString(40, QLatin1Char('x')) << QString(32, QLatin1Char('x'));
        QTest::newRow("emoji at 32") << (a31 + QStringLiteral("\U0001F600") + "tail") << (a31 + QStringLiteral("\U0001F600"));
        QTest::newRow("family at 32") << (a31 + family + "b") << (a31 + family);
        QTest::newRow("combining at 32") << (a31 + QStringLiteral("e\u0301") + "z") << (a31 + QStringLiteral("e\u0301"));
        // Three leading and two trailing blanks around 32 'y' store exactly the 32 'y', so the cut
        // counts only after trimming.
        QTest::newRow("trimmed first") << ("   " + QString(32, QLatin1Char('y')) + "  ") << QString(32, QLatin1Char('y'));
    }
    void namesAreCutWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QCOMPARE(storedMarkerName(name), stored);
    }

    // A fresh draft is "tag.fill", not a phase, not silent and unnamed, and two fresh drafts
    // compare equal. Changing only the colour breaks equality, so colour takes part in `==`.
    void draftEquality()
    {
        NewMarkerDraft a = NewMarkerDraft::fresh();
        NewMarkerDraft b = NewMarkerDraft::fresh();
        QCOMPARE(a, b);
        QCOMPARE(a.symbol, QStringLiteral("tag.fill"));
        QVERIFY(!a.isPhase && !a.isSilent && a.name.isEmpty());
        b.color = Qt::red;
        QVERIFY(!(a == b));
    }

    // Two pop-ups on one store and three `shown` calls still leave exactly the two built-ins, so
    // showing seeds only an empty store. The second model has no service set.
    void showingSeedsAnEmptyStoreOnce()
    {
        PopUpRig rig;
        MarkerPopUpModel second; // another host's pop-up on the same store
        second.setStore(&rig.store);
        rig.model.shown();
        second.shown();
        rig.model.shown();
        QCOMPARE(rig.names(), (QStringList{"sitting", "jump"}));
        QVERIFY(rig.model.hasMarkers());
    }

    // Covers add: the name is trimmed, a fresh draft's colour is stored as "#007AFF", and after a
    // successful add the sheet's draft returns to fresh.
    void addTrimsCutsAndKeepsTheDraftOnBlank()
    {
        PopUpRig rig;
        rig.add(QStringLiteral("  walking  "), true, false);
        QCOMPARE(rig.names(), QStringList{"walking"});
        const Marker m = rig.store.markers().at(0);
        QCOMPARE(m.emoji, QStringLiteral("tag.fill"));
        QCOMPARE(m.colorHex, QStringLiteral("#007AFF"));
        QVERIFY(m.isPhase);
        QVERIFY(!m.isSilent); // a new draft is audible
        QCOMPARE(rig.model.addSheet()->draft(), NewMarkerDraft::fresh());
        // The style cache knows it at once.
        QVERIFY(markerStyle(QStringLiteral("Walking")).isPhase);

        // A 40-letter name lands in the store as its first 32 letters.
        rig.add(QString(40, QLatin1Char('n')));
        QCOMPARE(rig.names().last(), QString(32, QLatin1Char('n')));

        // A blank name stores nothing and keeps the draft.
        rig.model.openAddSheet();
        NewMarkerDraft d = rig.model.addSheet()->draft();
        d.name = QStringLiteral("   ");
        d.isPhase = true;
        rig.model.addSheet()->setDraft(d);
        rig.model.addMarker();
        // Still two rows: the blank draft was refused, and the sheet keeps it unchanged, flags
        // included, so the user's choices are not lost.
        QCOMPARE(rig.store.markers().size(), 2);
        QCOMPARE(rig.model.addSheet()->draft(), d);
        // So does a name no recorder would take.
        d.name = QStringLiteral("a;b");
        rig.model.addSheet()->setDraft(d);
        rig.model.addMarker();
        QCOMPARE(rig.store.markers().size(), 2);
    }

    void editKeepsIdAndPlace()
    {
        PopUpRig rig;
        rig.model.shown();
        // After seeding there are two rows, so "plain" is at index 2; it has an empty symbol and
        // the unreadable colour "nonsense" and is silent.
        QVERIFY(rig.store.add(makeMarker(QStringLiteral("plain"), QString(), QStringLiteral("nonsense"), false, true)));
        const Marker before = rig.store.markers().at(2);
        rig.model.beginEditMarker(before.key);
        QVERIFY(rig.model.showEditSheet());
        NewMarkerDraft d = rig.model.editSheet()->draft();
        // The editor swaps the empty symbol and the unreadable colour for its defaults, and saving
        // writes those defaults ("tag.fill", "#007AFF") back into the row.
        QCOMPARE(d.symbol, QStringLiteral("tag.fill")); // for an empty symbol
        QCOMPARE(d.color, markerEditorBlue());           // for an unreadable colour
        QCOMPARE(d.name, QStringLiteral("plain"));
        QVERIFY(d.isSilent);
        d.name = QStringLiteral(" renamed ");
        d.isPhase = true;
        rig.model.editSheet()->setDraft(d);
        rig.model.saveEditedMarker();
        rig.model.closeEditSheet();
        QVERIFY(!rig.model.showEditSheet());
        const Marker after = rig.store.markers().at(2);
        // Editing updates the row in place: same key, same id, same position in the list.
        QCOMPARE(after.key, before.key);
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.marker, QStringLiteral("renamed"));
        QCOMPARE(after.emoji, QStringLiteral("tag.fill"));
        QCOMPARE(after.colorHex, QStringLiteral("#007AFF"));
        QVERIFY(after.isPhase);
        QVERIFY(markerStyle(QStringLiteral("renamed")).isPhase);
        // Once renamed, the old name's style falls back to the default and the new name carries
        // the phase flag.
        QCOMPARE(markerStyle(QStringLiteral("plain")), defaultMarkerStyle());

        // A blank name leaves the marker as it was.
        rig.model.beginEditMarker(after.key);
        d = rig.model.editSheet()->draft();
        d.name = QStringLiteral(" ");
        rig.model.editSheet()->setDraft(d);
        rig.model.saveEditedMarker();
        QCOMPARE(rig.store.markers().at(2), after);
    }

    // Delete by key and reset both work while edit mode is on; reset restores only the two
    // built-ins and drops "walking" along with its cached style.
    void deleteAndReset()
    {
        PopUpRig rig;
        rig.model.shown();
        rig.add(QStringLiteral("walking"), true);
        rig.model.toggleEditing();
        QVERIFY(rig.model.isEditing());
        QCOMPARE(rig.model.editButtonSymbol(), QStringLiteral("checkmark.circle.fill"));
        const QString sittingId = rig.store.markers().at(0).id;
        rig.model.deleteMarker(rig.keyOf(QStringLiteral("sitting")));
        QCOMPARE(rig.names(), (QStringList{"jump", "walking"}));
        rig.model.resetDefaultMarkers();
        QCOMPARE(rig.names(), (QStringList{"sitting", "jump"}));
        // The restored "sitting" gets a new id, so reset inserts new rows rather than keeping the
        // old ones.
        QVERIFY(rig.store.markers().at(0).id != sittingId);
        QCOMPARE(markerStyle(QStringLiteral("walking")), defaultMarkerStyle());
        QVERIFY(rig.model.isEditing()); // edit mode outlives the actions
        rig.model.toggleEditing();
        QCOMPARE(rig.model.editButtonSymbol(), QStringLiteral("pencil"));
    }

    // Seeded "sitting" is silent and "loud one" is added audible. On legacy a silent marker goes
    // as "!MARKER=name;" and an audible one as "!MARKERA=name;", and the "markerSoundOther"
    // preference changes neither. On QOR7 the bare name goes out.
    void savedMarkersAreSentWithTheirOwnFlag_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<bool>("soundOther");
        QTest::addColumn<QStringList>("bytes");
        QTest::newRow("legacy") << int(DeviceTransport::legacyQor) << false
                                << QStringList{"!MARKER=sitting;", "!MARKERA=loud one;"};
        QTest::newRow("legacy, sound for others on") << int(DeviceTransport::legacyQor) << true
                                                     << QStringList{"!MARKER=sitting;", "!MARKERA=loud one;"};
        QTest::newRow("qor7") << int(DeviceTransport::qor7Stream) << false << QStringList{"sitting", "loud one"};
    }
    // Checks a tap only sends while recording and outside edit mode, and that each saved marker's
    // own silent flag picks its frame.
    void savedMarkersAreSentWithTheirOwnFlag()
    {
        QFETCH(int, transport);
        QFETCH(bool, soundOther);
        QFETCH(QStringList, bytes);
        PopUpRig rig{DeviceTransport(transport)};
        rig.preferences.setValue(QStringLiteral("markerSoundOther"), soundOther);
        rig.model.shown();
        rig.add(QStringLiteral("loud one"), false, false);
        // Not recording: a row tap does nothing.
        rig.model.activateRow(rig.keyOf(QStringLiteral("sitting")));
        QVERIFY(rig.written().isEmpty());
        rig.service->setRecording(true);
        QCOMPARE(rig.model.rowMode().tap, MarkerRowMode::Tap::Send);
        // Cleared so only the two sends below are compared.
        rig.central.writes.clear();
        rig.model.activateRow(rig.keyOf(QStringLiteral("sitting")));
        rig.model.activateRow(rig.keyOf(QStringLiteral("loud one")));
        QCOMPARE(rig.written(), bytes);
        // In edit mode a tap edits and sends nothing.
        rig.central.writes.clear();
        // In edit mode the same tap opens the edit sheet and writes nothing.
        rig.model.toggleEditing();
        rig.model.activateRow(rig.keyOf(QStringLiteral("sitting")));
        QVERIFY(rig.written().isEmpty());
        QVERIFY(rig.model.showEditSheet());
    }

    // One-off markers take their sound from the "markerSoundOther" preference: unset sends the
    // silent frame, true the audible one. The text goes inside the frame untrimmed, and even
    // all-blank text is sent.
    void oneOffMarker_data()
    {
        QTest::addColumn<QVariant>("soundOther");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bytes");
        QTest::newRow("default is silent") << QVariant() << "lap 1" << QStringList{"!MARKER=lap 1;"};
        QTest::newRow("sound on") << QVariant(true) << "lap 1" << QStringList{"!MARKERA=lap 1;"};
        QTest::newRow("sent as typed") << QVariant(false) << " lap " << QStringList{"!MARKER= lap ;"};
        // Blanks only: sent unchanged (harmless inside the frame), then cleared.
        QTest::newRow("blanks") << QVariant(false) << "   " << QStringList{"!MARKER=   ;"};
    }
    void oneOffMarker()
    {
        QFETCH(QVariant, soundOther);
        QFETCH(QString, text);
        QFETCH(QStringList, bytes);
        PopUpRig rig;
        // An invalid QVariant leaves the preference unset, so the model's default applies.
        if (soundOther.isValid())
            rig.preferences.setValue(QStringLiteral("markerSoundOther"), soundOther);
        rig.model.setCustomMarkerText(text);
        QVERIFY(rig.model.canSendCustomMarker());
        rig.model.sendCustomMarker();
        QCOMPARE(rig.written(), bytes);
        // After a send the field is emptied and no notice remains.
        QCOMPARE(rig.model.customMarkerText(), QString());
        QCOMPARE(rig.model.notice(), QString());
    }

    // On QOR7 blanks go bare, as typed.
    void blankOneOffMarkerOnQor7()
    {
        PopUpRig rig{DeviceTransport::qor7Stream};
        rig.model.setCustomMarkerText(QStringLiteral("  "));
        QVERIFY(rig.model.canSendCustomMarker());
        rig.model.sendCustomMarker();
        QCOMPARE(rig.written(), QStringList{"  "});
        QCOMPARE(rig.model.customMarkerText(), QString());
    }

    // Names the EDA Vorn would obey as commands: the editor says so while they are typed (and
    // still saves them, for recorders that take them), the one-off field will not send them,
    // and a stored one that is refused at sending is said in the card.
    void commandLikeNames_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("rowSymbol");
        const QString oneHint = QStringLiteral("A marker of one character is not sent: this recorder may take it for a command.");
        const QString oneNotice = QStringLiteral("\"%1\" was not sent: this recorder may take a marker of one character for a command.");
        const QString commandHint = QStringLiteral("This recorder reads \"%1\" as a command, so it cannot be sent to it as a marker.");
        const QString commandNotice = QStringLiteral("\"%1\" was not sent: this recorder reads it as a command.");
        const QString refusedSymbol = QStringLiteral("exclamationmark.triangle.fill");
        const QString sendSymbol = QStringLiteral("paperplane.fill");
        const auto qor7 = int(DeviceTransport::qor7Stream);
        const auto legacy = int(DeviceTransport::legacyQor);
        QTest::newRow("qor7 s") << qor7 << "s" << oneHint << oneNotice.arg("s") << refusedSymbol;
        QTest::newRow("qor7 A") << qor7 << "A" << oneHint << oneNotice.arg("A") << refusedSymbol;
        const QString grin = QStringLiteral("\U0001F600");
        QTest::newRow("qor7 one emoji") << qor7 << grin << oneHint << oneNotice.arg(grin) << refusedSymbol;
        QTest::newRow("qor7 reset") << qor7 << "reset" << commandHint.arg("reset") << commandNotice.arg("reset")
                                    << refusedSymbol;
        QTest::newRow("qor7 clock") << qor7 << "1700000000T" << commandHint.arg("1700000000T")
                                    << commandNotice.arg("1700000000T") << refusedSymbol;
        QTest::newRow("qor7 blanks around") << qor7 << " reset " << commandHint.arg("reset")
                                            << commandNotice.arg("reset") << refusedSymbol;
        QTest::newRow("qor7 plain") << qor7 << "resting" << "" << "" << sendSymbol;
        QTest::newRow("legacy s") << legacy << "s" << "" << "" << sendSymbol;
        QTest::newRow("legacy reset") << legacy << "reset" << "" << "" << sendSymbol;
    }
    void commandLikeNames()
    {
        QFETCH(int, transport);
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(QString, notice);
        QFETCH(QString, rowSymbol);
        // The hint column decides: a non-empty hint means the transport refuses this name.
        const bool refused = !hint.isEmpty();
        PopUpRig rig{DeviceTransport(transport)};
        rig.model.shown();
        rig.model.openAddSheet();
        NewMarkerDraft d = rig.model.addSheet()->draft();
        d.name = name;
        rig.model.addSheet()->setDraft(d);
        // The add sheet explains the refusal yet still saves and closes, because the name may be
        // sent to another recorder.
        QCOMPARE(rig.model.addSheet()->saveHint(), hint);
        QVERIFY(rig.model.addSheet()->canSave());
        QVERIFY(rig.model.addMarker());
        QVERIFY(!rig.model.showAddSheet());

        // The one-off field refuses the same names and shows the same hint.
        rig.model.setCustomMarkerText(name);
        QCOMPARE(rig.model.canSendCustomMarker(), !refused);
        QCOMPARE(rig.model.customMarkerHint(), hint);

        rig.service->setRecording(true);
        // The row of a refused text shows no send symbol; a tap still says why.
        const MarkerRowMode row = rig.model.rowModeFor(name.trimmed(), rig.model.rowMode());
        QCOMPARE(row.modeSymbol, rowSymbol);
        QCOMPARE(row.tap, MarkerRowMode::Tap::Send);
        QCOMPARE(rig.model.rowModeFor(QStringLiteral("sitting"), rig.model.rowMode()).modeSymbol,
                 QStringLiteral("paperplane.fill"));
        rig.central.writes.clear();
        // A refused saved marker writes nothing and leaves a notice naming it; an accepted one
        // writes and leaves no notice.
        rig.model.sendSavedMarker(rig.keyOf(name.trimmed()));
        QCOMPARE(rig.written().isEmpty(), refused);
        QCOMPARE(rig.model.notice(), notice);
        // The next marker that goes out clears the message.
        rig.model.sendSavedMarker(rig.keyOf(QStringLiteral("sitting")));
        QCOMPARE(rig.model.notice(), QString());
    }

    // The hint follows the recorder: connecting an EDA Vorn explains a name already typed.
    void hintFollowsTheTransport()
    {
        PopUpRig rig;
        rig.model.openAddSheet();
        QSignalSpy changed(rig.model.addSheet(), &NewMarkerSheetModel::draftChanged);
        rig.model.addSheet()->setName(QStringLiteral("s"));
        QVERIFY(rig.model.addSheet()->saveHint().isEmpty());
        rig.service->setDeviceTransport(DeviceTransport::qor7Stream);
        QVERIFY(!rig.model.addSheet()->saveHint().isEmpty());
        QVERIFY(changed.count() >= 2);
    }

    // A store that cannot be written: add, edit, delete and reset each say so in the card; the
    // editor stays open with the draft and its own message; the list shows only what is stored.
    void readOnlyStore()
    {
        PopUpRig rig;
        rig.model.shown();
        rig.add(QStringLiteral("walking"));
        const QList<Marker> before = rig.store.markers();
        makeReadOnly(rig.store);

        rig.model.openAddSheet();
        NewMarkerDraft d = rig.model.addSheet()->draft();
        d.name = QStringLiteral("running");
        d.isPhase = true;
        rig.model.addSheet()->setDraft(d);
        // A failed add returns false, puts the same text in the card notice and in the sheet's own
        // `saveProblem`, keeps the sheet open with the draft, and leaves the store as it was.
        QVERIFY(!rig.model.addMarker());
        const QString notSaved = QStringLiteral("The marker was not saved: the markers file is read-only.");
        QCOMPARE(rig.model.notice(), notSaved);
        QVERIFY(rig.model.showAddSheet());
        QCOMPARE(rig.model.addSheet()->draft(), d);
        QCOMPARE(rig.model.addSheet()->saveProblem(), notSaved);
        QCOMPARE(rig.store.markers(), before);
        rig.model.closeAddSheet();

        const qint64 walking = rig.keyOf(QStringLiteral("walking"));
        rig.model.beginEditMarker(walking);
        // A newly opened editor starts with no save problem, so the add sheet's message does not
        // follow into it.
        QVERIFY(rig.model.editSheet()->saveProblem().isEmpty());
        d = rig.model.editSheet()->draft();
        d.name = QStringLiteral("strolling");
        rig.model.editSheet()->setDraft(d);
        // A failed edit keeps the sheet open with the typed name and its own wording, distinct
        // from the add message.
        QVERIFY(!rig.model.saveEditedMarker());
        QVERIFY(rig.model.showEditSheet());
        QCOMPARE(rig.model.editSheet()->draft().name, QStringLiteral("strolling"));
        QCOMPARE(rig.model.editSheet()->saveProblem(), QStringLiteral("The change was not saved: the markers file is read-only."));
        QCOMPARE(rig.store.markers(), before);
        rig.model.closeEditSheet();

        // Delete and reset each replace the notice with their own message, and the rows stay as
        // they were.
        rig.model.deleteMarker(walking);
        QCOMPARE(rig.model.notice(), QStringLiteral("The marker was not deleted: the markers file is read-only."));
        rig.model.resetDefaultMarkers();
        QCOMPARE(rig.model.notice(), QStringLiteral("The markers were not reset: the markers file is read-only."));
        QCOMPARE(rig.store.markers(), before);
        QCOMPARE(rig.names(), (QStringList{"sitting", "jump", "walking"}));

        // Written again (the file made writable): the next change goes through and the message goes.
        for (const QString &name : QSqlDatabase::connectionNames()) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.databaseName() == rig.store.filePath())
                QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 0"));
        }
        // The first change that succeeds also clears the notice.
        rig.model.deleteMarker(walking);
        QCOMPARE(rig.model.notice(), QString());
        QCOMPARE(rig.names(), (QStringList{"sitting", "jump"}));
    }

    // Sending needs text, text the field accepts and a connected peripheral. "x;Q" is refused with
    // a hint because of the semicolon; "x" is accepted while not recording; `connecting` blocks it
    // again.
    void oneOffSendNeedsTextAConnectionAndASendableText()
    {
        PopUpRig rig;
        QSignalSpy changed(&rig.model, &MarkerPopUpModel::customMarkerChanged);
        QVERIFY(!rig.model.canSendCustomMarker()); // empty
        rig.model.setCustomMarkerText(QStringLiteral("x;Q"));
        QVERIFY(!rig.model.canSendCustomMarker());
        QVERIFY(!rig.model.customMarkerHint().isEmpty());
        rig.model.setCustomMarkerText(QStringLiteral("x"));
        QVERIFY(rig.model.canSendCustomMarker()); // whether or not a recording runs
        rig.service->setPeripheralStatus(ConnectionStatus::connecting);
        QVERIFY(!rig.model.canSendCustomMarker());
        // Three or more change signals: the two text edits and the status change each notify.
        QVERIFY(changed.count() >= 3);
        // Calling send while sending is not allowed writes nothing.
        rig.model.sendCustomMarker();
        QVERIFY(rig.written().isEmpty());
    }

    // Without the phone layout the bar shows markers. With it the bar hides them until toggled,
    // and the toggle stores true under "showMarkersInBottomBar" and changes the check symbol from
    // "square" to "checkmark.square.fill".
    void bottomBarPreference()
    {
        PopUpRig rig;
        QVERIFY(rig.model.showMarkersInBottomBar()); // not a phone
        rig.model.setPhoneLayout(true);
        QVERIFY(!rig.model.showMarkersInBottomBar());
        QCOMPARE(rig.model.bottomBarCheckSymbol(), QStringLiteral("square"));
        rig.model.toggleShowMarkersInBottomBar();
        QVERIFY(rig.model.showMarkersInBottomBar());
        QCOMPARE(rig.model.bottomBarCheckSymbol(), QStringLiteral("checkmark.square.fill"));
        QVERIFY(rig.preferences.boolValue(QStringLiteral("showMarkersInBottomBar"), false));
    }

    // The lift is half the keyboard height: 300 gives 150.0; a closed keyboard (0) gives no lift.
    void keyboardLift()
    {
        PopUpRig rig;
        rig.model.setKeyboardHeight(300);
        QCOMPARE(rig.model.keyboardOffset(), 150.0);
        rig.model.setKeyboardHeight(0);
        QCOMPARE(rig.model.keyboardOffset(), 0.0);
    }

    // Toggling opens the picker; picking writes both symbol and colour and closes it. Two phase
    // toggles return the flag to false.
    void pickerWritesSymbolAndColourAndCloses()
    {
        NewMarkerSheetModel sheet(QStringLiteral("New Marker"));
        sheet.togglePicker();
        QVERIFY(sheet.isPresented());
        sheet.pickSymbol(QStringLiteral("star.fill"), QColor(Qt::red));
        QVERIFY(!sheet.isPresented());
        QCOMPARE(sheet.symbol(), QStringLiteral("star.fill"));
        QCOMPARE(sheet.color(), QColor(Qt::red));
        sheet.togglePhase();
        sheet.togglePhase();
        QVERIFY(!sheet.isPhase());
    }

    // Blank search keeps the whole catalogue in order. Matching ignores case ("FIG"), and every
    // blank-separated word must appear: "figure walk" leaves only "figure.walk". A dotted search
    // matches as one piece, and no match gives an empty list.
    void symbolSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        const QStringList catalogue{"figure.walk", "figure.jumprope", "heart.fill", "tag.fill"};
        QTest::newRow("blank") << "  " << catalogue;
        QTest::newRow("one word") << "FIG" << QStringList{"figure.walk", "figure.jumprope"};
        QTest::newRow("every word") << "figure walk" << QStringList{"figure.walk"};
        QTest::newRow("dotted") << "tag.fill" << QStringList{"tag.fill"};
        QTest::newRow("nothing") << "zebra" << QStringList{};
    }
    void symbolSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        SymbolPickerModel picker;
        picker.setCatalogue({"figure.walk", "figure.jumprope", "heart.fill", "tag.fill"});
        picker.setSearchText(search);
        QCOMPARE(picker.names(), names);
        // The colour palette is never empty, whatever the search.
        QVERIFY(!picker.palette().isEmpty());
    }
};

// A QCoreApplication-based test main, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestMarkerPopUpModel)
#include "tst_markerpopupmodel.moc"
