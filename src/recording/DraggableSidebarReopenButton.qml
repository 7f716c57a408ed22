import QtQuick
import QorView

// A floating button that brings back a hidden sidebar. Fill the area it may roam (anchors.fill);
// it sits where it was last dragged (kept under keyX/keyY in the preference store) and runs
// `activated` on a tap that was not the end of a drag.
Item {
    id: root

    property bool isVisible: false
    property alias preferenceStore: model.preferenceStore
    property alias keyX: model.keyX
    property alias keyY: model.keyY
    property alias scheduler: model.scheduler
    property alias buttonSize: model.buttonSize
    property alias safeMargin: model.safeMargin
    property alias tapSuppressionDistance: model.tapSuppressionDistance
    readonly property alias model: model
    readonly property alias face: face

    signal activated()

    SidebarReopenButtonModel {
        id: model
        areaWidth: root.width
        areaHeight: root.height
    }

    Rectangle {
        id: face
        visible: root.isVisible
        width: model.buttonSize
        height: model.buttonSize
        x: model.centreX - width / 2 + (drag.active ? drag.translation.x : 0)
        y: model.centreY - height / 2 + (drag.active ? drag.translation.y : 0)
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

        SymbolImage {
            anchors.centerIn: parent
            name: "sidebar.left"
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
            color: Theme.floatingButtonGlyphColor
        }

        DragHandler {
            id: drag
            property vector2d lastTranslation: Qt.vector2d(0, 0)
            target: null
            dragThreshold: 1
            onTranslationChanged: {
                if (!active)
                    return
                lastTranslation = translation
                model.dragChanged(translation.x, translation.y)
            }
            onActiveChanged: {
                if (active)
                    lastTranslation = Qt.vector2d(0, 0)
                else
                    model.dragEnded(lastTranslation.x, lastTranslation.y)
            }
        }

        TapHandler {
            onTapped: if (model.tap()) root.activated()
        }
    }
}
