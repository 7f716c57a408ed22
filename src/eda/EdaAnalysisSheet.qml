pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The analysis sheet over the whole window: the primary and the compare chart one above the
// other, on one time window and one reset token, with the compare-chart chips below. A modal
// layer; Escape closes it as its close button does.
AppLayer {
    id: root

    required property EdaChartsViewModel viewModel

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    visible: viewModel.analysisModeActive
    onClosed: viewModel.closeAnalysisMode()

    background: Rectangle { color: Theme.groupedBackgroundColor }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        EdaAnalysisToolbar {
            Layout.fillWidth: true
            viewModel: root.viewModel
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: body.implicitHeight + 16 + 16
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            ColumnLayout {
                id: body
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 10

                Rectangle {
                    objectName: "analysisHeader"
                    Layout.fillWidth: true
                    implicitHeight: headerRow.implicitHeight + 20
                    radius: 12
                    color: Theme.ultraThinMaterialColor
                    border.width: 1
                    border.color: Theme.cardBorderColor
                    RowLayout {
                        id: headerRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Text {
                            text: "Analysis Mode"
                            font.pixelSize: Theme.headlineSize
                            font.weight: Font.DemiBold
                            color: Theme.primaryTextColor
                            textFormat: Text.PlainText
                        }
                        Rectangle {
                            implicitWidth: synced.implicitWidth + 16
                            implicitHeight: synced.implicitHeight + 6
                            radius: height / 2
                            color: Theme.cardBackgroundColor
                            Text {
                                id: synced
                                anchors.centerIn: parent
                                text: "Synced"
                                font.pixelSize: Theme.caption2Size
                                font.weight: Font.DemiBold
                                color: Theme.primaryTextColor
                                textFormat: Text.PlainText
                            }
                        }
                        Item { Layout.fillWidth: true }
                        ChartTimeWindowControl {
                            objectName: "analysisWindow"
                            settings: root.viewModel.plotScale
                            label: "Window"
                            quickPresets: [60, 300, 900]
                            compact: true
                        }
                    }
                }

                EdaChartCard {
                    objectName: "primaryPanel"
                    Layout.fillWidth: true
                    variant: "analysis"
                    viewModel: root.viewModel
                    card: root.viewModel.primaryCard
                    chartHeight: root.viewModel.primaryChartHeight
                    lineThickness: root.viewModel.primaryLineThickness
                }
                EdaChartCard {
                    objectName: "comparePanel"
                    Layout.fillWidth: true
                    variant: "analysis"
                    viewModel: root.viewModel
                    card: root.viewModel.secondaryCard
                    chartHeight: root.viewModel.secondaryChartHeight
                    lineThickness: root.viewModel.secondaryLineThickness
                }

                Rectangle {
                    objectName: "compareChartPanel"
                    Layout.fillWidth: true
                    implicitHeight: compareColumn.implicitHeight + 20
                    radius: 14
                    color: Theme.ultraThinMaterialColor
                    border.width: 1
                    border.color: Theme.cardBorderColor
                    ColumnLayout {
                        id: compareColumn
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Text {
                            text: "Select Compare Chart"
                            font.pixelSize: Theme.subheadlineSize
                            font.weight: Font.DemiBold
                            color: Theme.secondaryTextColor
                            textFormat: Text.PlainText
                        }
                        // A positioner, not a layout, around the Repeater: the closed sheet's
                        // layout would keep the chips a preset change removed, and the next
                        // window resize would read them.
                        Grid {
                            id: compareGrid
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            columns: 2
                            verticalItemAlignment: Grid.AlignVCenter
                            rowSpacing: 8
                            columnSpacing: 8
                            Repeater {
                                model: root.viewModel.offeredCharts
                                delegate: EdaCompareChip {
                                    required property var modelData
                                    width: (compareGrid.width - compareGrid.columnSpacing) / 2
                                    option: modelData
                                    onClicked: root.viewModel.selectSecondaryChart(modelData.kind)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
