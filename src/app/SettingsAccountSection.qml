import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// "Account": the user's role, and "Log Out", which forgets role and study and brings the
// onboarding back.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsAccountSection"
    title: "Account"

    InfoRow { Layout.fillWidth: true; label: "Role"; value: section.model.roleTitle }
    T.AbstractButton {
        id: logOut
        objectName: "logOutButton"
        Layout.fillWidth: true
        implicitHeight: 28
        text: "Log Out"
        onClicked: section.model.logOut()

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            opacity: logOut.down ? 0.5 : 1
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "rectangle.portrait.and.arrow.right"
                font.pixelSize: Theme.bodySize
                color: Theme.redColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: logOut.text
                font.pixelSize: Theme.subheadlineSize
                color: Theme.redColor
                textFormat: Text.PlainText
            }
        }
    }
}
