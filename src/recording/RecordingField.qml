import QtQuick
import QorView

// One titled entry of the recording-info form: the title above a framed box that holds the
// content (at most 520 wide, centred in the width offered).
Item {
    id: field

    property string title
    default property alias content: box.data
    // The content's own height (the box adds its padding).
    property real contentHeight: 20

    implicitHeight: column.implicitHeight
    implicitWidth: 160

    Column {
        id: column
        width: Math.min(field.width, 520)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6

        Text {
            width: parent.width
            text: field.title
            font.pixelSize: Theme.captionSize
            font.weight: Font.Medium
            color: Theme.secondaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Rectangle {
            width: parent.width
            height: field.contentHeight + 16
            radius: 10
            color: Theme.backgroundColor
            border.width: 1
            border.color: Theme.cardBorderColor
            Item {
                id: box
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8
            }
        }
    }
}
