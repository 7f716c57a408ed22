import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// One signal of a selector: its colour dot, title and unit, and whether it is drawn. A tap
// toggles it (the selector's model does that).
T.AbstractButton {
    id: row

    required property string title
    required property string subtitle
    required property color dotColor
    required property bool isOn

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5

    // No ids inside: the content item is created late (deferred).
    contentItem: RowLayout {
        spacing: 8

        Rectangle {
            Layout.preferredWidth: 6
            Layout.preferredHeight: 6
            radius: 3
            color: row.dotColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
            }
            Text {
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.caption2Size
                font.weight: Font.Medium
                color: Theme.secondaryTextColor
            }
        }
        SymbolImage {
            name: row.isOn ? "checkmark.circle.fill" : "circle"
            font.pixelSize: Theme.captionSize + 2
            color: row.isOn ? Theme.appAccentColor : Theme.secondaryTextColor
        }
    }

    background: Rectangle {
        radius: 8
        color: Theme.backgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
        opacity: row.down ? 0.7 : 1.0
    }
}
