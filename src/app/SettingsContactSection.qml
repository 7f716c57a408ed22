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
        // A Tab stop only when it forms a "tel:" address.
        TextLinkButton {
            objectName: "supportPhone"
            Layout.fillWidth: true
            enabled: section.model.supportPhoneIsLink
            text: section.model.supportPhone
            pixelSize: Theme.subheadlineSize
            color: section.model.supportPhoneIsLink ? Theme.blueColor : Theme.primaryTextColor
            elide: Text.ElideRight
            onClicked: section.model.openSupportPhone()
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
        // Plain text, whole: wrapped and selectable for copying.
        SelectableText {
            objectName: "supportEmail"
            Layout.fillWidth: true
            text: section.model.supportEmail
        }
    }
}
