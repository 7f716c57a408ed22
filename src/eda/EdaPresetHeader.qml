import QtQuick
import QtQuick.Layouts
import QorView

// The pinned header of the EDA charts screen: the view preset with "Edit Layout", the readability
// pack with "Tune", and the tuning panel while it is open. The cards scroll under it: its material
// is drawn opaque, so none of their text or lines read through.
Rectangle {
    id: root

    required property EdaChartsViewModel viewModel

    // Both pickers take one form: menus once either has no room for its segments' labels.
    readonly property bool pickerMenus: !presetPicker.segmentedFits || !packPicker.segmentedFits

    implicitHeight: content.implicitHeight + 20
    radius: 12
    color: Theme.materialFillColor
    border.width: 1
    border.color: viewModel.layoutEditMode ? Qt.alpha(Theme.appAccentColor, 0.45) : Theme.layerEdgeColor

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        // Each row as wide as the card, however narrow the window.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                text: "EDA View"
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
            EdaOptionPicker {
                id: presetPicker
                objectName: "eda-preset-picker"
                // Narrows before the button beside it, which keeps its whole text.
                Layout.fillWidth: true
                Layout.minimumWidth: presetPicker.leastWidth
                Layout.maximumWidth: presetPicker.implicitWidth
                title: "EDA View"
                rows: root.viewModel.presetRows
                currentIndex: root.viewModel.presetIndex
                compact: root.viewModel.compactWidth
                menuWanted: root.pickerMenus
                onPicked: (index) => root.viewModel.presetIndex = index
            }
            Item { Layout.fillWidth: true }
            EdaBorderedButton {
                objectName: "eda-layout-edit-toggle"
                text: root.viewModel.layoutEditMode ? "Done" : "Edit Layout"
                onClicked: root.viewModel.toggleLayoutEditMode()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "Readability"
                font.pixelSize: Theme.caption2Size
                font.weight: Font.DemiBold
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
            EdaOptionPicker {
                id: packPicker
                objectName: "eda-readability-picker"
                // Narrows before the button beside it, which keeps its whole text.
                Layout.fillWidth: true
                Layout.minimumWidth: packPicker.leastWidth
                Layout.maximumWidth: packPicker.implicitWidth
                title: "Readability"
                rows: root.viewModel.packRows
                currentIndex: root.viewModel.packIndex
                compact: root.viewModel.compactWidth
                menuWanted: root.pickerMenus
                onPicked: (index) => root.viewModel.packIndex = index
            }
            Item { Layout.fillWidth: true }
            EdaBorderedButton {
                objectName: "eda-tune-toggle"
                text: root.viewModel.showReadabilityTuning ? "Hide Tune" : "Tune"
                onClicked: root.viewModel.toggleReadabilityTuning()
            }
        }

        EdaTuningPanel {
            objectName: "eda-tuning-panel"
            Layout.fillWidth: true
            visible: root.viewModel.showReadabilityTuning
            viewModel: root.viewModel
        }
    }
}
