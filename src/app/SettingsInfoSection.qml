import QtQuick
import QtQuick.Layouts
import QorView

// "Info": the app version, the recorder's firmware and name, and the user's study.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "SettingsInfoSection"
    title: "Info"

    InfoRow { Layout.fillWidth: true; label: "App Version"; value: section.model.appVersionText }
    InfoRow { Layout.fillWidth: true; label: "Firmware"; value: section.model.firmwareText }
    InfoRow { Layout.fillWidth: true; label: "Device"; value: section.model.infoDeviceText }
    InfoRow { Layout.fillWidth: true; label: "Study"; value: section.model.studyText }
}
