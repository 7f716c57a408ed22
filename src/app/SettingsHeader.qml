import QtQuick
import QtQuick.Layouts
import QorView

// The settings page's header card: the gear, the recorder's name, its model and the user's role.
SidebarCard {
    id: header

    required property SettingsViewModel model

    RowLayout {
        id: row
        width: header.availableWidth
        spacing: 10
        SymbolImage {
            id: gear
            name: "gearshape.2.fill"
            font.pixelSize: Theme.headlineSize
            color: Theme.appAccentColor
        }
        Text {
            objectName: "deviceName"
            // As long as the badges leave room for; a longer name is cut.
            Layout.maximumWidth: Math.max(40, row.width - gear.width - modelBadge.width - roleBadge.width - 4 * row.spacing)
            text: header.model.deviceName
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        SettingsBadge {
            id: modelBadge
            objectName: "modelBadge"
            text: header.model.modelBadge
        }
        SettingsBadge {
            id: roleBadge
            objectName: "roleBadge"
            text: header.model.roleBadge
        }
        Item { Layout.fillWidth: true }
    }
}
