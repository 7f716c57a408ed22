import QtQuick
import QtQuick.Layouts
import QorView

// "Appearance": the colour theme, stored at once. A stored text of no theme selects no segment.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsAppearanceSection"
    title: "Appearance"

    SegmentedPicker {
        objectName: "themePicker"
        Layout.fillWidth: true
        title: "Theme"
        rows: section.model.display.themeRows
        value: section.model.display.appAppearanceRaw
        onPicked: (value) => section.model.display.appAppearanceRaw = value
    }
}
