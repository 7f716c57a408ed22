import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The body both signal selectors share: "Signals" with the refresh button, the rows in sections by
// group, and "Default" / "Close". What is listed and what a tap does is the model's business; the
// two selectors differ in `processed` and in their row view.
ColumnLayout {
    id: panel

    required property BluetoothService service
    required property bool processed
    // One row: a SignalOptionRow (or a type built on it) that calls `selectorModel.toggle(key)`.
    required property Component rowDelegate
    readonly property SignalSelectorModel selectorModel: selector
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
            text: qsTr("Signals")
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

    ListView {
        id: list
        objectName: "signalList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        Layout.leftMargin: 2
        Layout.rightMargin: 2
        topMargin: 1
        bottomMargin: 1
        spacing: 5
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The indicator stays visible while the rows do not all fit.
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        model: selector
        delegate: panel.rowDelegate
        section.property: "group"
        section.criteria: ViewSection.FullString
        // Not a bound component: Qt 6.4's ListView creates section delegates outside their context.
        section.delegate: Item {
            id: caption
            required property string section
            width: captionText.implicitWidth + 1
            // Sections stand 6 apart, rows 5.
            height: captionText.implicitHeight + 6
            Text {
                id: captionText
                anchors.left: parent.left
                anchors.leftMargin: 1
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                text: caption.section
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption2Size
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                color: Theme.secondaryTextColor
            }
        }
    }

    // Drawn at 0.92 about its centre, as a slightly smaller pair of buttons under the list.
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        scale: 0.92
        SidebarSecondaryButton {
            objectName: "defaultButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("Default")
            onClicked: selector.resetToDefaults()
        }
        SidebarPrimaryButton {
            objectName: "closeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("Close")
            onClicked: panel.closeRequested()
        }
    }
}
