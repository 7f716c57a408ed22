#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace qv {

// One question of the questionnaire. `id` is its place in its list (the key of its answer);
// `code` starts its answer marker; the slider runs from `low` to `high`. A question with an
// explanation names the phrase of `text` that opens it (`additionalInfoTitle`, also the alert's
// title).
struct Question
{
    int id = 0;
    QString text;
    QString lowLabel;
    QString highLabel;
    std::optional<QString> additionalInfoText;
    std::optional<QString> additionalInfoTitle;
    double low = 0;
    double high = 100;
    QString code;
};

// The seven morning questions and the sixteen of the rest of the day, built once.
const std::vector<Question> &morningQuestions();
const std::vector<Question> &eveningQuestions();

namespace questionnaire {

// "Morning" for hours 5 to 12, "Midday" for 13 to 18, "Night" otherwise.
QString dayPartForHour(int hour);
// The list a day part asks: the morning list for "Morning", the evening list otherwise.
const std::vector<Question> &questionsForDayPart(const QString &dayPart);

// The question as rich text: the whole text escaped, and the first exact occurrence of its
// explanation's phrase in `linkColor`, underlined and linked to "info://question/<id>".
QString questionHtml(const Question &question, const QString &linkColor);
// Whether the text holds its explanation's phrase, which questionHtml links.
bool hasInfoPhrase(const Question &question);
// The answer as shown: the number, with " min" for the two activity questions of the evening.
QString answerText(int answer, int questionId, bool eveningList);
// The marker of an answer: the code, one blank and the number ("QM1 57").
QString answerMarker(const Question &question, int answer);
// The link address of a question's explanation.
QString infoLink(int questionId);

} // namespace questionnaire

} // namespace qv
