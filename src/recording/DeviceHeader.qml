import QtQuick
import QorView

// The live containers' title: the recorder's name over the participant line (or "EDA Vorn
// mode"), one line each, at most 320 wide.
Column {
    id: header

    required property RecordingScreenModel screen

    objectName: "deviceHeader"
    spacing: 1

    Text {
        objectName: "deviceHeaderName"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, header.width)
        text: header.screen.headerName
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
        color: Theme.primaryTextColor
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
    Text {
        objectName: "deviceHeaderLine"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, header.width)
        text: header.screen.headerLine
        font.pixelSize: Theme.caption2Size
        color: Theme.secondaryTextColor
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
}
