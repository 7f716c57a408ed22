pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The reader: the tab bar over one card that shows the manual, the wiki, the version log or the
// waiting screen. It fills what its host gives it.
Rectangle {
    id: root

    required property BluetoothService service
    // The version log's download link; null shows no link.
    required property FirmwareUpdateChecker firmwareChecker
    // The manual's address; null leaves the manual tab empty.
    required property DeploymentSettings deploymentSettings
    property string callingView
    property bool openOnVersionLog: false
    property string manualAddress: root.deploymentSettings ? root.deploymentSettings.manualAddress : ""
    // Clipboard and browser for the download link.
    property LinkActions linkActions: LinkActions {}

    readonly property alias model: readerModel
    // The band of tabs along the top, which a floating button laid over the reader keeps clear of.
    readonly property real tabBarHeight: tabBar.height

    color: Theme.backgroundColor

    DetailViewModel {
        id: readerModel
        service: root.service
        manualAddress: root.manualAddress
        callingView: root.callingView
        openOnVersionLog: root.openOnVersionLog
    }

    Component.onCompleted: readerModel.appear()
    Component.onDestruction: readerModel.disappear()

    ReaderTabBar {
        id: tabBar
        objectName: "readerTabBar"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 12; rightMargin: 12 }
        tabs: readerModel.tabs
        selectedIndex: readerModel.selectedTabIndex
        onTabChosen: (index) => readerModel.selectTab(index)
    }

    ReaderCard {
        id: card
        objectName: "readerCard"
        anchors {
            left: parent.left; right: parent.right; top: tabBar.bottom; bottom: parent.bottom
            leftMargin: 12; rightMargin: 12; topMargin: 10; bottomMargin: 10
        }
        maskColor: root.color

        // One tab's content at a time: leaving a tab ends its content (the wheel spins again on
        // the next visit, the web view is built again). A page's `readerModel` is given as
        // root.model: inside the page's own bindings the bare name is the page's property, which
        // the QML interpreter (a build without compiled QML) takes for a binding to itself.
        Repeater {
            model: readerModel.selectedTabRaw === "Manual" ? 1 : 0
            ManualPage {
                objectName: "manualPage"
                width: card.width
                height: card.height
                readerModel: root.model
            }
        }
        Repeater {
            model: readerModel.selectedTabRaw === "Wiki" ? 1 : 0
            WikiPage {
                objectName: "wikiPage"
                width: card.width
                height: card.height
                wiki: readerModel.wiki
            }
        }
        Repeater {
            model: readerModel.selectedTabRaw === "Version Log" ? 1 : 0
            VersionLogPage {
                objectName: "versionLogPage"
                width: card.width
                height: card.height
                readerModel: root.model
                firmwareChecker: root.firmwareChecker
                linkActions: root.linkActions
            }
        }
        Repeater {
            model: readerModel.selectedTabRaw === "Stress roulette" ? 1 : 0
            WaitingForParticipantView {
                objectName: "waitingView"
                width: card.width
                height: card.height
                reduceMotion: readerModel.reduceMotion
            }
        }
    }
}
