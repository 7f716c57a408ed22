import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The header of a collapsible sidebar section: its title in the headline font and a chevron that
// points up while the section is open.
AbstractButton {
    id: header

    property bool expanded: true

    implicitHeight: row.implicitHeight
    implicitWidth: row.implicitWidth

    contentItem: Item {}
    background: null

    RowLayout {
        id: row
        anchors.fill: parent
        Text {
            Layout.fillWidth: true
            text: header.text
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
        SymbolImage {
            name: header.expanded ? "chevron.up" : "chevron.down"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }
    }
}
