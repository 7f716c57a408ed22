import QtQuick
import QorView

// A slider that a single tap sets: the thumb jumps under the finger and follows it, the value is
// snapped to `stepSize` within [from, to]. Every press and move reports `valueWritten` and then
// `change`, even when the value stays the same (the questionnaire counts a touch as an answer).
// It keeps no value of its own: bind `value` and write it back in onValueWritten.
// From the keyboard it takes the focus from Tab and moves with Left/Right (one step), Page
// Up/Page Down (ten) and Home/End; each key reports as a touch does.
Item {
    id: slider

    activeFocusOnTab: true
    // The ring goes round the track and thumb.
    readonly property real focusRingRadius: height / 2

    property real value: 0
    property real from: 0
    property real to: 100
    property real stepSize: 1
    property color tint: Theme.appAccentColor
    property real trackHeight: 4
    property real thumbSize: 28
    readonly property real thumbCentre: SliderRules.thumbCentre(value, width, thumbSize, from, to)

    signal valueWritten(real value)
    signal change()

    implicitWidth: 200
    implicitHeight: thumbSize

    Keys.onPressed: (event) => {
        const next = SliderRules.valueForKey(event.key, slider.value, slider.from, slider.to, slider.stepSize)
        if (next === undefined)
            return
        event.accepted = true
        slider.valueWritten(next)
        slider.change()
    }

    function touch(position: real) {
        slider.valueWritten(SliderRules.valueForLocation(position, slider.width, slider.thumbSize, slider.from,
                                                         slider.to, slider.stepSize))
        slider.change()
    }

    Rectangle {
        objectName: "sliderTrack"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: slider.trackHeight
        radius: height / 2
        color: Qt.rgba(slider.tint.r, slider.tint.g, slider.tint.b, 0.2)
    }
    Rectangle {
        objectName: "sliderFill"
        anchors.verticalCenter: parent.verticalCenter
        width: slider.thumbCentre
        height: slider.trackHeight
        radius: height / 2
        color: slider.tint
    }
    Rectangle {
        // The thumb's shadow: black at 0.2, a little below it.
        x: slider.thumbCentre - slider.thumbSize / 2
        y: 2
        width: slider.thumbSize
        height: slider.thumbSize
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    Rectangle {
        objectName: "sliderThumb"
        x: slider.thumbCentre - slider.thumbSize / 2
        width: slider.thumbSize
        height: slider.thumbSize
        radius: width / 2
        color: "white"
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => slider.touch(mouse.x)
        onPositionChanged: (mouse) => slider.touch(mouse.x)
    }
}
