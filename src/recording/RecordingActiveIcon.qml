import QtQuick
import QtQuick.Shapes
import QorView

// The spinning green ring of a recording that is starting, running or stopping: a circle open by
// a tenth, one clockwise turn every 2 s, started when it comes on screen. The turn runs on the
// render thread.
Item {
    id: root

    implicitWidth: 50
    implicitHeight: 50

    Shape {
        id: ring
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: Theme.greenColor
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - 1.5
                radiusY: ring.height / 2 - 1.5
                startAngle: 0
                sweepAngle: 324
            }
        }
    }

    RotationAnimator {
        objectName: "ringSpin"
        target: ring
        from: 0
        to: 360
        duration: 2000
        easing.type: Easing.Linear
        loops: Animation.Infinite
        running: root.visible
    }
}
