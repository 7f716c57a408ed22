// The questionnaire: the two lists, the day part on the wall clock, the list kept once the
// questions start, the counter, answers and their markers, the question's rich text and its
// explanation; and the tappable slider's value rule.
#include "SliderRules.h"
#include "TimerRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Checks the questionnaire model against the two fixed question lists and the rules built on them:
// the list chosen by the wall clock's day part and kept once questions start, the counter and
// progress, whole-number answers written as markers, answer texts with minutes, and the question's
// rich text with its linked explanation phrase. Most tests build a TimerRig at a set clock time,
// skip to the questionnaire, answer up to an index and compare the markers the rig records. The
// slider's value, key and thumb rules are checked directly as functions of position, track width,
// a 28-wide thumb, range and step.
QString silent(const QString &text)
{
    // Wraps a marker text in the silent form. Every expected marker in these tests uses it, so a
    // marker in any other form fails the comparisons.
    return QStringLiteral("!MARKER=%1;").arg(text);
}

} // namespace

// Each private slot is one test. A slot with a _data twin runs once for each row the twin adds,
// and reads that row with QFETCH.
class TestQuestionnaire : public QObject
{
    Q_OBJECT

private slots:
    // Pins the shape of both lists: 7 morning and 16 evening questions, each id equal to its
    // index, and codes numbered from 1, so id 0 has code QM1 or QE1.
    void theListsAreComplete()
    {
        const auto &morning = morningQuestions();
        const auto &evening = eveningQuestions();
        QCOMPARE(morning.size(), std::size_t(7));
        QCOMPARE(evening.size(), std::size_t(16));
        for (std::size_t i = 0; i < morning.size(); ++i) {
            QCOMPARE(morning[i].id, int(i));
            QCOMPARE(morning[i].code, QStringLiteral("QM%1").arg(i + 1));
            // No morning question carries an explanation, and every morning range ends at 100.
            QVERIFY(!morning[i].additionalInfoText);
            QCOMPARE(morning[i].high, 100.0);
        }
        int explained = 0;
        for (std::size_t i = 0; i < evening.size(); ++i) {
            const Question &q = evening[i];
            QCOMPARE(q.id, int(i));
            QCOMPARE(q.code, QStringLiteral("QE%1").arg(i + 1));
            // Title and explanation come as a pair, and a titled question's text must contain its
            // title, which questionHtml later turns into a link; exactly 4 evening questions have
            // one.
            QCOMPARE(q.additionalInfoText.has_value(), q.additionalInfoTitle.has_value());
            if (q.additionalInfoTitle) {
                ++explained;
                QVERIFY2(q.text.contains(*q.additionalInfoTitle), qPrintable(q.code));
            }
        }
        QCOMPARE(explained, 4);
        // Sample texts and labels are compared character for character with the stored lists.
        QCOMPARE(morning[0].text, QStringLiteral("Good morning! How did you sleep?"));
        QCOMPARE(morning[0].lowLabel, QStringLiteral("Very poorly"));
        QCOMPARE(evening[0].text, QStringLiteral("Today, I felt physical discomfort (e.g. fatigue, headache, flu, "
                                                 "backache, tinnitus, hay fever, period pain)"));
        // Labels that differ from their ranges are kept as they are.
        QCOMPARE(evening[11].highLabel, QStringLiteral("20"));
        QCOMPARE(evening[11].high, 40.0);
        QCOMPARE(evening[15].lowLabel, QStringLiteral("0"));
        QCOMPARE(evening[15].highLabel, QStringLiteral("100"));
        QCOMPARE(evening[15].high, 40.0);
        // Index 13 is QE14, which runs to 180, and index 14 is QE15, whose low label names 0
        // minutes; these are the two questions answerTexts shows with "min".
        QCOMPARE(evening[13].high, 180.0);
        QCOMPARE(evening[14].lowLabel, QStringLiteral("Not at all (0 min)"));
        // Explanations are matched by a fragment, and QE15's in full.
        QVERIFY(evening[11].additionalInfoText->contains(QStringLiteral("one aperatif (5cl)")));
        QVERIFY(evening[13].additionalInfoText->contains(QStringLiteral("much harder then normal")));
        QCOMPARE(*evening[14].additionalInfoText,
                 QStringLiteral("These are activities that make you breathe a little harder then normal, like "
                                "carrying light loads, walking, or (e)biking at a regular pace."));
    }

    // Rows sit on each side of the boundaries 05:00, 13:00 and 19:00, plus midnight. Only 05:00 to
    // 12:59 is Morning, with the 7-question list; Midday and Night both use the 16-question
    // evening list.
    void dayPart_data()
    {
        QTest::addColumn<QTime>("clock");
        QTest::addColumn<QString>("dayPart");
        QTest::addColumn<int>("count");
        QTest::newRow("04:59") << QTime(4, 59) << "Night" << 16;
        QTest::newRow("05:00") << QTime(5, 0) << "Morning" << 7;
        QTest::newRow("12:59") << QTime(12, 59) << "Morning" << 7;
        QTest::newRow("13:00") << QTime(13, 0) << "Midday" << 16;
        QTest::newRow("18:59") << QTime(18, 59) << "Midday" << 16;
        QTest::newRow("19:00") << QTime(19, 0) << "Night" << 16;
        QTest::newRow("00:00") << QTime(0, 0) << "Night" << 16;
    }
    void dayPart()
    {
        QFETCH(QTime, clock);
        QFETCH(QString, dayPart);
        QFETCH(int, count);
        // The rig is built at the row's clock time, so the day part is read before any question is
        // shown.
        TimerRig rig(clock);
        Questionnaire &q = *rig.timer.questionnaire();
        QCOMPARE(q.currentDayPart(), dayPart);
        // The list is chosen when the questionnaire opens, so the count and eveningList are
        // checked after the skip, and the counter starts at question 1 either way.
        rig.timer.skipToQuestionnaire();
        QCOMPARE(q.questionCount(), count);
        QCOMPARE(q.counterText(), QStringLiteral("Question 1 of %1").arg(count));
        QCOMPARE(q.eveningList(), count == 16);
    }

    // Passing 05:00 at question 9 of the evening list (or a time-zone change) keeps the list.
    void theListStaysOnceTheQuestionsStart()
    {
        // 04:50 is Night, so the evening list of 16 is chosen.
        TimerRig rig(QTime(4, 50));
        rig.timer.skipToQuestionnaire();
        // answerUpTo(8) submits indices 0 to 7, each with its own index as the value, and leaves
        // index 8 on screen, shown as Question 9 of 16.
        rig.answerUpTo(8);
        Questionnaire &q = *rig.timer.questionnaire();
        QCOMPARE(q.counterText(), QStringLiteral("Question 9 of 16"));
        // Crossing 05:00 changes the reported day part to Morning, but not the list, the counter
        // or the current question.
        rig.scheduler.setWallClock(QDateTime(QDate(2026, 3, 2), QTime(5, 0)));
        QCOMPARE(q.currentDayPart(), QStringLiteral("Morning"));
        QCOMPARE(q.counterText(), QStringLiteral("Question 9 of 16"));
        QCOMPARE(q.questionId(), 8);
        // A +14 hour offset at the same local time changes nothing either, and the run goes on to
        // the last evening question.
        rig.scheduler.setWallClock(QDateTime(QDate(2026, 3, 2), QTime(5, 0), QTimeZone(14 * 3600)));
        rig.answerUpTo(15);
        QCOMPARE(q.counterText(), QStringLiteral("Question 16 of 16"));
        // Progress is (index + 1) / count, so the last of 16 gives exactly 1.0 and the first of 7
        // gives 1/7.
        QCOMPARE(q.progress(), 1.0);
        QVERIFY(q.isLastQuestion());
        q.setAnswer(3);
        q.markTouched();
        // Submitting the last answer ends the questionnaire in phase done.
        rig.timer.submitAnswer();
        QCOMPARE(rig.timer.phaseName(), QStringLiteral("done"));
        QStringList expected;
        // Expected markers are QE1 0 through QE15 14 from answerUpTo, then QE16 3 from the manual
        // answer.
        for (int i = 0; i < 15; ++i)
            expected << silent(QStringLiteral("QE%1 %2").arg(i + 1).arg(i));
        expected << silent(QStringLiteral("QE16 3"));
        QCOMPARE(rig.written(), expected);
    }

    void counterAndProgress()
    {
        TimerRig rig(QTime(8, 0));
        rig.timer.skipToQuestionnaire();
        Questionnaire &q = *rig.timer.questionnaire();
        QCOMPARE(q.counterText(), QStringLiteral("Question 1 of 7"));
        QCOMPARE(q.progress(), 1.0 / 7.0);
        rig.answerUpTo(6);
        QCOMPARE(q.counterText(), QStringLiteral("Question 7 of 7"));
        QCOMPARE(q.progress(), 1.0);
    }

    void touchedAtZeroSendsZero()
    {
        TimerRig rig(QTime(8, 0));
        rig.timer.skipToQuestionnaire();
        Questionnaire &q = *rig.timer.questionnaire();
        // A fresh question starts at value 0 but unanswered, so this submit writes nothing and the
        // index stays 0.
        QCOMPARE(q.answerValue(), 0.0);
        QVERIFY(!q.answered());
        rig.timer.submitAnswer();
        QVERIFY(rig.written().isEmpty());
        QCOMPARE(q.currentIndex(), 0);
        // What makes 0 an answer is touching the slider, not the value. QM1 0 is then written, and
        // index 1 starts untouched at 0 again.
        q.setAnswer(0);
        q.markTouched();
        QVERIFY(q.answered());
        QCOMPARE(q.answerText(), QStringLiteral("0"));
        rig.timer.submitAnswer();
        QCOMPARE(rig.written(), QStringList{silent(QStringLiteral("QM1 0"))});
        QCOMPARE(q.currentIndex(), 1);
        QVERIFY(!q.answered());
        QCOMPARE(q.answerValue(), 0.0);
    }

    void answersAreWholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("marker");
        // The fraction is cut, not rounded: 57.9 writes QM1 57 and stores 57, the same as
        // int(value).
        QTest::newRow("57") << 57.0 << "QM1 57";
        QTest::newRow("fraction dropped") << 57.9 << "QM1 57";
        QTest::newRow("100") << 100.0 << "QM1 100";
    }
    void answersAreWholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, marker);
        TimerRig rig(QTime(8, 0));
        rig.timer.skipToQuestionnaire();
        Questionnaire &q = *rig.timer.questionnaire();
        q.setAnswer(value);
        q.markTouched();
        rig.timer.submitAnswer();
        QCOMPARE(rig.written(), QStringList{silent(marker)});
        QCOMPARE(q.answers().at(0), int(value));
    }

    void answerTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("marker");
        // Rows walk the evening list, since 20:00 is Night, to indices 11 to 15. Only QE14 and
        // QE15 show minutes, and QE12 and QE16 accept 40 although their high labels read 20 and
        // 100.
        QTest::newRow("QE14 in minutes") << 13 << 90.0 << "90 min" << "QE14 90";
        QTest::newRow("QE15 in minutes") << 14 << 90.0 << "90 min" << "QE15 90";
        QTest::newRow("QE13 plain") << 12 << 12.0 << "12" << "QE13 12";
        QTest::newRow("QE12 reaches 40") << 11 << 40.0 << "40" << "QE12 40";
        QTest::newRow("QE16 reaches 40") << 15 << 40.0 << "40" << "QE16 40";
    }
    void answerTexts()
    {
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, marker);
        TimerRig rig(QTime(20, 0));
        rig.timer.skipToQuestionnaire();
        rig.answerUpTo(index);
        Questionnaire &q = *rig.timer.questionnaire();
        // The slider's far end gives the range's end, whatever the label says.
        const double atEnd = sliderValueForLocation(1000, 300, 28, q.rangeLow(), q.rangeHigh(), 1);
        // A location of 1000 on a 300-wide slider lies past its end, so the value clamps to
        // rangeHigh: 40 for QE12, 180 for QE14.
        QCOMPARE(atEnd, q.rangeHigh());
        q.setAnswer(value);
        q.markTouched();
        QCOMPARE(q.answerText(), shown);
        // Markers written by answerUpTo are cleared, so only this question's marker is compared.
        rig.central.writes.clear();
        rig.timer.submitAnswer();
        QCOMPARE(rig.written(), QStringList{silent(marker)});
    }

    void minutesOnlyOnTheEveningList()
    {
        // The third argument selects the evening list. Index 13 gets minutes only on that list,
        // and index 15 never does.
        QCOMPARE(questionnaire::answerText(90, 13, false), QStringLiteral("90"));
        QCOMPARE(questionnaire::answerText(90, 13, true), QStringLiteral("90 min"));
        QCOMPARE(questionnaire::answerText(90, 15, true), QStringLiteral("90"));
    }

    void questionHtml()
    {
        const Question &qe14 = eveningQuestions()[13];
        QCOMPARE(questionnaire::questionHtml(qe14, QStringLiteral("#123456")),
                 QStringLiteral("I engaged in <a href=\"info://question/13\" style=\"color:#123456; "
                                "text-decoration:underline\">strenuous activity</a> today."));
        QCOMPARE(questionnaire::questionHtml(morningQuestions()[0], QStringLiteral("#123456")),
                 QStringLiteral("Good morning! How did you sleep?"));
        // Markup in a text is shown as written, and only the first occurrence is linked.
        Question q;
        q.id = 4;
        q.text = QStringLiteral("<b>a</b> & drinks, drinks");
        q.additionalInfoTitle = QStringLiteral("drinks");
        q.additionalInfoText = QStringLiteral("x");
        QCOMPARE(questionnaire::questionHtml(q, QStringLiteral("#000000")),
                 QStringLiteral("&lt;b&gt;a&lt;/b&gt; &amp; <a href=\"info://question/4\" style=\"color:#000000; "
                                "text-decoration:underline\">drinks</a>, drinks"));
        // Case counts: a phrase not found exactly leaves the text plain.
        q.additionalInfoTitle = QStringLiteral("Drinks");
        QCOMPARE(questionnaire::questionHtml(q, QStringLiteral("#000000")),
                 QStringLiteral("&lt;b&gt;a&lt;/b&gt; &amp; drinks, drinks"));
    }

    // The phrase is a Tab stop only where the text links it: an explanation whose phrase the text
    // does not hold exactly has the information button alone.
    void infoPhrase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withText");
        QTest::addColumn<bool>("phrase");
        QTest::newRow("phrase in the text") << "I had drinks today." << "drinks" << true << true;
        QTest::newRow("other case") << "I had drinks today." << "Drinks" << true << false;
        QTest::newRow("empty phrase") << "I had drinks today." << "" << true << false;
        QTest::newRow("no explanation") << "I had drinks today." << "drinks" << false << false;
    }
    void infoPhrase()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, withText);
        QFETCH(bool, phrase);
        // A title is always set, possibly empty, and the explanation text only when the row asks
        // for it.
        Question q;
        q.id = 4;
        q.text = text;
        q.additionalInfoTitle = title;
        if (withText)
            q.additionalInfoText = QStringLiteral("x");
        QCOMPARE(questionnaire::hasInfoPhrase(q), phrase);
        // Without explanation text only hasInfoPhrase is checked. With it, the HTML carries a link
        // exactly when hasInfoPhrase is true.
        if (withText)
            QCOMPARE(questionnaire::questionHtml(q, QStringLiteral("#000000")).contains(QStringLiteral("<a href")), phrase);
    }

    void infoLinks()
    {
        // At 20:00 the evening list opens on QE1, which has no explanation, so no link is handled
        // and no popup opens.
        TimerRig rig(QTime(20, 0));
        rig.timer.skipToQuestionnaire();
        Questionnaire &q = *rig.timer.questionnaire();
        QVERIFY(!q.hasInfo());
        QVERIFY(!q.handleInfoLink(QStringLiteral("info://question/13")));
        QVERIFY(!q.showInfoPopup());
        rig.answerUpTo(13);
        QVERIFY(q.hasInfo());
        QVERIFY(q.questionHtml().contains(QStringLiteral("href=\"info://question/13\"")));
        // The spy starts at QE14, so it counts only the show and the dismiss below, two emissions.
        QSignalSpy info(&q, &Questionnaire::infoChanged);
        // Only the info scheme is handled; an https address is refused and opens nothing.
        QVERIFY(!q.handleInfoLink(QStringLiteral("https://example.org/info")));
        QVERIFY(!q.showInfoPopup());
        // The rest of the address is not read: the alert explains the question on screen.
        QVERIFY(q.handleInfoLink(QStringLiteral("info://question/2")));
        QVERIFY(q.showInfoPopup());
        QCOMPARE(q.infoTitle(), QStringLiteral("strenuous activity"));
        QVERIFY(q.infoText().startsWith(QStringLiteral("These are activities that make you breathe much harder")));
        q.dismissInfo();
        QVERIFY(!q.showInfoPopup());
        // Dismissing closes the popup without moving the questionnaire off index 13.
        QCOMPARE(q.currentIndex(), 13);
        QCOMPARE(info.count(), 2);
    }

    void theDrinksExplanationIsOnFourLines()
    {
        // Index 11 is QE12. showAdditionalInfo opens its popup directly, without going through a
        // link.
        TimerRig rig(QTime(20, 0));
        rig.timer.skipToQuestionnaire();
        rig.answerUpTo(11);
        Questionnaire &q = *rig.timer.questionnaire();
        q.showAdditionalInfo();
        QVERIFY(q.showInfoPopup());
        QCOMPARE(q.infoTitle(), QStringLiteral("standard alcoholic drinks"));
        const QStringList lines = q.infoText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        // Lines keep their trailing separators, so the split must be on '\n' alone for these exact
        // comparisons to hold.
        QCOMPARE(lines[1], QStringLiteral("A canned beer (33cl) -> 1.3 standard glasses; "));
        QCOMPARE(lines[3], QStringLiteral("A bottle of wine -> 7.5."));
    }

    // A location maps to a value across a 28-wide thumb: the usable track is width - 28, starting
    // 14 in, and value = low + (position - 14) / (width - 28) * (high - low), clamped to the range
    // and rounded to the step. For example, 150 on a 300-wide track gives 136 / 272 = 0.5, so 50
    // on 0..100 and 20 on 0..40.
    void sliderValue_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("value");
        QTest::newRow("p 0") << 0.0 << 300.0 << 0.0 << 100.0 << 0.0;
        QTest::newRow("p 14") << 14.0 << 300.0 << 0.0 << 100.0 << 0.0;
        QTest::newRow("p 150") << 150.0 << 300.0 << 0.0 << 100.0 << 50.0;
        QTest::newRow("p 286") << 286.0 << 300.0 << 0.0 << 100.0 << 100.0;
        QTest::newRow("p 300") << 300.0 << 300.0 << 0.0 << 100.0 << 100.0;
        QTest::newRow("left of the slider") << -40.0 << 300.0 << 0.0 << 100.0 << 0.0;
        // Usable width 198 over 0..99: the middle is 49.5, which rounds away from zero.
        QTest::newRow("49.5 gives 50") << 113.0 << 226.0 << 0.0 << 99.0 << 50.0;
        QTest::newRow("range 0..40") << 150.0 << 300.0 << 0.0 << 40.0 << 20.0;
        // When the usable width is zero or negative, the value falls back to the range's low end,
        // 0 or 5 here.
        QTest::newRow("width of the thumb") << 150.0 << 28.0 << 0.0 << 100.0 << 0.0;
        QTest::newRow("narrower than the thumb") << 10.0 << 20.0 << 5.0 << 100.0 << 5.0;
        QTest::newRow("no width") << 0.0 << 0.0 << 0.0 << 100.0 << 0.0;
        QTest::newRow("lo = hi") << 200.0 << 300.0 << 7.0 << 7.0 << 7.0;
    }
    void sliderValue()
    {
        QFETCH(double, position);
        QFETCH(double, width);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, value);
        // The free function and SliderRules::valueForLocation must give the same value for every
        // row.
        QCOMPARE(sliderValueForLocation(position, width, 28, low, high, 1), value);
        QCOMPARE(SliderRules::valueForLocation(position, width, 28, low, high, 1), value);
    }

    // Right and Up add one step, Left and Down take one off, the Page keys move ten steps, and
    // Home and End jump to the ends, always clamped to the range: Page Down from 4 gives 0. An
    // off-step 49.6 lands on 51. A value of 250 gives 99 on Left, so it is clamped before the
    // step. NaN starts from low, so Right gives 1.
    void sliderKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        QTest::addColumn<QVariant>("expected"); // invalid: the key does not move the slider
        QTest::newRow("Right: one step") << int(Qt::Key_Right) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant(51.0);
        QTest::newRow("Left: one step") << int(Qt::Key_Left) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant(49.0);
        QTest::newRow("Up as Right") << int(Qt::Key_Up) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant(51.0);
        QTest::newRow("Down as Left") << int(Qt::Key_Down) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant(49.0);
        QTest::newRow("Page Up: ten") << int(Qt::Key_PageUp) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant(60.0);
        QTest::newRow("Page Down: ten") << int(Qt::Key_PageDown) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant(40.0);
        QTest::newRow("Home") << int(Qt::Key_Home) << 50.0 << 0.0 << 180.0 << 1.0 << QVariant(0.0);
        QTest::newRow("End") << int(Qt::Key_End) << 50.0 << 0.0 << 180.0 << 1.0 << QVariant(180.0);
        QTest::newRow("Right at the top stays") << int(Qt::Key_Right) << 100.0 << 0.0 << 100.0 << 1.0 << QVariant(100.0);
        QTest::newRow("Page Down near the bottom") << int(Qt::Key_PageDown) << 4.0 << 0.0 << 100.0 << 1.0 << QVariant(0.0);
        QTest::newRow("off-step value snaps") << int(Qt::Key_Right) << 49.6 << 0.0 << 100.0 << 1.0 << QVariant(51.0);
        QTest::newRow("value outside the range") << int(Qt::Key_Left) << 250.0 << 0.0 << 100.0 << 1.0 << QVariant(99.0);
        QTest::newRow("not a number starts low") << int(Qt::Key_Right) << qQNaN() << 0.0 << 10.0 << 1.0 << QVariant(1.0);
        // Any other key, Tab included, returns an invalid QVariant, which leaves the key to other
        // handling.
        QTest::newRow("other key") << int(Qt::Key_A) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant();
        QTest::newRow("Tab goes on") << int(Qt::Key_Tab) << 50.0 << 0.0 << 100.0 << 1.0 << QVariant();
    }
    void sliderKey()
    {
        QFETCH(int, key);
        QFETCH(double, value);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, step);
        QFETCH(QVariant, expected);
        const QVariant got = SliderRules::valueForKey(key, value, low, high, step);
        // Validity is compared first because an invalid QVariant converts to 0.0 and could pass as
        // a value.
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(got.toDouble(), expected.toDouble());
    }

    // The thumb centre is 14 + (value - low) / (high - low) * (width - 28), so 50 on 0..100 across
    // 300 is 14 + 0.5 * 272 = 150. An equal low and high, or a track only as wide as the thumb,
    // leaves it at 14.
    void sliderThumb_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("centre");
        QTest::newRow("lo: touches the leading edge") << 0.0 << 300.0 << 0.0 << 100.0 << 14.0;
        QTest::newRow("hi: touches the trailing edge") << 100.0 << 300.0 << 0.0 << 100.0 << 286.0;
        QTest::newRow("middle") << 50.0 << 300.0 << 0.0 << 100.0 << 150.0;
        QTest::newRow("width of the thumb") << 50.0 << 28.0 << 0.0 << 100.0 << 14.0;
        QTest::newRow("lo = hi") << 7.0 << 300.0 << 7.0 << 7.0 << 14.0;
    }
    void sliderThumb()
    {
        QFETCH(double, value);
        QFETCH(double, width);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, centre);
        QCOMPARE(sliderThumbCentre(value, width, 28, low, high), centre);
    }
};

// A core application without a GUI is enough, as nothing here draws.
QTEST_GUILESS_MAIN(TestQuestionnaire)
#include "tst_questionnaire.moc"
