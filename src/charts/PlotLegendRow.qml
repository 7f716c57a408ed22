import QtQuick
import QorView

// A one-line legend for one signal: its title in its colour, then its unit. Empty (and taking
// no room) while the signal is switched off or missing from the table.
Item {
    id: row

    required property BluetoothService service
    property bool isSlowSelection: false
    property string key
    property real leadingPadding: 40
    // The colour the chart draws the line in, when that is not the table's.
    property color drawnColor: "transparent"

    readonly property bool shown: entry.shown

    visible: entry.shown
    implicitWidth: entry.shown ? leadingPadding + content.implicitWidth : 0
    implicitHeight: entry.shown ? content.implicitHeight : 0

    PlotLegendEntry {
        id: entry
        service: row.service
        isSlowSelection: row.isSlowSelection
        key: row.key
        drawnColor: row.drawnColor
    }

    Row {
        id: content
        x: row.leadingPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "legendTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: entry.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.bodySize
            color: entry.color
        }
        Text {
            objectName: "legendUnit"
            anchors.verticalCenter: parent.verticalCenter
            text: entry.unit
            textFormat: Text.PlainText
            font.pixelSize: Theme.footnoteSize
            color: Theme.secondaryTextColor
        }
    }
}
