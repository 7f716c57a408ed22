import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The marker pop-up against the device service and a simulated Kalo on the manual clock of `rig`.
Item {
    id: top
    width: 1180
    height: 820

    Component {
        id: popUpComponent
        MarkerPopUpView {
            anchors.fill: parent
            service: rig.service
            store: rig.store
            preferenceStore: rig.preferenceStore
        }
    }

    TestCase {
        name: "MarkerPopUp"
        when: windowShown

        function makePopUp() {
            rig.restart()
            const view = createTemporaryObject(popUpComponent, top)
            verify(view)
            return view
        }

        // Types a text key by key into the focused field.
        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // The object of that name under `root`: QObject children, visual children, the resources
        // (where the sheets' layers sit) and a layer's content.
        function lookUp(root, name) {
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
            return walk(root) || findChild(root, name)
        }

        // The child of that name, once the positioners above it have laid it out.
        function find(item, name) {
            const child = lookUp(item, name)
            verify(child, name)
            tryVerify(function () {
                // Items only: a layer itself is no item.
                for (let p = child; p && p.visibleChildren !== undefined; p = p.parent)
                    if (isPolishScheduled(p))
                        return false
                return true
            })
            return child
        }

        function rowNames(view) {
            const names = []
            const list = view.model.markers
            for (let i = 0; i < list.count; ++i)
                names.push(list.data(list.index(i, 0), 259)) // MarkerRole
            return names
        }

        function rowItems(view) {
            const rows = find(view, "markerRows")
            tryVerify(() => !isPolishScheduled(rows.parent))
            const out = []
            for (let i = 0; i < rows.count; ++i)
                out.push(rows.itemAt(i))
            return out
        }

        function rowNamed(view, name) {
            const rows = rowItems(view)
            for (let i = 0; i < rows.length; ++i)
                if (rows[i].marker === name)
                    return rows[i]
            fail("no row " + name)
        }

        function addThroughSheet(view, name, phase, silent) {
            mouseClick(find(view, "addButton"))
            const sheet = find(view, "addSheet")
            const field = find(sheet, "nameField")
            mouseClick(field)
            typeText(name)
            compare(view.model.addSheet.name, name)
            mouseClick(find(sheet, "symbolButton"))
            const picker = find(view, "symbolPicker")
            const search = find(picker, "searchField")
            mouseClick(search)
            typeText("walk")
            const grid = find(picker, "symbolGrid")
            tryVerify(() => grid.count === 1)
            const red = find(picker, "swatch")
            mouseClick(red)
            mouseClick(grid.itemAtIndex(0))
            tryVerify(() => !view.model.addSheet.isPresented)
            compare(view.model.addSheet.symbol, "figure.walk")
            if (phase)
                mouseClick(find(sheet, "phaseSwitch"))
            if (silent)
                mouseClick(find(sheet, "silentSwitch"))
            mouseClick(find(sheet, "saveButton"))
            tryVerify(() => !view.model.showAddSheet)
        }

        function test_emptyStoreSeedsAndShowsRows() {
            const view = makePopUp()
            compare(rowNames(view), ["sitting", "jump"])
            verify(!find(view, "emptyText").visible)
            compare(rowItems(view).length, 2)
            const sitting = rowNamed(view, "sitting")
            compare(find(sitting, "modeSymbol").name, "lock")
            verify(!find(sitting, "rowButton").enabled)
            verify(!find(sitting, "deleteButton").visible)
            compare(find(sitting, "markerName").textFormat, Text.PlainText)
        }

        function test_addRecordSendAndStream() {
            const view = makePopUp()
            addThroughSheet(view, "walking", true, true)
            addThroughSheet(view, "coffee", false, false)
            compare(rowNames(view), ["sitting", "jump", "walking", "coffee"])
            rig.startRecording()
            verify(rig.service.recording)
            const walking = rowNamed(view, "walking")
            compare(find(walking, "modeSymbol").name, "paperplane.fill")
            mouseClick(find(walking, "rowButton"))
            mouseClick(find(rowNamed(view, "coffee"), "rowButton"))
            mouseClick(find(rowNamed(view, "walking"), "rowButton"))
            rig.advance(2)
            compare(rig.recorderMarkers(), ["walking", "coffee", "walking"])
            // Switched silent in the sheet: the silent form; "coffee" stays audible.
            verify(rig.recorderCommands().indexOf("MARKER=walking") >= 0)
            verify(rig.recorderCommands().indexOf("MARKERA=coffee") >= 0)
            // Back in the stream: "walking" is a phase (opened, closed), "coffee" a moment.
            compare(rig.streamedMarkers(), ["walking (phase 0)", "coffee", "walking (phase 1)"])
        }

        function test_oneOffMarker() {
            const view = makePopUp()
            const field = find(view, "customMarkerField")
            const send = find(view, "sendCustomButton")
            verify(!send.enabled)
            compare(send.opacity, 0.5)
            mouseClick(field)
            typeText("lap one")
            verify(send.enabled)
            mouseClick(send)
            rig.advance(1)
            verify(rig.recorderCommands().indexOf("MARKER=lap one") >= 0)
            compare(field.text, "")
            typeText("a;b")
            verify(!send.enabled)
            verify(find(view, "customMarkerHint").visible)
            // A sound for other markers makes it audible.
            rig.preferenceStore.setValue("markerSoundOther", true)
            view.model.customMarkerText = ""
            mouseClick(field)
            typeText("lap two")
            mouseClick(send)
            rig.advance(1)
            verify(rig.recorderCommands().indexOf("MARKERA=lap two") >= 0)
        }

        // From the keyboard alone: Return in the field sends it, and so does Tab to the send
        // button and Space or Return there; the field stays ready for the next one.
        function test_oneOffMarkerByKeyboard_data() {
            return [
                { tag: "Return in the field", keys: [Qt.Key_Return] },
                { tag: "Enter in the field", keys: [Qt.Key_Enter] },
                { tag: "Tab, Space", keys: [Qt.Key_Tab, Qt.Key_Space] },
                { tag: "Tab, Return", keys: [Qt.Key_Tab, Qt.Key_Return] },
            ]
        }
        function test_oneOffMarkerByKeyboard(data) {
            const view = makePopUp()
            const field = find(view, "customMarkerField")
            field.forceActiveFocus(Qt.TabFocusReason)
            typeText("lap one")
            for (const key of data.keys)
                keyClick(key)
            verify(field.activeFocus, "the field is ready for the next marker")
            rig.advance(1)
            verify(rig.recorderCommands().indexOf("MARKER=lap one") >= 0, rig.recorderCommands())
            compare(field.text, "")
            // Nothing to send: Return does nothing.
            field.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            rig.advance(1)
            compare(rig.recorderCommands().filter(c => c.startsWith("MARKER")).length, 1)
        }

        // Return on a focused marker row sends it, as Space and a click do.
        function test_rowByReturn() {
            const view = makePopUp()
            addThroughSheet(view, "walking", false, false)
            rig.startRecording()
            const row = find(rowNamed(view, "walking"), "rowButton")
            row.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            rig.advance(2)
            compare(rig.recorderMarkers(), ["walking", "walking"])
        }

        function test_editDeleteReset() {
            const view = makePopUp()
            mouseClick(find(view, "editButton"))
            verify(view.model.isEditing)
            compare(find(view, "editSymbol").name, "checkmark.circle.fill")
            const jump = rowNamed(view, "jump")
            compare(find(jump, "modeSymbol").name, "pencil")
            verify(find(jump, "deleteButton").visible)
            mouseClick(find(jump, "rowButton"))
            const sheet = find(view, "editSheet")
            const field = find(sheet, "nameField")
            compare(field.text, "jump")
            mouseClick(field)
            field.selectAll()
            typeText("<b>hop</b>")
            mouseClick(find(sheet, "phaseSwitch"))
            mouseClick(find(sheet, "saveButton"))
            tryVerify(() => !view.model.showEditSheet)
            compare(rowNames(view), ["sitting", "<b>hop</b>"])
            compare(find(rowNamed(view, "<b>hop</b>"), "markerName").text, "<b>hop</b>")

            mouseClick(find(rowNamed(view, "sitting"), "deleteButton"))
            compare(rowNames(view), ["<b>hop</b>"])
            mouseClick(find(view, "resetButton"))
            compare(rowNames(view), ["sitting", "jump"])
            verify(view.model.isEditing)

            mouseClick(find(rowNamed(view, "jump"), "deleteButton"))
            mouseClick(find(rowNamed(view, "sitting"), "deleteButton"))
            compare(rowNames(view), [])
            verify(find(view, "emptyText").visible)
            verify(find(view, "bottomBarCheckBox").visible)
        }

        // A stray press on the dim beside the editor keeps it open with what was typed; only
        // Cancel, Escape, a drag down on the handle or Save close it, and only Save stores.
        function test_editorClosesOnlyOnPurpose_data() {
            return [
                { tag: "new, Cancel", edit: false, close: "cancel", stored: ["sitting", "jump"] },
                { tag: "new, Escape", edit: false, close: "escape", stored: ["sitting", "jump"] },
                { tag: "new, drag down", edit: false, close: "drag", stored: ["sitting", "jump"] },
                { tag: "new, Save", edit: false, close: "save", stored: ["sitting", "jump", "lap"] },
                { tag: "edit, Cancel", edit: true, close: "cancel", stored: ["sitting", "jump"] },
                { tag: "edit, Save", edit: true, close: "save", stored: ["sitting", "jumplap"] },
            ]
        }
        function test_editorClosesOnlyOnPurpose(data) {
            const view = makePopUp()
            let sheet = null
            let draft = null
            if (data.edit) {
                mouseClick(find(view, "editButton"))
                mouseClick(find(rowNamed(view, "jump"), "rowButton"))
                sheet = find(view, "editSheet")
                draft = view.model.editSheet
            } else {
                mouseClick(find(view, "addButton"))
                sheet = find(view, "addSheet")
                draft = view.model.addSheet
            }
            tryVerify(() => sheet.opened)
            const field = find(sheet, "nameField")
            mouseClick(field)
            field.cursorPosition = field.text.length
            typeText("lap")
            const typed = data.edit ? "jumplap" : "lap"
            compare(draft.name, typed)

            // Above the sheet, and beside it at the bottom corners.
            mouseClick(top, 10, 10)
            mouseClick(top, 10, top.height - 10)
            mouseClick(top, top.width - 10, top.height - 10)
            wait(0)
            verify(sheet.opened, "a press beside the sheet closed it")
            compare(draft.name, typed)
            compare(field.text, typed)
            compare(rowNames(view), ["sitting", "jump"])
            // Typing goes on where it was.
            verify(field.activeFocus)

            if (data.close === "cancel") {
                mouseClick(find(sheet, "cancelButton"))
            } else if (data.close === "escape") {
                keyClick(Qt.Key_Escape)
            } else if (data.close === "drag") {
                const handle = find(sheet, "dragHandle")
                mouseDrag(handle, handle.width / 2, handle.height / 2, 0, 120)
            } else {
                mouseClick(find(sheet, "saveButton"))
            }
            tryVerify(() => !sheet.visible)
            verify(data.edit ? !view.model.showEditSheet : !view.model.showAddSheet)
            compare(rowNames(view), data.stored)
        }

        // A new or an edited marker's sheet opens with its name field focused: typing goes there.
        function test_sheetOpensOnItsName_data() {
            return [
                { tag: "new", edit: false, typed: "lap" },
                { tag: "edit", edit: true, typed: "jumplap" },
            ]
        }
        function test_sheetOpensOnItsName(data) {
            const view = makePopUp()
            let opener = null
            let sheet = null
            let draft = null
            if (data.edit) {
                mouseClick(find(view, "editButton"))
                opener = find(rowNamed(view, "jump"), "rowButton")
            } else {
                opener = find(view, "addButton")
            }
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            sheet = find(view, data.edit ? "editSheet" : "addSheet")
            draft = data.edit ? view.model.editSheet : view.model.addSheet
            tryVerify(() => sheet.opened)
            const field = find(sheet, "nameField")
            verify(field.activeFocus, "the name field has the focus")
            verify(KeyboardFocus.rings(field))
            typeText("lap")
            compare(draft.name, data.typed)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
        }

        // Tab to a symbol of the picker, then the arrows move from that symbol, a row of the grid
        // for Up and Down.
        function test_symbolArrowsStartFromTheFocusedSymbol() {
            const view = makePopUp()
            mouseClick(find(view, "addButton"))
            const sheet = find(view, "addSheet")
            tryVerify(() => sheet.opened)
            mouseClick(find(sheet, "symbolButton"))
            const picker = find(view, "symbolPicker")
            tryVerify(() => picker.opened)
            const grid = find(picker, "symbolGrid")
            const columns = Math.floor(grid.width / grid.cellWidth)
            verify(columns > 2)
            const start = 2 * columns + 1
            tryVerify(() => grid.itemAtIndex(start + columns) !== null)
            const cell = grid.itemAtIndex(start)
            for (let i = 0; i < 200 && !cell.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(cell.activeFocus, "Tab reaches the symbol")
            const steps = [
                { key: Qt.Key_Down, to: start + columns },
                { key: Qt.Key_Left, to: start + columns - 1 },
                { key: Qt.Key_Up, to: start - 1 },
                { key: Qt.Key_Right, to: start },
            ]
            for (const step of steps) {
                keyClick(step.key)
                verify(grid.itemAtIndex(step.to).activeFocus, "after key " + step.key + " expected symbol " + step.to
                       + ", the grid is at " + grid.currentIndex)
            }
        }

        function test_bottomBarCheckBox() {
            const view = makePopUp()
            const box = find(view, "bottomBarCheckBox")
            compare(find(view, "checkBoxSymbol").name, "checkmark.square.fill")
            mouseClick(box)
            compare(find(view, "checkBoxSymbol").name, "square")
            verify(!rig.preferenceStore.boolValue("showMarkersInBottomBar", true))
        }
    }
}
