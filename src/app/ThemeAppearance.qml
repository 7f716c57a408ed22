import QtQuick
import QorView

// Applies the stored appearance ("appAppearance") to the Theme. The app window holds one:
//   ThemeAppearance { preferenceStore: window.preferences }
QtObject {
    id: root

    required property Preferences preferenceStore
    readonly property AppAppearanceSetting setting: AppAppearanceSetting {
        preferenceStore: root.preferenceStore
    }
    readonly property bool dark: setting.dark

    property Binding themeBinding: Binding {
        target: Theme
        property: "dark"
        value: root.setting.dark
    }
}
