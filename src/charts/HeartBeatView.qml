pragma ComponentBehavior: Bound

import QtQuick
import QorView

// The phone layout's heart-beat indicator: a wide red heart that stands enlarged between beats and
// dips to its normal size for a moment at each beat, with the RMSSD and the heart rate over it.
Item {
    id: root

    required property IBI ibi
    required property BeatPulse pulse

    objectName: "heartBeatView"
    // The heart's frame, widened 1.4 times, at its enlarged size between beats.
    implicitWidth: 80 * 1.4 * 1.2
    implicitHeight: 60 * 1.2

    HeartBeatModel {
        id: model
        ibi: root.ibi
        pulse: root.pulse
        shown: root.visible
    }

    Item {
        id: heart
        objectName: "heart"
        anchors.centerIn: parent
        width: 80
        height: 60
        // Scaled up while no beat is shown, like a symbol's scale-up effect.
        // A step, not an animation: an animation would draw frames of its own between the charts'.
        scale: (root.ibi?.notBeat ?? false) ? 1.2 : 1.0
        transform: Scale { origin.x: 40; origin.y: 30; xScale: 1.4; yScale: 1.0 }

        // The black glow: copies around the heart.
        Repeater {
            model: [[-1.5, 0], [1.5, 0], [0, -1.5], [0, 1.5]]
            SymbolImage {
                required property var modelData
                x: modelData[0]
                y: modelData[1]
                width: heart.width
                height: heart.height
                name: "heart.fill"
                font.pixelSize: 78
                color: "black"
                opacity: 0.18
            }
        }
        // The glyph fills the 60-point height of the frame.
        SymbolImage {
            anchors.fill: parent
            name: "heart.fill"
            font.pixelSize: 78
            color: Theme.redColor
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 0
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                text: qsTr("rmmsd:")
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                color: Theme.adaptiveBackgroundColor
            }
            Text {
                objectName: "rmssdText"
                text: model.rmssdText
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                color: Theme.adaptiveBackgroundColor
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                text: qsTr("bpm:")
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                color: Theme.adaptiveBackgroundColor
            }
            Text {
                objectName: "bpmText"
                text: root.ibi?.averageHeartRate ?? ""
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                color: Theme.adaptiveBackgroundColor
            }
        }
    }
}
