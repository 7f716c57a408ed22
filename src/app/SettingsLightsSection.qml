import QtQuick
import QtQuick.Layouts
import QorView

// "Lights": the LED brightness and how long the lights stay on. Sent to the recorder by "Save".
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsLightsSection"
    title: "Lights"

    SegmentedPicker {
        objectName: "brightnessPicker"
        Layout.fillWidth: true
        title: "Brightness"
        rows: section.model.brightnessRows
        value: section.model.selectedBrightness
        onPicked: (value) => section.model.selectedBrightness = value
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Keep lights on for (seconds)"
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
        SettingsTextField {
            objectName: "ledDimField"
            Layout.fillWidth: true
            digitsOnly: true
            placeholderText: "0"
            text: section.model.ledDimString
            onTextEdited: section.model.ledDimString = text
        }
    }
}
