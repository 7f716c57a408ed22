/*
 * Runs the sign-in steps: a role choice, then either a leader password checked against the
 * deployment settings or a participant study name, and finally the preference writes that end the
 * sign-in. goTo is the only way between steps, and it clears the typed input, the error and any
 * pending check. The password check runs on the background queue when one is set, and a generation
 * counter ties each answer to the check that asked for it. complete stores the outcome through
 * onboarding::finish and then announces it.
 */
#include "OnboardingModel.h"

#include "DeploymentSettings.h"
#include "Logging.h"

namespace qv {

namespace onboarding {

QString trimmedStudyName(const QString &typed) { return typed.trimmed(); }

void finish(Preferences &preferences, UserRole role, const QString &study)
{
    // The completion flag is written last, so whatever reacts to it finds the role and study
    // already stored.
    preferences.set(prefkeys::userRole, userrole::rawValue(role));
    preferences.set(prefkeys::userStudy, study);
    preferences.set(prefkeys::onboardingCompleted, true);
}

} // namespace onboarding

OnboardingModel::OnboardingModel(QObject *parent) : QObject(parent) {}

void OnboardingModel::setPreferenceStore(Preferences *preferences)
{
    // This model needs no reaction to stored changes, so the watch gets an empty callback; its
    // result still says whether the store changed.
    if (m_preferences.follow(this, preferences, [](const QString &) {}))
        emit preferenceStoreChanged();
}

void OnboardingModel::setDeploymentSettings(DeploymentSettings *settings)
{
    if (m_deployment == settings)
        return;
    m_deployment = settings;
    emit deploymentSettingsChanged();
}

void OnboardingModel::setBackgroundQueue(BackgroundQueue *queue)
{
    if (m_queue == queue)
        return;
    m_queue = queue;
    emit backgroundQueueChanged();
}

void OnboardingModel::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void OnboardingModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
}

void OnboardingModel::setStudyName(const QString &name)
{
    if (m_studyName == name)
        return;
    m_studyName = name;
    emit studyNameChanged();
}

QString OnboardingModel::notSetUpText()
{
    return QStringLiteral("Leader sign-in is not set up on this computer. Ask for the deployment file with the leader password.");
}

void OnboardingModel::setShowError(bool show, bool notSetUp)
{
    // The detail only holds while the error shows: setShowError(false, true) stores false for
    // both.
    notSetUp = show && notSetUp;
    if (m_showError == show && m_notSetUp == notSetUp)
        return;
    m_showError = show;
    m_notSetUp = notSetUp;
    emit showErrorChanged();
}

void OnboardingModel::goTo(OnboardingStep step)
{
    // Going to the current step again keeps what was typed.
    if (m_step == step)
        return;
    // A check under way no longer counts: its answer is for a step that is gone.
    ++m_checkGeneration;
    setChecking(false);
    // Each step starts afresh: nothing typed, no error.
    setPassword(QString());
    setShowError(false);
    setStudyName(QString());
    m_step = step;
    emit currentStepChanged();
}

void OnboardingModel::selectRole(const QString &role)
{
    if (m_step != OnboardingStep::roleSelection)
        return;
    // Unknown text yields nothing, and the call is ignored.
    const std::optional<UserRole> chosen = userrole::fromRawValue(role);
    if (!chosen)
        return;
    goTo(*chosen == UserRole::leader ? OnboardingStep::leaderPassword : OnboardingStep::participantStudy);
}

void OnboardingModel::back()
{
    goTo(OnboardingStep::roleSelection);
}

void OnboardingModel::checkPassword()
{
    // Ignored off the password step and while a check runs, so a repeated "Continue" starts no
    // second hash.
    if (m_step != OnboardingStep::leaderPassword || m_checking)
        return;
    if (!m_deployment || !m_deployment->hasLeaderPassword()) {
        // Say which setting is missing; never what was typed.
        qCWarning(lcPlatform, "Leader sign-in refused: no usable %s in the deployment settings (%s)",
                  DeploymentSettings::LeaderPasswordHashKey, qUtf8Printable(DeploymentSettings::filePath()));
        setShowError(true, true);
        setPassword(QString());
        return;
    }
    // The check is built here on the main thread; only running it moves to the queue.
    std::function<bool()> check = m_deployment->leaderPasswordCheck(m_password);
    if (!m_queue) {
        // Without a queue the hash runs in the caller, and the result is applied before
        // checkPassword returns.
        passwordChecked(check());
        return;
    }
    setChecking(true);
    // Example: a check starts at generation 3; if back() runs before it answers, goTo raises the
    // counter to 4, so the answer for 3 is dropped and checking is already false.
    const quint64 generation = ++m_checkGeneration;
    m_queue->run(this, std::move(check), [this, generation](bool accepted) {
        if (generation != m_checkGeneration)
            return;
        setChecking(false);
        passwordChecked(accepted);
    });
}

void OnboardingModel::passwordChecked(bool accepted)
{
    // A wrong password stays on the step, showing the error with an empty field.
    if (!accepted) {
        setShowError(true);
        setPassword(QString());
        return;
    }
    complete(UserRole::leader, QString());
}

bool OnboardingModel::continueWithStudy()
{
    if (m_step != OnboardingStep::participantStudy)
        return false;
    const QString study = onboarding::trimmedStudyName(m_studyName);
    // "  Study A \n" is stored as "Study A"; a name made only of blanks returns false and stores
    // nothing.
    if (study.isEmpty())
        return false;
    complete(UserRole::participant, study);
    return true;
}

void OnboardingModel::complete(UserRole role, const QString &study)
{
    // The typed password is not kept once it has done its work.
    setPassword(QString());
    // Storing the flag swaps the window's screen, which may take this model with it.
    const QPointer<OnboardingModel> self(this);
    // Without a store nothing is written, but finished is still emitted.
    if (Preferences *preferences = m_preferences)
        onboarding::finish(*preferences, role, study);
    if (self)
        emit finished();
}

} // namespace qv
