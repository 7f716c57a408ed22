import QtQuick
import QtQuick.Layouts
import QorView

// "Auto stop additional info" (leaders): the auto-stop minutes while auto-stop is on, and the
// minutes left while the recorder also records.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsAutoStopInfoSection"
    title: "Auto stop additional info"
    hasRows: section.model.showsMinutesField

    ColumnLayout {
        Layout.fillWidth: true
        visible: section.model.showsMinutesField
        spacing: 6
        Text {
            text: "Auto-stop recording after (minutes)"
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
        SettingsTextField {
            objectName: "minutesField"
            Layout.fillWidth: true
            digitsOnly: true
            placeholderText: "1440"
            text: section.model.timeString
            onTextEdited: section.model.timeString = text
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: section.model.showsMinutesLeft
        Text {
            text: "Minutes left"
            font.pixelSize: Theme.subheadlineSize
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "minutesLeft"
            text: section.model.minutesLeftText
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
    }
}
