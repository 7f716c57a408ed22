import QtQuick
import QtQuick.Shapes
import QorView

// The measurement's ring: a faint full circle and, over it, an arc from the top running
// counter-clockwise that shrinks back towards the top as the seconds fall (linearly over each
// second).
Item {
    id: ring

    property real fraction: 1
    property real shownFraction: fraction
    readonly property real lineWidth: 18

    implicitWidth: 260
    implicitHeight: 260

    Behavior on shownFraction { NumberAnimation { duration: 1000; easing.type: Easing.Linear } }

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            objectName: "ringTrack"
            strokeColor: Qt.rgba(Theme.appAccentColor.r, Theme.appAccentColor.g, Theme.appAccentColor.b, 0.15)
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2
                radiusY: ring.height / 2
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            objectName: "ringArc"
            strokeColor: ring.shownFraction > 0 ? Theme.appAccentColor : "transparent"
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2
                radiusY: ring.height / 2
                startAngle: -90
                sweepAngle: -360 * ring.shownFraction
            }
        }
    }
}
