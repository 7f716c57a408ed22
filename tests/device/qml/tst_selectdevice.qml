import QtQuick
import QtQuick.Controls
import QtTest
import QorView

Item {
    id: top
    width: 1180
    height: 820

    Component {
        id: screen
        SelectDeviceView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferences
            scheduler: rig.scheduler
            availability: rig.availability
            firmwareChecker: null
            deploymentSettings: null
        }
    }

    // A window-sized area for the screen.
    Component {
        id: area
        Item {}
    }

    Component {
        id: themeAppearance
        ThemeAppearance {
            preferenceStore: rig.preferences
        }
    }

    TestCase {
        name: "ThemeAppearance"
        when: windowShown

        function test_storedChoiceDrivesTheTheme() {
            rig.preferences.remove("appAppearance")
            const applied = createTemporaryObject(themeAppearance, top)
            verify(applied)
            compare(applied.setting.raw, "system")
            compare(Theme.dark, applied.setting.systemDark)
            rig.preferences.setValue("appAppearance", "dark")
            verify(Theme.dark)
            compare(String(Theme.cardBackgroundColor), "#1c1c1e")
            rig.preferences.setValue("appAppearance", "light")
            verify(!Theme.dark)
            compare(String(Theme.cardBackgroundColor), "#ffffff")
            rig.preferences.remove("appAppearance")
        }
    }

    TestCase {
        name: "SelectDeviceView"
        when: windowShown

        function init() {
            rig.reset()
            rig.preferences.remove("showAllDiscoveredDevices")
            rig.preferences.remove("appAppearance")
            rig.preferences.remove("SidebarReopen.selectDevice.x")
            rig.preferences.remove("SidebarReopen.selectDevice.y")
        }

        function makeScreen(phone, size) {
            const host = size ? createTemporaryObject(area, top, { width: size.width, height: size.height }) : top
            const view = createTemporaryObject(screen, host, { phoneLayout: phone })
            verify(view)
            waitForRendering(view)
            // The focus of the last test's screen, gone with it, finds its successor a turn of the
            // event loop later, maybe in this screen: every test starts with the focus on the view.
            wait(0)
            view.forceActiveFocus()
            return view
        }

        function waitForRows(rows, n) {
            tryCompare(rows, "count", n)
            tryVerify(() => rows.itemAt(n - 1) !== null)
        }

        function find(view, name) {
            const item = findChild(view, name)
            verify(item, name)
            return item
        }

        function test_splitAppearStartsDiscovery() {
            rig.addDevice("V12-0001", -60, "stale", 60)
            makeScreen(false)
            // Pruned first (the device not seen for a minute goes), then a broad scan, then the
            // permission request.
            compare(rig.deviceCount(), 0)
            compare(rig.connectionLog, ["Start broad scan (select-view-appear-pad)"])
            compare(rig.centralCalls, ["scan"])
            rig.advance(0)
            verify(rig.notificationsAuthorized)
        }

        function test_phoneAppearStartsDiscovery() {
            makeScreen(true)
            compare(rig.connectionLog, ["Start broad scan (select-view-appear-phone)"])
        }

        function test_emptyStateWhileScanning() {
            const view = makeScreen(false)
            const empty = find(view, "emptyState")
            verify(empty.visible)
            compare(find(view, "discoveryStatusLine").text, "Still scanning\u2026")
            verify(!find(view, "discoveryStatusMessage").visible)

            rig.setDiscoveryStatusMessage("Still scanning, auto-retrying...")
            rig.setScanRecoveryCount(1)
            rig.setLastScanRecoveryReason("scan-start")
            verify(find(view, "discoveryStatusMessage").visible)
            compare(find(view, "discoveryStatusMessage").text, "Still scanning, auto-retrying...")
            compare(find(view, "discoveryStatusLine").text, "Auto-retry: 1 \u2022 scan start")

            rig.setLastScanRecoveryReason(null)
            compare(find(view, "discoveryStatusLine").text, "Auto-retry: 1 \u2022 n/a")

            // Not scanning: the message stays, the status line goes.
            rig.setStatus("disconnected")
            verify(!find(view, "discoveryStatusLine").visible)
            verify(find(view, "discoveryStatusMessage").visible)
        }

        function test_rowsReplaceTheEmptyState() {
            const view = makeScreen(false)
            rig.addDevice("V12-0042", -67, "id-1")
            const rows = find(view, "deviceRows")
            waitForRows(rows, 1)
            tryCompare(find(view, "emptyState"), "visible", false)
            const name = findChild(rows.itemAt(0), "deviceName")
            compare(name.text, "V12-0042")
            compare(name.textFormat, Text.PlainText)
            compare(findChild(rows.itemAt(0), "signalStrength").text, "-67")
            rig.advance(1)
            rig.setSignalStrength(0, -54)
            compare(findChild(rows.itemAt(0), "signalStrength").text, "-54")
        }

        // Advertisements come several times a second: the list shows a new strength at once after a
        // quiet second, later ones together when that second is over, each with one short bounce.
        function test_strengthsShowAtMostOnceASecondWithOneBounce() {
            const view = makeScreen(false)
            rig.addDevice("V12-0042", -67, "id-1")
            const rows = find(view, "deviceRows")
            waitForRows(rows, 1)
            const row = rows.itemAt(0)
            const strength = findChild(row, "signalStrength")
            verify(!row.antennaBounce)
            rig.advance(1)
            rig.setSignalStrength(0, -54)
            compare(strength.text, "-54")
            verify(row.antennaBounce)
            rig.advance(0.15)
            verify(!row.antennaBounce)
            rig.setSignalStrength(0, -58)
            rig.setSignalStrength(0, -61)
            compare(strength.text, "-54")
            verify(!row.antennaBounce)
            rig.advance(0.84)
            compare(strength.text, "-54")
            rig.advance(0.01)
            compare(strength.text, "-61")
            verify(row.antennaBounce)
            rig.advance(0.15)
            verify(!row.antennaBounce)
            // The same strength again bounces nothing.
            rig.advance(2)
            rig.setSignalStrength(0, -61)
            verify(!row.antennaBounce)
        }

        // A name that looks like markup stays literal.
        function test_namesArePlainText() {
            const view = makeScreen(true)
            rig.addDevice("<b>V1-0001</b>", -80, "id-x")
            rig.service.selectedDeviceName = "<i>x</i>"
            const rows = find(view, "deviceRows")
            waitForRows(rows, 1)
            compare(findChild(rows.itemAt(0), "deviceName").text, "<b>V1-0001</b>")
            compare(findChild(rows.itemAt(0), "deviceName").textFormat, Text.PlainText)
            compare(find(view, "defaultDeviceText").text, "Default Device: <i>x</i>")
            compare(find(view, "defaultDeviceText").textFormat, Text.PlainText)
        }

        function test_rowTapSelectsThenConnects() {
            const view = makeScreen(false)
            compare(find(view, "defaultDeviceText").text, "Default Device: none")
            rig.service.selectedDeviceName = undefined
            compare(find(view, "defaultDeviceText").text, "Default Device: none")
            rig.addDevice("V12-0042", -67, "id-1")
            rig.addDevice("V12-0043", -70, "id-2")
            const rows = find(view, "deviceRows")
            waitForRows(rows, 2)
            rig.clearCalls()
            mouseClick(rows.itemAt(1))
            compare(rig.centralCalls, ["stopScan", "connect id-2"])
            compare(rig.service.selectedDeviceIdentifier, "id-2")
            compare(find(view, "defaultDeviceText").text, "Default Device: V12-0043")
        }

        // A plain list of entries (what the service may hand over) works as well.
        function test_plainListModel() {
            const view = makeScreen(false)
            rig.addDevice("V3-1234", -60, "p-1")
            view.deviceModel = [{ name: "V3-1234", signalStrength: -60, identifier: "p-1" }]
            const rows = find(view, "deviceRows")
            waitForRows(rows, 1)
            compare(findChild(rows.itemAt(0), "deviceName").text, "V3-1234")
            compare(findChild(rows.itemAt(0), "signalStrength").text, "-60")
            rig.clearCalls()
            mouseClick(rows.itemAt(0))
            compare(rig.centralCalls, ["stopScan", "connect p-1"])
            compare(rig.service.selectedDeviceName, "V3-1234")
        }

        function test_showAllSwitch() {
            const view = makeScreen(false)
            const sw = find(view, "showAllSwitch")
            verify(!sw.checked)
            rig.clearCalls()
            mouseClick(sw)
            verify(sw.checked)
            compare(rig.preferences.boolValue("showAllDiscoveredDevices", false), true)
            verify(rig.service.showAllDiscoveredDevices)
            mouseClick(sw)
            mouseClick(sw)
            // Each toggle restarts discovery, and nothing else.
            compare(rig.connectionLog, ["Start broad scan (select-device-filter-toggle)",
                                        "Start broad scan (select-device-filter-toggle)",
                                        "Start broad scan (select-device-filter-toggle)"])
            compare(rig.centralCalls, ["stopScan", "scan", "stopScan", "scan", "stopScan", "scan"])
        }

        function test_editMarkers() {
            const phone = makeScreen(true)
            const button = find(phone, "editMarkersButton")
            compare(button.text, "Edit Markers  ")
            mouseClick(button)
            verify(rig.service.MarkerViewActive)
            mouseClick(button)
            verify(!rig.service.MarkerViewActive)
            const split = makeScreen(false)
            compare(find(split, "editMarkersButton").text, "Edit Markers")
        }

        function test_footer() {
            const view = makeScreen(false)
            compare(find(view, "footerText").text, AppInfo.footerText)
            verify(AppInfo.footerText.startsWith("App Version "))
        }

        // Leaving the split layout stops the prune timer and closes the marker pop-up; leaving the
        // phone layout changes nothing.
        function test_disappear() {
            let view = makeScreen(false)
            verify(view.controller.pruneTimerActive)
            rig.service.MarkerViewActive = true
            view.destroy()
            wait(0)
            verify(!rig.service.MarkerViewActive)

            view = makeScreen(true)
            rig.service.MarkerViewActive = true
            view.destroy()
            wait(0)
            verify(rig.service.MarkerViewActive)
        }

        function test_edgeSwipeAndReopenButton() {
            const view = makeScreen(false)
            const reopen = find(view, "reopenButton")
            verify(!reopen.face.visible)
            const detail = find(view, "detailColumn")

            // From x = 300 leftwards: hides the sidebar.
            mouseDrag(detail, 300, 300, -120, 0)
            verify(!view.sidebarVisible)
            verify(reopen.face.visible)

            // From x = 40 rightwards: too far from the edge.
            tryCompare(detail, "x", 0)
            mouseDrag(detail, 40, 300, 120, 0)
            verify(!view.sidebarVisible)

            // From the edge: shows it again.
            mouseDrag(detail, 10, 300, 120, 5)
            verify(view.sidebarVisible)
            verify(!reopen.face.visible)

            view.endDetailDrag(300, -80, 0)
            verify(!view.sidebarVisible)
            view.endDetailDrag(20, 100, 120)
            verify(!view.sidebarVisible)

            // The button starts at its default place and a tap brings the sidebar back.
            compare(reopen.face.x + reopen.face.width / 2, 38)
            compare(reopen.face.y + reopen.face.height / 2, 46)
            mouseClick(reopen.face)
            verify(view.sidebarVisible)
        }

        // Real pointer events, press, moves, release, starting on the button (which sits within
        // the edge-swipe zone of the detail column): the button follows the pointer, its clamped
        // end is stored, and the sidebar stays hidden until a later click.
        function test_reopenButtonDrag_data() {
            return [
                { tag: "rightwards, the edge-swipe direction", moves: [[5, 0], [40, 2], [90, 3], [140, 4]], x: 178, y: 50 },
                { tag: "down and back left", moves: [[3, 4], [60, 200], [20, 300]], x: 58, y: 346 },
                // Stopped 12 from the bottom of its area (which begins below the reader's tabs).
                { tag: "thrown past the bottom right", moves: [[10, 10], [600, 400], [1400, 1000]], x: 1146, yFromBottom: 34 },
                { tag: "out and back within the tap distance", moves: [[10, 0], [30, 0], [3, 2]], x: 41, y: 48, click: true }
            ]
        }
        function test_reopenButtonDrag(data) {
            const view = makeScreen(false)
            view.sidebarVisible = false
            const sidebar = find(view, "sidebar")
            tryCompare(sidebar, "visible", false)
            const reopen = find(view, "reopenButton")
            const face = reopen.face
            verify(face.visible)
            // Its area begins below the reader's tabs.
            compare(reopen.mapToItem(view, 0, 0).y, find(view, "readerTabBar").height)
            verify(reopen.height < view.height - 20)

            mousePress(reopen, 38, 46, Qt.LeftButton)
            // The first step past the 1 px threshold starts the drag; from then on the face
            // follows the pointer.
            mouseMove(reopen, 40, 46, -1, Qt.LeftButton)
            for (const [dx, dy] of data.moves) {
                mouseMove(reopen, 38 + dx, 46 + dy, -1, Qt.LeftButton)
                // The face moves with the pointer, and nothing beneath it reacts.
                compare(face.x + face.width / 2, 38 + dx)
                compare(face.y + face.height / 2, 46 + dy)
                verify(!view.sidebarVisible)
            }
            const [endX, endY] = data.moves[data.moves.length - 1]
            mouseRelease(reopen, 38 + endX, 46 + endY, Qt.LeftButton)

            const expectedY = data.yFromBottom !== undefined ? reopen.height - data.yFromBottom : data.y
            compare(rig.preferences.doubleValue("SidebarReopen.selectDevice.x", 0), data.x)
            compare(rig.preferences.doubleValue("SidebarReopen.selectDevice.y", 0), expectedY)
            compare(face.x + face.width / 2, data.x)
            compare(face.y + face.height / 2, expectedY)
            // A drag that came back within the tap distance was a click; a real move was not.
            compare(view.sidebarVisible, data.click === true)
            if (data.click)
                return

            // A click right after a move is still part of it; once the hold is over it works.
            mouseClick(face)
            verify(!view.sidebarVisible)
            rig.advance(0.2)
            mouseClick(face)
            verify(view.sidebarVisible)
        }

        // The edge swipe still works beside the button, in both directions.
        function test_edgeSwipeBesideTheButton() {
            const view = makeScreen(false)
            view.sidebarVisible = false
            tryCompare(find(view, "sidebar"), "visible", false)
            const detail = find(view, "detailColumn")
            // Below the button, from the edge.
            mousePress(detail, 10, 400, Qt.LeftButton)
            for (const dx of [10, 30, 60, 100, 130])
                mouseMove(detail, 10 + dx, 402, -1, Qt.LeftButton)
            mouseRelease(detail, 140, 402, Qt.LeftButton)
            verify(view.sidebarVisible)
            verify(!find(view, "reopenButton").face.visible)
            compare(rig.preferences.doubleValue("SidebarReopen.selectDevice.x", 0), 0)
        }

        function test_phoneBookPushesReader() {
            const view = makeScreen(true)
            const stack = find(view, "phoneStack")
            compare(stack.depth, 1)
            mouseClick(find(view, "bookButton"))
            verify(view.showDetail)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.callingView, "SelectDeviceView")
            compare(stack.currentItem.openOnVersionLog, false)
            verify(findChild(stack.currentItem, "readerTabBar"))
            tryCompare(stack, "busy", false)
            mouseClick(find(view, "backButton"))
            tryCompare(stack, "depth", 1)
            verify(!view.showDetail)
        }

        function test_displaySettingsSheet() {
            const view = makeScreen(false)
            view.showAppearanceSettings = true
            const sheet = find(view, "displaySettingsSheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.settings.appAppearanceRaw, "system")
            const dark = findChild(sheet.contentItem, "segment-dark")
            verify(dark)
            mouseClick(dark)
            compare(rig.preferences.stringValue("appAppearance", ""), "dark")

            rig.clearCalls()
            mouseClick(findChild(sheet.contentItem, "sheetShowAllSwitch"))
            compare(rig.connectionLog, ["Start broad scan (select-device-filter-toggle)"])
            // The screen's switch shows what the sheet stored.
            verify(find(view, "showAllSwitch").checked)

            mouseClick(findChild(sheet.contentItem, "doneButton"))
            tryCompare(sheet, "visible", false)
            verify(!view.showAppearanceSettings)
        }

        // ---- Keyboard ----------------------------------------------------------------------

        function focusName() {
            const item = top.Window.activeFocusItem
            if (!item)
                return ""
            return item.objectName === "deviceRow" ? "row " + item.entry.name : item.objectName
        }

        function tabThrough(count, key) {
            const names = []
            for (let i = 0; i < count; ++i) {
                keyClick(key === undefined ? Qt.Key_Tab : key)
                names.push(focusName())
                // Every stop shows where focus is.
                verify(KeyboardFocus.rings(top.Window.activeFocusItem), names[i])
            }
            return names
        }

        // Tab walks the screen in reading order, rows in list order even after the list was
        // re-sorted, and wraps; Backtab walks back.
        function test_tabOrder_data() {
            return [
                { tag: "split", phone: false, hidden: false,
                  order: ["hideSidebarButton", "displaySettingsButton", "row V1-0003", "row V1-0001", "row V1-0002",
                          "showAllSwitch", "editMarkersButton", "detail-tab-manual", "detail-tab-wiki",
                          "detail-tab-version log", "detail-tab-stress roulette", "hideSidebarButton"] },
                { tag: "split, sidebar hidden", phone: false, hidden: true,
                  order: ["detail-tab-manual", "detail-tab-wiki", "detail-tab-version log", "detail-tab-stress roulette",
                          "reopenFace", "detail-tab-manual"] },
                { tag: "phone", phone: true, hidden: false,
                  order: ["displaySettingsButton", "bookButton", "row V1-0003", "row V1-0001", "row V1-0002",
                          "showAllSwitch", "editMarkersButton", "displaySettingsButton"] },
                // Too narrow for both columns: only the one shown takes the Tab key.
                { tag: "split at 360 x 560", phone: false, hidden: false, narrow: true,
                  order: ["hideSidebarButton", "displaySettingsButton", "row V1-0003", "row V1-0001", "row V1-0002",
                          "showAllSwitch", "editMarkersButton", "hideSidebarButton"] },
                { tag: "split at 360 x 560, list hidden", phone: false, hidden: true, narrow: true,
                  order: ["detail-tab-manual", "detail-tab-wiki", "detail-tab-version log", "detail-tab-stress roulette",
                          "reopenFace", "detail-tab-manual"] }
            ]
        }
        function test_tabOrder(data) {
            const view = makeScreen(data.phone, data.narrow ? { width: 360, height: 560 } : undefined)
            rig.addDevice("V1-0001", -70, "id-1")
            rig.addDevice("V1-0002", -75, "id-2")
            rig.addDevice("V1-0003", -60, "id-3")
            rig.moveDevice(2, 0)
            waitForRows(find(view, "deviceRows"), 3)
            if (data.hidden) {
                view.sidebarVisible = false
                tryCompare(find(view, "sidebar"), "visible", false)
            }
            compare(tabThrough(data.order.length), data.order)
            const back = data.order.slice(0, data.order.length - 1).reverse()
            compare(tabThrough(back.length, Qt.Key_Backtab), back)
        }

        // Return and Space act on the focused control; Escape closes the sheet that Return opened.
        function test_keyboardActivation() {
            const view = makeScreen(false)
            rig.addDevice("V1-0001", -70, "id-1")
            rig.addDevice("V1-0002", -75, "id-2")
            const rows = find(view, "deviceRows")
            waitForRows(rows, 2)

            rows.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
            rig.clearCalls()
            keyClick(Qt.Key_Return)
            compare(rig.centralCalls, ["stopScan", "connect id-1"])
            rows.itemAt(1).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(rig.service.selectedDeviceIdentifier, "id-2")
            compare(find(view, "defaultDeviceText").text, "Default Device: V1-0002")

            find(view, "showAllSwitch").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(rig.preferences.boolValue("showAllDiscoveredDevices", false))
            keyClick(Qt.Key_Enter)
            verify(!rig.preferences.boolValue("showAllDiscoveredDevices", true))

            find(view, "editMarkersButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(rig.service.MarkerViewActive)

            find(view, "displaySettingsButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(view.showAppearanceSettings)
            const sheet = find(view, "displaySettingsSheet")
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            verify(!view.showAppearanceSettings)

            find(view, "hideSidebarButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(!view.sidebarVisible)
            tryCompare(find(view, "sidebar"), "visible", false)
            const face = find(view, "reopenButton").face
            face.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(view.sidebarVisible)
        }

        // In a window too narrow for both columns (the tablet idiom at 360 x 560) one shows at a
        // time over the whole width: the list first; "Hide sidebar" gives the window to the reader,
        // the reopen button gives it back, by keyboard as by pointer. A window wide enough for both
        // shows them side by side again.
        function test_narrowWindowShowsOneColumn() {
            const host = createTemporaryObject(area, top, { width: 360, height: 560 })
            const view = createTemporaryObject(screen, host, { phoneLayout: false })
            waitForRendering(view)
            const sidebar = find(view, "sidebar")
            const detail = find(view, "detailColumn")
            const face = find(view, "reopenButton").face
            compare(sidebar.width, 360)
            verify(sidebar.visible)
            verify(!detail.visible)
            verify(!face.visible)

            find(view, "hideSidebarButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(sidebar, "visible", false)
            verify(detail.visible)
            compare(detail.x, 0)
            compare(detail.width, 360)
            verify(face.visible)

            face.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(view.sidebarVisible)
            tryCompare(sidebar, "x", 0)
            verify(!detail.visible)

            // With the pointer.
            mouseClick(find(view, "hideSidebarButton"))
            tryCompare(sidebar, "visible", false)
            mouseClick(face)
            tryCompare(sidebar, "x", 0)

            // Wide enough for both (320 + 320): side by side.
            host.width = 640
            tryCompare(sidebar, "width", 320)
            verify(detail.visible)
            compare(detail.x, 320)
            compare(detail.width, 320)
            host.width = 639
            tryCompare(sidebar, "width", 639)
            verify(!detail.visible)
        }

        // While the sheet is open Tab stays inside it, and Escape closes it from any control.
        function test_sheetKeepsTabAndClosesOnEscape() {
            const view = makeScreen(true)
            view.showAppearanceSettings = true
            const sheet = find(view, "displaySettingsSheet")
            tryCompare(sheet, "opened", true)
            const seen = []
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                const item = top.Window.activeFocusItem
                verify(item)
                let inside = false
                for (let p = item; p; p = p.parent)
                    inside = inside || p === sheet.contentItem
                verify(inside, item.objectName)
                seen.push(item.objectName)
            }
            verify(seen.indexOf("doneButton") >= 0)
            verify(seen.indexOf("sheetShowAllSwitch") >= 0)
            verify(seen.indexOf("segment-dark") >= 0)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            verify(!view.showAppearanceSettings)
        }

        // ---- Pointer -----------------------------------------------------------------------

        // Glyph-only buttons name themselves in a tooltip; every clickable control shows hover
        // and the pointing hand.
        function test_pointerFeedback_data() {
            return [
                { tag: "hide sidebar", phone: false, name: "hideSidebarButton", tip: "Hide sidebar" },
                { tag: "display settings (split)", phone: false, name: "displaySettingsButton", tip: "Display settings" },
                { tag: "display settings (phone)", phone: true, name: "displaySettingsButton", tip: "Display settings" },
                { tag: "reader", phone: true, name: "bookButton", tip: "Manual" },
                { tag: "reopen", phone: false, name: "reopenFace", tip: "Show sidebar", hidden: true },
                { tag: "edit markers", phone: false, name: "editMarkersButton", tip: "" },
                { tag: "row", phone: false, name: "deviceRow", tip: "" }
            ]
        }
        function test_pointerFeedback(data) {
            const view = makeScreen(data.phone)
            rig.addDevice("V1-0001", -70, "id-1")
            waitForRows(find(view, "deviceRows"), 1)
            if (data.hidden) {
                view.sidebarVisible = false
                tryCompare(find(view, "sidebar"), "visible", false)
            }
            const button = find(view, data.name)
            const tint = findChild(button, "feedbackTint")
            verify(!tint.visible)
            mouseMove(button)
            tryCompare(button, "hovered", true)
            verify(tint.visible)
            compare(findChild(button, "pointerCursor").cursorShape, Qt.PointingHandCursor)
            compare(findChild(button, "buttonFeedback").toolTipText, data.tip)
            if (data.tip.length > 0)
                compare(button.Accessible.name, data.tip)
            mouseMove(view, view.width - 5, view.height - 5)
            tryCompare(button, "hovered", false)
        }

        // ---- Small windows -----------------------------------------------------------------

        // At the minimum window size and below it, the device column keeps the list, scrolls to
        // the footer and brings a control reached with Tab into view; nothing overlaps.
        function test_smallWindow_data() {
            return [
                { tag: "split at the minimum", phone: false, width: Theme.minimumWindowWidth, height: Theme.minimumWindowHeight },
                { tag: "phone at the minimum", phone: true, width: Theme.minimumWindowWidth, height: Theme.minimumWindowHeight },
                { tag: "split, 330 high", phone: false, width: 700, height: 330 },
                { tag: "phone, 330 high", phone: true, width: 390, height: 330 }
            ]
        }
        function test_smallWindow(data) {
            const view = makeScreen(data.phone, { width: data.width, height: data.height })
            for (let i = 1; i <= 4; ++i)
                rig.addDevice("V1-000" + i, -60 - i, "id-" + i)
            waitForRows(find(view, "deviceRows"), 4)
            const column = find(view, "deviceColumn")
            const list = find(view, "deviceList")
            verify(list.height >= 140, "list height " + list.height)

            // The column's parts in order, none over the next.
            const parts = ["titleText", "defaultDeviceText", "deviceList", "helpCard", "editMarkersButton", "footerText"]
            let bottom = -1
            for (const name of parts) {
                const part = find(view, name)
                const r = part.mapToItem(column.contentItem, 0, 0, part.width, part.height)
                verify(r.y >= bottom - 0.5, name + " starts at " + r.y + ", above " + bottom)
                verify(r.x >= 0 && r.x + r.width <= column.width + 0.5, name + " fits across")
                bottom = r.y + r.height
            }
            verify(bottom <= column.contentHeight + 0.5)

            // Tab to the last control scrolls it into view.
            const edit = find(view, "editMarkersButton")
            edit.forceActiveFocus(Qt.TabFocusReason)
            const shown = edit.mapToItem(column, 0, 0, edit.width, edit.height)
            verify(shown.y >= 0 && shown.y + shown.height <= column.height + 0.5, "edit button at " + shown.y)
            if (data.height < 400)
                verify(column.contentY > 0)

            // Scrolled to the end, the footer is whole inside the column.
            column.contentY = column.contentHeight - column.height
            const footer = find(view, "footerText")
            const f = footer.mapToItem(column, 0, 0, footer.width, footer.height)
            verify(f.y >= 0 && f.y + f.height <= column.height + 0.5, "footer at " + f.y)
        }

        // ---- Bluetooth notice --------------------------------------------------------------

        function test_bluetoothNotice_data() {
            return [
                { tag: "off", state: "poweredOff", text: "Bluetooth is off. Turn it on in the system settings." },
                { tag: "unsupported", state: "unsupported", text: "Bluetooth is not available on this computer." },
                { tag: "unauthorised", state: "unauthorized", text: "QorView is not allowed to use Bluetooth. Allow it in the system settings." },
                { tag: "resetting", state: "resetting", text: "" },
                { tag: "unknown", state: "unknown", text: "" }
            ]
        }
        function test_bluetoothNotice(data) {
            for (const phone of [false, true]) {
                const view = makeScreen(phone)
                const notice = find(view, "bluetoothNotice")
                verify(!notice.visible)
                rig.setCentralState(data.state)
                compare(notice.visible, data.text.length > 0)
                compare(find(view, "bluetoothNoticeText").text, data.text)
                compare(find(view, "bluetoothNoticeText").textFormat, Text.PlainText)
                // The list and its status line stay as they were.
                verify(find(view, "emptyState").visible)
                rig.setCentralState("poweredOn")
                verify(!notice.visible)
            }
        }
    }
}
