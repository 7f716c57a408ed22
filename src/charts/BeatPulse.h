#pragma once

#include "IBI.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace qv {

// The heart symbols' beat pulse, one rule for the whole app. The beat model sets `notBeat` false
// at each beat; while a heart view is on screen, every change of the flag to false sets it true
// again 0.2 s later, so each beat shows as one short dip of the heart. A beat while the flag is
// still false changes nothing (the model's setter stays silent), so it neither extends nor adds a
// reset. Resets are independent work items: a view leaving cancels none of them. Every write goes
// through the model's locked setter.
class BeatPulse : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app entry hands over the shared beat pulse")

public:
    static constexpr double resetDelaySeconds = 0.2;

    explicit BeatPulse(IBI &model, QObject *parent = nullptr);
    ~BeatPulse() override;

    // The main queue the resets run on; none: no resets. Changing it drops resets still pending.
    void setScheduler(Scheduler *scheduler);
    Scheduler *scheduler() const { return m_scheduler; }

    // A heart view came on screen: the flag goes to its resting state (true) at once.
    void viewAppeared();
    void viewLeft();
    int viewsShown() const { return m_viewsShown; }
    std::size_t pendingResets() const;

    IBI &model() const { return *m_model; }

private:
    void beatFlagChanged();
    void cancelResets();

    IBI *m_model;
    // A scheduler that goes first (a test's clock) takes its pending resets with it.
    QPointer<Scheduler> m_scheduler;
    std::vector<Scheduler::ItemId> m_resets;
    int m_viewsShown = 0;
};

// The pulse over `sharedIbi()`, made on first use on the main thread and kept for the process.
BeatPulse &sharedBeatPulse();

// A view's presence for the pulse: `setShown(true)` counts it as on screen, `setShown(false)` or
// its end as gone.
class BeatPulseViewer
{
public:
    BeatPulseViewer() = default;
    ~BeatPulseViewer() { setShown(false); }
    BeatPulseViewer(const BeatPulseViewer &) = delete;
    BeatPulseViewer &operator=(const BeatPulseViewer &) = delete;

    // A new pulse while shown: the old one sees the view leave, the new one sees it appear.
    void setPulse(BeatPulse *pulse);
    void setShown(bool shown);
    bool shown() const { return m_shown; }

private:
    QPointer<BeatPulse> m_pulse;
    bool m_shown = false;
};

} // namespace qv
