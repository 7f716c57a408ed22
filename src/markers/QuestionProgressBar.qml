import QtQuick
import QorView

// How far the questionnaire is: a thin track filled in the accent up to the question on screen.
Item {
    id: bar

    required property Questionnaire questionnaire

    objectName: "questionProgress"
    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.fillColor
    }
    Rectangle {
        objectName: "questionProgressFill"
        width: bar.width * bar.questionnaire.progress
        height: parent.height
        radius: height / 2
        color: Theme.appAccentColor
        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }
}
