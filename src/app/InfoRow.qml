import QtQuick
import QtQuick.Layouts
import QorView

// A label with its value at the trailing edge in the secondary style; both shown as they are.
RowLayout {
    id: row

    property string label
    property string value
    property bool monospaced: false

    spacing: 8

    Text {
        id: labelText
        text: row.label
        font.pixelSize: Theme.subheadlineSize
        color: Theme.primaryTextColor
        textFormat: Text.PlainText
    }
    Text {
        objectName: "value"
        Layout.fillWidth: true
        text: row.value
        font.pixelSize: Theme.subheadlineSize
        font.family: row.monospaced ? "monospace" : labelText.font.family
        color: Theme.secondaryTextColor
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
