import QtQuick
import QtTest
import QorView

Item {
    id: top
    width: 900
    height: 800

    Component {
        id: reader
        DetailView {
            anchors.fill: parent
            service: rig.service
            firmwareChecker: rig.firmwareChecker
            deploymentSettings: null
            manualAddress: "https://docs.example.org/viewer.html?file=kalo.pdf"
            linkActions: rig.linkActions
            callingView: "SelectDeviceView"
        }
    }

    Component {
        id: selectScreen
        SelectDeviceView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferences
            scheduler: null
            firmwareChecker: rig.firmwareChecker
            deploymentSettings: null
        }
    }

    TestCase {
        name: "Reader"
        when: windowShown

        function init() {
            rig.reset()
        }

        function find(root, name) {
            const item = findChild(root, name)
            verify(item, name)
            return item
        }

        function make() {
            const view = createTemporaryObject(reader, top)
            verify(view)
            waitForRendering(view)
            return view
        }

        function tab(view, label) {
            return find(view, "detail-tab-" + label.toLowerCase())
        }

        // Chooses a tab and lets its page lay out.
        function choose(view, label) {
            mouseClick(tab(view, label))
            waitForRendering(view)
        }

        function test_tabsHaveTheirIdentifiersAndLabels() {
            const view = make()
            const labels = ["Manual", "Wiki", "Version Log", "Stress roulette"]
            const bar = find(view, "readerTabBar")
            let lastX = -1
            for (const label of labels) {
                const button = tab(view, label)
                compare(find(button, "tabLabel").text, label)
                verify(button.mapToItem(bar, 0, 0).x > lastX)
                lastX = button.mapToItem(bar, 0, 0).x
            }
            verify(findChild(view, "detail-tab-version log"))
            verify(findChild(view, "detail-tab-stress roulette"))
        }

        // Presses Tab until the item has the focus (at most `most` times); it shows the focus ring.
        function tabTo(item, most) {
            for (let i = 0; i < most && !item.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(item.activeFocus, item.objectName)
            // A card that just opened shows its content (and the ring) once it has drawn.
            tryVerify(() => KeyboardFocus.rings(item), 2000, item.objectName)
        }

        function keysData() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter },
                { tag: "Space", key: Qt.Key_Space },
            ]
        }

        // Tab walks the tabs from left to right; each key chooses the focused one.
        function test_tabsByKeyboard_data() { return keysData() }
        function test_tabsByKeyboard(data) {
            const view = make()
            view.forceActiveFocus()
            for (const label of ["Manual", "Wiki", "Version Log", "Stress roulette"]) {
                keyClick(Qt.Key_Tab)
                verify(tab(view, label).activeFocus, label)
                verify(KeyboardFocus.rings(tab(view, label)), label)
            }
            keyClick(data.key)
            compare(view.model.selectedTabRaw, "Stress roulette")
            keyClick(Qt.Key_Backtab)
            keyClick(Qt.Key_Backtab)
            verify(tab(view, "Wiki").activeFocus)
            keyClick(data.key)
            compare(view.model.selectedTabRaw, "Wiki")
            verify(findChild(view, "wikiPage"))
        }

        // After the tabs come the wiki's guide switch and its cards; each key works them.
        function test_wikiByKeyboard_data() { return keysData() }
        function test_wikiByKeyboard(data) {
            const view = make()
            choose(view, "Wiki")
            const page = find(view, "wikiPage")
            tab(view, "Stress roulette").forceActiveFocus(Qt.TabFocusReason)
            tabTo(find(page, "wikiProfileSwitch"), 1)
            keyClick(data.key)
            compare(view.model.wiki.wikiProfileRaw, "EDA Vorn")
            const card = find(page, "wikiSection-eda-ops")
            const wasExpanded = card.expanded
            const header = find(card, "sectionHeader")
            tabTo(header, 10)
            keyClick(data.key)
            compare(card.expanded, !wasExpanded)
            keyClick(data.key)
            compare(card.expanded, wasExpanded)
        }

        // The version log's card headers are reached in order and open and close their cards.
        function test_versionLogByKeyboard_data() { return keysData() }
        function test_versionLogByKeyboard(data) {
            checkDone.clear()
            rig.offerDownloadLink("https://fw.example.org/v2/latest.bin")
            checkDone.wait(10000)
            const view = make()
            choose(view, "Version Log")
            tab(view, "Stress roulette").forceActiveFocus(Qt.TabFocusReason)
            const instructions = find(find(view, "firmwareInstructionsCard"), "cardHeader")
            const history = find(find(view, "versionHistoryCard"), "cardHeader")
            tabTo(instructions, 1)
            keyClick(data.key)
            verify(view.model.versionLogUpdateExpanded)
            // The download link inside comes next and opens.
            const link = find(view, "downloadLink").parent
            tabTo(link, 1)
            keyClick(data.key)
            compare(rig.opened, ["https://fw.example.org/v2/latest.bin"])
            keyClick(Qt.Key_Backtab)
            verify(instructions.activeFocus)
            keyClick(data.key)
            verify(!view.model.versionLogUpdateExpanded)
            tabTo(history, 5)
            keyClick(data.key)
            verify(view.model.versionLogHistoryExpanded)
        }

        function test_tabsSwitchAndAreRemembered() {
            let view = make()
            verify(findChild(view, "manualPage"))
            choose(view, "Wiki")
            compare(view.model.selectedTabRaw, "Wiki")
            verify(findChild(view, "wikiPage"))
            verify(!findChild(view, "manualPage"))
            // Only the chosen button is filled with the accent colour.
            compare(tab(view, "Wiki").background.color, Theme.appAccentColor)
            compare(tab(view, "Manual").background.color, Theme.backgroundColor)
            compare(find(tab(view, "Wiki"), "tabLabel").color, Theme.backgroundColor)
            compare(find(tab(view, "Manual"), "tabLabel").color, Theme.primaryTextColor)
            choose(view, "Version Log")
            verify(findChild(view, "versionLogPage"))
            compare(rig.preferences.stringValue("DetailView.lastReaderTab", ""), "Wiki")
            view.destroy()
            wait(0)
            view = make()
            compare(view.model.selectedTabRaw, "Wiki")
            verify(findChild(view, "wikiPage"))
        }

        function test_versionLogRequestOpensTheInstructions() {
            const view = make()
            choose(view, "Wiki")
            rig.firmwareChecker.updateAvailable = true
            rig.banners.updateNow()
            compare(view.model.selectedTabRaw, "Version Log")
            verify(!rig.service.navigateToVersionLog)
            const page = find(view, "versionLogPage")
            verify(find(page, "firmwareInstructionsCard").expanded)
            verify(!find(page, "versionHistoryCard").expanded)
            tryVerify(() => find(page, "instructionSteps").visible)
        }

        function test_updateNowInTheSplitLayout() {
            const screen = createTemporaryObject(selectScreen, top, { phoneLayout: false })
            const view = find(screen, "detailColumn").children[0]
            rig.banners.updateNow()
            compare(view.model.selectedTabRaw, "Version Log")
            verify(find(view, "firmwareInstructionsCard").expanded)
            verify(!rig.service.navigateToVersionLog)
        }

        function test_updateNowInThePhoneLayout() {
            const screen = createTemporaryObject(selectScreen, top, { phoneLayout: true })
            rig.banners.updateNow()
            // The request waits for the reader.
            verify(rig.service.navigateToVersionLog)
            mouseClick(find(screen, "bookButton"))
            const stack = find(screen, "phoneStack")
            tryCompare(stack, "depth", 2)
            const view = stack.currentItem
            compare(view.model.selectedTabRaw, "Version Log")
            verify(find(view, "firmwareInstructionsCard").expanded)
            verify(!rig.service.navigateToVersionLog)
            // The stored tab is not the version log.
            compare(rig.preferences.stringValue("DetailView.lastReaderTab", "Manual"), "Manual")
        }

        function test_cardHeadersToggle() {
            const view = make()
            choose(view, "Version Log")
            const card = find(view, "versionHistoryCard")
            const header = find(card, "cardHeader")
            compare(find(card, "chevron").name, "chevron.down")
            mouseClick(header)
            verify(view.model.versionLogHistoryExpanded)
            compare(find(card, "chevron").name, "chevron.up")
            tryVerify(() => card.fullyOpen)
            verify(card.height > header.height + 20)
            mouseClick(header)
            verify(!view.model.versionLogHistoryExpanded)
            compare(find(card, "chevron").name, "chevron.down")
            tryCompare(card, "height", header.height)
            // Both start closed.
            verify(!view.model.versionLogUpdateExpanded)
        }

        function test_downloadLink() {
            const view = make()
            choose(view, "Version Log")
            const instructions = find(view, "firmwareInstructionsCard")
            mouseClick(find(instructions, "cardHeader"))
            tryVerify(() => instructions.fullyOpen)
            const expected = rig.firmwareChecker.firmwareDownloadURL
            const link = find(view, "downloadLink")
            compare(link.text, expected)
            verify(link.font.underline)
            mouseClick(link, 4, 4)
            compare(rig.opened, [expected])
            // The menu copies the checker's text as it stands.
            checkDone.clear()
            rig.offerDownloadLink("https://fw.example.org/v2/fw%20image.bin?x=1")
            checkDone.wait(10000)
            compare(link.text, "https://fw.example.org/v2/fw%20image.bin?x=1")
            mouseClick(link, 4, 4, Qt.RightButton)
            const menu = link.parent.menu
            tryCompare(menu, "opened", true)
            mouseClick(find(menu, "copyLinkItem"))
            compare(rig.copied, ["https://fw.example.org/v2/fw%20image.bin?x=1"])
        }

        // The menu key offers the link's menu with the highlight and the ring on its first entry
        // (nothing is ticked in it); Down goes to the second.
        function test_downloadLinkMenuByKeyboard() {
            const view = make()
            view.model.versionLogUpdateExpanded = true
            choose(view, "Version Log")
            tryVerify(() => find(view, "firmwareInstructionsCard").fullyOpen)
            const button = find(view, "downloadLink").parent
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Menu)
            const menu = button.menu
            tryCompare(menu, "opened", true)
            waitForRendering(menu.contentItem)
            const copy = find(menu, "copyLinkItem")
            tryVerify(() => copy.activeFocus)
            verify(copy.highlighted)
            verify(KeyboardFocus.rings(copy))
            keyClick(Qt.Key_Down)
            const open = find(menu, "openInBrowserItem")
            tryVerify(() => open.activeFocus)
            verify(open.highlighted)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
            tryVerify(() => button.activeFocus)
        }

        function test_unsafeDownloadLinkIsPlainText_data() {
            return [
                { tag: "javascript", link: "javascript:alert(document.cookie)" },
                { tag: "file", link: "file:///etc/passwd" },
                { tag: "custom scheme", link: "qorview-flash://now" },
                { tag: "blanks", link: "https://fw.example.org/a b.bin" },
            ]
        }
        function test_unsafeDownloadLinkIsPlainText(data) {
            const view = make()
            view.model.versionLogUpdateExpanded = true
            choose(view, "Version Log")
            checkDone.clear()
            rig.offerDownloadLink(data.link)
            checkDone.wait(10000)
            const link = find(view, "downloadLink")
            tryCompare(link, "text", data.link)
            verify(!link.font.underline)
            compare(link.color, Theme.secondaryTextColor)
            tryVerify(() => find(view, "firmwareInstructionsCard").fullyOpen)
            mouseClick(link, 4, 4)
            mouseClick(link, 4, 4, Qt.RightButton)
            compare(link.parent.menu.opened, false)
            compare(rig.opened, [])
        }

        function test_reduceMotionKeepsTheWheelStill() {
            rig.preferences.setValue("reduceMotion", true)
            const view = make()
            choose(view, "Stress roulette")
            const waiting = find(view, "waitingView")
            verify(!waiting.spinning)
            compare(waiting.wheelRotation, 0)
            choose(view, "Wiki")
            choose(view, "Stress roulette")
            verify(!find(view, "waitingView").spinning)
            compare(find(view, "waitingView").wheelRotation, 0)
        }

        function test_wheelSpinsOnEveryVisit() {
            const view = make()
            choose(view, "Stress roulette")
            const waiting = find(view, "waitingView")
            verify(waiting.spinning)
            compare(find(waiting, "waitingTitle").text, "Waiting for the next participant...")
            tryVerify(() => waiting.wheelRotation > 0)
            choose(view, "Manual")
            choose(view, "Stress roulette")
            const again = find(view, "waitingView")
            verify(again.spinning)
            verify(again.wheelRotation < 1080)
        }

        function test_wikiSearchAndCards() {
            const view = make()
            choose(view, "Wiki")
            const page = find(view, "wikiPage")
            verify(findChild(page, "wikiSection-kalo-ops"))
            verify(!findChild(page, "wikiSection-eda-ops"))
            compare(find(page, "wikiConnectionText").text, "Not connected")
            verify(!find(page, "wikiMismatchBanner").visible)
            const field = find(page, "wikiSearchField")
            mouseClick(field)
            keyClick(Qt.Key_E); keyClick(Qt.Key_D); keyClick(Qt.Key_A)
            compare(view.model.wiki.wikiSearchQuery, "eda")
            tryVerify(() => find(page, "wikiNoMatches").visible)
            verify(!findChild(page, "wikiSection-preflight"))
            mouseClick(find(page, "wikiProfileSwitch"))
            compare(rig.preferences.stringValue("DetailView.wikiProfile", ""), "EDA Vorn")
            tryVerify(() => findChild(page, "wikiSection-eda-ops") !== null)
            verify(!find(page, "wikiNoMatches").visible)
            compare(find(page, "wikiProfileSwitchLabel").text, "Switch to Kalo")
            // A card header closes and opens its card.
            const card = find(page, "wikiSection-eda-ops")
            verify(card.expanded)
            mouseClick(find(card, "sectionHeader"))
            verify(!card.expanded)
            verify(!find(card, "sectionItems").visible)
        }

        function test_mismatchBanner() {
            rig.connectRecorder("EDA Vorn", false)
            const view = make()
            // The guide follows the recorder on appearance; switching shows the warning.
            compare(view.model.wiki.wikiProfileRaw, "EDA Vorn")
            choose(view, "Wiki")
            const page = find(view, "wikiPage")
            compare(find(page, "wikiConnectionText").text, "Connected to: EDA Vorn")
            verify(!find(page, "wikiMismatchBanner").visible)
            mouseClick(find(page, "wikiProfileSwitch"))
            verify(find(page, "wikiMismatchBanner").visible)
            compare(find(page, "wikiMismatchText").text, "Viewing Kalo guide while EDA Vorn device is active")
        }

        function test_manualTabWithoutTheEngineStaysPlain() {
            const view = make()
            const page = find(view, "manualPage")
            verify(!view.model.showWebContent)
            rig.advance(0.2)
            verify(view.model.showWebContent)
            compare(page.webView, null)
        }
    }

    SignalSpy {
        id: checkDone
        target: rig
        signalName: "checkDone"
    }
}
