import QtQuick
import QtTest
import QorView

Item {
    id: top
    width: 800
    height: 700

    // The bottom bar's pop-up overlay with the bar's "Signals" button at its bottom trailing corner.
    Component {
        id: overlayComponent
        Item {
            id: host
            required property BluetoothService service
            property alias showSignalSelector: screen.showSignalSelector
            readonly property Item selector: overlay.selector
            RecordingScreenModel {
                id: screen
                service: host.service
                lineWidth: rig.lineWidth
            }
            BottomBarPopupOverlay {
                id: overlay
                anchors.fill: parent
                service: host.service
                screen: screen
                lineWidth: rig.lineWidth
            }
            SignalsToggleButton {
                objectName: "signalsButton"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.bottom: parent.bottom
                screen: screen
            }
        }
    }

    TestCase {
        id: testCase
        name: "SignalSelector"
        when: windowShown

        // The item of that name under `root`, walking visual children, resources (where layers
        // sit) and a layer's content: what sits in a layer is not a QObject child of its host.
        function findInLayers(root, name) {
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
            return walk(root)
        }

        function init() {
            rig.restart()
        }

        // The host on a connected recorder, opened with its "Signals" button.
        function openOn(name, processed, silentToHwScl) {
            verify(rig.connectTo(name, silentToHwScl === true))
            rig.service.viewProcessedActive = processed
            const overlay = createTemporaryObject(overlayComponent, top,
                                                  { service: rig.service, width: top.width, height: top.height })
            verify(overlay)
            mouseClick(findInLayers(overlay, "signalsButton"))
            verify(overlay.showSignalSelector)
            verify(overlay.selector)
            compare(overlay.selector.processed, processed)
            waitForRendering(overlay)
            return overlay
        }
        function keysOf(overlay) {
            const model = overlay.selector.selectorModel
            let keys = []
            for (let i = 0; i < model.count; ++i)
                keys.push(model.data(model.index(i, 0), Qt.UserRole + 1))
            return keys
        }
        // Taps a row, scrolled into view first.
        function tapRow(overlay, key) {
            const list = findInLayers(overlay.selector, "signalList")
            list.positionViewAtIndex(keysOf(overlay).indexOf(key), ListView.Contain)
            waitForRendering(list)
            const row = findInLayers(list, "signalRow_" + key)
            verify(row, key)
            mouseClick(row)
        }

        function test_magneticSignalsAndDefault() {
            const overlay = openOn("V2-0417", false)
            verify(!rig.isVisible("Gx"))
            rig.advance(1.0)
            rig.takeMagneticRecords()
            rig.advance(1.0)
            compare(rig.takeMagneticRecords(), 0)

            tapRow(overlay, "Gx")
            verify(rig.isVisible("Gx"))
            compare(findInLayers(overlay, "signalRow_Gx").isOn, true)
            rig.advance(2.0)
            verify(rig.takeMagneticRecords() > 0)

            mouseClick(findInLayers(overlay, "defaultButton"))
            compare(rig.visibleKeys(), ["ECG1", "Z0"])
            verify(overlay.showSignalSelector)
            compare(findInLayers(overlay, "signalRow_Gx").isOn, false)
        }

        function test_sclRowAfterRefresh() {
            const overlay = openOn("V2-0417", false, true)
            verify(!rig.service.hasSCL)
            verify(keysOf(overlay).indexOf("SCL") < 0)
            rig.answerHwScl("V2-0417")
            mouseClick(findInLayers(overlay, "refreshButton"))
            rig.advance(2.0)
            verify(rig.service.hasSCL)
            verify(overlay.showSignalSelector)
            const keys = keysOf(overlay)
            verify(keys.indexOf("SCL") > keys.indexOf("Respiration"))
            compare(keys[keys.indexOf("SCL") + 1], "T_ADC")
            verify(!rig.isVisible("SCL"))
        }

        function test_noSclRowWithoutTheCircuit() {
            const overlay = openOn("V2-0388", false)
            mouseClick(findInLayers(overlay, "refreshButton"))
            rig.advance(2.0)
            verify(keysOf(overlay).indexOf("SCL") < 0)
            compare(keysOf(overlay), ["ECG1", "ECG2", "Z0", "Z0_Filtered", "Elevation", "ax", "ay", "az",
                                      "φx", "φy", "φz", "Gx", "Gy", "Gz", "Battery", "P_Air", "Respiration",
                                      "T_ADC", "T_Motility", "T_Pressure", "Tickdiff_ADC", "V_source"])
        }

        function test_processedRows() {
            const overlay = openOn("V2-0388", true)
            compare(keysOf(overlay), ["Breating", "ECG", "HRV", "HeartRate", "IBI", "R_PeakHight"])
            compare(findInLayers(overlay, "signalRow_Breating").title, "Breathing")
            tapRow(overlay, "HRV")
            verify(rig.isSlowVisible("HRV"))
            verify(!rig.isVisible("HRV"))
        }

        function test_processedRowsWithScl() {
            const overlay = openOn("V2-0417", true)
            compare(keysOf(overlay).length, 7)
            compare(keysOf(overlay)[6], "SCL")
        }

        function test_switchingViewsSwapsTheSelector() {
            const overlay = openOn("V2-0417", false)
            rig.service.viewProcessedActive = true
            verify(overlay.selector.processed)
            verify(overlay.showSignalSelector)
        }

        function test_closeAndTapOutside() {
            const overlay = openOn("V2-0417", false)
            tapRow(overlay, "ay")
            mouseClick(findInLayers(overlay, "closeButton"))
            verify(!overlay.showSignalSelector)
            verify(rig.isVisible("ay"))
            mouseClick(findInLayers(overlay, "signalsButton"))
            verify(overlay.showSignalSelector)
            // A tap inside the card keeps it open, one outside closes it.
            const card = findInLayers(overlay, "signalSelectorCard")
            mouseClick(card, card.width / 2, 12)
            verify(overlay.showSignalSelector)
            mouseClick(overlay, 40, 40)
            verify(!overlay.showSignalSelector)
        }
    }
}
