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
                               "eda.series.visibility.advanced.conductance"])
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
