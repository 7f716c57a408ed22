pragma ComponentBehavior: Bound
import QtQuick

// A soft shadow under an opaque rounded shape of the parent's size: rings that widen and fade (Qt
// 6.4 has no blur without Qt5Compat). Put it first among the parent's children so it lies below.
// Each ring is drawn as a band from its outer edge to just under the shape, not filled: the shape
// hides the inside anyway, and a dozen blended fills of the whole card made every frame of the
// window cost several times more than the rest of it.
Item {
    id: root

    property real cornerRadius: 14
    // Darkness at the shape's edge, how far it fades out and how far it falls below the shape.
    property real opacityAtEdge: 0.08
    property int blur: 12
    property real offsetY: 4

    anchors.fill: parent

    Repeater {
        model: root.blur
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: root.offsetY - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.cornerRadius + spread
            color: "transparent"
            // Wide enough that what the band leaves open lies under the shape, clear of its
            // antialiased edge, wherever the offset puts the ring.
            border.width: spread + Math.abs(root.offsetY) + 2
            border.color: Qt.rgba(0, 0, 0, root.opacityAtEdge / root.blur)
        }
    }
}
