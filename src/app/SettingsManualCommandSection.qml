import QtQuick
import QtQuick.Layouts
import QorView

// "Manual command" (leaders): a free text sent to the recorder as typed, and its last reply.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsManualCommandSection"
    title: "Manual command"

    SettingsTextField {
        objectName: "commandField"
        Layout.fillWidth: true
        placeholderText: "Type a command"
        text: section.model.commandString
        onTextEdited: section.model.commandString = text
    }
    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.alignment: Qt.AlignTop
            text: "Command result:\t"
            font.pixelSize: Theme.captionSize
            color: Theme.grayColor
            textFormat: Text.PlainText
        }
        // Shown verbatim: wrapped, never cut, selectable for copying.
        SelectableText {
            objectName: "commandResult"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: section.model.commandResultText
        }
    }
    SidebarSecondaryButton {
        objectName: "sendCommandButton"
        Layout.fillWidth: true
        text: "Send command"
        onClicked: section.model.sendCommand()
    }
}
