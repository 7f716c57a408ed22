import QtQuick
import QorView

// A small capsule label of a marker row ("phase"/"moment", "silent"/"regular") in the marker's
// colour.
Rectangle {
    id: badge

    required property string text
    required property color tint

    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.caption2Size
        color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.9)
    }
}
