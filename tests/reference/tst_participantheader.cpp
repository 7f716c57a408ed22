/*
 * Drives ParticipantHeaderModel through a World that wires it to a service rig, an IBI source, a
 * beat pulse and a manual scheduler, then checks each rule against data-driven rows. The free
 * helper functions are checked first and then through a live model, so both paths must agree.
 * Editing cases keep one order: begin the edit, run the scheduler's pending turn to give the field
 * focus, set the draft, then commit by submit, focus loss, hiding or destruction. Each case then
 * reads the stored identifier back from the service.
 */
#include "BeatPulse.h"
#include "IBI.h"
#include "ParticipantHeaderModel.h"
#include "PictureItem.h"
#include "ServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {
// "nil" stands for no identifier.
std::optional<QString> idOf(const QString &text)
{
    // Exact, case-sensitive match: only the literal text "nil" maps to an absent identifier, so
    // rows can still use blank or "unknown" texts as present strings.
    if (text == QLatin1String("nil"))
        return std::nullopt;
    return text;
}
} // namespace

// The participant header's rules: the identifier shown and committed, the editing state
// machine, the accessibility texts and the header's presence for the beat pulse.
class TestParticipantHeader : public QObject
{
    Q_OBJECT

    struct World
    {
        ServiceRig rig;
        IBI ibi;
        // BeatPulse takes the IBI by reference, so ibi must be declared before pulse; members are
        // built in declaration order.
        BeatPulse pulse{ibi};
        // Held by pointer so a case can destroy the header early. Declared last, the model is also
        // destroyed first, while the service, IBI and pulse it points to still exist.
        std::unique_ptr<ParticipantHeaderModel> model = std::make_unique<ParticipantHeaderModel>();
        World()
        {
            // Every collaborator shares the rig's manual scheduler, so a case decides when delayed
            // work runs, such as the focus turn or the pulse's rest.
            pulse.setScheduler(&rig.scheduler);
            model->setService(rig.service.get());
            model->setIbi(&ibi);
            model->setPulse(&pulse);
            model->setScheduler(&rig.scheduler);
        }
        BluetoothService &service() { return *rig.service; }
    };

private slots:
    void shownIdentifier_data()
    {
        QTest::addColumn<QString>("ppId");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("display");
        // The rows state the rules. The identifier is trimmed, a whole-text "unknown" in any case
        // clears it, and an empty result shows as "Participant". "unknown2" shows that only the
        // whole text counts.
        QTest::newRow("nil") << "nil" << "" << "Participant";
        QTest::newRow("unknown with blanks and a newline") << " unKnown \n" << "" << "Participant";
        QTest::newRow("UNKNOWN") << "UNKNOWN" << "" << "Participant";
        QTest::newRow("P12 with blanks") << " P12 " << "P12" << "P12";
        QTest::newRow("blanks") << "  \t " << "" << "Participant";
        QTest::newRow("p7 and a newline") << "p7\n" << "p7" << "p7";
        QTest::newRow("unknown inside a longer id") << "unknown2" << "unknown2" << "unknown2";
        // Markup is an identifier like any other (the view shows it as plain text).
        QTest::newRow("markup") << "<b>P1</b>" << "<b>P1</b>" << "<b>P1</b>";
    }
    void shownIdentifier()
    {
        QFETCH(QString, ppId);
        QFETCH(QString, normalized);
        QFETCH(QString, display);
        // The same expectations are checked on the free functions and then on a model reading the
        // service.
        QCOMPARE(normalizedParticipantID(idOf(ppId)), normalized);
        QCOMPARE(participantDisplayName(idOf(ppId)), display);

        World w;
        w.service().setPP_ID(idOf(ppId));
        QCOMPARE(w.model->displayName(), display);
        QCOMPARE(w.model->nameAccessibilityLabel(), QStringLiteral("Participant name, ") + display);
        // Editing starts from the shown identifier; the stored one is untouched until a commit.
        w.model->beginParticipantNameEdit();
        // The draft starts from the normalized text, while the service still holds the raw value.
        // For example, " P12 " opens as "P12" and " unKnown \n" opens empty.
        QCOMPARE(w.model->participantNameDraft(), normalized);
        QVERIFY(w.model->isEditingParticipantName());
        QCOMPARE(w.service().PP_ID(), idOf(ppId));
    }

    void commit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A commit trims the draft and stores an absent identifier when nothing is left. "UNKNOWN"
        // is stored unchanged yet shown as "Participant", because the display rule hides it, not
        // the commit.
        QTest::newRow("blanks only") << "   \n" << "nil" << "Participant";
        QTest::newRow("empty") << "" << "nil" << "Participant";
        QTest::newRow("p7 and a newline") << "p7\n" << "p7" << "p7";
        QTest::newRow(" P12 ") << " P12 " << "P12" << "P12";
        QTest::newRow("UNKNOWN is stored as typed") << "UNKNOWN" << "UNKNOWN" << "Participant";
        QTest::newRow("markup as typed") << "<i>x</i>" << "<i>x</i>" << "<i>x</i>";
    }
    void commit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(committedParticipantID(typed), idOf(stored));

        World w;
        // The prior identifier and session number are set before the recorder's call log is
        // cleared, so the final checks see only what the commit did.
        w.service().setPP_ID(QStringLiteral("old"));
        w.service().setSessionNr(QStringLiteral("3"));
        w.rig.central.clear();
        w.model->beginParticipantNameEdit();
        w.model->setParticipantNameDraft(typed);
        w.model->commitParticipantName();
        QCOMPARE(w.service().PP_ID(), idOf(stored));
        QCOMPARE(w.model->displayName(), shown);
        QVERIFY(!w.model->isEditingParticipantName());
        QVERIFY(!w.model->participantNameFieldFocused());
        // The draft keeps its text; nothing else changes and nothing goes to the recorder.
        QCOMPARE(w.model->participantNameDraft(), typed);
        QCOMPARE(w.service().SessionNr(), std::optional<QString>(QStringLiteral("3")));
        // The empty call list shows a commit changes only the stored identifier and sends nothing
        // through the rig's central.
        QCOMPARE(w.rig.central.calls, QStringList());
    }

    // The field takes the focus one turn after the edit starts; a submit stores once, although
    // the focus loss it causes also commits.
    void submitThenFocusLossCommitsOnce()
    {
        World w;
        w.model->beginParticipantNameEdit();
        // Focus is deferred: right after the edit begins the field is not focused, and runPending
        // runs the scheduled focus request.
        QVERIFY(!w.model->participantNameFieldFocused());
        w.rig.scheduler.runPending();
        QVERIFY(w.model->participantNameFieldFocused());

        // The spy also counts the outside write below. The expected total of 2 therefore means the
        // later focus-loss commit stored nothing.
        QSignalSpy stored(&w.service(), &BluetoothService::PP_IDChanged);
        w.model->setParticipantNameDraft(QStringLiteral("A1"));
        w.model->commitParticipantName(); // submit
        QCOMPARE(stored.count(), 1);
        QVERIFY(!w.model->participantNameFieldFocused());
        // Something else writes the identifier before the field reports its lost focus.
        w.service().setPP_ID(QStringLiteral("B2"));
        // The submit already ended the edit, so neither this focus loss nor the repeated commit
        // overwrites B2.
        w.model->setParticipantNameFieldFocused(false);
        w.model->commitParticipantName();
        QCOMPARE(w.service().PP_ID(), std::optional<QString>(QStringLiteral("B2")));
        QCOMPARE(stored.count(), 2);
    }

    void focusLossCommits()
    {
        World w;
        w.model->beginParticipantNameEdit();
        w.rig.scheduler.runPending();
        w.model->setParticipantNameDraft(QStringLiteral("P3"));
        // Losing focus alone commits the draft and ends editing; no explicit commit is called.
        w.model->setParticipantNameFieldFocused(false);
        QCOMPARE(w.service().PP_ID(), std::optional<QString>(QStringLiteral("P3")));
        QVERIFY(!w.model->isEditingParticipantName());
    }

    // A focus request left over from an edit that already ended focuses nothing.
    void staleFocusRequestDoesNothing()
    {
        World w;
        w.model->beginParticipantNameEdit();
        // The commit ends the edit before the pending focus request runs, so that request must
        // leave the field unfocused.
        w.model->commitParticipantName();
        w.rig.scheduler.runPending();
        QVERIFY(!w.model->participantNameFieldFocused());
    }

    void leavingWhileEditingCommits()
    {
        World w;
        w.model->setShown(true);
        w.model->beginParticipantNameEdit();
        w.model->setParticipantNameDraft(QStringLiteral("left"));
        // Hiding the header while editing commits the draft.
        w.model->setShown(false);
        QCOMPARE(w.service().PP_ID(), std::optional<QString>(QStringLiteral("left")));

        // A header that goes away while editing commits as well.
        w.model->setShown(true);
        w.model->beginParticipantNameEdit();
        w.model->setParticipantNameDraft(QStringLiteral("gone"));
        // Destroying the model commits in its teardown. viewsShown dropping to 0 shows the header
        // also gave back its shown-view count to the pulse.
        w.model.reset();
        QCOMPARE(w.service().PP_ID(), std::optional<QString>(QStringLiteral("gone")));
        QCOMPARE(w.pulse.viewsShown(), 0);
    }

    void heartRateTexts_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("spoken");
        // Only the exact text "N/A" is spoken as unavailable. Any other text, "n/a" included, gets
        // the beats-per-minute suffix.
        QTest::newRow("N/A") << "N/A" << "Unavailable";
        QTest::newRow("72") << "72" << "72 beats per minute";
        QTest::newRow("n/a is a text like any other") << "n/a" << "n/a beats per minute";
    }
    void heartRateTexts()
    {
        QFETCH(QString, rate);
        QFETCH(QString, spoken);
        QCOMPARE(heartRateAccessibilityValue(rate), spoken);
        World w;
        // The rate starts at "60" so each row's rate is a real change and the spy sees exactly one
        // heartRateChanged.
        w.ibi.setAverageHeartRate(QStringLiteral("60"));
        QSignalSpy changed(w.model.get(), &ParticipantHeaderModel::heartRateChanged);
        w.ibi.setAverageHeartRate(rate);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(w.model->heartRateText(), rate);
        QCOMPARE(w.model->heartRateAccessibilityValueText(), spoken);
    }

    // The header is a heart view: its appearance rests the heart and beats pulse while it shows.
    void headerPulses()
    {
        World w;
        // The heart starts beating, so the rest caused by showing the header is visible.
        w.ibi.setNotBeat(false);
        w.model->setShown(true);
        QVERIFY(w.ibi.notBeat());
        // A device interval starts a beat, and after 0.2 s on the manual clock the heart is at
        // rest again.
        w.ibi.addDeviceIBI(800, 1000);
        QVERIFY(!w.ibi.notBeat());
        w.rig.scheduler.advance(0.2);
        QVERIFY(w.ibi.notBeat());
    }

    // Any picture fills the card: centred, the overflow cut off; the camera sheet's fit keeps it
    // whole.
    void pictureOnTheCard_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QRectF>("target");
        // The expected rects follow a centred scale of max(290/w, 290/h) for fill and min for fit.
        // 640x480 fills at 0.604 to 386.67x290, with x = (290 - 386.67)/2 = -48.33. 100x400 fills
        // at 2.9 to 290x1160, with y = -435. The fit row gives 290x217.5 at y = 36.25. An 8x8
        // picture is scaled up, and a 0x0 size gives a null rect.
        QTest::newRow("square") << QSizeF(1000, 1000) << true << QRectF(0, 0, 290, 290);
        QTest::newRow("tiny") << QSizeF(8, 8) << true << QRectF(0, 0, 290, 290);
        QTest::newRow("landscape") << QSizeF(640, 480) << true << QRectF(-48.3333, 0, 386.6667, 290);
        QTest::newRow("portrait") << QSizeF(100, 400) << true << QRectF(0, -435, 290, 1160);
        QTest::newRow("landscape, fit") << QSizeF(640, 480) << false << QRectF(0, 36.25, 290, 217.5);
        QTest::newRow("empty") << QSizeF(0, 0) << true << QRectF();
    }
    void pictureOnTheCard()
    {
        QFETCH(QSizeF, picture);
        QFETCH(bool, fill);
        QFETCH(QRectF, target);
        const QRectF got = pictureTargetRect(picture, QSizeF(290, 290), fill);
        // Each coordinate may differ by less than 0.01, since the expected values are rounded; a
        // failure message shows the rect actually returned.
        QVERIFY2(std::abs(got.x() - target.x()) < 0.01 && std::abs(got.y() - target.y()) < 0.01
                     && std::abs(got.width() - target.width()) < 0.01 && std::abs(got.height() - target.height()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    void cameraSheetFlag()
    {
        World w;
        QSignalSpy flag(w.model.get(), &ParticipantHeaderModel::showRunPictureCameraChanged);
        // Setting the same value a second time must not emit, so the spy expects one change.
        w.model->setShowRunPictureCamera(true);
        w.model->setShowRunPictureCamera(true);
        QVERIFY(w.model->showRunPictureCamera());
        QCOMPARE(flag.count(), 1);
    }
};

// Runs without a GUI application; the moc include supplies the meta-object code for the Q_OBJECT
// class defined above.
QTEST_GUILESS_MAIN(TestParticipantHeader)
#include "tst_participantheader.moc"
