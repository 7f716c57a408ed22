#pragma once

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
class OnboardingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    Q_PROPERTY(qv::DeploymentSettings *deploymentSettings READ deploymentSettings WRITE setDeploymentSettings NOTIFY deploymentSettingsChanged)
    Q_PROPERTY(OnboardingStep currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY showErrorChanged)
    // A second line under the error when no leader password is configured, so that a study leader
    // knows the right password cannot help and asks for the deployment file; empty otherwise.
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY showErrorChanged)
    // "Continue" on the password step: something typed.
    Q_PROPERTY(bool canCheckPassword READ canCheckPassword NOTIFY passwordChanged)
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

    OnboardingStep currentStep() const { return m_step; }
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool showError() const { return m_showError; }
    QString errorDetail() const { return m_showError && m_notSetUp ? notSetUpText() : QString(); }
    static QString notSetUpText();
    bool canCheckPassword() const { return !m_password.isEmpty(); }
    QString studyName() const { return m_studyName; }
    void setStudyName(const QString &name);
    bool canContinueStudy() const { return !onboarding::trimmedStudyName(m_studyName).isEmpty(); }

    // A role card: "leader" goes to the password, "participant" to the study; any other text
    // does nothing.
    Q_INVOKABLE void selectRole(const QString &role);
    Q_INVOKABLE void back();
    // "Continue" or the return key on the password step. The right password signs the leader
    // in; anything else (an empty entry too) shows the error and empties the field.
    Q_INVOKABLE bool checkPassword();
    // "Continue" or the return key on the study step: signs the participant in with the trimmed
    // name, or does nothing while no name is left.
    Q_INVOKABLE bool continueWithStudy();

signals:
    void preferenceStoreChanged();
    void deploymentSettingsChanged();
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

    PreferenceWatch m_preferences;
    QPointer<DeploymentSettings> m_deployment;
    OnboardingStep m_step = OnboardingStep::roleSelection;
    QString m_password;
    bool m_showError = false;
    bool m_notSetUp = false;
    QString m_studyName;
};

} // namespace qv
