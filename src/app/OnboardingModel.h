#pragma once

#include "BackgroundQueue.h"
#include "DeploymentSettings.h"
#include "PreferenceWatch.h"
#include "UserRole.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

namespace onboarding {

// The study name as stored: blanks and line breaks gone at both ends, the rest as typed.
QString trimmedStudyName(const QString &typed);
// Writes the outcome in the order the rest of the app relies on: role, study, then the flag that
// ends the sign-in.
void finish(Preferences &preferences, UserRole role, const QString &study);

} // namespace onboarding

// The sign-in's state: which step shows, the password entry with its error, the study name; the
// password check against the deployment's leader password (stored only as a salted hash there) and
// the finishing writes. Nothing is stored before a step finishes. The typed password is never
// logged or stored, and it is dropped whenever its step is left.
//
// Hashing the entry takes most of a second, so the check runs on the app's background queue and
// its answer comes back on the main thread: meanwhile `checking` holds, the step shows it, and
// a second "Continue" or return key does nothing. Leaving the step drops the pending answer;
// an answer for a model that is gone is dropped by the queue.
class OnboardingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    Q_PROPERTY(qv::DeploymentSettings *deploymentSettings READ deploymentSettings WRITE setDeploymentSettings NOTIFY deploymentSettingsChanged)
    // Where the password is hashed; without one (a test's bare model) the check runs in the caller.
    Q_PROPERTY(qv::BackgroundQueue *backgroundQueue READ backgroundQueue WRITE setBackgroundQueue NOTIFY backgroundQueueChanged)
    Q_PROPERTY(OnboardingStep currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY showErrorChanged)
    // A second line under the error when no leader password is configured, so that a study leader
    // knows the right password cannot help and asks for the deployment file; empty otherwise.
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY showErrorChanged)
    // "Continue" on the password step: something typed.
    Q_PROPERTY(bool canCheckPassword READ canCheckPassword NOTIFY passwordChanged)
    // A password check is under way: its answer has not come back yet.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString studyName READ studyName WRITE setStudyName NOTIFY studyNameChanged)
    // "Continue" on the study step: a name is left after trimming.
    Q_PROPERTY(bool canContinueStudy READ canContinueStudy NOTIFY studyNameChanged)

public:
    enum class OnboardingStep { roleSelection, leaderPassword, participantStudy };
    Q_ENUM(OnboardingStep)

    explicit OnboardingModel(QObject *parent = nullptr);

    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);
    DeploymentSettings *deploymentSettings() const { return m_deployment; }
    void setDeploymentSettings(DeploymentSettings *settings);
    BackgroundQueue *backgroundQueue() const { return m_queue; }
    void setBackgroundQueue(BackgroundQueue *queue);

    OnboardingStep currentStep() const { return m_step; }
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool showError() const { return m_showError; }
    QString errorDetail() const { return m_showError && m_notSetUp ? notSetUpText() : QString(); }
    static QString notSetUpText();
    bool canCheckPassword() const { return !m_password.isEmpty(); }
    bool checking() const { return m_checking; }
    QString studyName() const { return m_studyName; }
    void setStudyName(const QString &name);
    bool canContinueStudy() const { return !onboarding::trimmedStudyName(m_studyName).isEmpty(); }

    // A role card: "leader" goes to the password, "participant" to the study; any other text
    // does nothing.
    Q_INVOKABLE void selectRole(const QString &role);
    Q_INVOKABLE void back();
    // "Continue" or the return key on the password step: starts the check, unless one is under
    // way. When its answer comes, the right password signs the leader in; anything else (an empty
    // entry too) shows the error and empties the field. Without a usable leader password in the
    // deployment the error shows at once.
    Q_INVOKABLE void checkPassword();
    // "Continue" or the return key on the study step: signs the participant in with the trimmed
    // name, or does nothing while no name is left.
    Q_INVOKABLE bool continueWithStudy();

signals:
    void preferenceStoreChanged();
    void deploymentSettingsChanged();
    void backgroundQueueChanged();
    void checkingChanged();
    void currentStepChanged();
    void passwordChanged();
    void showErrorChanged();
    void studyNameChanged();
    // The outcome is stored; the window replaces the sign-in.
    void finished();

private:
    void goTo(OnboardingStep step);
    void setShowError(bool show, bool notSetUp = false);
    void complete(UserRole role, const QString &study);
    void setChecking(bool checking);
    void passwordChecked(bool accepted);

    PreferenceWatch m_preferences;
    QPointer<DeploymentSettings> m_deployment;
    QPointer<BackgroundQueue> m_queue;
    OnboardingStep m_step = OnboardingStep::roleSelection;
    QString m_password;
    bool m_showError = false;
    bool m_notSetUp = false;
    bool m_checking = false;
    // Names the check under way; leaving the step moves it on, so a late answer does nothing.
    quint64 m_checkGeneration = 0;
    QString m_studyName;
};

} // namespace qv
