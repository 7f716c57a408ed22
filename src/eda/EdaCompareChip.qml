import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// One offered chart in the analysis sheet's compare panel; a tap makes it the compare chart.
// `option` is one entry of the view model's offeredCharts.
T.AbstractButton {
    id: root
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: option.title

    required property var option

    objectName: "compare-" + option.kind
    implicitHeight: Math.max(58, implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    scale: option.isCompare ? 1.01 : 1.0
    Behavior on scale {
        NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
    }

    background: Rectangle {
        radius: 10
        color: Theme.cardBackgroundColor
        border.width: root.option.isCompare ? 1.4 : 1
        border.color: root.option.isCompare ? Qt.alpha(root.option.color, 0.75) : Theme.cardBorderColor
    }
    contentItem: ColumnLayout {
        spacing: 5
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: root.option.title
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Text {
                objectName: "primaryMark"
                visible: root.option.isPrimary
                text: "Primary"
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
            SymbolImage {
                objectName: "compareCheck"
                visible: !root.option.isPrimary && root.option.isCompare
                name: "checkmark.circle.fill"
                font.pixelSize: Theme.captionSize
                color: root.option.color
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.option.subtitle
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryTextColor
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Item { Layout.fillHeight: true }
    }

    ButtonFeedback {
        button: root
        radius: 10
    }
}
