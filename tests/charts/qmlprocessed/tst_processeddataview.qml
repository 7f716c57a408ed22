import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The processed data screen on the simulated recorders, on the manual clock of `rig`; `extras`
// holds the picture, the shared beat model and the beat pulse.
Item {
    id: top
    width: 1180
    height: 1000

    Component {
        id: screenComponent
        ProcessedDataView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferenceStore
            scheduler: rig.scheduler
            fastPlotScale: rig.fastPlotScale
            slowPlotScale: rig.slowPlotScale
            lineWidth: rig.lineWidth
            imageModel: extras.imageModel
            sharedIbi: extras.sharedIbi
            beatPulse: extras.beatPulse
        }
    }

    TestCase {
        name: "ProcessedDataView"
        when: windowShown

        // A recording on `recorder`, then the screen.
        function recordAndShow(recorder, phone) {
            rig.restart()
            verify(rig.connectRecorder(recorder), "connected to " + recorder)
            verify(rig.startRecording(), "recording")
            const screen = createTemporaryObject(screenComponent, top, { phoneLayout: phone === true })
            verify(screen)
            rig.advance(2)
            return screen
        }

        // Connected but not recording: no stream, so no beats but the test's own.
        function connectAndShow(recorder, phone, camera) {
            rig.restart()
            // The camera sheet finds its camera when the screen is made.
            extras.cameraPresent = camera === true
            verify(rig.connectRecorder(recorder), "connected to " + recorder)
            const screen = createTemporaryObject(screenComponent, top, { phoneLayout: phone === true })
            verify(screen)
            rig.advance(1)
            return screen
        }

        function find(item, name) {
            const child = findChild(item, name)
            verify(child, name)
            return child
        }

        function drawnPoints(screen, graph, series) {
            const c = findChild(screen, "chart_" + graph)
            return c ? c.seriesPointCount(series) : -1
        }

        function test_kaloRecordingDrawsTheProcessedCharts() {
            const screen = recordAndShow("V2-0417")
            verify(rig.service.livedata)
            verify(!find(screen, "chartModePicker").visible)
            verify(find(screen, "kaloContent").visible)
            rig.advance(20)
            tryVerify(() => drawnPoints(screen, "ECG", 0) > 100, 2000, "ECG points")
            tryVerify(() => drawnPoints(screen, "Breathing", 0) > 10, 2000, "breathing points")
            tryVerify(() => drawnPoints(screen, "HeartRate", 0) > 3, 2000, "heart-rate points")
            // The default slow table: no IBI, HRV or SCL chart.
            verify(!findChild(screen, "chart_IBI"))
            verify(!findChild(screen, "chart_HRV"))
            verify(!findChild(screen, "chart_SCL"))

            const ecg = find(screen, "chart_ECG")
            verify(!ecg.movingGraphWindow)
            compare(ecg.totalTime, 5000)
            compare(ecg.seriesIds, ["ecg1"])
            const breathing = find(screen, "chart_Breathing")
            verify(breathing.movingGraphWindow)
            compare(breathing.seriesIds, ["respSlow"])
            compare(breathing.totalTime, 60000)
            // Wall-clock labels against the frame's display time, a little behind the newest
            // sample; the window ends there.
            verify(breathing.clockReferenceTime > 0)
            compare(breathing.clockReferenceTime, Math.round(rig.service.chartDisplayTime))
            compare(breathing.displayTime, breathing.clockReferenceTime)
            const latest = rig.service.chartSnapshotHandle.latestStreamTime
            verify(breathing.clockReferenceTime <= latest && breathing.clockReferenceTime > latest - 500,
                   breathing.clockReferenceTime + " against " + latest)
            compare(find(screen, "chart_HeartRate").xscale, breathing.xscale)

            // The legend rows: plain text, in the colour of their lines.
            const legend = find(find(screen, "legend_HeartRate"), "legendTitle")
            compare(legend.text, "Heart Rate")
            compare(legend.textFormat, Text.PlainText)

            // The two controls change their own windows.
            const ecgControl = find(screen, "ecgTimeWindowControl")
            compare(find(ecgControl, "timeWindowCaption").text, "Time Window - ECG")
            // The ECG row and the slow charts share the height.
            compare(find(screen, "ecgRow").height, find(screen, "processedPane").height)
            mouseClick(find(ecgControl, "choiceChip30"))
            compare(rig.fastPlotScale.selectedInterval, 30)
            compare(ecg.totalTime, 30000)
            compare(breathing.totalTime, 60000)
            const slowControl = find(screen, "slowTimeWindowControl")
            compare(find(slowControl, "timeWindowCaption").text, "Time Window - others")
            mouseClick(find(slowControl, "choiceChip180"))
            compare(rig.slowPlotScale.selectedInterval, 180)
            compare(breathing.totalTime, 180000)
            compare(find(screen, "chart_HeartRate").totalTime, 180000)
            compare(ecg.totalTime, 30000)
        }

        function test_bothBreathingSeriesAndTheirLegendColours() {
            const screen = recordAndShow("V2-0417")
            rig.service.plotSelectionSlowModel.setVisibleByKey("R_PeakHight", true)
            rig.advance(1)
            const breathing = find(screen, "chart_Breathing")
            compare(breathing.seriesIds, ["rPeakHeights", "respSlow"])
            const rows = find(screen, "legend_Breathing")
            const titles = []
            for (let i = 0; i < rows.children.length; ++i) {
                const title = findChild(rows.children[i], "legendTitle")
                if (title && rows.children[i].visible)
                    titles.push(title)
            }
            compare(titles.length, 2)
            compare(titles[0].text, "R Peak Height")
            compare(titles[1].text, "Breathing")
            // Each row in the colour of its own line: R-peak heights blue, breathing red.
            verify(Qt.colorEqual(titles[0].color, breathing.colors[0]))
            verify(Qt.colorEqual(titles[1].color, breathing.colors[1]))
            verify(!Qt.colorEqual(titles[0].color, titles[1].color))
        }

        function test_tabletHeaderPictureAndName() {
            const screen = recordAndShow("V2-0417")
            const header = find(screen, "ibiView")
            verify(header.visible)
            verify(!findChild(screen, "heartBeatView").visible)
            // No picture: only the camera tile.
            verify(find(header, "takePictureButton").visible)
            verify(!find(header, "pictureCard").visible)

            extras.storePicture()
            const card = find(header, "pictureCard")
            verify(card.visible)
            compare(card.width, 290)
            compare(card.height, 290)
            verify(!find(header, "takePictureButton").visible)
            const picture = find(card, "participantPicture")
            compare(picture.width, 290)
            compare(picture.fillMode, PictureItem.Fill)

            // The identifier, edited in place, is written to PP_ID and nowhere else.
            rig.service.PP_ID = " unknown "
            compare(find(card, "participantName").text, "Participant")
            mouseClick(find(card, "participantNameButton"))
            const field = find(card, "participantNameField")
            verify(field.visible)
            rig.advance(0)
            tryVerify(() => field.activeFocus)
            compare(field.text, "")
            keyClick("P")
            keyClick("4")
            keyClick("2")
            keyClick(Qt.Key_Return)
            compare(rig.service.PP_ID, "P42")
            verify(!field.visible)
            compare(find(card, "participantName").text, "P42")
            // Markup is shown as typed.
            rig.service.PP_ID = "<b>x</b>"
            compare(find(card, "participantName").text, "<b>x</b>")
            compare(find(card, "heartRateValue").textFormat, Text.PlainText)
        }

        function test_leavingWhileEditingCommits() {
            const screen = recordAndShow("V2-0417")
            extras.storePicture()
            const card = find(screen, "pictureCard")
            mouseClick(find(card, "participantNameButton"))
            rig.advance(0)
            tryVerify(() => find(card, "participantNameField").activeFocus)
            keyClick("q")
            screen.visible = false
            compare(rig.service.PP_ID, "q")
        }

        function test_takePictureOpensTheCamera() {
            const screen = recordAndShow("V2-0417")
            const header = find(screen, "ibiView")
            mouseClick(find(header, "takePictureButton"))
            verify(header.headerModel.showRunPictureCamera)
            const cover = find(header, "cameraCover")
            tryVerify(() => cover.opened)
            // No camera on this machine: "Cancel" closes it and leaves no picture; so does Escape.
            mouseClick(find(cover.contentItem, "cameraCancelLandscape"))
            tryVerify(() => !cover.visible)
            verify(!header.headerModel.showRunPictureCamera)
            mouseClick(find(header, "takePictureButton"))
            tryVerify(() => cover.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !cover.visible)
            verify(!header.headerModel.showRunPictureCamera)
            verify(!extras.imageModel.hasRunPicture)
        }

        // Saving a photo in the camera turns the tile into the card; deleting it turns the card
        // back into the tile.
        function test_cameraSaveAndDeleteSwitchTheForms() {
            const screen = connectAndShow("V2-0417", false, true)
            const header = find(screen, "ibiView")
            const cover = find(header, "cameraCover")
            mouseClick(find(header, "takePictureButton"))
            tryVerify(() => cover.opened)
            rig.advance(0)
            // The window is wider than high: the controls stand in the side bars.
            const shutter = find(cover.contentItem, "cameraShutterLandscape")
            tryVerify(() => shutter.enabled)
            mouseClick(shutter)
            rig.advance(0)
            const save = find(cover.contentItem, "cameraSaveLandscape")
            tryVerify(() => save.enabled)
            mouseClick(save)
            tryVerify(() => !cover.visible)
            verify(extras.imageModel.hasRunPicture)
            const card = find(header, "pictureCard")
            verify(card.visible)
            verify(!find(header, "takePictureButton").visible)

            mouseClick(find(card, "pictureButton"))
            tryVerify(() => cover.opened)
            rig.advance(0)
            mouseClick(find(cover.contentItem, "cameraDeleteLandscape"))
            tryVerify(() => !cover.visible)
            verify(!extras.imageModel.hasRunPicture)
            verify(find(header, "takePictureButton").visible)
            verify(!card.visible)
        }

        function test_phoneHeartPulsesAfterABeat() {
            const screen = connectAndShow("V2-0417", true)
            const indicator = find(screen, "heartBeatView")
            verify(indicator.visible)
            verify(!find(screen, "ibiView").visible)
            verify(extras.sharedIbi.notBeat)
            const heart = find(indicator, "heart")
            tryCompare(heart, "scale", 1.2)
            extras.beat()
            verify(!extras.sharedIbi.notBeat)
            tryCompare(heart, "scale", 1.0)
            rig.advance(0.1)
            extras.beat() // inside the dip: no second reset
            compare(extras.pendingResets(), 1)
            rig.advance(0.1)
            verify(extras.sharedIbi.notBeat)
            tryCompare(heart, "scale", 1.2)
            compare(find(indicator, "rmssdText").textFormat, Text.PlainText)
        }

        function test_edaRecorderShowsThePicker() {
            const screen = recordAndShow("V7-1205")
            const picker = find(screen, "chartModePicker")
            verify(picker.visible)
            compare(picker.value, "EDA")
            const eda = find(screen, "edaChartsView")
            verify(eda.visible)
            compare(eda.externalResetToken, 1)
            verify(!find(screen, "kaloContent").visible)

            const kalo = find(picker, "segment-Kalo")
            tryVerify(() => kalo.width > 0, 2000, "laid out")
            mouseClick(kalo)
            compare(picker.value, "Kalo")
            verify(find(screen, "kaloContent").visible)
            verify(!eda.visible)
            compare(screen.viewModel.modeSwitchToken, 2)
            verify(find(screen, "chart_ECG").visible)
            verify(find(screen, "chart_HeartRate").visible)
        }

        function test_looseElectrodeAlert() {
            const screen = recordAndShow("V2-0388")
            const alert = find(screen, "looseElectrodeAlert")
            verify(!alert.opened)
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            tryVerify(() => alert.opened)
            compare(find(alert, "looseElectrodeTitle").text, "Loose Back Electrode")
            compare(find(alert, "looseElectrodeMessage").text,
                    "Fix your electrodes for accurate data. The ecg signal might take a minute or two to recover after the correction.")

            // "OK" reads the electrode again; the reading raises the alert again.
            rig.clearCalls()
            mouseClick(find(alert, "looseElectrodeOk"))
            compare(rig.countCalls("read", rig.looseElectrodeUuid), 1)
            tryVerify(() => !alert.visible)
            rig.advance(1)
            tryVerify(() => alert.opened)

            // "Ignore" holds until the next recording start.
            mouseClick(find(alert, "looseElectrodeIgnore"))
            tryVerify(() => !alert.visible)
            verify(!rig.service.showLooseElectrodeDetection)
            rig.setLooseElectrode("V2-0388", false)
            rig.advance(1)
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            verify(!rig.service.showLooseElectrodeDetection)
            verify(!alert.opened)
        }
    }
}
