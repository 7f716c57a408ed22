import QtQuick
import QtQuick.Controls
import QorView

// The sign-in shown instead of the app while "onboardingCompleted" is false: the role, then the
// leader password or the participant's study. Each step is built afresh when it becomes current
// and slides in from the trailing edge while the old one slides out, fading.
Item {
    id: root

    required property Preferences preferenceStore
    required property DeploymentSettings deploymentSettings
    // Where the leader password is hashed, off the main thread.
    required property BackgroundQueue backgroundQueue

    readonly property OnboardingModel model: onboarding
    readonly property Item currentStepView: stack.currentItem
    readonly property bool switchingSteps: stack.busy

    OnboardingModel {
        id: onboarding
        preferenceStore: root.preferenceStore
        deploymentSettings: root.deploymentSettings
        backgroundQueue: root.backgroundQueue
        // One component per step, in the order of OnboardingModel.OnboardingStep.
        onCurrentStepChanged: stack.replace(root.stepComponents[onboarding.currentStep], { model: onboarding })
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.groupedBackgroundColor }
            GradientStop {
                position: 1
                color: Qt.rgba(Theme.appAccentLightColor.r, Theme.appAccentLightColor.g, Theme.appAccentLightColor.b, 0.35)
            }
        }
    }

    readonly property list<Component> stepComponents: [roleStep, passwordStep, studyStep]

    // The steps get the model when the stack builds them.
    Component {
        id: roleStep
        RoleSelectionView {
            objectName: "roleSelectionView"
        }
    }
    Component {
        id: passwordStep
        LeaderPasswordView {
            id: passwordView
            objectName: "leaderPasswordView"
            // After the slide: focus given during it does not stay.
            StackView.onActivated: passwordView.focusField()
        }
    }
    Component {
        id: studyStep
        ParticipantStudyView {
            id: studyView
            objectName: "participantStudyView"
            StackView.onActivated: studyView.focusField()
        }
    }

    StackView {
        id: stack
        anchors.fill: parent
        background: null
        Component.onCompleted: stack.push(roleStep, { model: onboarding }, StackView.Immediate)

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: stack.width; to: 0; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.InOutQuad }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: 0; to: stack.width; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InOutQuad }
            }
        }
    }
}
