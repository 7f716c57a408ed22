pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The recording screen on a tablet: the record-info panel as a sidebar beside the detail column
// (the live charts, their spinner or the reader). The sidebar slides (0.2 s) or jumps as the
// screen's model says; a horizontal swipe over the detail column hides or shows it, and while it
// is hidden a floating button brings it back.
Item {
    id: split

    required property BluetoothService service
    // The reader's download link and manual address; null leaves them out.
    property FirmwareUpdateChecker firmwareChecker: null
    property DeploymentSettings deploymentSettings: null
    required property RecordingScreenModel screen
    required property MarkerStore markerStore
    required property Preferences preferenceStore
    required property Scheduler scheduler
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    property ImageModel imageModel: null
    property IBI sharedIbi: null
    property BeatPulse beatPulse: null
    required property LineWidthSettings lineWidth

    signal timerRequested()

    // The controls along the top of the detail column (the reader's tabs, the live charts' bar),
    // which the reopen button keeps clear of.
    property real readerTabBarHeight: 0
    property real liveTopBarHeight: 0
    // The live charts' top bar's free room, in the live pane.
    property rect liveTopBarRoom: Qt.rect(0, 0, 0, 0)

    objectName: "splitLayout"

    RecordInfoView {
        id: sidebar
        objectName: "recordInfoView"
        // The full column width; the whole width when the two columns do not fit side by side.
        width: split.screen.sidebarWidth(split.width)
        height: split.height
        x: split.screen.sidebarVisible ? 0 : -width
        // Off screen it leaves the Tab order; coming back it joins at once, so that the focus
        // can go to it as it slides in.
        visible: split.screen.sidebarVisible || x > -width
        service: split.service
        ownsTimerCover: false
        onTimerRequested: split.timerRequested()
        Behavior on x {
            enabled: split.screen.sidebarAnimated
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
        topBarLeading: [
            ToolGlyphButton {
                objectName: "hideSidebarButton"
                // Once hidden, the button that brings the sidebar back takes the focus.
                property Item focusSuccessor: reopen.face
                symbolName: "sidebar.left"
                toolTipText: "Hide sidebar"
                onClicked: split.screen.hideSidebar()
            }
        ]
    }

    Rectangle {
        z: 1
        x: sidebar.x + sidebar.width
        width: 1
        height: split.height
        color: Theme.separatorColor
    }

    Item {
        id: detail
        objectName: "detailColumn"
        x: sidebar.x + sidebar.width
        width: split.width - x
        height: split.height
        clip: true
        // Pushed out by a full-width sidebar: nothing of it shows or takes the Tab key.
        visible: width > 0

        Repeater {
            model: split.screen.detailContent === "reader" ? 1 : 0
            onItemRemoved: (index, item) => ViewRetirement.retire(item)
            DetailView {
                id: reader
                objectName: "detailView"
                service: split.service
                firmwareChecker: split.firmwareChecker
                deploymentSettings: split.deploymentSettings
                width: detail.width
                height: detail.height
                callingView: "StartRecordingUIView"
                openOnVersionLog: false
                Binding {
                    target: split
                    property: "readerTabBarHeight"
                    value: reader.tabBarHeight
                }
            }
        }
        Repeater {
            model: split.screen.detailContent === "spinner" ? 1 : 0
            Rectangle {
                objectName: "liveSpinner"
                width: detail.width
                height: detail.height
                color: Theme.backgroundColor
                ActivityIndicator {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                }
                // The charts are built one turn of the main queue after this shows.
                Component.onCompleted: split.screen.spinnerShown()
            }
        }
        Repeater {
            model: split.screen.detailContent === "livePane" ? 1 : 0
            onItemRemoved: (index, item) => ViewRetirement.retire(item)
            LiveDataPane {
                id: livePane
                objectName: "liveDataPane"
                width: detail.width
                height: detail.height
                coversWindow: detail.x === 0 && detail.width === split.width
                service: split.service
                screen: split.screen
                markerStore: split.markerStore
                preferenceStore: split.preferenceStore
                scheduler: split.scheduler
                fastPlotScale: split.fastPlotScale
                slowPlotScale: split.slowPlotScale
                imageModel: split.imageModel
                sharedIbi: split.sharedIbi
                beatPulse: split.beatPulse
                lineWidth: split.lineWidth
                Binding {
                    target: split
                    property: "liveTopBarHeight"
                    value: livePane.topBarHeight
                }
                Binding {
                    target: split
                    property: "liveTopBarRoom"
                    value: livePane.topBarFreeRoom
                }
            }
        }

        // The edge swipe: only sideways drags start it (yAxis off), so the charts' own gestures
        // and vertical scrolling keep working beneath it.
        DragHandler {
            id: swipe
            objectName: "sidebarSwipe"
            property point start: Qt.point(0, 0)
            property point last: Qt.point(0, 0)
            target: null
            dragThreshold: 20
            yAxis.enabled: false
            onActiveChanged: {
                if (active) {
                    start = centroid.pressPosition
                    last = centroid.position
                } else {
                    split.screen.endSwipe(start.x, last.x - start.x, last.y - start.y)
                }
            }
            onCentroidChanged: if (active) last = centroid.position
        }
    }

    // It roams below the controls along the top of the detail column, so that it hides none of
    // them. Kept for the keyboard alone over the live charts, it shows in their top bar's free room
    // where that holds it, clear of the charts' labels.
    DraggableSidebarReopenButton {
        id: reopen
        objectName: "reopenButton"
        z: 2
        anchors {
            fill: parent
            topMargin: split.screen.detailContent === "livePane" ? split.liveTopBarHeight
                     : split.screen.detailContent === "reader" ? split.readerTabBarHeight : 0
        }
        isVisible: split.screen.reopenButtonVisible
        keyboardOnly: split.screen.reopenButtonKeyboardOnly
        keyboardRoom: split.screen.detailContent === "livePane"
                      ? Qt.rect(detail.x + split.liveTopBarRoom.x, split.liveTopBarRoom.y - split.liveTopBarHeight,
                                split.liveTopBarRoom.width, split.liveTopBarRoom.height)
                      : Qt.rect(0, 0, 0, 0)
        focusSuccessor: sidebar
        preferenceStore: split.preferenceStore
        keyX: "SidebarReopen.startRecording.x"
        keyY: "SidebarReopen.startRecording.y"
        scheduler: split.scheduler
        onActivated: split.screen.showSidebar()
    }
}
