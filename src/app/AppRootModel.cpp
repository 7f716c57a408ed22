/*
 * Keeps the root screen name in step with the EDA-view flag and the stored onboarding flag. Each
 * setter, and each change to that key, reruns update, which emits rootChanged only when the choice
 * differs.
 */
#include "AppRootModel.h"

namespace qv {

AppRootModel::AppRootModel(QObject *parent)
    : QObject(parent), m_showEdaView(approutes::edaViewRequested(approutes::showEdaViewVariable()))
{
    update();
}

void AppRootModel::setPreferenceStore(Preferences *preferences)
{
    // When follow reports no change of store, nothing is emitted or recomputed.
    if (!m_preferences.follow(this, preferences, [this](const QString &key) {
            if (prefkeys::onboardingCompleted.is(key))
                update();
        }))
        return;
    emit preferenceStoreChanged();
    update();
}

void AppRootModel::setShowEdaView(bool show)
{
    if (m_showEdaView == show)
        return;
    m_showEdaView = show;
    emit showEdaViewChanged();
    update();
}

void AppRootModel::update()
{
    // Without a store, the key's default decides.
    const bool completed = m_preferences ? m_preferences->get(prefkeys::onboardingCompleted)
                                         : prefkeys::onboardingCompleted.defaultValue;
    const AppRoot root = approutes::chooseRoot(m_showEdaView, completed);
    if (root == m_root)
        return;
    m_root = root;
    emit rootChanged();
}

} // namespace qv
