import QtQuick

// A number whose changes cross-fade briefly: the old figure fades out as the new one comes in.
Item {
    id: number

    property string text
    property alias font: current.font
    property alias color: current.color

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight

    Component.onCompleted: current.text = number.text
    onTextChanged: {
        previous.text = current.text
        current.text = number.text
        fade.restart()
    }

    Text {
        id: previous
        anchors.centerIn: parent
        font: current.font
        color: current.color
        opacity: 0
        textFormat: Text.PlainText
    }
    Text {
        id: current
        objectName: "numberText"
        anchors.centerIn: parent
        textFormat: Text.PlainText
    }
    ParallelAnimation {
        id: fade
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 250 }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 250 }
    }
}
