#include "WebViewController.h"

#include "WebLink.h"
#include "WebPageState.h"

#include <QList>

namespace qv {

namespace {
// Main thread only, as every QML object.
QList<WebViewController *> &liveControllers()
{
    static QList<WebViewController *> live;
    return live;
}
} // namespace

WebViewController::WebViewController(QObject *parent) : QObject(parent) { liveControllers().append(this); }

WebViewController::~WebViewController() { liveControllers().removeOne(this); }

void WebViewController::setView(QObject *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

int WebViewController::retireAllViews()
{
    int retired = 0;
    // A copy: deleting a view may take its controller along.
    const QList<QPointer<WebViewController>> controllers(liveControllers().begin(), liveControllers().end());
    for (const QPointer<WebViewController> &controller : controllers) {
        if (!controller)
            continue;
        controller->cancelTimeout();
        const QPointer<QObject> view = controller->m_view;
        if (!view)
            continue;
        QMetaObject::invokeMethod(view, "stop");
        delete view.data();
        ++retired;
    }
    return retired;
}

int WebViewController::liveCount() { return int(liveControllers().size()); }

void WebViewController::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    const bool wasArmed = timeoutArmed();
    m_timeout.reset();
    m_scheduler = scheduler;
    if (scheduler)
        m_timeout = std::make_unique<WorkItem>(*scheduler);
    emit schedulerChanged();
    if (wasArmed)
        armTimeout();
}

void WebViewController::setPageState(WebPageState *state)
{
    if (m_pageState == state)
        return;
    m_pageState = state;
    emit pageStateChanged();
}

bool WebViewController::timeoutArmed() const
{
    return m_timeout && m_timeout->isArmed();
}

void WebViewController::loadingChanged(bool started, bool canGoBack, bool canGoForward, const QUrl &current)
{
    if (started)
        armTimeout();
    else
        cancelTimeout();
    if (m_pageState)
        m_pageState->setLoading(started);
    sync(canGoBack, canGoForward, current);
}

void WebViewController::committed(bool canGoBack, bool canGoForward, const QUrl &current)
{
    sync(canGoBack, canGoForward, current);
}

void WebViewController::sync(bool canGoBack, bool canGoForward, const QUrl &current)
{
    if (!m_pageState)
        return;
    m_pageState->setCanGoBack(canGoBack);
    m_pageState->setCanGoForward(canGoForward);
    m_pageState->setCurrentURL(current);
}

void WebViewController::armTimeout()
{
    if (!m_timeout)
        return;
    m_timeout->arm(RequestTimeoutSeconds, [this] {
        emit timeoutArmedChanged();
        emit stopRequested();
    });
    emit timeoutArmedChanged();
}

void WebViewController::cancelTimeout()
{
    if (!timeoutArmed())
        return;
    m_timeout->cancel();
    emit timeoutArmedChanged();
}

bool WebViewController::needsReload(const QUrl &current, const QUrl &wanted)
{
    return current.isEmpty() || current.toString(QUrl::FullyEncoded) != wanted.toString(QUrl::FullyEncoded);
}

void WebViewController::navigationStarted(const QUrl &address, bool redirect)
{
    // A redirect goes on with the navigation it redirects.
    if (!redirect)
        m_navigationStart = address;
}

bool WebViewController::returnsTo(const QUrl &shown, const QUrl &wanted) const
{
    if (!needsReload(shown, wanted))
        return false;
    // The view's own load of `wanted` ends where it ends (a redirect, flagged by the engine or
    // not): loading it again would end there again, one request after another. So only a
    // navigation that set out for somewhere else brings the view back, once.
    return needsReload(m_navigationStart, wanted);
}

bool WebViewController::allowsNavigation(const QUrl &url)
{
    return WebLink::isWebAddress(url);
}

} // namespace qv
