pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QorView

// How many seconds a group of charts shows. It edits the settings object in place, so every
// chart that reads it follows. Regular form: a caption over the settings' choices and, when
// given, a row of quick presets. Compact form: one capsule that opens a menu.
Item {
    id: control

    required property PlotScaleSettings settings
    property string label
    property var quickPresets: []
    property bool compact: false

    // The settings may go first while a screen is torn down.
    readonly property int selectedInterval: control.settings?.selectedInterval ?? 0
    readonly property var choices: control.settings?.intervalChoices ?? []

    // Opens the compact form's menu.
    function openMenu() { menu.open() }

    // The chosen chip scrolled whole into the row, once the focus is elsewhere (a chip with the
    // focus is the one shown): after a choice, and when Tab leaves a row it has scrolled.
    // (A chip that loses the focus hears of it once the window's focus item is the new one.)
    function showChosen() {
        const focused = control.Window.activeFocusItem
        if (focused && focused.parent === choiceRow)
            return
        FocusScroll.revealIn(choiceView, choiceChips.itemAt(control.choices.indexOf(control.selectedInterval)))
    }
    onSelectedIntervalChanged: control.showChosen()

    // A chevron beside the scrolling choices: shown while the row is cut at its end, a click
    // scrolls half a row on. The chips themselves are the Tab stops.
    component ChoiceMore: T.AbstractButton {
        id: more
        required property Flickable view
        required property bool forward
        readonly property bool overflows: more.view.contentWidth > more.view.width + 0.5
        readonly property bool moreThatWay: more.forward
            ? more.view.contentX < more.view.contentWidth - more.view.width - 0.5
            : more.view.contentX > 0.5
        visible: more.overflows
        enabled: more.moreThatWay
        opacity: more.moreThatWay ? 1.0 : 0.0
        focusPolicy: Qt.NoFocus
        width: 12
        height: more.view.height
        onClicked: more.view.contentX = ChartTimeWindowRules.choiceRowStep(more.view.contentX, more.view.width,
                                                                           more.view.contentWidth, more.forward)
        contentItem: SymbolImage {
            name: more.forward ? "chevron.right" : "chevron.left"
            font.pixelSize: Theme.caption2Size
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }
    }

    implicitWidth: control.compact ? compactButton.implicitWidth : regular.implicitWidth
    implicitHeight: control.compact ? compactButton.implicitHeight : regular.implicitHeight

    Column {
        id: regular
        objectName: "timeWindowRegular"
        visible: !control.compact
        anchors.right: parent.right
        spacing: 4

        Text {
            objectName: "timeWindowCaption"
            anchors.right: parent.right
            text: control.label
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption2Size
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }

        // The choices scroll sideways in at most 200 points; a chevron at a cut end says there
        // is more that way and, clicked, scrolls on (a Tab stop's chip is shown by the focus).
        Row {
            objectName: "choiceStrip"
            anchors.right: parent.right
            spacing: 2

            ChoiceMore {
                objectName: "moreBefore"
                view: choiceView
                forward: false
            }

            Flickable {
                id: choiceView
                objectName: "choiceView"
                width: Math.min(choiceRow.implicitWidth, 200)
                height: choiceRow.implicitHeight
                contentWidth: choiceRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                onWidthChanged: control.showChosen()
                onContentWidthChanged: control.showChosen()

                Row {
                    id: choiceRow
                    spacing: 4
                    Repeater {
                        id: choiceChips
                        model: control.choices
                        TimeWindowChip {
                            required property int modelData
                            objectName: "choiceChip" + modelData
                            // By id: a chip leaving the row has no parent while it goes.
                            y: (choiceRow.height - height) / 2
                            text: ChartTimeWindowRules.chipLabel(modelData)
                            selected: modelData === control.selectedInterval
                            onClicked: ChartTimeWindowRules.selectInterval(control.settings, modelData)
                            onActiveFocusChanged: control.showChosen()
                        }
                    }
                }
            }

            ChoiceMore {
                objectName: "moreAfter"
                view: choiceView
                forward: true
            }
        }

        Row {
            id: quickRow
            objectName: "quickRow"
            anchors.right: parent.right
            visible: control.quickPresets.length > 0
            spacing: 4
            Repeater {
                model: control.quickPresets
                TimeWindowChip {
                    required property int modelData
                    objectName: "quickChip" + modelData
                    y: (quickRow.height - height) / 2
                    text: ChartTimeWindowRules.intervalLabel(modelData)
                    fontSize: Theme.captionSize
                    leftPadding: 7
                    rightPadding: 7
                    topPadding: 3
                    bottomPadding: 3
                    selected: modelData === control.selectedInterval
                    onClicked: ChartTimeWindowRules.selectPreset(control.settings, modelData)
                }
            }
        }
    }

    // The compact form: a capsule with the label and the current window; its menu lists the
    // quick presets with the choices, ticks the current one and closes on a choice.
    AbstractButton {
        id: compactButton
        objectName: "timeWindowCompact"
        visible: control.compact
        anchors.right: parent.right
        leftPadding: 8
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.name: control.label + " " + ChartTimeWindowRules.intervalLabel(control.selectedInterval)
        onClicked: menu.open()

        contentItem: Row {
            spacing: 5
            SymbolImage {
                y: (compactButton.availableHeight - height) / 2
                name: "clock.arrow.trianglehead.counterclockwise.rotate.90"
                font.pixelSize: Theme.caption2Size
                color: Theme.primaryTextColor
            }
            Text {
                objectName: "compactCaption"
                visible: control.label.length > 0
                y: (compactButton.availableHeight - height) / 2
                text: control.label
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryTextColor
            }
            Text {
                objectName: "compactLabel"
                y: (compactButton.availableHeight - height) / 2
                text: ChartTimeWindowRules.intervalLabel(control.selectedInterval)
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
            }
        }
        background: Rectangle {
            radius: height / 2
            color: Theme.cardBackgroundColor
            border.width: 1
            border.color: Theme.cardBorderColor
            opacity: compactButton.down ? 0.7 : 1.0
        }

        AppMenu {
            id: menu
            objectName: "timeWindowMenu"
            y: compactButton.height + 4
            x: compactButton.width - width
            title: control.label
            // A plain list: the menu's instantiator reads script arrays, not typed lists.
            itemModel: ChartTimeWindowRules.menuEntries(control.quickPresets, control.choices)
            itemDelegate: AppMenuItem {
                id: entry
                required property int modelData
                objectName: "menuEntry" + modelData
                text: ChartTimeWindowRules.intervalLabel(modelData)
                chosen: modelData === control.selectedInterval
                onTriggered: ChartTimeWindowRules.selectPreset(control.settings, entry.modelData)
            }
        }
    }
}
