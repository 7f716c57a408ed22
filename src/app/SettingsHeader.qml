import QtQuick
import QtQuick.Layouts
import QorView

// The settings page's header card: the gear, the recorder's name, its model and the user's role.
SidebarCard {
    id: header

    required property SettingsViewModel model

    RowLayout {
        spacing: 10
        SymbolImage {
            name: "gearshape.2.fill"
            font.pixelSize: Theme.headlineSize
            color: Theme.appAccentColor
        }
        Text {
            objectName: "deviceName"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: header.model.deviceName
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        SettingsBadge {
            objectName: "modelBadge"
            text: header.model.modelBadge
        }
        SettingsBadge {
            objectName: "roleBadge"
            text: header.model.roleBadge
        }
        Item { Layout.fillWidth: true }
    }
}
