/*
 * Builds the "background" serial queue in the chosen mode and keeps the scheduler by pointer.
 */
#include "BackgroundQueue.h"

namespace qv {

BackgroundQueue::BackgroundQueue(Scheduler &scheduler, SerialQueue::Mode mode, QObject *parent)
    : QObject(parent), m_scheduler(&scheduler), m_queue(QStringLiteral("background"), mode)
{
}

BackgroundQueue::~BackgroundQueue() = default;

} // namespace qv
