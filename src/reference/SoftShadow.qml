pragma ComponentBehavior: Bound
import QtQuick

// A soft shadow under an opaque rounded shape of the parent's size: rings that widen and fade (Qt
// 6.4 has no blur without Qt5Compat). Put it first among the parent's children so it lies below.
// It looks like `blur` stacked rings, each darkening everything within its outer edge, but draws
// each pixel once: ring k is only the one-point band between its outer edge and the next smaller
// ring's, in the colour of the k rings stacked there; the smallest reaches in under the shape.
// Blended pixels are what a software renderer pays for, and the stacked version cost a sixth of
// every frame of the window.
Item {
    id: root

    property real cornerRadius: 14
    // Darkness at the shape's edge, how far it fades out and how far it falls below the shape.
    property real opacityAtEdge: 0.08
    property int blur: 12
    property real offsetY: 4
    // How far the smallest ring reaches in under the shape: a shape whose inside has the colour of
    // what lies around it need only draw a rim this wide (and a little more for its own edge).
    readonly property real reachUnder: 2 * Math.abs(root.offsetY) + 2

    anchors.fill: parent

    Repeater {
        model: root.blur
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            // How many rings of opacityAtEdge / blur darken this band: all whose outer edge lies
            // at or beyond it.
            readonly property int stacked: root.blur - index
            x: -spread
            y: root.offsetY - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.cornerRadius + spread
            color: "transparent"
            // The smallest ring reaches under the shape, clear of its antialiased edge wherever
            // the offset puts it; the others are one point wide.
            border.width: index === 0 ? spread + Math.abs(root.offsetY) + 2 : 1
            border.color: Qt.rgba(0, 0, 0, 1 - Math.pow(1 - root.opacityAtEdge / root.blur, stacked))
        }
    }
}
