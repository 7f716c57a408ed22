pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The body both signal selectors share: "Signals" with the refresh button, the rows in sections by
// group, and "Default" / "Close". What is listed and what a tap does is the model's business.
ColumnLayout {
    id: panel

    required property BluetoothService service
    required property bool processed
    // "Close": the host hides the panel.
    signal closeRequested()

    spacing: 6

    SignalSelectorModel {
        id: selector
        service: panel.service
        processed: panel.processed
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Text {
            text: "Signals"
            textFormat: Text.PlainText
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
        }
        Item { Layout.fillWidth: true }
        ToolGlyphButton {
            objectName: "refreshButton"
            symbolName: "arrow.clockwise"
            onClicked: selector.refresh()
        }
    }

    ScrollView {
        id: scroll
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: list.implicitHeight
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: list
            width: scroll.availableWidth
            spacing: 6

            Repeater {
                model: selector.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: 2
                    Layout.rightMargin: 2
                    Layout.topMargin: 1
                    spacing: 5

                    Text {
                        Layout.leftMargin: 1
                        text: section.modelData.group
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.caption2Size
                        font.weight: Font.DemiBold
                        font.capitalization: Font.AllUppercase
                        color: Theme.secondaryTextColor
                    }
                    Repeater {
                        model: section.modelData.rows
                        delegate: SignalOptionRow {
                            required property var modelData
                            objectName: "signalRow_" + modelData.key
                            Layout.fillWidth: true
                            title: modelData.title
                            subtitle: modelData.subtitle
                            dotColor: modelData.color
                            isOn: modelData.isOn
                            onClicked: selector.toggle(modelData.key)
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        scale: 0.92
        SidebarSecondaryButton {
            objectName: "defaultButton"
            Layout.fillWidth: true
            text: "Default"
            onClicked: selector.resetToDefaults()
        }
        SidebarPrimaryButton {
            objectName: "closeButton"
            Layout.fillWidth: true
            text: "Close"
            onClicked: panel.closeRequested()
        }
    }
}
