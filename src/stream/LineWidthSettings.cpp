/*
 * Keeps the chart line width and its list of choices readable from any thread: the list sits under
 * a mutex and the width is atomic. Both setters signal only on a real change.
 */
#include "LineWidthSettings.h"

#include <QCoreApplication>
#include <QThread>

namespace qv {

LineWidthSettings::LineWidthSettings(QObject *parent) : QObject(parent) {}

QList<double> LineWidthSettings::intervalChoices() const
{
    std::lock_guard lock(m_choicesMutex);
    return m_intervalChoices;
}

void LineWidthSettings::setIntervalChoices(const QList<double> &choices)
{
    {
        std::lock_guard lock(m_choicesMutex);
        if (m_intervalChoices == choices)
            return;
        m_intervalChoices = choices;
    }
    emit intervalChoicesChanged();
}

void LineWidthSettings::setSelectedInterval(double width)
{
    // Swapping and comparing in one step means that only the call that actually changed the value
    // emits.
    if (m_selectedInterval.exchange(width) == width)
        return;
    emit selectedIntervalChanged();
}

LineWidthSettings &sharedLineWidthSettings()
{
    // Never destroyed: the object may be observed until the process ends.
    static LineWidthSettings *instance = [] {
        auto *s = new LineWidthSettings;
        // An instance first made on a worker thread is moved to the application's thread; if no
        // application exists yet, it stays where it was made.
        if (auto *app = QCoreApplication::instance(); app && s->thread() != app->thread())
            s->moveToThread(app->thread());
        return s;
    }();
    return *instance;
}

} // namespace qv
