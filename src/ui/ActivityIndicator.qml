pragma ComponentBehavior: Bound

import QtQuick
import QorView

// A running activity indicator: eight spokes fading round the circle, turning while `running`.
// Drawn here so that it runs at any size (the controls style's indicator shows a still dot when
// small).
Item {
    id: root

    property bool running: true
    property color color: Theme.secondaryTextColor

    implicitWidth: 20
    implicitHeight: 20

    Item {
        id: spokes
        objectName: "activitySpokes"
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width

        Repeater {
            model: 8
            Rectangle {
                id: spoke
                required property int index
                x: (spokes.width - width) / 2
                width: Math.max(1.5, spokes.width * 0.11)
                height: spokes.height * 0.3
                radius: width / 2
                color: root.color
                opacity: 0.2 + 0.8 * spoke.index / 7
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: spokes.height / 2
                    angle: spoke.index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
