import QtQuick
import QtQuick.Controls
import QtTest
import QorView

// The keyboard in a layer: it opens on its first stop once its content exists, however late that
// is made, and Tab and Shift+Tab go through every row of a list in it, made on screen yet or not.
Item {
    id: top
    width: 600
    height: 500

    Button {
        id: opener
        objectName: "layerOpener"
        text: "Open"
    }

    // A layer whose controls are made only when `contentShown` is set.
    Component {
        id: lateComponent
        AppLayer {
            id: late
            property bool contentShown: false
            width: 300
            height: 200
            Column {
                Repeater {
                    model: late.contentShown ? 2 : 0
                    Button {
                        required property int index
                        objectName: "late" + index
                        text: "Late " + index
                    }
                }
            }
        }
    }

    // A layer with a list of more rows than it shows: a button before it and one after.
    Component {
        id: listComponent
        AppLayer {
            id: listLayer
            property alias list: rows
            width: 300
            height: 260
            Column {
                spacing: 4
                Button {
                    objectName: "before"
                    text: "Before"
                }
                ListView {
                    id: rows
                    width: 280
                    height: 150
                    clip: true
                    // Rows are made only inside the viewport.
                    cacheBuffer: 0
                    model: 40
                    delegate: Button {
                        required property int index
                        objectName: "row" + index
                        width: 280
                        height: 30
                        text: "Row " + index
                    }
                }
                Button {
                    objectName: "after"
                    text: "After"
                }
            }
        }
    }

    TestCase {
        name: "KeyboardLayers"
        when: windowShown

        function keyboardDriven() {
            opener.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Backtab)
            verify(KeyboardFocus.keyboardDriven)
        }

        function focused() {
            return top.Window.window.activeFocusItem
        }

        function test_opensOnItsFirstStopOnceMade() {
            keyboardDriven()
            const layer = createTemporaryObject(lateComponent, top)
            layer.open()
            tryVerify(() => layer.opened)
            verify(!opener.activeFocus)
            layer.contentShown = true
            tryVerify(() => focused() && focused().objectName === "late0")
            verify(KeyboardFocus.rings(focused()))
        }

        function test_pointerOpeningLeavesTheFocusWithTheLayer() {
            keyboardDriven()
            mouseClick(opener)
            verify(!KeyboardFocus.keyboardDriven)
            const layer = createTemporaryObject(lateComponent, top, { contentShown: true })
            layer.open()
            tryVerify(() => layer.opened)
            wait(0)
            verify(focused() !== findChild(layer.contentItem, "late0"))
            // The first Tab enters it.
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "late0")
        }

        function test_tabGoesThroughEveryRow_data() {
            return [{ tag: "Shift+Tab", forward: false }, { tag: "Tab", forward: true }]
        }
        function test_tabGoesThroughEveryRow(data) {
            keyboardDriven()
            const layer = createTemporaryObject(listComponent, top)
            layer.open()
            tryVerify(() => layer.opened)
            findChild(layer.contentItem, "before").forceActiveFocus(Qt.TabFocusReason)
            wait(0)
            compare(focused().objectName, "before")
            verify(layer.list.itemAtIndex(39) === null)
            const names = []
            for (let i = 0; i < 50; ++i) {
                keyClick(Qt.Key_Tab, data.forward ? Qt.NoModifier : Qt.ShiftModifier)
                if (focused().objectName === "before")
                    break
                names.push(focused().objectName)
            }
            const expected = []
            for (let i = 0; i < 40; ++i)
                expected.push("row" + i)
            expected.push("after")
            if (!data.forward)
                expected.reverse()
            compare(names, expected)
        }
    }
}
