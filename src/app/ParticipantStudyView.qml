import QtQuick
import QorView

// The participant's step: the name of the study, trimmed when stored.
OnboardingStepColumn {
    id: step

    required property OnboardingModel model

    function focusField() {
        studyField.forceActiveFocus()
    }

    OnboardingHeader {
        width: parent.width
        symbolName: "doc.text.magnifyingglass"
        title: "Study Participant"
        subtitle: "Which study are you part of?"
    }
    OnboardingTextField {
        id: studyField
        objectName: "studyField"
        width: parent.width
        placeholderText: "Name of the study"
        text: step.model.studyName
        onTextEdited: step.model.studyName = studyField.text
        onAccepted: step.model.continueWithStudy()
    }
    OnboardingContinueButton {
        objectName: "continueButton"
        width: parent.width
        enabled: step.model.canContinueStudy
        onClicked: step.model.continueWithStudy()
    }
    OnboardingBackButton {
        objectName: "backButton"
        anchors.horizontalCenter: parent.horizontalCenter
        onClicked: step.model.back()
    }
}
