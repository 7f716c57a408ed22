import QtQuick
import QtQuick.Controls
import QorView

ApplicationWindow {
    id: window
    width: 1180
    height: 820
    visible: true
    title: "QorView"

    Label {
        anchors.centerIn: parent
        text: "QorView"
        textFormat: Text.PlainText
    }
}
