import QtQuick
import QorView

// The manual tab: the card's plain area for a moment, then the manual's page in the web view. The
// web view is loaded by address, so programs without the web engine (most tests) never load it;
// there, and while no manual address is configured, the area stays plain.
Item {
    id: root

    required property DetailViewModel readerModel

    // The reader's model goes before this page when the reader is torn down: then it wants nothing.
    readonly property bool webViewWanted: (root.readerModel?.showWebContent ?? false) && WebEngineSupport.available
                                          && (root.readerModel?.hasManualURL ?? false)
    readonly property QtObject webView: webLoader.item

    Component.onCompleted: {
        if (!root.readerModel.showWebContent)
            root.readerModel.placeholderAppeared()
    }
    Component.onDestruction: root.readerModel?.placeholderDisappeared()

    Loader {
        id: webLoader
        anchors.fill: parent
        active: false

        function build() {
            if (root.webViewWanted && !active) {
                setSource(Qt.resolvedUrl("WebView.qml"), {
                    url: root.readerModel.manualURL,
                    pageState: root.readerModel.manualPage,
                    scheduler: root.readerModel.scheduler,
                    // The reader is drawn again whenever the page's address changes, and each
                    // drawing hands the web view the manual's address.
                    returnsToUrl: true
                })
                active = true
            }
        }

        Component.onCompleted: build()
        Connections {
            target: root
            function onWebViewWantedChanged() { webLoader.build() }
        }
        Binding {
            target: webLoader.item
            when: webLoader.status === Loader.Ready && root.readerModel !== null
            property: "url"
            value: root.readerModel?.manualURL ?? ""
        }
    }
}
