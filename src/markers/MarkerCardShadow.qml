pragma ComponentBehavior: Bound

import QtQuick

// A soft shadow under a rounded card: black at 0.16 in all, spread over about 20 points and
// lowered by 8.
Item {
    id: shadow

    required property Rectangle target

    x: target.x
    y: target.y + 8
    width: target.width
    height: target.height

    Repeater {
        model: 10
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 2
            x: -spread
            y: -spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.target.radius + spread
            color: "black"
            opacity: 0.16 / 10 * (1 - index / 10)
        }
    }
}
