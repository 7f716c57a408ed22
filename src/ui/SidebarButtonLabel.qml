import QtQuick
import QtQuick.Layouts
import QorView

// A sidebar button's label laid out as text, a flexible gap and a trailing symbol (or an item of
// your own in place of the symbol).
Item {
    id: root

    property string text
    property font font: Qt.font({ pixelSize: Theme.subheadlineSize, weight: Font.DemiBold })
    property color color: Theme.primaryTextColor
    property string symbolName
    property color symbolColor: root.color
    property Component trailing: null

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: root.text
            font: root.font
            color: root.color
            // Shown whole: a long label ("Stopping the recording…") takes a second line.
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        SymbolImage {
            visible: root.trailing === null && root.symbolName.length > 0
            name: root.symbolName
            font.pixelSize: root.font.pixelSize
            color: root.symbolColor
        }
        Loader {
            active: root.trailing !== null
            visible: active
            sourceComponent: root.trailing
        }
    }
}
