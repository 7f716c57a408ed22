import QtQuick
import QorView

// The first sign-in step: who is using the app.
OnboardingStepColumn {
    id: step

    required property OnboardingModel model

    spacing: 32

    OnboardingHeader {
        width: parent.width
        symbolName: "person.2.fill"
        symbolSize: 48
        title: "Welcome"
        subtitle: "Please select your role to continue."
    }
    Column {
        width: parent.width
        spacing: 14
        RoleCard {
            objectName: "leaderCard"
            width: parent.width
            symbolName: "person.badge.key.fill"
            text: "Study Leader"
            onClicked: step.model.selectRole("leader")
        }
        RoleCard {
            objectName: "participantCard"
            width: parent.width
            symbolName: "person.fill"
            text: "Study Participant"
            onClicked: step.model.selectRole("participant")
        }
    }
}
