pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// One EDA chart card: header, legend, hint row with "Live", and the chart or the text that says
// why there is nothing to draw. Three variants: the card column ("card"), the layout-edit list
// ("edit", with a drag handle) and the analysis sheet ("analysis", larger title, no controls).
Rectangle {
    id: root

    required property EdaCardModel card
    required property EdaChartsViewModel viewModel
    property string variant: "card"
    // What lies under the card, when it is one opaque colour; transparent when it is not known.
    property color backdropColor: "transparent"
    property real chartHeight: root.viewModel?.cardChartHeight ?? 0
    property real lineThickness: root.viewModel?.cardLineThickness ?? 1
    // The drag handle, for the edit list to start a drag from.
    readonly property Item dragHandle: header.dragHandle
    // The card's row in the edit list, for the handle's move keys.
    property int row: -1

    // The list may make a moved card afresh: its handle, made again, takes the focus back.
    readonly property var focusKey: root.card?.kind ?? ""

    // The handle's keys are about to move the card to the row `to`.
    signal movingByKey(int to)

    readonly property bool isAnalysis: variant === "analysis"

    // The card and the view model may go before the delegate while the screen is torn down:
    // every binding reads them with a default.
    objectName: root.card?.accessibilityId ?? ""
    implicitHeight: column.implicitHeight + 20
    radius: 14
    // The card's material over an opaque backdrop is one opaque colour: the interior is then a
    // square drawn without blending and only a rounded ring along the edge is blended, which costs
    // the software renderer a fraction of a blended card; where that colour is the backdrop's own
    // (the light theme's white on white), nothing is drawn but the border. Over anything else the
    // card stays translucent.
    readonly property bool backdropKnown: root.backdropColor.a === 1
    readonly property color materialColor: root.backdropKnown ? Qt.tint(root.backdropColor, Theme.ultraThinMaterialColor)
                                                              : Theme.ultraThinMaterialColor
    readonly property bool opaqueMaterial: root.backdropKnown && !Qt.colorEqual(root.materialColor, root.backdropColor)
    color: root.backdropKnown ? "transparent" : root.materialColor
    border.width: 1
    border.color: (root.viewModel?.layoutEditMode ?? false) ? Qt.alpha(Theme.appAccentColor, 0.28) : Theme.cardBorderColor

    Rectangle {
        visible: root.opaqueMaterial
        anchors.fill: parent
        anchors.margins: 6
        antialiasing: false
        color: root.materialColor
    }
    Rectangle {
        visible: root.opaqueMaterial
        anchors.fill: parent
        anchors.margins: 1
        radius: root.radius - 1
        color: "transparent"
        border.width: 6
        border.color: root.materialColor
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        EdaCardHeader {
            id: header
            Layout.fillWidth: true
            card: root.card
            viewModel: root.viewModel
            isAnalysis: root.isAnalysis
            showDragHandle: root.variant === "edit"
            row: root.row
            onMovingByKey: (to) => root.movingByKey(to)
        }

        Flow {
            objectName: "legend"
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.card?.legend ?? []
                delegate: EdaLegendChip {
                    required property EdaLegendChipModel modelData
                    chip: modelData
                    onToggleRequested: root.viewModel.toggleSeries(root.card.kind, modelData.key)
                    onSoloed: root.viewModel.soloSeries(root.card.kind, modelData.key)
                }
            }
        }

        RowLayout {
            spacing: 8
            SymbolImage {
                name: "hand.draw"
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
            }
            Text {
                Layout.fillWidth: true
                text: "Pinch zoom, drag to pan, double-tap reset"
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            EdaBorderedButton {
                objectName: "eda-live-" + (root.card?.kind ?? "")
                text: "Live"
                symbolName: "arrow.clockwise"
                textSize: Theme.caption2Size
                onClicked: root.viewModel.resetViewport()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: root.chartHeight

            Text {
                objectName: "emptyMessage"
                anchors.fill: parent
                visible: !(root.card?.showsChart ?? true)
                text: root.card?.emptyMessage ?? ""
                font.pixelSize: Theme.footnoteSize
                color: Theme.secondaryTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            // A snapshot is a value: while the view model is gone the chart keeps the last one.
            Binding {
                target: chart
                property: "snapshot"
                when: root.viewModel !== null
                value: root.viewModel?.snapshot
            }
            UniversalChart {
                id: chart
                objectName: "chart"
                anchors.fill: parent
                visible: root.card?.showsChart ?? false
                renderBackfillSeconds: 1.25
                renderFrontfillSeconds: 0.25
                yExpandAlpha: 0.5
                yShrinkAlpha: 0.05
                ySnapFraction: 0.01
                xscale: root.viewModel?.windowStart ?? 0
                graphID: root.card?.graphID ?? ""
                movingGraphWindow: true
                seriesIds: root.card?.seriesIds ?? []
                markerSource: UniversalChart.Slow
                totalTime: root.viewModel?.totalTime ?? 0
                colors: root.card?.colors ?? []
                lineThickness: root.lineThickness
                viewportResetToken: root.viewModel?.chartViewportResetToken ?? 0
                clockReferenceTime: root.viewModel?.clockReferenceTime ?? 0
                darkAppearance: Theme.dark
                // The chart's background is the theme's background colour: over an opaque card
                // of that same colour it need not be drawn again.
                fillsBackground: !(root.backdropKnown && Qt.colorEqual(root.materialColor, Theme.backgroundColor))
            }
        }
    }
}
