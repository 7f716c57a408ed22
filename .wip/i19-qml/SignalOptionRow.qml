import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// One signal of a selector: colour dot, title and unit, and the on/off state. A tap toggles it.
T.AbstractButton {
    id: row

    required property string title
    required property string subtitle
    required property color dotColor
    required property bool isOn

    implicitWidth: content.implicitWidth + leftPadding + rightPadding
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    focusPolicy: Qt.StrongFocus

    contentItem: RowLayout {
        id: content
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
            font.weight: Font.DemiBold
            color: row.isOn ? Theme.appAccentColor : Theme.secondaryTextColor
        }
    }

    background: Rectangle {
        radius: 8
        color: Theme.backgroundColor
        border.width: row.visualFocus ? 2 : 1
        border.color: row.visualFocus ? Theme.appAccentColor : Theme.cardBorderColor
        opacity: row.down ? 0.7 : 1.0
    }
}
