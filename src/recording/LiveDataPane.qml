pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// The live charts with their bars, in the detail column or as the phone's full-screen panel. Top
// bar: close (or "Back" and the signal strength on a phone), the recorder header, the timer and
// the raw/processed switch; bottom bar: markers, line thickness, marker strip, "Signals". When the
// pane goes, its pop-ups close with it. Escape closes the pop-up opened last, then (on a phone)
// goes back.
Rectangle {
    id: pane

    required property BluetoothService service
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
    // The phone's panel: "Back" and the signal badge, the timer after the switch.
    property bool phonePanel: false
    readonly property bool headerBelow: header.below
    // The bar of controls along the top, which a floating button laid over the pane keeps clear of.
    readonly property real topBarHeight: topBar.height
    // The room on the top bar's first line between its leading buttons and what follows them (the
    // header, or the trailing buttons when the header has a line of its own): it holds nothing.
    readonly property rect topBarFreeRoom: {
        const left = leading.x + leading.width + 8
        return Qt.rect(left, 0, (header.below ? trailing.x : header.x) - 8 - left, 50)
    }

    // The host sets this while the pane covers the whole window and nothing lies under it: the pane
    // then hands its colour to the window instead of painting it over the window's own, which
    // would cost the renderer one more fill of the whole window in every frame. (The phone's panel
    // lies over the record-info page, so it paints its own.)
    property bool coversWindow: false
    // The colour under the charts, whoever paints it.
    readonly property color surfaceColor: Theme.backgroundColor

    color: pane.coversWindow ? "transparent" : pane.surfaceColor
    // Set as the pane goes. Qt gives the window its own colour binding back only when `when`
    // turns false, never when the Binding is deleted: a pane that went while it covered the window
    // would leave its colour there for good, and the next pane would keep that as the colour to
    // give back (the sign-in's gradient then fades to white in the dark theme).
    property bool leaving: false
    Binding {
        target: pane.Window.window
        property: "color"
        value: pane.surfaceColor
        when: pane.coversWindow && !pane.leaving
    }
    Component.onDestruction: {
        pane.leaving = true
        if (pane.screen)
            pane.screen.dismissOverlays()
    }
    // The phone's panel lies over the whole page: the keys come to it.
    Component.onCompleted: if (pane.phonePanel) pane.forceActiveFocus()

    // Escape anywhere in the pane closes the pop-up opened last; with none open it is the phone
    // panel's "Back".
    Keys.onEscapePressed: (event) => {
        if (pane.screen.popupOverlayActive)
            pane.screen.dismissLatestPopup()
        else if (pane.phonePanel)
            pane.screen.closePhoneLiveData()
        else
            event.accepted = false
    }

    Item {
        id: topBar
        objectName: "liveTopBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        // A phone's bar has no room beside its buttons for the whole metrics line: it gets a line
        // of its own, as wide as the bar allows (the line itself still truncates at its tail).
        readonly property bool metricsLine: pane.phonePanel && pane.screen.showsEdaCard
        height: 50 + (pane.headerBelow ? 30 : 0) + (metricsLine ? 30 : 0)

        RowLayout {
            id: leading
            anchors { left: parent.left; leftMargin: 8; top: parent.top; topMargin: 8 }
            spacing: 4

            T.AbstractButton {
                id: closeButton
                objectName: "liveCloseButton"
                // Once the pane is closed, the sidebar's button that brings it back.
                property string focusSuccessor: "showLiveDataButton"
                visible: !pane.phonePanel
                implicitWidth: 34
                implicitHeight: 34
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Close live data"
                onClicked: pane.screen.closePhoneLiveData()
                contentItem: SymbolImage {
                    name: "xmark"
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primaryTextColor
                }
                ButtonFeedback {
                    button: closeButton
                    radius: 8
                    toolTipText: "Close live data"
                }
            }
            T.AbstractButton {
                id: backButton
                objectName: "liveBackButton"
                visible: pane.phonePanel
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: 34
                leftPadding: 4
                rightPadding: 6
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: "Back"
                Accessible.name: "Back"
                onClicked: pane.screen.closePhoneLiveData()
                contentItem: Row {
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: Theme.blueColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Back"
                        font.pixelSize: Theme.bodySize
                        color: Theme.blueColor
                        textFormat: Text.PlainText
                    }
                }
                ButtonFeedback {
                    button: backButton
                    radius: 8
                }
            }
            Row {
                objectName: "signalBadge"
                visible: pane.phonePanel
                Layout.leftMargin: 4
                spacing: 2
                Text {
                    objectName: "signalBadgeText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.screen.signalBadgeText
                    font.pixelSize: Theme.footnoteSize
                    color: Theme.primaryTextColor
                    textFormat: Text.PlainText
                }
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "antenna.radiowaves.left.and.right"
                    font.pixelSize: Theme.footnoteSize
                    color: Theme.primaryTextColor
                }
            }
        }

        RowLayout {
            id: trailing
            anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: 8 }
            // Beside the header, leaves it room (the metrics card gives way first); with the
            // header on a line of its own below, takes all the bar leaves beside the leading end.
            readonly property real besideHeaderWidth: Math.min(implicitWidth, topBar.width - leading.width - 40)
            width: header.below ? Math.min(implicitWidth, topBar.width - leading.width - 8 - 12 - 8)
                                : besideHeaderWidth
            spacing: 8

            // The timer before the switch, on a phone after it: declared in the order drawn, so
            // Tab walks them left to right.
            ToolGlyphButton {
                objectName: "liveTimerButton"
                visible: !pane.phonePanel
                symbolName: "timer"
                toolTipText: "Timed measurement"
                onClicked: pane.screen.openTimer()
            }
            ViewSwitchRow {
                Layout.fillWidth: true
                showsMetricsCard: !topBar.metricsLine
                service: pane.service
                scheduler: pane.scheduler
                screen: pane.screen
            }
            ToolGlyphButton {
                objectName: "liveTimerButton"
                visible: pane.phonePanel
                symbolName: "timer"
                toolTipText: "Timed measurement"
                onClicked: pane.screen.openTimer()
            }
        }

        Repeater {
            model: topBar.metricsLine ? 1 : 0
            EdaTopMetricsCard {
                objectName: "edaTopMetricsCard"
                width: Math.min(implicitWidth, topBar.width - 24)
                x: (topBar.width - width) / 2
                y: pane.headerBelow ? 78 : 46
                service: pane.service
                scheduler: pane.scheduler
            }
        }

        // Centred between the bar's ends where they leave it room (on a narrow phone, on a line of
        // its own below them).
        DeviceHeader {
            id: header
            readonly property real room: Math.min(topBar.width - 2 * Math.max(leading.width + 8, trailing.besideHeaderWidth + 12) - 16, 320)
            readonly property bool below: room < 120
            x: (topBar.width - width) / 2
            y: below ? 46 : (50 - implicitHeight) / 2
            width: below ? Math.min(topBar.width - 24, 320) : room
            screen: pane.screen
        }
    }

    LiveChartStack {
        id: charts
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: bottomBar.top }
        service: pane.service
        preferenceStore: pane.preferenceStore
        scheduler: pane.scheduler
        fastPlotScale: pane.fastPlotScale
        slowPlotScale: pane.slowPlotScale
        imageModel: pane.imageModel
        sharedIbi: pane.sharedIbi
        beatPulse: pane.beatPulse
        lineWidth: pane.lineWidth
        compactWidth: pane.phonePanel
        backdropColor: pane.surfaceColor
    }

    // Over the charts and the bar's height, so the cards sit just above the bar. The bar lies on
    // top: its buttons still open and close the pop-ups, a tap beside them closes both.
    BottomBarPopupOverlay {
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: bottomBar.top }
        service: pane.service
        screen: pane.screen
        lineWidth: pane.lineWidth
    }

    BottomBarHelper {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 44
        service: pane.service
        store: pane.markerStore
        screen: pane.screen
    }
}
