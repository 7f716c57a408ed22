/*
 * Builds the two fixed question lists once, and provides the helpers that turn a question into the
 * text, link and marker the questionnaire shows and sends. plain fills every field except the
 * explanation, and its range always starts at 0; explained adds an explanation's title and text to
 * a question plain has built. The lists come back by reference from function-local statics, so
 * Questionnaire can tell them apart by address. questionHtml and hasInfoPhrase both find the
 * phrase through infoPhraseAt.
 */
#include "Question.h"

namespace qv {

namespace {

// The id passed must equal the question's place in its list, because answers are keyed by it; for
// example QE12 is built with id 11, its slot in the evening list. Questions that pass no upper
// bound get a range of 0 to 100.
Question plain(int id, const char *code, const char *text, const char *low, const char *high, double to = 100)
{
    Question q;
    q.id = id;
    q.code = QString::fromUtf8(code);
    q.text = QString::fromUtf8(text);
    q.lowLabel = QString::fromUtf8(low);
    q.highLabel = QString::fromUtf8(high);
    // The low end is fixed here, so every slider starts at zero.
    q.low = 0;
    q.high = to;
    return q;
}

// Takes the question by value and returns the changed copy, so it can wrap a plain(...) call
// directly.
Question explained(Question q, const char *title, const char *info)
{
    q.additionalInfoTitle = QString::fromUtf8(title);
    q.additionalInfoText = QString::fromUtf8(info);
    return q;
}

} // namespace

const std::vector<Question> &morningQuestions()
{
    // Built on the first call only; every call returns the same vector at the same address, which
    // Questionnaire::eveningList compares against.
    static const std::vector<Question> list{
        plain(0, "QM1", "Good morning! How did you sleep?", "Very poorly", "Very good"),
        plain(1, "QM2", "At this moment, my positive feelings are:", "Not strong at all", "Very strong"),
        plain(2, "QM3", "At this moment, my negative feelings are:", "Not strong at all", "Very strong"),
        plain(3, "QM4", "At this moment, I feel mentally overloaded.", "Not at all", "Very much"),
        plain(4, "QM5", "At this moment, I feel tension in my body.", "Not at all", "Very much"),
        plain(5, "QM6", "At this moment, I feel stressed.", "Not at all", "Very much"),
        plain(6, "QM7", "I expect today to be a stressful experience.", "Not at all", "Very much"),
    };
    return list;
}

const std::vector<Question> &eveningQuestions()
{
    // The labels of QE12 ("20") and QE16 ("0" / "100") are meant to differ from their ranges.
    static const std::vector<Question> list{
        plain(0, "QE1",
              "Today, I felt physical discomfort (e.g. fatigue, headache, flu, backache, tinnitus, hay fever, "
              "period pain)",
              "Not at all", "Very much"),
        plain(1, "QE2", "How stressful was your day?", "Not at all", "Very much"),
        plain(2, "QE3", "At this moment, my positive feelings are:", "Not strong at all", "Very strong"),
        plain(3, "QE4", "At this moment, my negative feelings are:", "Not strong at all", "Very strong"),
        plain(4, "QE5", "At this moment, I feel mentally overloaded.", "Not at all", "Very much"),
        plain(5, "QE6", "At this moment, I feel tension in my body.", "Not at all", "Very much"),
        plain(6, "QE7", "At this moment, I feel stressed.", "Not at all", "Very much"),
        plain(7, "QE8", "I expect tomorrow will be a stressful experience.", "Not at all", "Very much"),
        plain(8, "QE9", "I feel in control of those events I expect to occur tomorrow.", "Not at all", "Very much"),
        plain(9, "QE10", "I am confident I can cope with what challenges tomorrow will present.", "Not at all",
              "Very much"),
        plain(10, "QE11", "I am worried about how tomorrow will turn out.", "Not at all", "Very much"),
        explained(plain(11, "QE12", "How many standard alcoholic drinks did you have today?", "None", "20", 40),
                  "standard alcoholic drinks",
                  "A standard alcoholic drink includes 10g of alcohol (or 12ml) and is equivalent to one 25cl beer, "
                  "one glass of wine (10cl), one aperatif (5cl), or one shot (3.5cl). \n"
                  "A canned beer (33cl) -> 1.3 standard glasses; \n"
                  "A pint (33cl) or black beer -> 1.7 to 2.5; \n"
                  "A bottle of wine -> 7.5."),
        plain(12, "QE13", "How many cigarettes (1 cigarette = 10 vape puffs) did you smoke today?", "None", "40", 40),
        explained(plain(13, "QE14", "I engaged in strenuous activity today.", "Not at all (0 minutes)",
                        "Very much (180 minutes)", 180),
                  "strenuous activity",
                  "These are activities that make you breathe much harder then normal. This includes: heavy "
                  "lifting, digging, aerobics or fast cycling. Walking and e-biking is not included in this."),
        explained(plain(14, "QE15", "I engaged in moderate activity today.", "Not at all (0 min)",
                        "Very much (180 min)", 180),
                  "moderate activity",
                  "These are activities that make you breathe a little harder then normal, like carrying light "
                  "loads, walking, or (e)biking at a regular pace."),
        explained(plain(15, "QE16", "How many times did you press the button that indicates stress today?", "0",
                        "100", 40),
                  "the button that indicates stress",
                  "During the daytime measurements, the participants are meant to indicate stress by clicking on "
                  "the central button on the kalo device each time they feel stressed."),
    };
    return list;
}

namespace questionnaire {

// Both ends of each range are inclusive: hour 12 is still Morning, 13 and 18 are Midday, and 19 to
// 23 and 0 to 4 are Night.
QString dayPartForHour(int hour)
{
    if (hour >= 5 && hour <= 12)
        return QStringLiteral("Morning");
    if (hour >= 13 && hour <= 18)
        return QStringLiteral("Midday");
    return QStringLiteral("Night");
}

const std::vector<Question> &questionsForDayPart(const QString &dayPart)
{
    // The comparison is exact and case-sensitive; any string other than "Morning", including
    // "Midday" and "Night", gets the evening list.
    return dayPart == QLatin1String("Morning") ? morningQuestions() : eveningQuestions();
}

QString infoLink(int questionId)
{
    // The "info" scheme is what Questionnaire::handleInfoLink checks to recognise these links
    // among others.
    return QStringLiteral("info://question/") + QString::number(questionId);
}

namespace {

// Where the explanation's phrase first occurs in the text, exactly; -1 when it does not.
qsizetype infoPhraseAt(const Question &question)
{
    // The title must be present and non-empty. The match is case-sensitive: QE12's title "standard
    // alcoholic drinks" is found inside "How many standard alcoholic drinks did you have today?".
    return question.additionalInfoTitle && !question.additionalInfoTitle->isEmpty()
               ? question.text.indexOf(*question.additionalInfoTitle, 0, Qt::CaseSensitive)
               : -1;
}

} // namespace

bool hasInfoPhrase(const Question &question)
{
    // This also requires the explanation text, which questionHtml does not check before it links
    // the phrase.
    return question.additionalInfoText && infoPhraseAt(question) >= 0;
}

QString questionHtml(const Question &question, const QString &linkColor)
{
    const qsizetype at = infoPhraseAt(question);
    // With no phrase found, the whole text is escaped and returned without a link.
    if (at < 0)
        return question.text.toHtmlEscaped();
    // The length comes from the title, which matched exactly, so mid(at, length) is the phrase as
    // it appears in the text.
    const qsizetype length = question.additionalInfoTitle->size();
    return question.text.left(at).toHtmlEscaped() + QStringLiteral("<a href=\"") + infoLink(question.id)
           + QStringLiteral("\" style=\"color:") + linkColor.toHtmlEscaped()
           + QStringLiteral("; text-decoration:underline\">") + question.text.mid(at, length).toHtmlEscaped()
           + QStringLiteral("</a>") + question.text.mid(at + length).toHtmlEscaped();
}

QString answerText(int answer, int questionId, bool eveningList)
{
    QString text = QString::number(answer);
    // In the evening list, ids 13 and 14 are QE14 and QE15, the two activity questions counted in
    // minutes. The flag keeps these ids from applying to the other list. For example, 45 on QE15
    // shows "45 min".
    if (eveningList && (questionId == 13 || questionId == 14))
        text += QStringLiteral(" min");
    return text;
}

QString answerMarker(const Question &question, int answer)
{
    // The marker names the question by its code, not its id; for example, QE12 answered 3 gives
    // "QE12 3".
    return question.code + QLatin1Char(' ') + QString::number(answer);
}

} // namespace questionnaire

} // namespace qv
