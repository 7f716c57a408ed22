import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The raw data screen on the simulated recorders, on the manual clock of `rig`.
Item {
    id: top
    width: 1180
    height: 1400

    Component {
        id: screenComponent
        RawDataView {
            anchors.fill: parent
            service: rig.service
            plotScale: rig.fastPlotScale
            lineWidth: rig.lineWidth
        }
    }

    TestCase {
        name: "RawDataView"
        when: windowShown

        // A recording on `recorder`, then the screen.
        function recordAndShow(recorder) {
            rig.restart()
            // The raw view is the one shown, as its host says when it shows it.
            rig.service.viewProcessedActive = false
            verify(rig.connectRecorder(recorder), "connected to " + recorder)
            verify(rig.startRecording(), "recording")
            const screen = createTemporaryObject(screenComponent, top)
            verify(screen)
            rig.advance(2)
            return screen
        }

        function find(item, name) {
            const child = findChild(item, name)
            verify(child, name)
            return child
        }

        function panel(screen, graph) {
            return find(screen, "panel_" + graph)
        }

        function chart(screen, graph) {
            return find(screen, "chart_" + graph)
        }

        function drawnPoints(screen, graph, series) {
            const c = findChild(screen, "chart_" + graph)
            return c ? c.seriesPointCount(series) : -1
        }

        function test_streamStartsAndTheDefaultPanelsFill() {
            const screen = recordAndShow("V2-0417")
            verify(rig.service.livedata)
            tryVerify(() => panel(screen, "ECG").shown && panel(screen, "Z0").shown, 2000)
            tryVerify(() => drawnPoints(screen, "ECG", 0) > 100, 2000, "ECG points")
            tryVerify(() => drawnPoints(screen, "Z0", 0) > 100, 2000, "Z0 points")
            compare(chart(screen, "ECG").seriesIds, ["ecg1"])
            compare(chart(screen, "ECG").totalTime, 5000)
            // The selection the service starts with: ECG1, Z0 and ax; the other panes take no room.
            verify(panel(screen, "a").shown)
            verify(!find(screen, "GChartUIView").visible)
            verify(!find(screen, "PchartUIView").visible)
            verify(!find(screen, "TchartUIView").visible)
            verify(!find(screen, "BchartUIView").visible)
            // Legend rows: plain text in the entry's colour.
            const legend = find(find(screen, "legend_ECG"), "legendTitle")
            compare(legend.text, "ECG-II")
            compare(legend.textFormat, Text.PlainText)
        }

        function test_thirtySecondsRebuildsThePanes() {
            const screen = recordAndShow("V2-0417")
            const control = find(screen, "timeWindowControl")
            compare(find(control, "timeWindowCaption").text, "Time Window")
            const chip = find(control, "choiceChip30")
            compare(chip.text, "30s")
            const before = rig.fastPlotScale.changeCount
            mouseClick(chip)
            compare(rig.fastPlotScale.selectedInterval, 30)
            compare(rig.fastPlotScale.changeCount, before + 1)
            mouseClick(chip) // the same choice again changes nothing
            compare(rig.fastPlotScale.changeCount, before + 1)
            compare(chart(screen, "ECG").totalTime, 30000)
            compare(chart(screen, "Z0").totalTime, 30000)
            compare(chart(screen, "a").totalTime, 30000)
            verify(chip.selected)
            verify(!find(control, "choiceChip5").selected)
            verify(!find(control, "quickRow").visible)
        }

        function test_magneticPaneComesWithData() {
            const screen = recordAndShow("V2-0417")
            verify(!find(screen, "GChartUIView").visible)
            rig.service.plotSelectionModel.setVisibleByKey("Gx", true)
            verify(find(screen, "GChartUIView").visible)
            compare(chart(screen, "g").seriesIds, ["gx"])
            // The block request reaches the recorder, which then sends magnetic blocks.
            rig.advance(2)
            tryVerify(() => drawnPoints(screen, "g", 0) > 0, 2000, "magnetic points")
        }

        function test_sclPanelNeedsTheChannel_data() {
            return [ { tag: "V2-0417", recorder: "V2-0417", shown: true },
                     { tag: "V2-0388", recorder: "V2-0388", shown: false } ]
        }
        function test_sclPanelNeedsTheChannel(data) {
            const screen = recordAndShow(data.recorder)
            rig.service.plotSelectionModel.setVisibleByKey("SCL", true)
            rig.advance(1)
            tryVerify(() => panel(screen, "ECG").shown, 2000)
            compare(panel(screen, "SCL").shown, data.shown)
        }

        function test_statusReadsOnlyWhileShown() {
            const screen = recordAndShow("V2-0417")
            rig.clearCalls()
            rig.advance(1.9)
            const first = rig.countCalls("readRssi")
            rig.advance(6)
            compare(rig.countCalls("readRssi") - first, 3)
            verify(rig.countCalls("read", rig.runningUuid) >= 3)
            screen.visible = false
            rig.clearCalls()
            rig.advance(6)
            compare(rig.countCalls("readRssi"), 0)
            screen.visible = true
            rig.advance(1.9)
            compare(rig.countCalls("readRssi"), 0)
            rig.advance(0.2)
            compare(rig.countCalls("readRssi"), 1)
        }

        function test_looseElectrodeAlert() {
            // A recorder without skin conductance reports its back electrode.
            const screen = recordAndShow("V2-0388")
            const alert = find(screen, "looseElectrodeAlert")
            verify(!alert.opened)
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            verify(rig.service.showLooseElectrodeDetection)
            tryVerify(() => alert.opened)
            compare(find(alert, "looseElectrodeTitle").text, "Loose Back Electrode")

            // "OK" reads the electrode again; the reading raises the alert again.
            rig.clearCalls()
            mouseClick(find(alert, "looseElectrodeOk"))
            compare(rig.countCalls("read", rig.looseElectrodeUuid), 1)
            tryVerify(() => !alert.visible)
            rig.advance(1)
            verify(rig.service.showLooseElectrodeDetection)
            tryVerify(() => alert.opened)

            // "Ignore" holds until the next recording start, also when the electrode comes
            // loose again.
            mouseClick(find(alert, "looseElectrodeIgnore"))
            tryVerify(() => !alert.visible)
            verify(!rig.service.showLooseElectrodeDetection)
            rig.setLooseElectrode("V2-0388", false)
            rig.advance(1)
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            verify(!rig.service.showLooseElectrodeDetection)
            verify(rig.stopRecording())
            verify(rig.startRecording())
            rig.setLooseElectrode("V2-0388", false)
            rig.advance(1)
            rig.setLooseElectrode("V2-0388", true)
            rig.advance(1)
            verify(rig.service.showLooseElectrodeDetection)
            tryVerify(() => alert.opened)
        }
    }
}
