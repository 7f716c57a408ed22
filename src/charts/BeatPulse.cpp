#include "BeatPulse.h"

#include <QCoreApplication>

namespace qv {

BeatPulse::BeatPulse(IBI &model, QObject *parent) : QObject(parent), m_model(&model)
{
    // The model announces its changes on its own (the main) thread.
    connect(m_model, &IBI::notBeatChanged, this, &BeatPulse::beatFlagChanged);
}

BeatPulse::~BeatPulse() = default;

void BeatPulse::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    m_resets.reset();
    m_scheduler = scheduler;
    if (scheduler)
        m_resets = std::make_unique<WorkItemSet>(*scheduler);
}

void BeatPulse::viewAppeared()
{
    ++m_viewsShown;
    m_model->setNotBeat(true);
}

void BeatPulse::viewLeft()
{
    if (m_viewsShown > 0)
        --m_viewsShown;
}

void BeatPulse::beatFlagChanged()
{
    if (m_viewsShown == 0 || !m_resets || m_model->notBeat())
        return;
    IBI *model = m_model;
    m_resets->schedule(resetDelaySeconds, [model] { model->setNotBeat(true); });
}

BeatPulse &sharedBeatPulse()
{
    // Never destroyed, like the beat model it follows.
    static BeatPulse *instance = [] {
        auto *pulse = new BeatPulse(sharedIbi());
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
