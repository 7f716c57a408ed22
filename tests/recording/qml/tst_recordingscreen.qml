import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The recording screen on the simulated recorders, on the manual clock of `rig`: whole recordings
// as a leader and as a participant, on a tablet and on a phone.
Item {
    id: top
    width: 1180
    height: 820

    Component {
        id: screenComponent
        StartRecordingUIView {
            service: rig.service
            preferenceStore: rig.preferenceStore
            scheduler: rig.scheduler
            markerStore: rig.markerStore
            fastPlotScale: rig.fastPlotScale
            slowPlotScale: rig.slowPlotScale
            lineWidth: rig.lineWidth
        }
    }

    TestCase {
        name: "RecordingScreen"
        when: windowShown

        // A fresh world connected to `recorder`, then the screen.
        function show(recorder, phone, role) {
            rig.restart()
            if (role)
                rig.preferenceStore.setValue("userRole", role)
            verify(rig.connectRecorder(recorder), "connected to " + recorder)
            rig.service.viewProcessedActive = false
            const screen = createTemporaryObject(screenComponent, top, {
                phoneLayout: phone === true,
                width: phone === true ? 430 : top.width,
                height: top.height
            })
            verify(screen)
            rig.advance(0)
            return screen
        }

        // The object of that name under `root`: QObject children, visual children, the resources
        // (where layers sit) and a layer's content.
        function find(root, name) {
            const seen = []
            function walk(o) {
                if (!o || seen.indexOf(o) >= 0)
                    return null
                seen.push(o)
                if (o.objectName === name)
                    return o
                for (const list of [o.children, o.resources]) {
                    if (!list)
                        continue
                    for (let i = 0; i < list.length; ++i) {
                        const found = walk(list[i])
                        if (found)
                            return found
                    }
                }
                return o.contentItem ? walk(o.contentItem) : null
            }
            const child = findChild(root, name) || walk(root)
            verify(child, name)
            return child
        }

        function sidebarShown(screen) {
            const sidebar = find(screen, "recordInfoView")
            return sidebar.visible && sidebar.x === 0
        }

        function fillFields(screen) {
            const participant = find(screen, "participantField")
            mouseClick(participant)
            keyClick("P")
            keyClick("7")
            compare(rig.service.PP_ID, "P7")
            rig.service.SessionNr = "3"
            rig.service.Study_ID = "S1"
            rig.service.ElectrodeDistance = "80"
        }

        function drawnPoints(screen, graph) {
            const c = findChild(screen, "chart_" + graph)
            return c ? c.seriesPointCount(0) : -1
        }

        function test_leaderRecordingOnATablet() {
            rig.restart()
            verify(rig.addMarker("walk", "figure.walk", "#34C759", true))
            verify(rig.addMarker("coffee", "", "#FF9500", false))
            verify(rig.connectRecorder("V2-0417"))
            rig.service.viewProcessedActive = false
            const screen = createTemporaryObject(screenComponent, top, { width: top.width, height: top.height })
            rig.advance(0)

            // Connected: the panel and the reader.
            tryVerify(() => sidebarShown(screen))
            verify(find(screen, "detailView").visible)
            verify(!findChild(screen, "liveDataPane"))
            verify(!find(screen, "reopenFace").visible)
            fillFields(screen)

            // Start: confirmed, the sidebar slides away, the charts come and draw.
            mouseClick(find(screen, "startStopButton"))
            rig.advance(4)
            verify(rig.service.recording)
            verify(rig.service.livedata)
            tryVerify(() => !find(screen, "recordInfoView").visible, 2000, "sidebar away")
            rig.advance(0)
            const pane = find(screen, "liveDataPane")
            verify(!findChild(screen, "detailView"))
            // No reopen button shows for the pointer: it is kept for the keyboard alone.
            compare(find(screen, "reopenFace").opacity, 0)
            compare(find(pane, "deviceHeaderName").text, "V2-0417")
            compare(find(pane, "deviceHeaderLine").text, "Study S1 \u2022 PP P7 \u2022 Session 3")
            compare(find(pane, "viewSwitchButton").text, "To Processed")
            verify(!findChild(pane, "edaTopMetricsCard"))
            rig.advance(2)
            tryVerify(() => drawnPoints(pane, "ECG") > 100, 3000, "ECG drawn")

            // A chip goes to the recorder and comes back as the charts' annotation.
            const chip = find(pane, "markerChip_0")
            compare(find(chip, "chipName").text, "walk")
            mouseClick(chip)
            mouseClick(find(pane, "markerChip_1"))
            rig.advance(0.5)
            verify(rig.recorderCommands("V2-0417").indexOf("MARKER=walk") >= 0)
            verify(rig.recorderCommands("V2-0417").indexOf("MARKERA=coffee") >= 0)
            rig.advance(2)
            tryVerify(() => rig.snapshotMarkers().indexOf("walk") >= 0, 3000, "annotation")

            // A new thickness redraws the charts.
            mouseClick(find(pane, "lineThicknessToggleButton"))
            const popUp = find(pane, "lineThicknessPopUp")
            verify(find(find(popUp, "thicknessRow_Thin"), "thicknessCheckmark").visible)
            mouseClick(find(popUp, "thicknessRow_Bolded"))
            mouseClick(find(popUp, "thicknessSave"))
            compare(rig.lineWidth.selectedInterval, 4)
            verify(!screen.model.showLineThicknessPopup)
            tryCompare(find(pane, "chart_ECG"), "lineThickness", 4)

            // "Signals", then "To Processed": the selector changes in place.
            mouseClick(find(pane, "signalsToggleButton"))
            verify(find(pane, "rawSignalSelector").visible)
            mouseClick(find(pane, "viewSwitchButton"))
            verify(rig.service.viewProcessedActive)
            verify(find(pane, "processedSignalSelector").visible)
            verify(find(pane, "signalSelectorCard").visible)
            verify(find(pane, "processedDataView"))
            compare(find(pane, "viewSwitchButton").text, "To Raw")
            mouseClick(find(pane, "viewSwitchButton"))
            verify(find(pane, "rawSignalSelector").visible)

            // With a pop-up open a click beside it only closes it; with none it reaches the charts.
            const chip30 = find(pane, "choiceChip30")
            mouseClick(chip30)
            verify(!screen.model.showSignalSelector)
            compare(rig.fastPlotScale.selectedInterval, 5)
            mouseClick(chip30)
            compare(rig.fastPlotScale.selectedInterval, 30)

            // The timed measurement: one cover, the charts paused behind it.
            mouseClick(find(pane, "liveTimerButton"))
            const cover = find(screen, "screenTimerCover")
            tryVerify(() => cover.opened)
            verify(rig.service.TimerViewActive)
            mouseClick(find(cover.contentItem, "timerCloseButton"))
            tryVerify(() => !cover.visible)
            verify(!rig.service.TimerViewActive)

            // Close the charts: live data off, the recording goes on; the sidebar comes back.
            mouseClick(find(pane, "liveCloseButton"))
            verify(!rig.service.livedata)
            verify(rig.service.recording)
            tryVerify(() => sidebarShown(screen), 2000, "sidebar back")
            verify(find(screen, "detailView"))
            verify(!findChild(screen, "liveDataPane"))

            // Stop: the sidebar and the reader stay.
            mouseClick(find(screen, "startStopButton"))
            rig.advance(4)
            verify(!rig.service.recording)
            verify(sidebarShown(screen))
            verify(find(screen, "detailView"))
        }

        function test_timerCoverIsOneFromEitherButton() {
            const screen = show("V2-0417")
            mouseClick(find(find(screen, "recordInfoView"), "timerButton"))
            const cover = find(screen, "screenTimerCover")
            tryVerify(() => cover.opened)
            // The panel's own cover stays closed: one measurement at a time.
            verify(!find(find(screen, "recordInfoView"), "timerCover").visible)
            verify(rig.service.TimerViewActive)
            mouseClick(find(cover.contentItem, "timerCloseButton"))
            tryVerify(() => !cover.visible)
            verify(!rig.service.TimerViewActive)
        }

        // Escape closes the bottom bar's pop-up opened last, also when the focus went to the top
        // bar with the pointer; Tab stays inside the open pop-ups.
        function test_bottomBarPopUpsByKeyboard() {
            const screen = show("V2-0417")
            verify(rig.startRecording())
            tryVerify(() => !find(screen, "recordInfoView").visible, 2000, "sidebar away")
            rig.advance(0)
            const pane = find(screen, "liveDataPane")
            // Each bar button flips its own pop-up: the other stays open.
            mouseClick(find(pane, "lineThicknessToggleButton"))
            mouseClick(find(pane, "signalsToggleButton"))
            verify(screen.model.showLineThicknessPopup && screen.model.showSignalSelector)
            mouseClick(find(pane, "lineThicknessToggleButton"))
            verify(!screen.model.showLineThicknessPopup && screen.model.showSignalSelector)
            mouseClick(find(pane, "lineThicknessToggleButton"))
            verify(screen.model.showLineThicknessPopup && screen.model.showSignalSelector)
            const popUp = find(pane, "lineThicknessPopUp")
            const card = find(pane, "signalSelectorCard")
            find(popUp, "thicknessRow_Thin").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 40; ++i) {
                keyClick(Qt.Key_Tab)
                const item = top.Window.activeFocusItem
                let inside = false
                for (let p = item; p; p = p.parent)
                    inside = inside || p === popUp || p === card
                verify(inside, "Tab left the pop-ups for " + item)
            }
            // The pointer moves the focus to the top bar: Escape still closes the latest first
            // (the line thickness, opened again last).
            find(pane, "viewSwitchButton").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            verify(!screen.model.showLineThicknessPopup)
            verify(screen.model.showSignalSelector)
            keyClick(Qt.Key_Escape)
            verify(!screen.model.popupOverlayActive)
            verify(rig.stopRecording())
        }

        function test_appearDuringALiveRecordingShowsTheSpinnerFirst() {
            rig.restart()
            verify(rig.connectRecorder("V2-0417"))
            rig.service.viewProcessedActive = false
            verify(rig.startRecording())
            const screen = createTemporaryObject(screenComponent, top, { width: top.width, height: top.height })
            verify(!find(screen, "recordInfoView").visible)
            verify(find(screen, "liveSpinner").visible)
            verify(!findChild(screen, "liveDataPane"))
            rig.advance(0)
            verify(find(screen, "liveDataPane"))
            verify(!findChild(screen, "liveSpinner"))
        }

        function test_participantKeepsTheReader() {
            const screen = show("V2-0417", false, "participant")
            verify(rig.startRecording())
            verify(rig.service.livedata)
            rig.advance(1)
            verify(sidebarShown(screen))
            verify(find(screen, "detailView"))
            verify(!findChild(screen, "liveSpinner"))
            verify(!findChild(screen, "liveDataPane"))
            verify(rig.stopRecording())
            verify(sidebarShown(screen))
        }

        // A long ID shows its beginning once its field loses the focus, typed or set by the
        // recorder.
        function test_longIdsShowTheirBeginning() {
            const screen = show("V2-0417")
            const participant = find(screen, "participantField")
            const study = find(screen, "studyField")
            const session = find(screen, "sessionField")
            mouseClick(participant)
            verify(participant.activeFocus)
            const longId = "PARTICIPANT-0000-1111-2222-3333-4444-5555-6666-END"
            for (let i = 0; i < longId.length; ++i)
                keyClick(longId[i])
            compare(rig.service.PP_ID, longId)
            verify(participant.positionToRectangle(0).x < 0, "scrolled to the end while typing")
            mouseClick(session)
            verify(!participant.activeFocus)
            compare(participant.cursorPosition, 0)
            verify(participant.positionToRectangle(0).x >= 0, "the beginning shows")
            rig.service.Study_ID = "STUDY-0000-1111-2222-3333-4444-5555-6666-7777-END"
            compare(study.text, rig.service.Study_ID)
            verify(study.positionToRectangle(0).x >= 0, "the beginning shows")
        }

        function test_swipeAndReopenButton() {
            const screen = show("V2-0417")
            const detail = find(screen, "detailColumn")
            // A left swipe over the reader hides the sidebar.
            const y = detail.height / 2
            mousePress(detail, 100, y)
            for (let dx = 10; dx <= 120; dx += 10)
                mouseMove(detail, 100 - dx, y + 2)
            mouseRelease(detail, -20, y + 2)
            tryVerify(() => !find(screen, "recordInfoView").visible, 2000, "hidden by the swipe")
            const face = find(screen, "reopenFace")
            verify(face.visible)
            compare(face.x, 16)
            compare(face.y, 24)

            // A stored position outside the window is drawn inside it, and stays stored.
            rig.preferenceStore.setValue("SidebarReopen.startRecording.x", 5000)
            tryCompare(face, "x", top.width - 12 - 44)
            compare(rig.preferenceStore.doubleValue("SidebarReopen.startRecording.x", 0), 5000)

            mouseClick(face)
            tryVerify(() => sidebarShown(screen), 2000, "back by the button")
            verify(!face.visible)
        }

        function test_phonePanelDuringAndAfterARecording() {
            const screen = show("V2-0417", true)
            verify(find(screen, "phoneLayout"))
            const liveButton = find(screen, "phoneLiveDataButton")
            verify(!liveButton.enabled)
            verify(rig.startRecording())
            verify(liveButton.enabled)
            // No charts under the phone's page.
            verify(!findChild(screen, "liveDataPane"))
            verify(!findChild(screen, "liveSpinner"))

            mouseClick(liveButton)
            const panel = find(screen, "phoneLiveDataPanel")
            verify(panel.visible)
            verify(find(panel, "liveBackButton").visible)
            verify(!find(panel, "liveCloseButton").visible)
            compare(find(panel, "signalBadgeText").text, " " + rig.service.rssi)
            // The strip is off on a phone until the user turns it on.
            verify(!findChild(panel, "markerScrollView"))
            rig.advance(2)
            tryVerify(() => drawnPoints(panel, "ECG") > 100, 3000, "ECG drawn on the panel")
            verify(!findChild(screen, "liveDataPane"))

            // Back during the recording: live data off, the recording goes on.
            mouseClick(find(panel, "markerToggleButton"))
            verify(rig.service.MarkerViewActive)
            mouseClick(find(panel, "liveBackButton"))
            verify(!findChild(screen, "phoneLiveDataPanel"))
            verify(!rig.service.livedata)
            verify(rig.service.recording)
            verify(!rig.service.MarkerViewActive)

            // Open when the recording ends: the end closes it.
            mouseClick(liveButton)
            verify(find(screen, "phoneLiveDataPanel"))
            verify(rig.stopRecording())
            verify(!findChild(screen, "phoneLiveDataPanel"))
            verify(!liveButton.enabled)
        }

        // An EDA Vorn on a phone: the bar gives the metrics line the width it has, and the EDA
        // cards scrolled up stay under the bar, which keeps its clicks.
        function test_edaOnAPhone() {
            const screen = show("V7-1205", true)
            verify(rig.startRecording())
            mouseClick(find(screen, "phoneLiveDataButton"))
            const panel = find(screen, "phoneLiveDataPanel")
            rig.advance(3)
            const line = find(panel, "compactText")
            tryVerify(() => line.text.indexOf("γ2 ") > 0 && line.text.indexOf("-") < 0, 3000, line.text)
            verify(!line.truncated, "the metrics line is cut: " + line.width + " of " + line.implicitWidth)

            const toProcessed = find(panel, "viewSwitchButton")
            mouseClick(toProcessed)
            verify(rig.service.viewProcessedActive)
            const list = find(panel, "eda-card-list")
            tryVerify(() => list.itemAtIndex(0) !== null)
            rig.advance(1)
            // Scroll the first card's "Live" button up to the middle of the bar's switch.
            const live = find(list.itemAtIndex(0), "eda-live-" + list.itemAtIndex(0).card.kind)
            const target = toProcessed.mapToItem(panel, 0, toProcessed.height / 2).y
            list.contentY += live.mapToItem(panel, 0, live.height / 2).y - target
            tryVerify(() => Math.abs(live.mapToItem(panel, 0, live.height / 2).y - target) < 2)
            mouseClick(toProcessed)
            verify(!rig.service.viewProcessedActive, "the switch took the click")
            verify(rig.stopRecording())
        }

        function test_versionLogRequestOnAPhone() {
            const screen = show("V2-0417", true)
            const stack = find(screen, "phoneStack")
            compare(stack.depth, 1)
            rig.service.navigateToVersionLog = true
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            mouseClick(find(screen, "backButton"))
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            // The book pushes the reader too.
            mouseClick(find(screen, "bookButton"))
            tryCompare(stack, "depth", 2)
        }

        function test_oneLooseElectrodeAlert() {
            const screen = show("V2-0388")
            verify(rig.startRecording())
            rig.advance(0)
            const pane = find(screen, "liveDataPane")
            const alert = find(screen, "screenLooseElectrodeAlert")
            const chartsAlert = find(find(pane, "rawDataView"), "looseElectrodeAlert")
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            verify(rig.service.showLooseElectrodeDetection)
            tryVerify(() => alert.opened)
            verify(!chartsAlert.visible)
            // Over the raw screen: the title and the buttons alone.
            verify(!find(alert, "looseElectrodeMessage").visible)

            // "OK" reads the electrode again; the reading raises the alert again.
            rig.clearCalls()
            mouseClick(find(alert, "looseElectrodeOk"))
            compare(rig.countCalls("read", rig.looseElectrodeUuid), 1)
            tryVerify(() => !alert.visible)
            rig.advance(1)
            tryVerify(() => alert.opened)
            verify(!chartsAlert.visible)

            // "Ignore" keeps it away until the next recording start.
            mouseClick(find(alert, "looseElectrodeIgnore"))
            tryVerify(() => !alert.visible)
            rig.setLooseElectrode("V2-0388", false)
            rig.advance(1)
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            verify(!rig.service.showLooseElectrodeDetection)
            verify(!alert.visible)
        }

        // Over the processed screen the one alert carries that screen's message, on a tablet and
        // in the phone's panel.
        function test_processedLooseElectrodeMessage_data() {
            return [{ tag: "tablet", phone: false }, { tag: "phone", phone: true }]
        }
        function test_processedLooseElectrodeMessage(data) {
            const screen = show("V2-0388", data.phone)
            verify(rig.startRecording())
            rig.advance(0)
            if (data.phone) {
                mouseClick(find(screen, "phoneLiveDataButton"))
                rig.advance(0)
            }
            rig.service.viewProcessedActive = true
            rig.advance(0)
            const processed = find(screen, "processedDataView")
            const alert = find(screen, "screenLooseElectrodeAlert")
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            tryVerify(() => alert.opened)
            const message = find(alert, "looseElectrodeMessage")
            verify(message.visible)
            compare(message.text,
                    "Fix your electrodes for accurate data. The ecg signal might take a minute or two to recover after the correction.")
            // One alert: the processed screen raises none of its own.
            verify(!find(processed, "looseElectrodeAlert").visible)
            mouseClick(find(alert, "looseElectrodeIgnore"))
            tryVerify(() => !alert.visible)
            rig.service.viewProcessedActive = false
            verify(rig.stopRecording())
        }
    }
}
