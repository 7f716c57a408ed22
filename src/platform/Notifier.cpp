#include "Notifier.h"

namespace qv {

void Notifier::requestAuthorization(std::function<void(bool)> done)
{
    m_authorized = true;
    if (done)
        done(true);
}

void Notifier::add(const NotificationRequest &request)
{
    m_requests.push_back(request);
    emit requested(request.identifier);
}

void Notifier::removePendingRequests(const QStringList &identifiers)
{
    m_removed << identifiers;
}

void Notifier::removeAllPendingRequests() { m_removed << QStringLiteral("*"); }

} // namespace qv
