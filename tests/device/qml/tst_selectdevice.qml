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
            firmwareChecker: null
            deploymentSettings: null
        }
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

        function makeScreen(phone) {
            const view = createTemporaryObject(screen, top, { phoneLayout: phone })
            verify(view)
            waitForRendering(view)
            return view
        }

        function waitForRows(list, n) {
            tryCompare(list, "count", n)
            tryVerify(() => list.itemAtIndex(n - 1) !== null)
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
            const list = find(view, "deviceList")
            tryCompare(list, "count", 1)
            // The list lays out its rows on the next polish.
            tryCompare(find(view, "emptyState"), "visible", false)
            const name = findChild(list, "deviceName")
            compare(name.text, "V12-0042")
            compare(name.textFormat, Text.PlainText)
            compare(findChild(list, "signalStrength").text, "-67")
            rig.setSignalStrength(0, -54)
            compare(findChild(list, "signalStrength").text, "-54")
        }

        // A name that looks like markup stays literal.
        function test_namesArePlainText() {
            const view = makeScreen(true)
            rig.addDevice("<b>V1-0001</b>", -80, "id-x")
            rig.service.selectedDeviceName = "<i>x</i>"
            const list = find(view, "deviceList")
            waitForRows(list, 1)
            compare(findChild(list, "deviceName").text, "<b>V1-0001</b>")
            compare(findChild(list, "deviceName").textFormat, Text.PlainText)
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
            const list = find(view, "deviceList")
            waitForRows(list, 2)
            rig.clearCalls()
            const rowFace = list.itemAtIndex(1).children[0]
            mouseClick(rowFace)
            compare(rig.centralCalls, ["stopScan", "connect id-2"])
            compare(rig.service.selectedDeviceIdentifier, "id-2")
            compare(find(view, "defaultDeviceText").text, "Default Device: V12-0043")
        }

        // A plain list of entries (what the service may hand over) works as well.
        function test_plainListModel() {
            const view = makeScreen(false)
            rig.addDevice("V3-1234", -60, "p-1")
            view.deviceModel = [{ name: "V3-1234", signalStrength: -60, identifier: "p-1" }]
            const list = find(view, "deviceList")
            waitForRows(list, 1)
            compare(findChild(list, "deviceName").text, "V3-1234")
            compare(findChild(list, "signalStrength").text, "-60")
            rig.clearCalls()
            mouseClick(list.itemAtIndex(0).children[0])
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

        function test_reopenButtonDragIsStored() {
            const view = makeScreen(false)
            view.sidebarVisible = false
            const reopen = find(view, "reopenButton")
            verify(reopen.face.visible)
            // Drag in the button's area: the face moves under the pointer.
            mouseDrag(reopen, 38, 46, 200, 100)
            compare(rig.preferences.doubleValue("SidebarReopen.selectDevice.x", 0), 238)
            compare(rig.preferences.doubleValue("SidebarReopen.selectDevice.y", 0), 146)
            // The drag was not a tap.
            verify(!view.sidebarVisible)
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
    }
}
