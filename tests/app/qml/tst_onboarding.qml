import QtQuick
import QtTest
import QorView

// The sign-in as a user goes through it, in a host that swaps it for the content the way the
// window does.
Item {
    id: top
    width: 430
    height: 900

    Component {
        id: host
        Item {
            id: hostItem
            anchors.fill: parent
            readonly property AppRootModel choice: rootChoice
            readonly property Item onboarding: onboardingHost.count > 0 ? onboardingHost.itemAt(0) : null
            AppRootModel {
                id: rootChoice
                preferenceStore: rig.preferences
                showEdaView: false
            }
            Repeater {
                id: onboardingHost
                model: rootChoice.root === "onboarding" ? 1 : 0
                OnboardingView {
                    width: hostItem.width
                    height: hostItem.height
                    preferenceStore: rig.preferences
                    deploymentSettings: deployment
                }
            }
        }
    }

    SignalSpy {
        id: writes
        target: rig.preferences
        signalName: "changed"
    }

    TestCase {
        name: "Onboarding"
        when: windowShown

        function init() {
            rig.reset()
            rig.preferences.remove("userRole")
            rig.preferences.remove("userStudy")
            rig.preferences.setValue("onboardingCompleted", false)
            writes.clear()
        }

        function showOnboarding() {
            const h = createTemporaryObject(host, top)
            verify(h)
            verify(h.onboarding)
            waitForRendering(h.onboarding)
            return h
        }

        function find(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function stepShown(view, name) {
            tryVerify(() => view.currentStepView !== null && view.currentStepView.objectName === name && !view.switchingSteps,
                      2000, name)
            return view.currentStepView
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // What the store was told since init: "key=value".
        function writtenValues() {
            const out = []
            for (let i = 0; i < writes.signalArguments.length; ++i) {
                const key = writes.signalArguments[i][0]
                out.push(key + "=" + rig.preferences.stringValue(key, ""))
            }
            return out
        }

        function test_backStoresNothing() {
            const view = showOnboarding().onboarding
            let step = stepShown(view, "roleSelectionView")
            compare(find(step, "onboardingTitle").text, "Welcome")
            mouseClick(find(step, "leaderCard"))
            step = stepShown(view, "leaderPasswordView")
            compare(find(step, "onboardingTitle").text, "Study Leader")
            mouseClick(find(step, "backButton"))
            step = stepShown(view, "roleSelectionView")
            mouseClick(find(step, "participantCard"))
            step = stepShown(view, "participantStudyView")
            compare(find(step, "onboardingSubtitle").text, "Which study are you part of?")
            mouseClick(find(step, "backButton"))
            stepShown(view, "roleSelectionView")
            compare(writes.count, 0)
        }

        function test_wrongPasswordShowsTheErrorAndEmptiesTheField() {
            const view = showOnboarding().onboarding
            mouseClick(find(stepShown(view, "roleSelectionView"), "leaderCard"))
            const step = stepShown(view, "leaderPasswordView")
            const field = find(step, "passwordField")
            const error = find(step, "passwordError")
            const button = find(step, "continueButton")
            // The field has the focus; nothing typed keeps Continue off and half transparent.
            verify(field.activeFocus)
            verify(!button.enabled)
            compare(button.opacity, 0.5)
            verify(!error.visible)
            typeText("qor-leader 13")
            verify(button.enabled)
            compare(field.echoMode, TextInput.Password)
            mouseClick(button)
            tryCompare(error, "opacity", 1)
            compare(field.text, "")
            verify(!button.enabled)
            compare(error.text, "Incorrect password. Please try again.")
            // Typing again keeps the error; the return key on an empty field counts as wrong.
            typeText("Q")
            verify(error.visible)
            field.clear()
            field.textEdited()
            keyClick(Qt.Key_Return)
            verify(error.visible)
            compare(writes.count, 0)
            // Going back and coming again shows the step afresh.
            mouseClick(find(step, "backButton"))
            mouseClick(find(stepShown(view, "roleSelectionView"), "leaderCard"))
            const again = stepShown(view, "leaderPasswordView")
            verify(!find(again, "passwordError").visible)
            compare(find(again, "passwordField").text, "")
        }

        function test_rightPasswordSignsTheLeaderIn() {
            rig.preferences.setValue("userStudy", "Earlier study")
            writes.clear()
            const h = showOnboarding()
            mouseClick(find(stepShown(h.onboarding, "roleSelectionView"), "leaderCard"))
            stepShown(h.onboarding, "leaderPasswordView")
            typeText("Qor-Leader 13")
            keyClick(Qt.Key_Return)
            compare(writtenValues(), ["userRole=leader", "userStudy=", "onboardingCompleted=true"])
            compare(h.choice.root, "content")
            tryVerify(() => h.onboarding === null)
        }

        function test_participantStoresTheTrimmedStudy() {
            const h = showOnboarding()
            mouseClick(find(stepShown(h.onboarding, "roleSelectionView"), "participantCard"))
            const step = stepShown(h.onboarding, "participantStudyView")
            const field = find(step, "studyField")
            const button = find(step, "continueButton")
            verify(field.activeFocus)
            typeText("   ")
            verify(!button.enabled)
            compare(button.opacity, 0.5)
            keyClick(Qt.Key_Return)
            compare(writes.count, 0)
            typeText("Sleep  Lab B ")
            verify(button.enabled)
            mouseClick(button)
            compare(writtenValues(), ["userRole=participant", "userStudy=Sleep  Lab B", "onboardingCompleted=true"])
            compare(h.choice.root, "content")
        }
    }
}
