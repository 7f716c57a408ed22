pragma ComponentBehavior: Bound

import QtQuick

// A soft shadow under an opaque rounded card: black at `strength` in all, spread over `blur` points
// (two per ring) and lowered by `lift`. The default is the marker cards' shadow. Each ring is a
// band from its outer edge to just under the card, not a fill: the card hides the inside, and
// blended fills of the whole card, ring upon ring, cost every frame drawn while it shows.
Item {
    id: shadow

    required property Rectangle target
    property real strength: 0.16
    property real lift: 8
    property int blur: 20

    readonly property int rings: Math.max(1, Math.round(shadow.blur / 2))

    x: target.x
    y: target.y + shadow.lift
    width: target.width
    height: target.height

    Repeater {
        model: shadow.rings
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 2
            x: -spread
            y: -spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.target.radius + spread
            color: "transparent"
            // Wide enough that what the band leaves open lies under the card, clear of its
            // antialiased (or translucent) edge.
            border.width: spread + Math.abs(shadow.lift) + 2
            border.color: "black"
            opacity: shadow.strength / shadow.rings * (1 - index / shadow.rings)
        }
    }
}
