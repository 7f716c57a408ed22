#pragma once

#include "BluetoothService.h"
#include "Question.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>

namespace qv {

// The morning or evening questionnaire of the timed measurement: which list is asked, the
// question on screen, the answers and which sliders were touched, the answer markers and the
// explanation alert. The list follows the wall clock's hour until the questions start, then stays
// fixed until the cover closes, so a clock that passes 05:00 (or a time-zone change) never
// switches lists halfway. TimedMeasurement owns one.
class Questionnaire : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timed measurement owns its questionnaire")

    Q_PROPERTY(bool eveningList READ eveningList NOTIFY questionChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY questionChanged)
    Q_PROPERTY(int questionCount READ questionCount NOTIFY questionChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY questionChanged)
    Q_PROPERTY(double progress READ progress NOTIFY questionChanged)
    Q_PROPERTY(int questionId READ questionId NOTIFY questionChanged)
    Q_PROPERTY(QString questionHtml READ questionHtml NOTIFY questionChanged)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY questionChanged)
    // The text links its explanation's phrase (a Tab stop that opens the explanation).
    Q_PROPERTY(bool hasInfoPhrase READ hasInfoPhrase NOTIFY questionChanged)
    Q_PROPERTY(QString lowLabel READ lowLabel NOTIFY questionChanged)
    Q_PROPERTY(QString highLabel READ highLabel NOTIFY questionChanged)
    Q_PROPERTY(double rangeLow READ rangeLow NOTIFY questionChanged)
    Q_PROPERTY(double rangeHigh READ rangeHigh NOTIFY questionChanged)
    Q_PROPERTY(bool isLastQuestion READ isLastQuestion NOTIFY questionChanged)
    Q_PROPERTY(double answerValue READ answerValue NOTIFY answerChanged)
    Q_PROPERTY(QString answerText READ answerText NOTIFY answerChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    Q_PROPERTY(bool showInfoPopup READ showInfoPopup NOTIFY infoChanged)
    Q_PROPERTY(QString infoTitle READ infoTitle NOTIFY infoChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY infoChanged)

public:
    enum class Submitted { nothing, next, finished };

    explicit Questionnaire(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);

    // "Morning", "Midday" or "Night" from the hour of the scheduler's wall clock, in local time.
    QString currentDayPart() const;
    // Fixes the list the current day part asks (once; later calls keep it).
    void begin();
    bool isFrozen() const { return m_frozen != nullptr; }

    const std::vector<Question> &activeList() const;
    const Question &currentQuestion() const;
    bool eveningList() const;
    int currentIndex() const { return m_index; }
    int questionCount() const { return int(activeList().size()); }
    QString counterText() const;
    double progress() const;
    int questionId() const { return currentQuestion().id; }
    QString questionHtml() const;
    bool hasInfo() const { return currentQuestion().additionalInfoText.has_value(); }
    bool hasInfoPhrase() const { return questionnaire::hasInfoPhrase(currentQuestion()); }
    QString lowLabel() const { return currentQuestion().lowLabel; }
    QString highLabel() const { return currentQuestion().highLabel; }
    double rangeLow() const { return currentQuestion().low; }
    double rangeHigh() const { return currentQuestion().high; }
    bool isLastQuestion() const { return m_index == questionCount() - 1; }

    // The current question's answer (0 while it has none) and whether its slider was touched.
    double answerValue() const;
    QString answerText() const;
    bool answered() const { return m_touched.contains(questionId()); }
    const std::map<int, int> &answers() const { return m_answers; }
    const QSet<int> &touchedQuestions() const { return m_touched; }

    // The slider's two calls, in this order: the value (kept as a whole number, the fraction
    // dropped), then the touch.
    Q_INVOKABLE void setAnswer(double value);
    Q_INVOKABLE void markTouched();

    // "Next": sends the answer marker and moves on; nothing while the question has no answer.
    Submitted submitAnswer();

    // A link opened in the question: "info" shows the explanation of the question on screen
    // (true); anything else is left to the caller (false).
    Q_INVOKABLE bool handleInfoLink(const QString &link);
    // The information button.
    Q_INVOKABLE void showAdditionalInfo();
    // "OK" on the alert.
    Q_INVOKABLE void dismissInfo();
    bool showInfoPopup() const { return m_showInfo; }
    QString infoTitle() const { return m_infoTitle; }
    QString infoText() const { return m_infoText; }

signals:
    void questionChanged();
    void answerChanged();
    void infoChanged();

private:
    void openInfo(const QString &text);

    QPointer<BluetoothService> m_service;
    const std::vector<Question> *m_frozen = nullptr;
    int m_index = 0;
    std::map<int, int> m_answers;
    QSet<int> m_touched;
    bool m_showInfo = false;
    QString m_infoTitle;
    QString m_infoText;
};

} // namespace qv
