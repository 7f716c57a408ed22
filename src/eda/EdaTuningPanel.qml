import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// Fine-tuning of the readability pack: each control writes its stored value at once.
Rectangle {
    id: root

    required property EdaChartsViewModel viewModel

    implicitHeight: rows.implicitHeight + 16
    radius: 10
    color: Theme.cardBackgroundColor

    component SliderRow: RowLayout {
        id: row
        property string title
        property real from
        property real to
        property real value
        property string valueText
        signal moved(real value)
        spacing: 8
        Text {
            text: row.title
            font.pixelSize: Theme.caption2Size
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
            Layout.preferredWidth: 64
        }
        Slider {
            objectName: "slider"
            Layout.fillWidth: true
            from: row.from
            to: row.to
            stepSize: 0.05
            snapMode: Slider.SnapAlways
            value: row.value
            onMoved: row.moved(value)
        }
        Text {
            objectName: "valueText"
            text: row.valueText
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
            // A stored value far beyond the slider's range (kept, drawn at the bound) stays in its
            // place instead of running across the card.
            elide: Text.ElideRight
            Layout.preferredWidth: 40
            Layout.maximumWidth: 40
        }
    }

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        SliderRow {
            objectName: "tune-line-width"
            title: "Line Width"
            from: 0.6
            to: 2.5
            value: root.viewModel.lineWidthMultiplier
            valueText: root.viewModel.lineWidthText
            onMoved: (v) => root.viewModel.lineWidthMultiplier = v
        }
        SliderRow {
            objectName: "tune-grid"
            title: "Grid"
            from: 0
            to: 1
            value: root.viewModel.gridOpacity
            valueText: root.viewModel.gridOpacityText
            onMoved: (v) => root.viewModel.gridOpacity = v
        }
        SliderRow {
            objectName: "tune-axis-labels"
            title: "Axis Labels"
            from: 0
            to: 1
            value: root.viewModel.axisLabelOpacity
            valueText: root.viewModel.axisLabelOpacityText
            onMoved: (v) => root.viewModel.axisLabelOpacity = v
        }
        RowLayout {
            Text {
                text: "Show Y-axis Labels"
                font.pixelSize: Theme.caption2Size
                color: Theme.primaryTextColor
                textFormat: Text.PlainText
            }
            Switch {
                objectName: "tune-show-y-labels"
                checked: root.viewModel.showYAxisLabels
                onToggled: root.viewModel.showYAxisLabels = checked
            }
            Item { Layout.fillWidth: true }
        }
        SliderRow {
            objectName: "tune-card-scale"
            title: "Card Scale"
            from: 0.85
            to: 1.5
            value: root.viewModel.cardScale
            valueText: root.viewModel.cardScaleText
            onMoved: (v) => root.viewModel.cardScale = v
        }
        RowLayout {
            Item { Layout.fillWidth: true }
            EdaBorderedButton {
                objectName: "tune-reset"
                text: "Reset to Pack Defaults"
                textSize: Theme.caption2Size
                onClicked: root.viewModel.applyPackDefaults()
            }
        }
    }
}
