import QtQuick
import QtQuick.Shapes

// A person sitting upright on a chair, seen from the side: straight back, hands in the lap,
// knees at a right angle, feet flat. One colour, drawn on a 250-point square that scales with
// the item.
Item {
    id: figure

    property color color: "black"
    // The colour behind the figure: a thin cut of it sets the arm off the body.
    property color cutColor: "transparent"
    readonly property real unit: Math.min(width, height) / 250

    implicitWidth: 250
    implicitHeight: 250

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 7 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 66 * figure.unit
            startY: 100 * figure.unit
            PathLine { x: 66 * figure.unit; y: 176 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 7 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 66 * figure.unit
            startY: 176 * figure.unit
            PathLine { x: 150 * figure.unit; y: 176 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 6 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 144 * figure.unit
            startY: 176 * figure.unit
            PathLine { x: 144 * figure.unit; y: 236 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 6 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 72 * figure.unit
            startY: 176 * figure.unit
            PathLine { x: 72 * figure.unit; y: 236 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 28 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 102 * figure.unit
            startY: 80 * figure.unit
            PathLine { x: 96 * figure.unit; y: 146 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 26 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 96 * figure.unit
            startY: 150 * figure.unit
            PathLine { x: 166 * figure.unit; y: 150 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 20 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 168 * figure.unit
            startY: 150 * figure.unit
            PathLine { x: 168 * figure.unit; y: 218 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 12 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 166 * figure.unit
            startY: 224 * figure.unit
            PathLine { x: 200 * figure.unit; y: 224 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.cutColor
            strokeWidth: 19 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 108 * figure.unit
            startY: 90 * figure.unit
            PathLine { x: 116 * figure.unit; y: 132 * figure.unit }
            PathLine { x: 154 * figure.unit; y: 138 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 13 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 108 * figure.unit
            startY: 90 * figure.unit
            PathLine { x: 116 * figure.unit; y: 132 * figure.unit }
        }
        ShapePath {
            strokeColor: figure.color
            strokeWidth: 12 * figure.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 116 * figure.unit
            startY: 132 * figure.unit
            PathLine { x: 154 * figure.unit; y: 138 * figure.unit }
        }
        ShapePath {
            // The head.
            strokeColor: "transparent"
            fillColor: figure.color
            startX: 126 * figure.unit
            startY: 48 * figure.unit
            PathAngleArc {
                centerX: 106 * figure.unit
                centerY: 48 * figure.unit
                radiusX: 21 * figure.unit
                radiusY: 21 * figure.unit
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
}
