import QtQuick
import QtQuick.Controls
import QtTest
import QorView

Item {
    id: top
    width: 900
    height: 1000

    Component {
        id: chartsComponent
        EdaChartsView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferences
            scheduler: rig.scheduler
        }
    }
    Component {
        id: metricsComponent
        EdaTopMetricsCard {
            x: 20
            y: 20
            service: rig.service
            scheduler: rig.scheduler
        }
    }

    TestCase {
        name: "EdaViews"
        when: windowShown

        function init() {
            for (const key of ["eda.chartPreset.profile.edaVorn", "eda.layout.order.essential",
                               "eda.layout.order.advanced", "eda.layout.order.all",
                               "eda.series.visibility.advanced.conductance",
                               "eda.analysis.secondaryChart.profile.edaVorn"])
                rig.preferences.remove(key)
            feed.setDevice("edaVorn", "qor7Stream", "connected")
            feed.publish(90)
        }

        function makeCharts() {
            const view = createTemporaryObject(chartsComponent, top)
            verify(view !== null)
            // The list makes its card delegates at its next layout.
            tryVerify(() => findChild(view, "eda-card-conductance") !== null)
            return view
        }

        function cardOrder(view) {
            const list = findChild(view, "eda-card-list")
            const out = []
            for (let i = 0; i < list.count; ++i)
                out.push(view.viewModel.cards.cardAt(i).kind)
            return out
        }

        function test_presetSwitchLeavesEditMode() {
            const view = makeCharts()
            const toggle = findChild(view, "eda-layout-edit-toggle")
            mouseClick(toggle)
            verify(view.viewModel.layoutEditMode)
            compare(toggle.text, "Done")
            const picker = findChild(view, "eda-preset-picker")
            mouseClick(findChild(picker, "segment-2"))
            compare(view.viewModel.preset, "All")
            verify(!view.viewModel.layoutEditMode)
            compare(toggle.text, "Edit Layout")
            compare(cardOrder(view).length, 5)
        }

        function test_dragThirdCardToTop() {
            const view = makeCharts()
            mouseClick(findChild(view, "eda-layout-edit-toggle"))
            const third = findChild(view, "eda-card-qualityFreq")
            const first = findChild(view, "eda-card-scl")
            const handle = findChild(third, "dragHandle")
            verify(handle.visible)
            const target = first.mapToItem(handle, first.width / 2, 10)
            mousePress(handle, handle.width / 2, handle.height / 2)
            mouseMove(handle, handle.width / 2, handle.height / 2 - 20)
            mouseMove(handle, target.x, target.y)
            mouseRelease(handle, target.x, target.y)
            compare(cardOrder(view), ["qualityFreq", "scl", "conductance", "lockinStability"])
            compare(rig.preferences.stringValue("eda.layout.order.advanced", ""),
                    "qualityFreq,scl,conductance,lockinStability")
            compare(rig.preferences.stringValue("eda.layout.order.essential", ""), "scl,conductance,qualityFreq")
        }

        function test_tuneShowsThePanel() {
            const view = makeCharts()
            const tune = findChild(view, "eda-tune-toggle")
            const panel = findChild(view, "eda-tuning-panel")
            compare(tune.text, "Tune")
            verify(!panel.visible)
            mouseClick(tune)
            compare(tune.text, "Hide Tune")
            verify(panel.visible)
            mouseClick(tune)
            compare(tune.text, "Tune")
        }

        function test_chipTapRedraws() {
            const view = makeCharts()
            const card = findChild(view, "eda-card-conductance")
            const chip = findChild(card, "eda-legend-conductance-conductanceReal")
            const chart = findChild(card, "chart")
            compare(chart.seriesIds.length, 3)
            mouseClick(chip)
            compare(chip.chip.accessibilityValue, "hidden")
            compare(chart.seriesIds, ["edaConductanceTotal", "edaConductanceImag"])
            compare(rig.preferences.stringValue("eda.series.visibility.advanced.conductance", ""),
                    "conductanceTotal,conductanceImag")
            mouseClick(chip)
            compare(chip.chip.accessibilityValue, "visible")
        }

        function test_longPressSolos() {
            const view = makeCharts()
            const card = findChild(view, "eda-card-conductance")
            const chip = findChild(card, "eda-legend-conductance-conductanceImag")
            chip.soloed() // what the 0.35 s press reports
            compare(findChild(card, "chart").seriesIds, ["edaConductanceImag"])
            compare(findChild(card, "eda-legend-conductance-conductanceTotal").chip.accessibilityValue, "hidden")
        }

        // Presses Tab until the item has the focus (at most `most` times); it shows the focus ring.
        function tabTo(item, most) {
            for (let i = 0; i < most && !item.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(item.activeFocus, item.objectName)
            verify(findChild(item, "focusRing").visible, item.objectName)
        }

        // From a card's expand button Tab walks its legend chips and "Live"; each key works them.
        function test_cardControlsByKeyboard_data() {
            const rows = []
            for (const key of [{ name: "Return", code: Qt.Key_Return }, { name: "Enter", code: Qt.Key_Enter },
                               { name: "Space", code: Qt.Key_Space }]) {
                rows.push({ tag: "legend chip by " + key.name, control: "eda-legend-conductance-conductanceReal", key: key.code })
                rows.push({ tag: "Live by " + key.name, control: "eda-live-conductance", key: key.code })
                rows.push({ tag: "expand by " + key.name, control: "eda-expand-conductance", key: key.code })
            }
            return rows
        }
        function test_cardControlsByKeyboard(data) {
            const view = makeCharts()
            const card = findChild(view, "eda-card-conductance")
            const expand = findChild(card, "eda-expand-conductance")
            expand.forceActiveFocus(Qt.TabFocusReason)
            const control = findChild(card, data.control)
            tabTo(control, 5)
            const token = view.viewModel.chartViewportResetToken
            keyClick(data.key)
            if (data.control === "eda-expand-conductance") {
                verify(view.viewModel.analysisModeActive)
                compare(view.viewModel.primaryCard.kind, "conductance")
                view.viewModel.closeAnalysisMode()
                tryVerify(() => !findChild(view, "eda-analysis-sheet").visible)
            } else if (data.control === "eda-live-conductance") {
                verify(view.viewModel.chartViewportResetToken !== token)
            } else {
                compare(control.chip.accessibilityValue, "hidden")
                compare(findChild(card, "chart").seriesIds, ["edaConductanceTotal", "edaConductanceImag"])
                keyClick(data.key)
                compare(control.chip.accessibilityValue, "visible")
            }
        }

        // In the analysis sheet Tab reaches the compare chips; each key makes the focused one the
        // compare chart.
        function test_compareChipsByKeyboard_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter },
                { tag: "Space", key: Qt.Key_Space },
            ]
        }
        function test_compareChipsByKeyboard(data) {
            const view = makeCharts()
            view.viewModel.expandChart("scl")
            const sheet = findChild(view, "eda-analysis-sheet")
            tryVerify(() => sheet.opened)
            let target = ""
            for (const option of view.viewModel.offeredCharts) {
                if (!option.isPrimary && !option.isCompare && target === "")
                    target = option.kind
            }
            verify(target !== "")
            findChild(sheet.contentItem, "analysisClose").forceActiveFocus(Qt.TabFocusReason)
            const chip = findChild(sheet.contentItem, "compare-" + target)
            tabTo(chip, 30)
            keyClick(data.key)
            compare(view.viewModel.secondaryCard.kind, target)
            view.viewModel.closeAnalysisMode()
            tryVerify(() => !sheet.visible)
        }

        function test_expandOpensTheSheet() {
            const view = makeCharts()
            mouseClick(findChild(view, "eda-expand-conductance"))
            verify(view.viewModel.analysisModeActive)
            const sheet = findChild(view, "eda-analysis-sheet")
            tryVerify(() => sheet.opened)
            compare(view.viewModel.primaryCard.kind, "conductance")
            compare(view.viewModel.secondaryCard.kind, "scl")
            view.viewModel.closeAnalysisMode()
            tryVerify(() => !sheet.visible)
        }

        function test_windowChoiceChangesBothAnalysisCharts() {
            const view = makeCharts()
            view.viewModel.expandChart("scl")
            const sheet = findChild(view, "eda-analysis-sheet")
            tryVerify(() => sheet.opened)
            const primary = findChild(sheet.contentItem, "primaryPanel")
            const compareChart = findChild(findChild(sheet.contentItem, "comparePanel"), "chart")
            const primaryChart = findChild(primary, "chart")
            compare(primaryChart.totalTime, 60000)
            view.viewModel.plotScale.selectedInterval = 300
            compare(primaryChart.totalTime, 300000)
            compare(compareChart.totalTime, 300000)
            compare(primaryChart.xscale, compareChart.xscale)
            view.viewModel.plotScale.selectedInterval = 60
            view.viewModel.closeAnalysisMode()
        }

        function test_metricsPopoverOpens() {
            const card = createTemporaryObject(metricsComponent, top)
            waitForRendering(card)
            compare(findChild(card, "compactText").text.indexOf("SCL "), 0)
            mouseClick(findChild(card, "edaMetricsSummary"))
            verify(card.cardModel.showCard)
            const popover = findChild(card, "edaMetricsPopover")
            tryVerify(() => popover.opened)
            compare(findChild(card, "edaMetricsPopoverContent").width, 390)
            mouseClick(findChild(card, "edaMetricsSummary"))
            verify(!card.cardModel.showCard)
        }
    }
}
