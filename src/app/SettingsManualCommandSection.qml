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
            text: "Command result:\t"
            font.pixelSize: Theme.captionSize
            color: Theme.grayColor
            textFormat: Text.PlainText
        }
        Text {
            objectName: "commandResult"
            Layout.fillWidth: true
            text: section.model.commandResultText
            font.pixelSize: Theme.subheadlineSize
            color: Theme.primaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    SidebarSecondaryButton {
        objectName: "sendCommandButton"
        Layout.fillWidth: true
        text: "Send command"
        onClicked: section.model.sendCommand()
    }
}
