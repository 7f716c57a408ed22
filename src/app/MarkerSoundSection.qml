import QtQuick
import QtQuick.Layouts
import QorView

// "Marker sound": which markers the recorder sends audibly; stored at once.
SettingsSection {
    id: section

    required property SettingsViewModel model

    objectName: "markerSoundSection"
    title: "Marker sound"

    AppSwitch {
        objectName: "timerSoundSwitch"
        Layout.fillWidth: true
        text: "Timer"
        font.pixelSize: Theme.subheadlineSize
        checked: section.model.markerSoundTimer
        onClicked: section.model.markerSoundTimer = !checked
    }
    AppSwitch {
        objectName: "questionnaireSoundSwitch"
        Layout.fillWidth: true
        text: "Questionnaire"
        font.pixelSize: Theme.subheadlineSize
        checked: section.model.markerSoundQuestionnaire
        onClicked: section.model.markerSoundQuestionnaire = !checked
    }
    AppSwitch {
        objectName: "otherSoundSwitch"
        Layout.fillWidth: true
        text: "Other"
        font.pixelSize: Theme.subheadlineSize
        checked: section.model.markerSoundOther
        onClicked: section.model.markerSoundOther = !checked
    }
}
