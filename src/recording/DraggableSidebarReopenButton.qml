import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// A floating button that brings back a hidden sidebar. Fill the area it may roam (anchors.fill);
// it sits where it was last dragged (kept under keyX/keyY in the preference store) and runs
// `activated` on a click, Return or Space that was not the end of a drag. A drag that starts on
// the button always moves the button, whatever gesture the host runs beneath it.
Item {
    id: root

    property bool isVisible: false
    // Hidden from the pointer but kept for the keyboard: a Tab stop that shows only while it has
    // the focus with the ring.
    property bool keyboardOnly: false
    // Room (in this item) that covers nothing of the host, where the button kept for the keyboard
    // sits when it fits; elsewhere it shows at its stored place.
    property rect keyboardRoom: Qt.rect(0, 0, 0, 0)
    property alias preferenceStore: model.preferenceStore
    property alias keyX: model.keyX
    property alias keyY: model.keyY
    property alias scheduler: model.scheduler
    property alias buttonSize: model.buttonSize
    property alias safeMargin: model.safeMargin
    property alias tapSuppressionDistance: model.tapSuppressionDistance
    // Names the glyph-only button in its tooltip.
    property string toolTipText: "Show sidebar"
    // What takes the focus once the button hides (the sidebar it brought back: its first control).
    property Item focusSuccessor: null
    readonly property alias model: model
    readonly property alias face: face

    signal activated()

    SidebarReopenButtonModel {
        id: model
        areaWidth: root.width
        areaHeight: root.height
        keyboardOnly: root.keyboardOnly && !root.isVisible
        keyboardRoom: root.keyboardRoom
    }

    // The face is a button: it takes the press, so nothing beneath it (an edge swipe over the
    // detail column) starts a gesture of its own, and Tab, Return and Space reach it.
    T.AbstractButton {
        id: face
        objectName: "reopenFace"
        readonly property Item focusSuccessor: root.focusSuccessor
        visible: root.isVisible || root.keyboardOnly
        opacity: root.isVisible || (face.activeFocus && KeyboardFocus.keyboardDriven) ? 1 : 0
        // Kept for the keyboard only: the pointer goes through it.
        containmentMask: root.isVisible ? null : noPointer
        width: model.buttonSize
        height: model.buttonSize
        x: model.centreX - width / 2 + (drag.active ? drag.translation.x : 0)
        y: model.centreY - height / 2 + (drag.active ? drag.translation.y : 0)
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: root.toolTipText

        background: Rectangle {
            radius: 10
            color: Theme.floatingButtonFaceColor
            border.width: 1
            border.color: Theme.cardBorderColor

            // Soft shadow below the face.
            Rectangle {
                z: -1
                x: 0
                y: 3
                width: parent.width
                height: parent.height
                radius: parent.radius + 2
                color: "transparent"
                border.width: 4
                border.color: Qt.rgba(0, 0, 0, 0.08)
            }
        }

        contentItem: SymbolImage {
            name: "sidebar.left"
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
            color: Theme.floatingButtonGlyphColor
        }

        ButtonFeedback {
            button: face
            radius: 10
            toolTipText: root.toolTipText
            // Hidden while dragging; emptying the text instead left an empty box up after the drag.
            ToolTip.visible: !drag.active && face.hovered
        }

        // Once it moves, the drag owns the pointer until release: it may take the press from the
        // face and from any handler, and gives it up to none (a swipe handler on an item around
        // the button would otherwise take it back on the next move).
        DragHandler {
            id: drag
            property vector2d lastTranslation: Qt.vector2d(0, 0)
            enabled: root.isVisible
            target: null
            dragThreshold: 1
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onTranslationChanged: {
                if (!active)
                    return
                lastTranslation = translation
                model.dragChanged(translation.x, translation.y)
            }
            onActiveChanged: {
                // A drag within the tap distance took the press from the face, so it is the
                // click.
                if (active)
                    lastTranslation = Qt.vector2d(0, 0)
                else if (model.dragEnded(lastTranslation.x, lastTranslation.y) && model.tap())
                    root.activated()
            }
        }

        onClicked: if (model.tap()) root.activated()
    }

    Item {
        id: noPointer
    }
}
