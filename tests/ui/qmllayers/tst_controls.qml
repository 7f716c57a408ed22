import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The shared controls from the keyboard: an alert opens on its default answer, a segmented
// picker moves with the arrows, Return works every button as Space does, and the focus ring shows
// while the keyboard drives and not after a click.
Item {
    id: top
    width: 600
    height: 500

    Button {
        id: opener
        objectName: "alertOpener"
        text: "Open"
    }

    Component {
        id: alertComponent
        SidebarAlert {
            property var answers: []
            title: "Stop recording?"
            message: "The recorder stops."
            rejectText: "Cancel"
            onAccepted: answers.push("accept")
            onRejected: answers.push("reject")
        }
    }

    Component {
        id: pickerComponent
        SegmentedPicker {
            width: 300
            rows: [{ text: "System", value: "system" }, { text: "Light", value: "light" }, { text: "Dark", value: "dark" }]
            value: "light"
            onPicked: (picked) => value = picked
        }
    }

    Component {
        id: switchComponent
        AppSwitch {
            property int clicks: 0
            onClicked: ++clicks
        }
    }

    // Two controls, the second made by a Repeater (so it can be destroyed and made afresh).
    Component {
        id: pairComponent
        Column {
            id: pair
            property alias first: first
            property var rows: ["second"]
            property bool secondShown: true
            property bool secondEnabled: true
            y: 100
            Button {
                id: first
                objectName: "first"
                text: "First"
            }
            Repeater {
                model: pair.rows
                Button {
                    required property string modelData
                    objectName: modelData
                    text: modelData
                    visible: pair.secondShown
                    enabled: pair.secondEnabled
                }
            }
        }
    }

    // Rows made by a Repeater, each keyed by what it stands for (a list row's model key).
    Component {
        id: keyedRowsComponent
        Column {
            id: keyed
            property var keys: ["a", "b", "c"]
            y: 100
            Repeater {
                model: keyed.keys
                Button {
                    required property string modelData
                    readonly property string focusKey: modelData
                    objectName: "row"
                    text: modelData
                }
            }
        }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_alertOpensOnItsDefaultAnswer_data() {
            return [
                { tag: "accept and reject", acceptText: "Stop", focused: "alertAccept", answer: "accept" },
                { tag: "reject alone", acceptText: "", focused: "alertReject", answer: "reject" },
            ]
        }
        function test_alertOpensOnItsDefaultAnswer(data) {
            const alert = createTemporaryObject(alertComponent, top, { acceptText: data.acceptText })
            opener.forceActiveFocus()
            alert.open()
            tryVerify(() => alert.opened)
            verify(findChild(alert.footer, data.focused).activeFocus, data.focused)
            keyClick(Qt.Key_Return)
            tryVerify(() => !alert.visible)
            compare(alert.answers, [data.answer])
            tryVerify(() => opener.activeFocus)
        }

        function test_pickerMovesWithTheArrows() {
            const picker = createTemporaryObject(pickerComponent, top)
            const light = findChild(picker, "segment-light")
            light.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            compare(picker.value, "dark")
            verify(findChild(picker, "segment-dark").activeFocus)
            keyClick(Qt.Key_Right)
            compare(picker.value, "dark")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(picker.value, "system")
            verify(findChild(picker, "segment-system").activeFocus)
            keyClick(Qt.Key_Left)
            compare(picker.value, "system")
        }

        function test_returnWorksAButtonAsSpace_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter },
                    { tag: "Space", key: Qt.Key_Space }]
        }
        function test_returnWorksAButtonAsSpace(data) {
            const control = createTemporaryObject(switchComponent, top)
            control.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            compare(control.clicks, 1)
            // It never flips by itself: the owner stores the new value.
            verify(!control.checked)
        }

        // The focused control goes: the focus goes on at once to the control it came from, with
        // the ring; a control made afresh under the same name gets it back.
        function test_focusGoesOnWhenItsControlGoes_data() {
            return [
                { tag: "destroyed", change: pair => pair.rows = [], expected: "first" },
                { tag: "hidden", change: pair => pair.secondShown = false, expected: "first" },
                { tag: "disabled", change: pair => pair.secondEnabled = false, expected: "first" },
                { tag: "made afresh", change: pair => pair.rows = ["second"], expected: "second" },
            ]
        }
        function test_focusGoesOnWhenItsControlGoes(data) {
            const pair = createTemporaryObject(pairComponent, top)
            pair.first.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            const second = findChild(pair, "second")
            verify(second.activeFocus)
            data.change(pair)
            tryVerify(() => top.Window.window.activeFocusItem
                      && top.Window.window.activeFocusItem.objectName === data.expected)
            const focused = top.Window.window.activeFocusItem
            verify(focused.visible && focused.enabled)
            verify(KeyboardFocus.rings(focused))
        }

        // A disabled control that lost the focus takes it back once it works again, unless the
        // user moved the focus on meanwhile.
        function test_disabledControlGetsTheFocusBack_data() {
            return [
                { tag: "enabled again", moveOn: false, expected: "second" },
                { tag: "moved on meanwhile", moveOn: true, expected: "alertOpener" },
            ]
        }
        function test_disabledControlGetsTheFocusBack(data) {
            const pair = createTemporaryObject(pairComponent, top)
            pair.first.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(findChild(pair, "second").activeFocus)
            pair.secondEnabled = false
            tryVerify(() => pair.first.activeFocus)
            if (data.moveOn) {
                opener.forceActiveFocus(Qt.TabFocusReason)
                verify(opener.activeFocus)
            }
            pair.secondEnabled = true
            tryVerify(() => top.Window.window.activeFocusItem.objectName === data.expected)
            wait(0)
            compare(top.Window.window.activeFocusItem.objectName, data.expected)
            verify(KeyboardFocus.rings(top.Window.window.activeFocusItem))
        }

        // A list made afresh in another order: the focus goes to the row of the same key, not the
        // one now at its place.
        function test_rowMadeAfreshIsKnownByItsKey() {
            const list = createTemporaryObject(keyedRowsComponent, top)
            const rows = []
            for (let i = 0; i < list.children.length; ++i)
                if (list.children[i].objectName === "row")
                    rows.push(list.children[i])
            rows[0].forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(rows[1].activeFocus)
            list.keys = ["b", "a", "c"]
            tryVerify(() => top.Window.window.activeFocusItem && top.Window.window.activeFocusItem.objectName === "row")
            compare(top.Window.window.activeFocusItem.focusKey, "b")
            const y = top.Window.window.activeFocusItem.y
            compare(y, 0)
        }

        // A layer uncovered by the one above it takes the keys back, even when the one above gave
        // the focus to a control behind both.
        function test_uncoveredLayerTakesTheKeys() {
            const lower = createTemporaryObject(alertComponent, top, { acceptText: "Stop" })
            const upper = createTemporaryObject(alertComponent, top, { acceptText: "Stop" })
            opener.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Backtab)
            lower.open()
            tryVerify(() => lower.opened)
            upper.open()
            tryVerify(() => upper.opened)
            upper.returnFocusTo = opener
            keyClick(Qt.Key_Escape)
            tryVerify(() => !upper.visible)
            const accept = findChild(lower.footer, "alertAccept")
            tryVerify(() => accept.activeFocus)
            verify(KeyboardFocus.rings(accept))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !lower.visible)
            tryVerify(() => opener.activeFocus)
        }

        // The ring follows the keyboard: on after Tab, off after a press of the pointer, back on
        // the control a layer gives the focus back to when Escape closes it.
        function test_ringFollowsTheKeyboard() {
            const alert = createTemporaryObject(alertComponent, top, { acceptText: "Stop" })
            opener.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Backtab)
            verify(opener.activeFocus)
            verify(KeyboardFocus.rings(opener))
            mouseClick(opener)
            verify(!KeyboardFocus.rings(opener))
            alert.open()
            tryVerify(() => alert.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => opener.activeFocus)
            verify(KeyboardFocus.rings(opener))
        }
    }
}
