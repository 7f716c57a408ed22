/*
 * Implements the shared heart pulse. A beat reaches it as a change of the model's flag to false;
 * while at least one viewer counts itself on screen, it queues a reset of the flag to true on the
 * scheduler. Viewers report coming and going through viewAppeared and viewLeft. The ids of queued
 * resets are kept, so that a scheduler change or the pulse's end can cancel the ones still
 * waiting.
 */
#include "BeatPulse.h"

#include <QCoreApplication>

#include <algorithm>

namespace qv {

BeatPulse::BeatPulse(IBI &model, QObject *parent) : QObject(parent), m_model(&model)
{
    // The model announces its changes on its own (the main) thread.
    connect(m_model, &IBI::notBeatChanged, this, &BeatPulse::beatFlagChanged);
}

BeatPulse::~BeatPulse() { cancelResets(); }

void BeatPulse::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    // The stored ids were issued by the old scheduler, so they are cancelled there before it is
    // replaced.
    cancelResets();
    m_scheduler = scheduler;
}

void BeatPulse::cancelResets()
{
    if (m_scheduler) {
        for (Scheduler::ItemId id : m_resets)
            m_scheduler->cancel(id);
    }
    m_resets.clear();
}

std::size_t BeatPulse::pendingResets() const
{
    if (!m_scheduler)
        return 0;
    return std::size_t(std::count_if(m_resets.begin(), m_resets.end(),
                                     [this](Scheduler::ItemId id) { return m_scheduler->isPending(id); }));
}

void BeatPulse::viewAppeared()
{
    ++m_viewsShown;
    m_model->setNotBeat(true);
}

void BeatPulse::viewLeft()
{
    // Keeps the count at zero when a view leaves without having appeared.
    if (m_viewsShown > 0)
        --m_viewsShown;
}

void BeatPulse::beatFlagChanged()
{
    // Only a change to false, which is a beat, queues a reset; the reset's own write of true fires
    // this again and returns here.
    if (m_viewsShown == 0 || !m_scheduler || m_model->notBeat())
        return;
    // Each beat's reset is its own item; the ones that ran are forgotten.
    std::erase_if(m_resets, [this](Scheduler::ItemId id) { return !m_scheduler->isPending(id); });
    IBI *model = m_model;
    m_resets.push_back(m_scheduler->schedule(resetDelaySeconds, [model] { model->setNotBeat(true); }));
}

BeatPulse &sharedBeatPulse()
{
    // Never destroyed, like the beat model it follows.
    static BeatPulse *instance = [] {
        auto *pulse = new BeatPulse(sharedIbi());
        // Made off the application's thread, it is moved there, so that its signal handling and
        // its resets run on the main thread.
        if (auto *app = QCoreApplication::instance(); app && pulse->thread() != app->thread())
            pulse->moveToThread(app->thread());
        return pulse;
    }();
    return *instance;
}

void BeatPulseViewer::setPulse(BeatPulse *pulse)
{
    if (m_pulse == pulse)
        return;
    // The view is hidden from the old pulse and then shown to the new one, so that each pulse's
    // view count stays balanced.
    const bool shown = m_shown;
    setShown(false);
    m_pulse = pulse;
    setShown(shown);
}

void BeatPulseViewer::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (!m_pulse)
        return;
    if (shown)
        m_pulse->viewAppeared();
    else
        m_pulse->viewLeft();
}

} // namespace qv
