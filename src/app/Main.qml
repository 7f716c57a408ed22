import QtQuick
import QtQuick.Controls
import QorView

ApplicationWindow {
    id: window
    width: deviceIdiom.isPhone ? 430 : 1180
    height: deviceIdiom.isPhone ? 900 : 820
    visible: true
    title: "QorView"

    Column {
        anchors.centerIn: parent
        spacing: 12

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "waveform.path.ecg"
            font.pixelSize: 48
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "QorView"
            textFormat: Text.PlainText
        }
    }
}
