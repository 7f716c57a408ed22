import QtQuick
import QorView

// One row of the device status block: a tinted symbol, "Title:" and the value (bold and red when
// it is an alarm).
Row {
    id: row

    property string icon
    property string title
    property string value
    // The symbol's tint by name, as DeviceStatusModel gives it ("red", "gray", "secondary", ...).
    property string tint: "secondary"
    property bool isLow: false

    spacing: 8

    SymbolImage {
        width: 16
        anchors.baseline: valueText.baseline
        name: row.icon
        font.pixelSize: Theme.subheadlineSize
        // tint() is a call, not a property: reading Theme.dark here makes the shade follow the appearance.
        color: Theme.dark ? Theme.tint(row.tint) : Theme.tint(row.tint)
    }
    Text {
        anchors.baseline: valueText.baseline
        text: row.title + ":"
        font.pixelSize: Theme.subheadlineSize
        color: Theme.secondaryTextColor
        textFormat: Text.PlainText
    }
    Text {
        id: valueText
        objectName: "statusValue"
        width: Math.max(0, row.width - x)
        text: row.value
        font.pixelSize: Theme.subheadlineSize
        font.weight: row.isLow ? Font.Bold : Font.Medium
        color: row.isLow ? Theme.redColor : Theme.primaryTextColor
        // Long values ("Not exposed on EDA Vorn firmware yet") are shown whole, on more lines.
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
