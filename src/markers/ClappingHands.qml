pragma ComponentBehavior: Bound

import QtQuick

// Two hands clapping, palms together and leaning in, with three short strokes of the clap above
// them: the closing screen's glyph (the icon font has no clapping hands). One colour on a
// 100-point square that scales with the item.
Item {
    id: hands

    property color color: "black"
    // The colour behind the glyph: a thin cut of it sets the two hands apart.
    property color cutColor: "transparent"
    readonly property real unit: Math.min(width, height) / 100

    implicitWidth: 72
    implicitHeight: 72

    component Hand: Item {
        id: hand
        // 1: the left hand, leaning right; -1: the right hand, its mirror.
        property real side: 1
        property real unit: 1
        property color color: "black"
        property color cutColor: "transparent"
        x: (side > 0 ? 24 : 50) * unit
        y: 26 * unit
        width: 26 * unit
        height: 64 * unit
        transformOrigin: Item.Bottom
        rotation: 14 * side

        // The thumb, on the outer edge, pointing up and in.
        Rectangle {
            x: hand.side > 0 ? -7 * hand.unit : hand.width - 7 * hand.unit
            y: 24 * hand.unit
            width: 14 * hand.unit
            height: 28 * hand.unit
            radius: width / 2
            rotation: -24 * hand.side
            color: hand.color
        }
        // Palm and fingers.
        Rectangle {
            anchors.fill: parent
            radius: 12 * hand.unit
            color: hand.color
        }
        // The gaps between the fingers, on the upper half.
        Repeater {
            model: 2
            Rectangle {
                id: gap
                required property int index
                x: (hand.side > 0 ? 6 : 7) * hand.unit + gap.index * 7 * hand.unit
                y: 0
                width: 1.5 * hand.unit
                height: 22 * hand.unit
                color: hand.cutColor
            }
        }
    }

    Hand { side: 1; unit: hands.unit; color: hands.color; cutColor: hands.cutColor }
    Hand { side: -1; unit: hands.unit; color: hands.color; cutColor: hands.cutColor }

    // The seam where the palms meet.
    Rectangle {
        x: 49.2 * hands.unit
        y: 27 * hands.unit
        width: 1.6 * hands.unit
        height: 62 * hands.unit
        color: hands.cutColor
    }

    // The clap.
    Repeater {
        model: [-32, 0, 32]
        Rectangle {
            id: stroke
            required property var modelData
            x: 50 * hands.unit - stroke.width / 2 + Number(stroke.modelData) * 0.5 * hands.unit
            y: (Number(stroke.modelData) === 0 ? 2 : 7) * hands.unit
            width: 4 * hands.unit
            height: 13 * hands.unit
            radius: width / 2
            rotation: Number(stroke.modelData)
            color: hands.color
        }
    }
}
