import QtQuick
import QtQuick.Layouts
import QorView

// A card's header: title with unit and subtitle, then (by variant) the drag handle, the window
// control and the expand button.
RowLayout {
    id: root

    required property EdaCardModel card
    required property EdaChartsViewModel viewModel
    property bool isAnalysis: false
    property bool showDragHandle: false
    readonly property Item dragHandle: handle

    spacing: 8

    ColumnLayout {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        spacing: 1
        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.card?.title ?? ""
                font.pixelSize: root.isAnalysis ? Theme.title3Size : Theme.headlineSize
                font.weight: Font.DemiBold
                color: root.card?.titleColor ?? Theme.primaryTextColor
                textFormat: Text.PlainText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "[" + (root.card?.unit ?? "") + "]"
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.card?.subtitle ?? ""
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    Rectangle {
        id: handle
        objectName: "dragHandle"
        Layout.alignment: Qt.AlignTop
        visible: root.showDragHandle
        implicitWidth: handleGlyph.implicitWidth + 12
        implicitHeight: handleGlyph.implicitHeight + 12
        radius: 8
        color: Theme.cardBackgroundColor
        SymbolImage {
            id: handleGlyph
            anchors.centerIn: parent
            name: "line.3.horizontal"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }
    }

    ChartTimeWindowControl {
        objectName: "eda-window-" + (root.card?.kind ?? "")
        Layout.alignment: Qt.AlignTop
        visible: !root.isAnalysis && !(root.viewModel?.layoutEditMode ?? false)
        settings: root.viewModel?.plotScale ?? null
        label: "Window"
        quickPresets: [60, 300, 900]
        compact: true
    }

    EdaExpandButton {
        objectName: "eda-expand-" + (root.card?.kind ?? "")
        Layout.alignment: Qt.AlignTop
        visible: !root.isAnalysis
        enabled: !(root.viewModel?.layoutEditMode ?? false)
        onClicked: root.viewModel.expandChart(root.card.kind)
    }
}
