import QtQuick
import QtQuick.Layouts
import QorView

// The timed resting measurement as a full-window cover: preparation, countdown, the 120-second
// ring, the ready screen, the questionnaire and the closing screen. Its rules are
// TimedMeasurement's. A host creates one per showing (it fills its parent) and removes it on
// `closed`; removing it any other way ends the run as the close button would.
Rectangle {
    id: root

    objectName: "timerView"

    required property BluetoothService service
    required property KeepAwake keepAwake

    signal closed()

    readonly property alias measurement: timer
    readonly property alias infoAlert: infoAlert

    color: Theme.adaptiveBackgroundColor

    TimedMeasurement {
        id: timer
        service: root.service
        keepAwake: root.keepAwake
        onClosed: root.closed()
    }
    Component.onCompleted: timer.appear()
    Component.onDestruction: timer.disappear()

    // The cover takes every click and wheel turn, so nothing behind it reacts.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TimerTopBar {
            Layout.fillWidth: true
            measurement: timer
        }
        QuestionProgressBar {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 20
            visible: timer.phase === "questions"
            questionnaire: timer.questionnaire
        }
        Item { Layout.fillHeight: true }

        TimerPhaseContent {
            Layout.fillWidth: true
            measurement: timer
        }

        Item { Layout.fillHeight: true }
        Text {
            objectName: "prepareHint"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 20
            visible: timer.phase === "prepare"
            text: "Please press Start when you're ready"
            font.pixelSize: 14
            color: Theme.adaptiveLightGrayColor
            textFormat: Text.PlainText
        }
        TimerActionArea {
            Layout.fillWidth: true
            measurement: timer
        }
    }

    QuestionInfoAlert {
        id: infoAlert
        questionnaire: timer.questionnaire
    }
}
