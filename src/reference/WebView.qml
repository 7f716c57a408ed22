import QtQuick
import QtWebEngine
import QorView

// One web page inside the app. It loads `url` when made and again whenever `url` changes to an
// address it does not show, and reports loading, history and the shown address to `pageState`.
// Scripts run; only http and https addresses are visited and no other window is ever opened.
// Only programs that start the web engine load this file (see ManualPage.qml).
Item {
    id: root

    required property url url
    required property WebPageState pageState
    // For the request time-out; without one a load is never cut short.
    required property Scheduler scheduler

    readonly property alias view: engineView
    // Set: once a followed link has left `url` (another host or path), also through a redirect,
    // `url` is loaded again (as the reader does with its manual). Where `url` itself redirects to
    // is let be, or a redirecting address would be loaded for ever.
    property bool returnsToUrl: false

    // A navigation to an address that is not a web address was refused.
    signal navigationRefused(url address)

    function update() {
        if (!controller.needsReload(engineView.url, root.url))
            return
        if (controller.allowsNavigation(root.url)) {
            controller.navigationStarted(root.url, false)
            engineView.url = root.url
        } else {
            root.navigationRefused(root.url)
        }
    }

    onUrlChanged: root.update()
    Component.onCompleted: root.update()
    // A load still under way when the view goes would ask the view about its navigation after
    // the view has left its QML engine, which crashes the web engine: stop it first. (At the
    // app's quit the view itself has gone already: see AppEntry.)
    Component.onDestruction: {
        if (engineView)
            engineView.stop()
    }

    WebViewController {
        id: controller
        scheduler: root.scheduler
        pageState: root.pageState
        // The app's quit stops and deletes the view through its controller (see AppEntry).
        view: engineView
        onStopRequested: engineView.stop()
    }

    WebEngineView {
        id: engineView
        objectName: "webEngineView"
        // The engine gives the focus to each page's own item: the ring stays round the view.
        readonly property bool ringsFocusWithin: true
        anchors.fill: parent
        settings.javascriptEnabled: true
        // A page that fails to load leaves the view as it was: no error page of the engine.
        settings.errorPageEnabled: false
        // A page that draws no background of its own is drawn on white, the web's default, in
        // either appearance: its text is written for that (black on the dark card would vanish).
        backgroundColor: "white"

        onLoadingChanged: (info) => controller.loadingChanged(info.status === WebEngineView.LoadStartedStatus,
                                                              engineView.canGoBack, engineView.canGoForward,
                                                              engineView.url)
        onUrlChanged: {
            // Telling the owner first lets it hand over a new `url` (the reader keeps a page of
            // the manual's own address).
            controller.committed(engineView.canGoBack, engineView.canGoForward, engineView.url)
            if (root.returnsToUrl && controller.returnsTo(engineView.url, root.url))
                root.update()
        }
        // The engine updates its history flags after it reports the load: mirror them then too.
        onCanGoBackChanged: controller.committed(engineView.canGoBack, engineView.canGoForward, engineView.url)
        onCanGoForwardChanged: controller.committed(engineView.canGoBack, engineView.canGoForward, engineView.url)
        onNavigationRequested: (request) => {
            if (controller.allowsNavigation(request.url)) {
                if (request.isMainFrame)
                    controller.navigationStarted(request.url,
                                                 request.navigationType === WebEngineNavigationRequest.RedirectNavigation)
                request.accept()
            } else {
                request.reject()
                root.navigationRefused(request.url)
            }
        }
        // A request for a new window is left unanswered, so none opens.
        onNewWindowRequested: (request) => {}
    }

    // The mouse's back and forward buttons walk the page history.
    TapHandler {
        acceptedButtons: Qt.BackButton | Qt.ForwardButton
        onTapped: (eventPoint, button) => {
            if (button === Qt.BackButton)
                engineView.goBack()
            else
                engineView.goForward()
        }
    }
}
