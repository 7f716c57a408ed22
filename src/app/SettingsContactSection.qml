import QtQuick
import QtQuick.Layouts
import QorView

// "Contact": the deployment's support number (a link when it forms a "tel:" address) and e-mail.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsContactSection"
    title: "Contact"

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SymbolImage {
            name: "phone.fill"
            font.pixelSize: Theme.bodySize
            color: Theme.appAccentColor
        }
        Text {
            objectName: "supportPhone"
            Layout.fillWidth: true
            text: section.model.supportPhone
            font.pixelSize: Theme.subheadlineSize
            color: section.model.supportPhoneIsLink ? Theme.blueColor : Theme.primaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
            TapHandler {
                enabled: section.model.supportPhoneIsLink
                cursorShape: Qt.PointingHandCursor
                onTapped: section.model.openSupportPhone()
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SymbolImage {
            name: "envelope.fill"
            font.pixelSize: Theme.bodySize
            color: Theme.appAccentColor
        }
        Text {
            objectName: "supportEmail"
            Layout.fillWidth: true
            text: section.model.supportEmail
            font.pixelSize: Theme.subheadlineSize
            color: Theme.primaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
