/*
 * Tracks one pass through a question list: which list is asked, the current index, the answers
 * keyed by question id, which sliders were touched, and the explanation alert. Until begin()
 * stores a list pointer, every reader recomputes the list from the clock through activeList; after
 * that, all readers share the frozen list. submitAnswer alone moves the index forward, and it
 * sends the answer marker through the service before moving on.
 */
#include "Questionnaire.h"

#include "PreferenceKeys.h"
#include "Preferences.h"
#include "Theme.h"

#include <QUrl>

#include <cmath>

namespace qv {

Questionnaire::Questionnaire(QObject *parent) : QObject(parent) {}

void Questionnaire::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    // Without a service the day part comes from the system clock, so changing the service can
    // change the list and everything read from it.
    emit questionChanged();
    emit answerChanged();
}

QString Questionnaire::currentDayPart() const
{
    // The scheduler's clock is preferred over the system clock, so the service's time source
    // decides the day part.
    const QDateTime now = m_service ? m_service->scheduler().now() : QDateTime::currentDateTime();
    return questionnaire::dayPartForHour(now.toLocalTime().time().hour());
}

void Questionnaire::begin()
{
    // Only the first call freezes a list; a later call from skipToQuestionnaire or
    // beginQuestionnaire keeps the one already chosen.
    if (m_frozen)
        return;
    // The pointer is the address of a function-local static, which outlives this object.
    m_frozen = &questionnaire::questionsForDayPart(currentDayPart());
    emit questionChanged();
    emit answerChanged();
}

const std::vector<Question> &Questionnaire::activeList() const
{
    return m_frozen ? *m_frozen : questionnaire::questionsForDayPart(currentDayPart());
}

const Question &Questionnaire::currentQuestion() const
{
    const std::vector<Question> &list = activeList();
    // Only a list that follows the clock can be shorter than the index (before the questions).
    return list[std::size_t(std::min<int>(m_index, int(list.size()) - 1))];
}

bool Questionnaire::eveningList() const
{
    // This works by identity because each list is a single static returned by reference.
    return &activeList() == &eveningQuestions();
}

QString Questionnaire::counterText() const
{
    return QStringLiteral("Question %1 of %2").arg(m_index + 1).arg(questionCount());
}

double Questionnaire::progress() const
{
    // The question on screen counts as done: the first of 7 gives about 0.14, and the last gives
    // 1.0.
    return double(m_index + 1) / double(questionCount());
}

QString Questionnaire::questionHtml() const
{
    return questionnaire::questionHtml(currentQuestion(), Theme::appAccentColor().name());
}

double Questionnaire::answerValue() const
{
    const auto it = m_answers.find(questionId());
    // A missing answer reads 0.0, the same as an answer of 0; answered() tells the two apart
    // through the touched set.
    return it == m_answers.end() ? 0.0 : double(it->second);
}

QString Questionnaire::answerText() const
{
    return questionnaire::answerText(int(answerValue()), questionId(), eveningList());
}

void Questionnaire::setAnswer(double value)
{
    // NaN or an infinity from the slider is ignored, and any earlier answer stays.
    if (!std::isfinite(value))
        return;
    // trunc drops the fraction toward zero, so 57.9 stores 57; a value with the same whole number
    // as before emits nothing.
    const int answer = int(std::trunc(value));
    const int id = questionId();
    const auto it = m_answers.find(id);
    if (it != m_answers.end() && it->second == answer)
        return;
    m_answers[id] = answer;
    emit answerChanged();
}

void Questionnaire::markTouched()
{
    const int id = questionId();
    if (m_touched.contains(id))
        return;
    m_touched.insert(id);
    // Only the first touch of a question emits; TimedMeasurement re-reads actionEnabled on this
    // signal, which enables Next.
    emit answerChanged();
}

Questionnaire::Submitted Questionnaire::submitAnswer()
{
    const Question &question = currentQuestion();
    const auto it = m_answers.find(question.id);
    // With no stored answer, nothing is sent and the index stays where it is.
    if (it == m_answers.end())
        return Submitted::nothing;
    if (m_service) {
        const bool audible = m_service->preferences().get(prefkeys::markerSoundQuestionnaire);
        m_service->sendMarker(questionnaire::answerMarker(question, it->second), !audible);
    }
    // On the last question the index does not move and no signal fires; the caller uses finished
    // to leave.
    if (isLastQuestion())
        return Submitted::finished;
    ++m_index;
    emit questionChanged();
    emit answerChanged();
    return Submitted::next;
}

bool Questionnaire::handleInfoLink(const QString &link)
{
    // Any link with the "info" scheme opens the explanation of the question on screen; the id
    // inside the link is not read.
    if (QUrl(link).scheme() != QLatin1String("info") || !hasInfo())
        return false;
    openInfo(*currentQuestion().additionalInfoText);
    return true;
}

void Questionnaire::showAdditionalInfo()
{
    if (hasInfo())
        openInfo(*currentQuestion().additionalInfoText);
}

void Questionnaire::openInfo(const QString &text)
{
    m_infoText = text;
    // The title is taken from the current question, so the alert always matches the question on
    // screen.
    m_infoTitle = currentQuestion().additionalInfoTitle.value_or(QString());
    m_showInfo = true;
    emit infoChanged();
}

void Questionnaire::dismissInfo()
{
    // Dismissing an alert that is already closed emits nothing.
    if (!m_showInfo)
        return;
    m_showInfo = false;
    emit infoChanged();
}

} // namespace qv
