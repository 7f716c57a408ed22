import QtQuick
import QtQuick.Layouts
import QorView

// One section of the settings form: its title above a rounded group of rows. The rows go inside
// as children; a section that has none to show sets `hasRows` false and keeps only its title.
ColumnLayout {
    id: section

    property string title
    property bool hasRows: true
    default property alias rows: rowColumn.data

    spacing: 6

    Text {
        Layout.leftMargin: 16
        text: section.title
        font.pixelSize: Theme.footnoteSize
        color: Theme.secondaryTextColor
        textFormat: Text.PlainText
    }

    Rectangle {
        Layout.fillWidth: true
        visible: section.hasRows
        implicitHeight: rowColumn.implicitHeight + 22
        radius: 10
        color: Theme.cardBackgroundColor

        ColumnLayout {
            id: rowColumn
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors.margins: 11
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
        }
    }
}
