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
    // One line whatever the width: a text too long for it is drawn smaller, whole, rather than
    // wrapped. For a label that changes while shown, so that its button keeps its height.
    property bool singleLine: false
    // The row's least height: a label whose trailing item comes and goes keeps the height it has
    // with the item.
    property real minimumHeight: 0

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, root.minimumHeight)

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 8
        Text {
            objectName: "buttonLabelText"
            Layout.fillWidth: true
            text: root.text
            font: root.font
            color: root.color
            // Shown whole: a long label takes a second line, or is drawn smaller on one.
            wrapMode: root.singleLine ? Text.NoWrap : Text.Wrap
            maximumLineCount: root.singleLine ? 1 : 3
            elide: root.singleLine ? Text.ElideNone : Text.ElideRight
            fontSizeMode: root.singleLine ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 11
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
