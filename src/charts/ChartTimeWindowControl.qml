pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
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

    readonly property int selectedInterval: control.settings.selectedInterval
    readonly property var choices: control.settings.intervalChoices

    // Opens the compact form's menu.
    function openMenu() { menu.open() }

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

        Flickable {
            anchors.right: parent.right
            width: Math.min(choiceRow.implicitWidth, 200)
            height: choiceRow.implicitHeight
            contentWidth: choiceRow.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: choiceRow
                spacing: 4
                Repeater {
                    model: control.choices
                    TimeWindowChip {
                        required property int modelData
                        objectName: "choiceChip" + modelData
                        // A chip being torn down has no parent: its anchor is let go.
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        text: ChartTimeWindowRules.chipLabel(modelData)
                        selected: modelData === control.selectedInterval
                        onClicked: ChartTimeWindowRules.selectInterval(control.settings, modelData)
                    }
                }
            }
        }

        Row {
            objectName: "quickRow"
            anchors.right: parent.right
            visible: control.quickPresets.length > 0
            spacing: 4
            Repeater {
                model: control.quickPresets
                TimeWindowChip {
                    required property int modelData
                    objectName: "quickChip" + modelData
                    // A chip being torn down has no parent: its anchor is let go.
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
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

    AbstractButton {
        id: compactButton
        objectName: "timeWindowCompact"
        visible: control.compact
        anchors.right: parent.right
        leftPadding: 7
        rightPadding: 7
        topPadding: 5
        bottomPadding: 5
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        onClicked: menu.open()

        contentItem: Row {
            spacing: 5
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "clock.arrow.trianglehead.counterclockwise.rotate.90"
                font.pixelSize: Theme.caption2Size
                color: Theme.primaryTextColor
            }
            Text {
                objectName: "compactLabel"
                anchors.verticalCenter: parent.verticalCenter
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
        }

        Menu {
            id: menu
            objectName: "timeWindowMenu"
            y: compactButton.height + 4
        }
        Instantiator {
            model: ChartTimeWindowRules.presetIntervals(control.quickPresets, control.choices)
            delegate: MenuItem {
                id: entry
                required property int modelData
                readonly property bool selected: modelData === control.selectedInterval
                objectName: "menuEntry" + modelData
                text: ChartTimeWindowRules.intervalLabel(modelData)
                onTriggered: ChartTimeWindowRules.selectPreset(control.settings, modelData)
                contentItem: Row {
                    spacing: 6
                    Text {
                        objectName: "entryLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.bodySize
                        color: Theme.primaryTextColor
                    }
                    SymbolImage {
                        objectName: "entryCheckmark"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.selected
                        name: "checkmark"
                        font.pixelSize: Theme.bodySize
                        color: Theme.appAccentColor
                    }
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
