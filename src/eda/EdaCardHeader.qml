import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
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
    // The card's row in the list, for the handle's move keys.
    property int row: -1

    // The handle's keys are about to move the card to the row `to`.
    signal movingByKey(int to)

    spacing: 8

    ColumnLayout {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        spacing: 1
        // The title takes the room the controls leave it; in a narrow window it wraps rather than
        // being cut, and the unit follows its longest line. Sized here, not by a layout: a layout
        // rounds the width it gives down, a fraction short of the title's.
        Item {
            id: titleRow
            readonly property real spacing: 6
            // The title's width on one line, measured apart from the wrapping text: a wrapped
            // text's own implicit width follows the width it is given (a binding loop).
            readonly property real titleWidth: Math.ceil(titleMetrics.advanceWidth) + 1
            Layout.fillWidth: true
            implicitWidth: titleRow.titleWidth + titleRow.spacing + unit.implicitWidth
            implicitHeight: Math.max(title.height, unit.height)
            TextMetrics {
                id: titleMetrics
                font: title.font
                text: title.text
            }
            Text {
                id: title
                objectName: "cardTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(titleRow.titleWidth,
                                Math.max(1, titleRow.width - titleRow.spacing - unit.implicitWidth))
                text: root.card?.title ?? ""
                font.pixelSize: root.isAnalysis ? Theme.title3Size : Theme.headlineSize
                font.weight: Font.DemiBold
                color: root.card?.titleColor ?? Theme.primaryTextColor
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Text {
                id: unit
                objectName: "cardUnit"
                anchors.verticalCenter: parent.verticalCenter
                x: Math.ceil(title.contentWidth) + titleRow.spacing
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
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    // A Tab stop in layout edit: Alt+Up and Alt+Down move the card, as a drag does.
    T.AbstractButton {
        id: handle
        objectName: "dragHandle"
        Layout.alignment: Qt.AlignTop
        visible: root.showDragHandle
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitWidth: implicitContentWidth + 12
        implicitHeight: implicitContentHeight + 12
        Accessible.name: "Move " + (root.card?.title ?? "") + " card: Alt+Up, Alt+Down"
        Keys.onPressed: (event) => {
            const to = root.viewModel?.chartKeyMoveTarget(root.row, event.key, event.modifiers) ?? -1
            if (to < 0)
                return
            event.accepted = true
            // The list shows the new row first, so the card (and the focus on this handle) stays.
            root.movingByKey(to)
            root.viewModel.moveChartByKey(root.row, event.key, event.modifiers)
        }
        background: Rectangle {
            radius: 8
            color: Theme.cardBackgroundColor
        }
        contentItem: SymbolImage {
            name: "line.3.horizontal"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }
        ButtonFeedback {
            button: handle
            radius: 8
            toolTipText: "Drag, or Alt+Up and Alt+Down, to move"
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
