import QtQuick
import QtQuick.Controls
import QtTest
import QorView

Item {
    id: top
    width: 900
    height: 1000
    property PlotScaleSettings slowScale: null

    Component {
        id: chartsComponent
        EdaChartsView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferences
            scheduler: rig.scheduler
        }
    }
    // Tall enough for every card of the All preset, so each delegate is made and laid out.
    Component {
        id: tallChartsComponent
        EdaChartsView {
            width: 900
            height: 2600
            service: rig.service
            preferenceStore: rig.preferences
            scheduler: rig.scheduler
        }
    }
    // The screen under a host's bar, as the recording screen shows it.
    Component {
        id: hostedComponent
        Item {
            anchors.fill: parent
            readonly property EdaChartsView charts: hostedCharts
            property int barClicks: 0
            MouseArea {
                objectName: "hostBar"
                width: parent.width
                height: 60
                onClicked: parent.barClicks += 1
            }
            EdaChartsView {
                id: hostedCharts
                y: 60
                width: parent.width
                height: parent.height - 60
                service: rig.service
                preferenceStore: rig.preferences
                scheduler: rig.scheduler
            }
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
                               "eda.analysis.secondaryChart.profile.edaVorn", "eda.readability.pack",
                               "eda.readability.custom.lineWidthMultiplier", "eda.readability.custom.cardScale"])
                rig.preferences.remove(key)
            feed.setDevice("edaVorn", "qor7Stream", "connected")
            feed.publish(90)
        }

        function cleanup() {
            // The slow window is the app's one setting: later cases start from 1m again.
            if (top.slowScale)
                top.slowScale.selectedInterval = 60
        }

        function makeCharts() {
            const view = createTemporaryObject(chartsComponent, top)
            verify(view !== null)
            // The list makes its card delegates at its next layout.
            tryVerify(() => findChild(view, "eda-card-conductance") !== null)
            top.slowScale = view.viewModel.plotScale
            return view
        }

        // The open menu's entry of that name.
        function menuEntry(menu, name) {
            for (let i = 0; i < menu.count; ++i)
                if (menu.itemAt(i).objectName === name)
                    return menu.itemAt(i)
            fail("no entry " + name)
        }

        function cardOrder(view) {
            const list = findChild(view, "eda-card-list")
            const out = []
            for (let i = 0; i < list.count; ++i)
                out.push(view.viewModel.cards.cardAt(i).kind)
            return out
        }

        // Every stored order, whichever chart it puts first and however it must be repaired,
        // shows each card of the preset, in the repaired order, from the top of the list.
        function test_storedOrderShowsEveryCard_data() {
            const presets = [
                { preset: "Essential", key: "essential", charts: ["scl", "conductance", "qualityFreq"] },
                { preset: "Advanced", key: "advanced", charts: ["scl", "conductance", "qualityFreq", "lockinStability"] },
                { preset: "All", key: "all", charts: ["scl", "conductance", "qualityFreq", "lockinStability", "electrical"] }
            ]
            const rows = []
            for (const p of presets) {
                for (const first of p.charts) {
                    const order = [first].concat(p.charts.filter(c => c !== first))
                    rows.push({ tag: p.preset + " " + first + " first", preset: p.preset, key: p.key,
                                stored: order.join(","), expected: order })
                }
                // Repaired on load: blanks trimmed, empty pieces, repeats and unknown names dropped,
                // charts of other presets skipped, missing charts appended.
                const lockinFirst = p.charts.indexOf("lockinStability") >= 0
                    ? ["lockinStability"].concat(p.charts.filter(c => c !== "lockinStability"))
                    : p.charts
                rows.push({ tag: p.preset + " blanks and repeats", preset: p.preset, key: p.key,
                            stored: " lockinStability ,scl,,scl,nonsense", expected: lockinFirst })
                rows.push({ tag: p.preset + " unknown name", preset: p.preset, key: p.key,
                            stored: "lockinStability,nonsense", expected: lockinFirst })
            }
            return rows
        }

        function test_storedOrderShowsEveryCard(data) {
            rig.preferences.setValue("eda.chartPreset.profile.edaVorn", data.preset)
            rig.preferences.setValue("eda.layout.order." + data.key, data.stored)
            const view = createTemporaryObject(tallChartsComponent, top)
            verify(view !== null)
            const list = findChild(view, "eda-card-list")
            tryCompare(list, "count", data.expected.length)
            compare(cardOrder(view), data.expected)
            // Every card is drawn, one below the other, the first at the top of the list.
            let below = -1
            for (let i = 0; i < data.expected.length; ++i) {
                tryVerify(() => list.itemAtIndex(i) !== null, 1000, "card " + i + " made")
                const item = list.itemAtIndex(i)
                compare(item.card.kind, data.expected[i])
                verify(item.visible)
                tryCompare(item, "opacity", 1)
                verify(item.height > 100)
                const y = item.mapToItem(list, 0, 0).y
                verify(y >= list.topMargin - 1, "card " + i + " at " + y + " is not above the list")
                verify(y > below, "card " + i + " at " + y + " is below the one before it")
                verify(y + item.height <= list.height, "card " + i + " ends inside the list")
                below = y + item.height
            }
            compare(rig.preferences.stringValue("eda.layout.order." + data.key, ""), data.expected.join(","))
        }

        // The compact window control of a card and of the analysis header: a menu of the eight
        // windows that closes on a choice; the choice is stored in the slow window setting and
        // every chart follows, the two analysis charts together.
        // The "Window" capsule from the keyboard: Return and Space open its menu on the ticked
        // window (highlighted, with the ring), the arrows move on from there, Return chooses, and
        // the focus comes back to the capsule.
        function test_windowMenuByKeyboard_data() {
            return [{ tag: "Return, 5m", key: Qt.Key_Return, from: 300, next: 600 },
                    { tag: "Space, 5m", key: Qt.Key_Space, from: 300, next: 600 },
                    { tag: "Return, 30s", key: Qt.Key_Return, from: 30, next: 60 },
                    { tag: "Return, 15m", key: Qt.Key_Return, from: 900, next: 1200 }]
        }
        function test_windowMenuByKeyboard(data) {
            const view = makeCharts()
            const vm = view.viewModel
            vm.plotScale.selectedInterval = data.from
            const control = findChild(findChild(view, "eda-card-conductance"), "eda-window-conductance")
            const capsule = findChild(control, "timeWindowCompact")
            capsule.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            const menu = findChild(control, "timeWindowMenu")
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            const ticked = menuEntry(menu, "menuEntry" + data.from)
            verify(ticked.chosen)
            tryVerify(() => ticked.activeFocus)
            verify(ticked.highlighted)
            verify(KeyboardFocus.rings(ticked))
            keyClick(Qt.Key_Down)
            const next = menuEntry(menu, "menuEntry" + data.next)
            tryVerify(() => next.activeFocus)
            verify(next.highlighted)
            verify(!ticked.highlighted)
            keyClick(Qt.Key_Return)
            tryVerify(() => !menu.visible)
            compare(vm.plotScale.selectedInterval, data.next)
            tryVerify(() => capsule.activeFocus)
        }

        // The preset and readability pickers as menus (a compact width): opened from the keyboard,
        // the ticked option has the highlight and the ring, and Down goes to the one after it.
        function test_pickerMenuByKeyboard_data() {
            return [{ tag: "preset", picker: "eda-preset-picker", ticked: "Advanced", next: "All" },
                    { tag: "readability", picker: "eda-readability-picker", ticked: "Balanced", next: "Focus" }]
        }
        function test_pickerMenuByKeyboard(data) {
            const view = makeCharts()
            view.compactWidth = true
            const picker = findChild(view, data.picker)
            tryVerify(() => picker.menuForm)
            const button = findChild(picker, "menuButton")
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const menu = findChild(picker, "menu")
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            const ticked = menuEntry(menu, "option-" + data.ticked)
            verify(ticked.chosen)
            tryVerify(() => ticked.activeFocus)
            verify(ticked.highlighted)
            verify(KeyboardFocus.rings(ticked))
            keyClick(Qt.Key_Down)
            const next = menuEntry(menu, "option-" + data.next)
            tryVerify(() => next.activeFocus)
            verify(next.highlighted)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            tryVerify(() => button.activeFocus)
        }

        function test_windowMenu_data() {
            const rows = []
            const windows = [[30, "30s"], [60, "1m"], [180, "3m"], [240, "4m"], [300, "5m"], [600, "10m"],
                             [900, "15m"], [1200, "20m"]]
            for (const place of ["card", "analysis"])
                for (const w of windows)
                    rows.push({ tag: place + " " + w[1], place: place, seconds: w[0], label: w[1] })
            return rows
        }

        function test_windowMenu(data) {
            const view = makeCharts()
            const vm = view.viewModel
            // Starts from another window, so that every entry is a change.
            vm.plotScale.selectedInterval = data.seconds === 300 ? 60 : 300
            const sheet = findChild(view, "eda-analysis-sheet")
            let control
            if (data.place === "card") {
                control = findChild(findChild(view, "eda-card-conductance"), "eda-window-conductance")
            } else {
                vm.expandChart("scl")
                tryVerify(() => sheet.opened)
                control = findChild(sheet.contentItem, "analysisWindow")
            }
            verify(control !== null)
            compare(findChild(control, "compactCaption").text, "Window")
            mouseClick(findChild(control, "timeWindowCompact"))
            const menu = findChild(control, "timeWindowMenu")
            tryVerify(() => menu.opened)
            const labels = []
            let entry = null
            for (let i = 0; i < menu.count; ++i) {
                labels.push(menu.itemAt(i).text)
                if (menu.itemAt(i).text === data.label)
                    entry = menu.itemAt(i)
            }
            compare(labels, ["30s", "1m", "3m", "4m", "5m", "10m", "15m", "20m"])
            verify(entry !== null)
            waitForRendering(menu.contentItem)
            mouseClick(entry)
            tryVerify(() => !menu.visible)
            compare(vm.plotScale.selectedInterval, data.seconds)
            compare(findChild(control, "compactLabel").text, data.label)
            // The card column follows...
            const list = findChild(view, "eda-card-list")
            for (let i = 0; i < list.count; ++i) {
                const item = list.itemAtIndex(i)
                if (item)
                    compare(findChild(item, "chart").totalTime, data.seconds * 1000)
            }
            // ...and both analysis charts, on one span.
            if (!sheet.opened) {
                vm.expandChart("scl")
                tryVerify(() => sheet.opened)
            }
            const primary = findChild(findChild(sheet.contentItem, "primaryPanel"), "chart")
            const compareChart = findChild(findChild(sheet.contentItem, "comparePanel"), "chart")
            compare(primary.totalTime, data.seconds * 1000)
            compare(compareChart.totalTime, data.seconds * 1000)
            compare(primary.xscale, compareChart.xscale)
            vm.closeAnalysisMode()
            tryVerify(() => !sheet.visible)
        }

        // The top of the first card, in the screen's coordinates (callers poll it: the list
        // animates moves).
        function firstCardTop(view) {
            const first = findChild(view, "eda-card-list").itemAtIndex(0)
            return first ? first.mapToItem(view, 0, 0).y : -1
        }

        function headerBottom(view) {
            const header = findChild(view, "eda-preset-header")
            return header.mapToItem(view, 0, header.height).y
        }

        // Whatever the header's height, the cards begin below it.
        function test_tuneMovesTheCardsDown() {
            const view = makeCharts()
            tryVerify(() => firstCardTop(view) >= headerBottom(view))
            mouseClick(findChild(view, "eda-tune-toggle"))
            verify(findChild(view, "eda-tuning-panel").visible)
            tryVerify(() => firstCardTop(view) >= headerBottom(view), 2000,
                      "the first card starts at " + firstCardTop(view) + ", under the header ending at " + headerBottom(view))
            mouseClick(findChild(view, "eda-tune-toggle"))
            tryVerify(() => firstCardTop(view) >= headerBottom(view))
        }

        function test_reorderKeepsTheFirstCardBelowTheHeader() {
            const view = makeCharts()
            mouseClick(findChild(view, "eda-layout-edit-toggle"))
            view.viewModel.moveChart(3, 0)
            view.viewModel.moveChart(2, 0)
            mouseClick(findChild(view, "eda-layout-edit-toggle"))
            compare(cardOrder(view), ["conductance", "lockinStability", "scl", "qualityFreq"])
            const list = findChild(view, "eda-card-list")
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).card.kind === "conductance")
            tryVerify(() => firstCardTop(view) >= headerBottom(view), 2000,
                      "the first card starts at " + firstCardTop(view) + ", under the header ending at " + headerBottom(view))
        }

        // A scrolled card is cut off at the top of the list: it neither covers nor takes the
        // clicks of what lies above the screen.
        function test_scrolledCardsStayInsideTheScreen() {
            const host = createTemporaryObject(hostedComponent, top)
            const view = host.charts
            const list = findChild(view, "eda-card-list")
            tryVerify(() => list.itemAtIndex(0) !== null)
            const bar = findChild(host, "hostBar")
            const live = findChild(list.itemAtIndex(0), "eda-live-" + list.itemAtIndex(0).card.kind)
            // Scroll until the first card's "Live" button lies in the middle of the host's bar.
            const liveY = live.mapToItem(host, 0, live.height / 2).y
            list.contentY += liveY - bar.height / 2
            tryVerify(() => Math.abs(live.mapToItem(host, 0, live.height / 2).y - bar.height / 2) < 2)
            const token = view.viewModel.chartViewportResetToken
            const p = live.mapToItem(bar, live.width / 2, live.height / 2)
            mouseClick(bar, p.x, p.y)
            compare(host.barClicks, 1)
            compare(view.viewModel.chartViewportResetToken, token)
            // The header too stays clear of the cards.
            const tune = findChild(view, "eda-tune-toggle")
            mouseClick(tune)
            verify(view.viewModel.showReadabilityTuning)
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

        // In layout edit each card's handle is a Tab stop; Alt+Up and Alt+Down move its card a row,
        // store the order as a drag does, and the focus (with its ring) stays on the moved card's
        // handle, from which Tab goes on down the new order. Other keys move nothing.
        function test_cardsReorderByKeyboard_data() {
            return [
                { tag: "Alt+Up twice", card: "qualityFreq", key: Qt.Key_Up, modifiers: Qt.AltModifier, presses: 2,
                  order: ["qualityFreq", "scl", "conductance", "lockinStability"] },
                { tag: "Alt+Down", card: "scl", key: Qt.Key_Down, modifiers: Qt.AltModifier, presses: 1,
                  order: ["conductance", "scl", "qualityFreq", "lockinStability"] },
                { tag: "Alt+Down on the last", card: "lockinStability", key: Qt.Key_Down, modifiers: Qt.AltModifier,
                  presses: 1, order: ["scl", "conductance", "qualityFreq", "lockinStability"] },
                { tag: "Down alone", card: "scl", key: Qt.Key_Down, modifiers: Qt.NoModifier, presses: 1,
                  order: ["scl", "conductance", "qualityFreq", "lockinStability"] },
            ]
        }
        function test_cardsReorderByKeyboard(data) {
            const view = makeCharts()
            const toggle = findChild(view, "eda-layout-edit-toggle")
            mouseClick(toggle)
            tryVerify(() => findChild(view, "eda-card-" + data.card) !== null)
            const card = findChild(view, "eda-card-" + data.card)
            const handle = findChild(card, "dragHandle")
            tryVerify(() => handle.visible)
            verify(handle.Accessible.name.indexOf("Alt+Up") >= 0, handle.Accessible.name)
            verify(handle.Accessible.name.indexOf("Alt+Down") >= 0, handle.Accessible.name)
            toggle.forceActiveFocus(Qt.TabFocusReason)
            tabTo(handle, 60)
            for (let i = 0; i < data.presses; ++i)
                keyClick(data.key, data.modifiers)
            compare(cardOrder(view), data.order)
            compare(rig.preferences.stringValue("eda.layout.order.advanced", ""), data.order.join(","))
            compare(rig.preferences.stringValue("eda.layout.order.essential", ""), "scl,conductance,qualityFreq")
            verify(handle.activeFocus, "the moved card's handle keeps the focus")
            verify(KeyboardFocus.rings(handle))
            // Tab goes on to the card drawn next.
            const row = data.order.indexOf(data.card)
            if (row + 1 < data.order.length) {
                const handles = data.order.map((kind) => findChild(findChild(view, "eda-card-" + kind), "dragHandle"))
                const next = handles[row + 1]
                for (let i = 0; i < 12 && !next.activeFocus; ++i) {
                    keyClick(Qt.Key_Tab)
                    for (const other of handles)
                        verify(other === next || !other.activeFocus, "Tab reached " + other.parent.card.kind)
                }
                verify(next.activeFocus, "Tab reaches the next card's handle")
            }
        }

        // A card scale far beyond the slider's range stays stored with the line width beside it;
        // the cards are drawn at the bound, and the value text keeps to its place in the panel.
        function test_hugeCardScaleIsDrawnAtTheBound() {
            rig.preferences.setValue("eda.readability.custom.lineWidthMultiplier", 2.2)
            rig.preferences.setValue("eda.readability.custom.cardScale", 1e308)
            const view = makeCharts()
            compare(view.viewModel.lineWidthMultiplier, 2.2)
            compare(view.viewModel.cardScale, 1e308)
            compare(view.viewModel.cardChartHeight, 180 * 1.5)
            mouseClick(findChild(view, "eda-tune-toggle"))
            const panel = findChild(view, "eda-tuning-panel")
            tryVerify(() => panel.visible && panel.width > 0)
            const value = findChild(findChild(panel, "tune-card-scale"), "valueText")
            verify(value.truncated)
            verify(value.mapToItem(panel, value.width, 0).x <= panel.width)
            compare(findChild(findChild(panel, "tune-line-width"), "valueText").text, "2.20x")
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
            verify(KeyboardFocus.rings(item), item.objectName)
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
