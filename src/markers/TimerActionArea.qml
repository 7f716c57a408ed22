import QtQuick
import QorView

// The bottom of the timed measurement: the phase's action button ("Start", "Next", "Done"),
// sliding in from the bottom edge with a fade, and on the preparation screen the skip button
// just under it.
Item {
    id: area

    required property TimedMeasurement measurement
    readonly property bool hasButton: measurement.actionTitle.length > 0
    readonly property bool showsSkip: measurement.phase === "prepare"
    // The title stays while the button leaves.
    property string title: measurement.actionTitle

    onHasButtonChanged: if (hasButton) title = measurement.actionTitle

    // Between the button and the skip button room for the focus ring, which would otherwise lie on
    // the button (its fill is the ring's colour); under the skip button a margin stands in for the
    // phone's bottom safe area.
    readonly property real skipGap: 8
    implicitHeight: hasButton ? button.height + (showsSkip ? skipGap + skip.implicitHeight + 10 : 56) : 0
    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    TimerActionButton {
        id: button
        objectName: "timerActionButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(area.width - 80, 300)
        text: area.measurement.actionTitle.length > 0 ? area.measurement.actionTitle : area.title
        enabled: area.measurement.actionEnabled
        // "Next" (and the "Start" that opens the questions) is disabled until the new question is
        // answered: its slider takes the focus, and the arrows work it at once.
        readonly property string focusSuccessor: "answerSlider"
        opacity: area.hasButton ? 1 : 0
        visible: opacity > 0
        transform: Translate {
            y: area.hasButton ? 0 : 120
            Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        }
        Behavior on opacity { NumberAnimation { duration: 250 } }
        onClicked: area.measurement.triggerAction()
    }

    TextLinkButton {
        id: skip
        objectName: "skipButton"
        anchors.horizontalCenter: parent.horizontalCenter
        // The padding widens what a press can hit around the text.
        y: button.height + area.skipGap
        padding: 6
        visible: area.showsSkip
        text: "Skip to the questionnaire"
        pixelSize: 20
        onClicked: area.measurement.skipToQuestionnaire()
    }
}
