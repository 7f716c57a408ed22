import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The device-selection screen and the root view against the real device service and the
// simulated recorders, on the manual clock of `rig`.
Item {
    id: top
    width: 1180
    height: 820

    Component {
        id: content
        ContentView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferenceStore
            scheduler: rig.scheduler
            markerStore: rig.markerStore
            keepAwake: rig.keepAwake
            fastPlotScale: rig.fastPlotScale
            slowPlotScale: rig.slowPlotScale
            lineWidthSettings: rig.lineWidthSettings
            firmwareChecker: null
            deploymentSettings: null
        }
    }

    TestCase {
        name: "SelectDeviceSimulated"
        when: windowShown

        function makeRoot(phone, withRecorders) {
            rig.restart(withRecorders)
            const root = createTemporaryObject(content, top, { phoneLayout: phone })
            verify(root)
            rig.advance(0)
            return root
        }

        function find(item, name) {
            const child = findChild(item, name)
            verify(child, name)
            return child
        }

        function listedNames(list) {
            const names = []
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAt(i)
                if (row)
                    names.push(findChild(row, "deviceName").text)
            }
            return names
        }

        function waitForNames(list, names) {
            tryVerify(() => JSON.stringify(listedNames(list)) === JSON.stringify(names), 3000,
                      "listed: " + JSON.stringify(listedNames(list)))
        }

        function test_recordersSortedByName_data() {
            return [ { tag: "split", phone: false }, { tag: "phone", phone: true } ]
        }
        function test_recordersSortedByName(data) {
            const root = makeRoot(data.phone, true)
            rig.advance(2)
            const list = find(root, "deviceRows")
            waitForNames(list, ["V2-0388", "V2-0417", "V7-1205"])
            verify(!find(root, "emptyState").visible)
            compare(find(list.itemAt(0), "deviceName").textFormat, Text.PlainText)
            verify(/^-\d+$/.test(find(list.itemAt(0), "signalStrength").text))
        }

        function test_showAllListsTheUnrelatedDevice() {
            const root = makeRoot(false, true)
            rig.advance(2)
            const list = find(root, "deviceRows")
            waitForNames(list, ["V2-0388", "V2-0417", "V7-1205"])
            const showAll = find(root, "showAllSwitch")
            verify(!showAll.checked)
            mouseClick(showAll)
            verify(rig.preferenceStore.boolValue("showAllDiscoveredDevices", false))
            rig.advance(3)
            waitForNames(list, ["Acme Band 3", "V2-0388", "V2-0417", "V7-1205"])

            mouseClick(showAll)
            verify(!rig.preferenceStore.boolValue("showAllDiscoveredDevices", true))
            rig.advance(3)
            waitForNames(list, ["V2-0388", "V2-0417", "V7-1205"])
        }

        function test_tapConnectsAndTheRootSwitches() {
            const root = makeRoot(false, true)
            rig.advance(2)
            const list = find(root, "deviceRows")
            waitForNames(list, ["V2-0388", "V2-0417", "V7-1205"])
            compare(find(root, "defaultDeviceText").text, "Default Device: none")
            // Shown in list order too, once placed.
            tryVerify(() => list.itemAt(0).y < list.itemAt(1).y && list.itemAt(1).y < list.itemAt(2).y)
            mouseClick(list.itemAt(1))
            compare(rig.service.selectedDeviceName, "V2-0417")
            rig.advance(3)
            compare(rig.service.peripheralStatus, "connected")
            verify(root.showsRecordingScreen)
            tryVerify(() => findChild(root, "startRecordingUIView") !== null)
            tryVerify(() => findChild(root, "selectDeviceView") === null)
            const name = find(root, "deviceName")
            compare(name.text, "V2-0417")
            compare(name.textFormat, Text.PlainText)
            compare(rig.callsTo("connect"), ["7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417"])

            // Disconnect: the remembered recorder is forgotten and the list comes back.
            mouseClick(find(root, "disconnectButton"))
            rig.advance(3)
            verify(!root.showsRecordingScreen)
            tryVerify(() => findChild(root, "selectDeviceView") !== null)
            compare(find(root, "defaultDeviceText").text, "Default Device: none")
        }

        // "Edit Markers" lays the marker pop-up over either screen; a tap beside it closes it.
        function test_editMarkersOnBothScreens() {
            const root = makeRoot(false, true)
            rig.advance(2)
            const layer = find(root, "markersLayer")
            verify(!layer.visible)
            mouseClick(find(root, "editMarkersButton"))
            verify(rig.service.MarkerViewActive)
            tryVerify(() => layer.popUp !== null)
            compare(layer.popUp.model.markers.count, 2)
            mouseClick(root, 10, 10)
            verify(!rig.service.MarkerViewActive)
            tryVerify(() => layer.popUp === null)

            const list = find(root, "deviceRows")
            waitForNames(list, ["V2-0388", "V2-0417", "V7-1205"])
            tryVerify(() => list.itemAt(0).y < list.itemAt(1).y)
            mouseClick(list.itemAt(1))
            rig.advance(3)
            tryVerify(() => findChild(root, "startRecordingUIView") !== null)
            mouseClick(find(findChild(root, "startRecordingUIView"), "editMarkersButton"))
            tryVerify(() => layer.popUp !== null)
            verify(layer.visible)
        }

        function test_emptyStateWhileScanning() {
            const root = makeRoot(true, false)
            compare(rig.service.peripheralStatus, "scanning")
            const empty = find(root, "emptyState")
            verify(empty.visible)
            compare(find(root, "deviceRows").count, 0)
            compare(find(root, "discoveryStatusLine").text, "Still scanning\u2026")
            // The watchdog restarts a scan that found nothing; the line then counts the retries.
            rig.advance(10)
            compare(rig.service.scanRecoveryCount, 1)
            verify(/^Auto-retry: 1 \u2022 .+/.test(find(root, "discoveryStatusLine").text),
                   find(root, "discoveryStatusLine").text)
            verify(empty.visible)
        }

        function test_footer() {
            const root = makeRoot(false, true)
            const footer = find(root, "footerText")
            compare(footer.text, rig.footerText)
            verify(/^App Version .+b.+- .+$/.test(footer.text), footer.text)
            compare(footer.textFormat, Text.PlainText)
        }
    }
}
