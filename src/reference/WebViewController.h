#pragma once

#include "Scheduler.h"
#include "WebPageState.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

// The rules of the in-app web view (WebView.qml), apart from the engine that draws the page: what
// its navigation events write to the owner's page state and in which order, the request time-out,
// when a new address is loaded, and which addresses it may visit at all.
class WebViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    Q_PROPERTY(qv::WebPageState *pageState READ pageState WRITE setPageState NOTIFY pageStateChanged)
    Q_PROPERTY(bool timeoutArmed READ timeoutArmed NOTIFY timeoutArmedChanged)
    // The engine's view this controller rules (WebView.qml's WebEngineView).
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)

public:
    // A load that has not finished after this long is stopped (and so ends as a failure).
    static constexpr double RequestTimeoutSeconds = 60.0;

    explicit WebViewController(QObject *parent = nullptr);
    ~WebViewController() override;

    Scheduler *scheduler() const { return m_scheduler; }
    void setScheduler(Scheduler *scheduler);
    WebPageState *pageState() const { return m_pageState; }
    void setPageState(WebPageState *state);
    bool timeoutArmed() const;
    QObject *view() const { return m_view; }
    void setView(QObject *view);

    // The quit: every web view still alive, also one whose screen was dropped and waits for its
    // deletion, stops its load and is deleted now, while the QML engine it reports to still
    // lives. A load or navigation that the web engine finishes later (it flushes its work as the
    // application object goes) then finds no view to ask, where it would otherwise ask a view
    // whose engine is gone and crash. Returns how many views went.
    static int retireAllViews();
    // Controllers alive now (the quit test counts them).
    static int liveCount();

    // A navigation started (`started` true) or ended, for any reason: the loading flag is written
    // first, then the history flags and the address, in that order.
    Q_INVOKABLE void loadingChanged(bool started, bool canGoBack, bool canGoForward, const QUrl &current);
    // The shown address changed (the navigation committed): only the history flags and the address.
    Q_INVOKABLE void committed(bool canGoBack, bool canGoForward, const QUrl &current);

    // Load `wanted` when the view shows nothing or another address (exact text comparison).
    Q_INVOKABLE static bool needsReload(const QUrl &current, const QUrl &wanted);
    // The main frame sets out for `address`: a navigation of its own (a load, a link, the
    // history), or a server's redirect of the one under way.
    Q_INVOKABLE void navigationStarted(const QUrl &address, bool redirect);
    // For an owner that keeps the view on its address: after the shown address changed, whether
    // `wanted` is loaded again. Yes wherever a link (redirected or not) led, never where the view's
    // own load of `wanted` ended (a redirect of it): loading it again would only end there again,
    // so one navigation away costs one load back and never a loop.
    Q_INVOKABLE bool returnsTo(const QUrl &shown, const QUrl &wanted) const;
    // Only web addresses (http and https with a host) are visited; file:, javascript:, data: and
    // custom schemes are refused.
    Q_INVOKABLE static bool allowsNavigation(const QUrl &url);

signals:
    void schedulerChanged();
    void pageStateChanged();
    void timeoutArmedChanged();
    void viewChanged();
    // The running load took too long: the view stops it.
    void stopRequested();

private:
    void sync(bool canGoBack, bool canGoForward, const QUrl &current);
    void armTimeout();
    void cancelTimeout();

    QPointer<Scheduler> m_scheduler;
    QPointer<WebPageState> m_pageState;
    QPointer<QObject> m_view;
    std::unique_ptr<WorkItem> m_timeout;
    // Where the main frame's current navigation set out (a redirect keeps it).
    QUrl m_navigationStart;
};

} // namespace qv
