import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// Every modal layer of the app, one row each, against the same rules: a press on an empty spot
// or a disabled button inside keeps it open with what was typed; Escape cancels it (nothing
// stored, nothing sent); Tab and Shift+Tab stay inside it; closing gives the focus back to the
// control that opened it.
Item {
    id: top
    width: 1180
    height: 820

    // The control that opens the layers that are not opened from inside another layer.
    Button {
        id: opener
        objectName: "opener"
        x: 560
        y: 4
        text: "Open"
    }

    Component {
        id: markersHost
        MarkerPopUpLayer {
            anchors.fill: parent
            service: rig.service
            store: rig.markerStore
            preferenceStore: rig.preferenceStore
        }
    }

    Component {
        id: bottomBarHost
        Item {
            readonly property alias screen: screenModel
            readonly property alias overlay: overlay
            anchors.fill: parent
            RecordingScreenModel {
                id: screenModel
                service: rig.service
                lineWidth: rig.lineWidth
            }
            BottomBarPopupOverlay {
                id: overlay
                anchors.fill: parent
                service: rig.service
                screen: screenModel
                lineWidth: rig.lineWidth
            }
        }
    }

    Component {
        id: settingsHost
        SettingsOverlay {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferenceStore
            deploymentSettings: rig.deployment
            deviceSettings: rig.deviceSettings
        }
    }

    Component {
        id: alertHost
        SidebarAlert {
            property int accepts: 0
            property int rejects: 0
            title: "Stop the recording?"
            message: "The recorder stops."
            acceptText: "Stop"
            rejectText: "Cancel"
            onAccepted: accepts++
            onRejected: rejects++
        }
    }

    Component {
        id: looseElectrodeHost
        LooseElectrodeAlert {
            service: rig.service
        }
    }

    Component {
        id: timerHost
        Item {
            id: timerItem
            property bool shown: false
            readonly property alias cover: cover
            TimerCover {
                id: cover
                shown: timerItem.shown
                service: rig.service
                keepAwake: rig.keepAwake
                onCloseRequested: timerItem.shown = false
            }
        }
    }

    Component {
        id: metricsHost
        EdaTopMetricsCard {
            x: 20
            y: 60
            width: 300
            service: rig.service
            scheduler: rig.scheduler
        }
    }

    Component {
        id: analysisHost
        Item {
            readonly property alias viewModel: charts
            readonly property alias sheet: sheet
            EdaChartsViewModel {
                id: charts
                service: rig.service
                preferenceStore: rig.preferenceStore
                scheduler: rig.scheduler
            }
            EdaAnalysisSheet {
                id: sheet
                viewModel: charts
            }
        }
    }

    Component {
        id: displaySheetHost
        DiscoveryAppearanceSettingsView {
            service: rig.service
            preferenceStore: rig.preferenceStore
        }
    }

    Component {
        id: goneOpener
        Button {
            x: 700
            y: 4
            text: "Gone"
        }
    }

    TestCase {
        id: testCase
        name: "Layers"
        when: windowShown

        function init() {
            rig.restart(false)
        }
        function cleanup() {
            // The next case starts from no layer and a fresh service.
            wait(0)
        }

        // The object of that name under `root`: QObject children, visual children, the resources
        // (where a layer declared in an item sits) and a layer's content.
        function find(root, name) {
            const seen = []
            function walk(o) {
                if (!o || seen.indexOf(o) >= 0)
                    return null
                seen.push(o)
                if (o.objectName === name)
                    return o
                const lists = [o.children, o.resources, o.contentChildren]
                for (const list of lists) {
                    if (!list)
                        continue
                    for (let i = 0; i < list.length; ++i) {
                        const found = walk(list[i])
                        if (found)
                            return found
                    }
                }
                if (o.contentItem)
                    return walk(o.contentItem)
                return null
            }
            const found = walk(root) || findChild(root, name)
            verify(found, name)
            return found
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // The popup item of a layer: everything inside the layer lies under it.
        function popupItemOf(layer) {
            return layer.contentItem.parent
        }
        function isInside(item, layer) {
            const root = popupItemOf(layer)
            for (let p = item; p; p = p.parent)
                if (p === root)
                    return true
            return false
        }

        // Opens the marker pop-up from the opener; the pop-up view.
        function openMarkers(host) {
            opener.forceActiveFocus()
            rig.service.MarkerViewActive = true
            tryVerify(() => host.appLayer.opened)
            tryVerify(() => host.popUp !== null)
            return host.popUp
        }

        // Each row: `make()` builds the host and returns {layer, open(), cancelled(), spot,
        // disabled?, openerItem}. `spot` is [item, x, y]: an empty place inside the layer.
        // `disabled` is {field, button, text}: typing `text` leaves `button` disabled.
        function rows() {
            return [
                {
                    tag: "marker pop-up",
                    withDisabledButton: true,
                    dimCloses: true,
                    make: function () {
                        const host = createTemporaryObject(markersHost, top)
                        return {
                            layer: host.appLayer,
                            openerItem: opener,
                            open: function () { openMarkers(host) },
                            spot: function () {
                                const card = find(host.popUp, "markerCard")
                                return [card, card.width - 5, card.height / 2]
                            },
                            disabled: function () {
                                return { field: find(host.popUp, "customMarkerField"),
                                         button: find(host.popUp, "sendCustomButton"), text: "typed" }
                            },
                            cancelled: function () {
                                return !rig.service.MarkerViewActive && rig.written().length === 0
                            }
                        }
                    }
                },
                {
                    tag: "marker editor sheet",
                    withDisabledButton: true,
                    // What was typed must not go with a stray press.
                    dimCloses: false,
                    make: function () {
                        const host = createTemporaryObject(markersHost, top)
                        let view = null
                        let sheet = null
                        const r = {
                            open: function () {
                                view = openMarkers(host)
                                r.openerItem = find(view, "addButton")
                                r.openerItem.forceActiveFocus()
                                sheet = find(view, "addSheet")
                                r.layer = sheet
                                view.model.openAddSheet()
                                tryVerify(() => sheet.opened)
                            },
                            spot: function () {
                                // The strip above "Save", left of the switches.
                                const save = find(sheet, "saveButton")
                                return [save.parent, 4, save.y - 8]
                            },
                            disabled: function () {
                                return { field: find(sheet, "nameField"), button: find(sheet, "saveButton"),
                                         text: "   " }
                            },
                            cancelled: function () {
                                return !view.model.showAddSheet && rig.service.MarkerViewActive
                                        && rig.markerCount() === 2 && host.appLayer.opened
                            }
                        }
                        return r
                    }
                },
                {
                    tag: "symbol picker",
                    dimCloses: true,
                    make: function () {
                        const host = createTemporaryObject(markersHost, top)
                        let view = null
                        let picker = null
                        const r = {
                            open: function () {
                                view = openMarkers(host)
                                find(view, "addButton").forceActiveFocus()
                                view.model.openAddSheet()
                                const sheet = find(view, "addSheet")
                                tryVerify(() => sheet.opened)
                                r.openerItem = find(sheet, "symbolButton")
                                r.openerItem.forceActiveFocus()
                                picker = find(view, "symbolPicker")
                                r.layer = picker
                                view.model.addSheet.togglePicker()
                                tryVerify(() => picker.opened)
                            },
                            spot: function () { return [picker.contentItem, picker.width - 8, 20] },
                            cancelled: function () {
                                return !view.model.addSheet.isPresented && view.model.showAddSheet
                                        && view.model.addSheet.symbol === "tag.fill"
                            }
                        }
                        return r
                    }
                },
                {
                    tag: "bottom-bar overlay",
                    // Not modal: the pane's top bar beside it stays live for the pointer, but Tab
                    // cycles inside. Escape closes the pop-up opened last, then the other.
                    escapes: 2,
                    make: function () {
                        const host = createTemporaryObject(bottomBarHost, top)
                        const before = rig.lineWidth.selectedInterval
                        return {
                            layer: host.overlay.appLayer,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                host.screen.showSignalSelector = true
                                host.screen.showLineThicknessPopup = true
                                tryVerify(() => host.overlay.appLayer.opened)
                            },
                            spot: function () {
                                const card = find(host.overlay, "signalSelectorCard")
                                return [card, card.width / 2, 4]
                            },
                            cancelled: function () {
                                return !host.screen.showSignalSelector && !host.screen.showLineThicknessPopup
                                        && rig.lineWidth.selectedInterval === before
                            }
                        }
                    }
                },
                {
                    tag: "settings page",
                    make: function () {
                        rig.restart(true)
                        const host = createTemporaryObject(settingsHost, top)
                        return {
                            layer: host.appLayer,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                rig.service.RunningViewActive = true
                                tryVerify(() => host.appLayer.opened)
                            },
                            spot: function () {
                                const card = find(host.page, "settingsCard")
                                return [card, 6, card.height / 2]
                            },
                            cancelled: function () {
                                return !rig.service.RunningViewActive && host.page === null
                            }
                        }
                    }
                },
                {
                    tag: "alert",
                    make: function () {
                        const alert = createTemporaryObject(alertHost, top)
                        return {
                            layer: alert,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                alert.open()
                                tryVerify(() => alert.opened)
                            },
                            spot: function () { return [find(alert, "alertMessage"), 2, 2] },
                            cancelled: function () { return alert.rejects === 1 && alert.accepts === 0 }
                        }
                    }
                },
                {
                    tag: "loose electrode alert",
                    make: function () {
                        const alert = createTemporaryObject(looseElectrodeHost, top)
                        return {
                            layer: alert,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                rig.service.showLooseElectrodeDetection = true
                                tryVerify(() => alert.opened)
                            },
                            spot: function () { return [find(alert, "looseElectrodeTitle"), 2, 2] },
                            cancelled: function () { return !rig.service.showLooseElectrodeDetection }
                        }
                    }
                },
                {
                    tag: "timed measurement",
                    make: function () {
                        rig.restart(true)
                        const host = createTemporaryObject(timerHost, top)
                        return {
                            layer: host.cover,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                host.shown = true
                                tryVerify(() => host.cover.opened)
                            },
                            spot: function () { return [host.cover.timerView, 10, host.cover.height / 2] },
                            cancelled: function () { return !host.shown && host.cover.timerView === null }
                        }
                    }
                },
                {
                    tag: "live metrics popover",
                    make: function () {
                        const card = createTemporaryObject(metricsHost, top)
                        const popover = find(card, "edaMetricsPopover")
                        return {
                            layer: popover,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                card.cardModel.showCard = true
                                tryVerify(() => popover.opened)
                            },
                            spot: function () { return [popover.contentItem, 2, 2] },
                            cancelled: function () { return !card.cardModel.showCard }
                        }
                    }
                },
                {
                    tag: "analysis sheet",
                    make: function () {
                        const host = createTemporaryObject(analysisHost, top)
                        return {
                            layer: host.sheet,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                host.viewModel.analysisModeActive = true
                                tryVerify(() => host.sheet.opened)
                            },
                            spot: function () { return [find(host.sheet, "analysisHeader"), 4, 4] },
                            cancelled: function () { return !host.viewModel.analysisModeActive }
                        }
                    }
                },
                {
                    tag: "display sheet",
                    dimCloses: true,
                    make: function () {
                        const sheet = createTemporaryObject(displaySheetHost, top)
                        const before = rig.preferenceStore.value("showAllDiscoveredDevices")
                        return {
                            layer: sheet,
                            openerItem: opener,
                            open: function () {
                                opener.forceActiveFocus()
                                sheet.open()
                                tryVerify(() => sheet.opened)
                            },
                            spot: function () { return [find(sheet, "sheetBody"), 4, 4] },
                            cancelled: function () {
                                return !sheet.visible
                                        && rig.preferenceStore.value("showAllDiscoveredDevices") === before
                            }
                        }
                    }
                }
            ]
        }

        function test_pressInsideKeepsItOpen_data() { return rows() }
        function test_pressInsideKeepsItOpen(data) {
            const row = data.make()
            row.open()
            const spot = row.spot()
            mouseClick(spot[0], spot[1], spot[2])
            wait(0)
            verify(row.layer.opened, "a press inside closed it")
            verify(!row.cancelled(), "a press inside cancelled it")
        }

        // A press on the dim in the window's corner, outside every layer: it closes (cancels) the
        // layers that ask for it and leaves the others open.
        function test_pressOnTheDim_data() {
            return rows().filter(r => r.dimCloses !== undefined)
        }
        function test_pressOnTheDim(data) {
            const row = data.make()
            row.open()
            mouseClick(top, 4, top.height - 4)
            wait(0)
            if (data.dimCloses) {
                tryVerify(() => !row.layer.visible)
                verify(row.cancelled(), "the dim did not cancel it")
            } else {
                verify(row.layer.opened, "the dim closed it")
                verify(!row.cancelled(), "the dim cancelled it")
            }
        }

        function test_disabledButtonKeepsTheText_data() {
            return rows().filter(r => r.withDisabledButton === true)
        }
        function test_disabledButtonKeepsTheText(data) {
            const row = data.make()
            row.open()
            const d = row.disabled()
            mouseClick(d.field)
            typeText(d.text)
            verify(!d.button.enabled)
            mouseClick(d.button)
            wait(0)
            verify(row.layer.opened)
            compare(d.field.text, d.text)
        }

        function test_escapeCancels_data() { return rows() }
        function test_escapeCancels(data) {
            const row = data.make()
            row.open()
            for (let i = 1; i < (data.escapes ?? 1); ++i) {
                keyClick(Qt.Key_Escape)
                verify(row.layer.opened)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !row.layer.visible)
            verify(row.cancelled())
        }

        function test_tabStaysInside_data() { return rows() }
        function test_tabStaysInside(data) {
            const row = data.make()
            row.open()
            const window = row.layer.contentItem.Window.window
            const order = []
            for (let i = 0; i < 1000; ++i) {
                keyClick(Qt.Key_Tab)
                const item = window.activeFocusItem
                verify(isInside(item, row.layer), "Tab left the layer for " + item)
                if (order.length > 0 && item === order[0])
                    break
                order.push(item)
            }
            verify(order.length > 0)
            // From the last control Tab came back to the first; Shift+Tab goes back to the last.
            compare(window.activeFocusItem, order[0])
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(window.activeFocusItem, order[order.length - 1])
            verify(row.layer.opened)
        }

        function test_focusReturnsToTheOpener_data() { return rows() }
        function test_focusReturnsToTheOpener(data) {
            const row = data.make()
            row.open()
            verify(!row.openerItem.activeFocus)
            for (let i = 0; i < (data.escapes ?? 1); ++i)
                keyClick(Qt.Key_Escape)
            tryVerify(() => !row.layer.visible)
            tryVerify(() => row.openerItem.activeFocus)
        }

        function test_escapeWithoutALayerDoesNothing() {
            const host = createTemporaryObject(markersHost, top)
            opener.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            verify(opener.activeFocus)
            verify(!host.appLayer.visible)
            verify(!rig.service.MarkerViewActive)
        }

        function test_openedTwiceIsOneLayer() {
            const host = createTemporaryObject(markersHost, top)
            const view = openMarkers(host)
            const overlay = popupItemOf(host.appLayer).parent
            const before = overlay.children.length
            host.appLayer.open()
            rig.service.MarkerViewActive = true
            wait(0)
            compare(overlay.children.length, before)
            compare(host.popUp, view)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !host.appLayer.visible)
            verify(!rig.service.MarkerViewActive)
        }

        function test_escapeClosesOnlyTheTopLayer() {
            const host = createTemporaryObject(markersHost, top)
            const view = openMarkers(host)
            view.model.openAddSheet()
            const sheet = find(view, "addSheet")
            tryVerify(() => sheet.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            verify(host.appLayer.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !host.appLayer.visible)
        }

        // The opener torn down while the layer is open (a disconnect takes the screen away): the
        // layer closes and the focus goes nowhere it should not.
        function test_goneOpener() {
            const host = createTemporaryObject(markersHost, top)
            const button = goneOpener.createObject(top)
            button.forceActiveFocus()
            rig.service.MarkerViewActive = true
            tryVerify(() => host.appLayer.opened)
            button.destroy()
            tryVerify(() => host.appLayer.returnFocusTo === null)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !host.appLayer.visible)
            verify(!rig.service.MarkerViewActive)
        }

        function test_menuClosesOnChoice() {
            rig.restart(true)
            const host = createTemporaryObject(analysisHost, top)
            host.viewModel.analysisModeActive = true
            tryVerify(() => host.sheet.opened)
            const menu = find(host.sheet, "analysisPrimaryMenuList")
            mouseClick(find(host.sheet, "analysisPrimaryMenu"))
            tryVerify(() => menu.opened)
            verify(menu.count > 1)
            const item = menu.itemAt(1)
            // The items are made as the menu shows: let them be laid out.
            waitForRendering(menu.contentItem)
            mouseClick(item)
            tryVerify(() => !menu.visible)
            verify(host.sheet.opened)
        }
    }
}
