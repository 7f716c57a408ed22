import QtQuick
import QtTest
import QorView

// The sign-in and the content view as a user meets them, in a host that swaps the two the way the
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
            readonly property Item content: contentHost.count > 0 ? contentHost.itemAt(0) : null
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
                    backgroundQueue: work.queue
                }
            }
            Repeater {
                id: contentHost
                model: rootChoice.root === "content" ? 1 : 0
                ContentView {
                    width: hostItem.width
                    height: hostItem.height
                    service: rig.service
                    preferenceStore: rig.preferences
                    scheduler: rig.scheduler
                    markerStore: shared.markerStore
                    fastPlotScale: shared.fastPlotScale
                    slowPlotScale: shared.slowPlotScale
                    lineWidthSettings: shared.lineWidthSettings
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

        // Tab reaches the role cards in order, each with its focus ring; Return, Enter and Space
        // choose the focused one.
        function test_roleCardsByKeyboard_data() {
            return [
                { tag: "leader by Return", card: "leaderCard", key: Qt.Key_Return, step: "leaderPasswordView" },
                { tag: "leader by Space", card: "leaderCard", key: Qt.Key_Space, step: "leaderPasswordView" },
                { tag: "participant by Enter", card: "participantCard", key: Qt.Key_Enter, step: "participantStudyView" },
                { tag: "participant by Space", card: "participantCard", key: Qt.Key_Space, step: "participantStudyView" },
            ]
        }
        function test_roleCardsByKeyboard(data) {
            const view = showOnboarding().onboarding
            const step = stepShown(view, "roleSelectionView")
            const leader = find(step, "leaderCard")
            const participant = find(step, "participantCard")
            view.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(leader.activeFocus)
            verify(KeyboardFocus.rings(leader))
            verify(!KeyboardFocus.rings(participant))
            if (data.card === "participantCard") {
                keyClick(Qt.Key_Tab)
                verify(participant.activeFocus)
                verify(KeyboardFocus.rings(participant))
                verify(!KeyboardFocus.rings(leader))
            }
            keyClick(data.key)
            stepShown(view, data.step)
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
            // The return key on an empty field counts as a wrong password.
            keyClick(Qt.Key_Return)
            work.finish()
            tryCompare(error, "opacity", 1)
            compare(error.text, "Incorrect password. Please try again.")
            // Another case is another password; the error stays while typing.
            typeText("qor-leader 13")
            verify(error.visible)
            verify(button.enabled)
            compare(field.echoMode, TextInput.Password)
            mouseClick(button)
            work.finish()
            compare(field.text, "")
            verify(!button.enabled)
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
            compare(writes.count, 0)
            work.finish()
            // The sign-in writes these three first; the screens shown after it may store their own.
            compare(writtenValues().slice(0, 3), ["userRole=leader", "userStudy=", "onboardingCompleted=true"])
            compare(h.choice.root, "content")
            tryVerify(() => h.onboarding === null)
            verify(h.content)
        }

        // While the entry is checked "Continue" turns a spinner at full strength, the field holds
        // still, and more presses or return keys start nothing; the answer signs the leader in once.
        function test_continueShowsItIsChecking() {
            const h = showOnboarding()
            mouseClick(find(stepShown(h.onboarding, "roleSelectionView"), "leaderCard"))
            const step = stepShown(h.onboarding, "leaderPasswordView")
            const field = find(step, "passwordField")
            const button = find(step, "continueButton")
            const spinner = find(button, "continueSpinner")
            verify(!spinner.visible)
            typeText("Qor-Leader 13")
            mouseClick(button)
            verify(h.onboarding.model.checking)
            verify(button.busy)
            verify(spinner.visible)
            verify(spinner.running)
            compare(button.opacity, 1)
            verify(field.readOnly)
            compare(work.queued(), 1)
            mouseClick(button)
            keyClick(Qt.Key_Return)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            typeText("x")
            compare(field.text, "Qor-Leader 13")
            compare(work.queued(), 1)
            compare(writes.count, 0)
            work.finish()
            compare(writtenValues().slice(0, 3), ["userRole=leader", "userStudy=", "onboardingCompleted=true"])
            compare(writtenValues().filter(w => w.startsWith("onboardingCompleted")).length, 1)
            compare(h.choice.root, "content")
        }

        // A wrong entry: the spinner stops, the error shows and the field is free again.
        function test_wrongAnswerEndsTheCheck() {
            const view = showOnboarding().onboarding
            mouseClick(find(stepShown(view, "roleSelectionView"), "leaderCard"))
            const step = stepShown(view, "leaderPasswordView")
            const field = find(step, "passwordField")
            const button = find(step, "continueButton")
            typeText("Qor-Leader 14")
            keyClick(Qt.Key_Return)
            verify(button.busy)
            work.finish()
            verify(!button.busy)
            verify(!find(button, "continueSpinner").visible)
            verify(!field.readOnly)
            compare(field.text, "")
            tryCompare(find(step, "passwordError"), "opacity", 1)
            typeText("again")
            compare(field.text, "again")
            compare(writes.count, 0)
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
            compare(writtenValues().slice(0, 3), ["userRole=participant", "userStudy=Sleep  Lab B", "onboardingCompleted=true"])
            compare(h.choice.root, "content")
        }
    }

    TestCase {
        name: "ContentView"
        when: windowShown

        function init() {
            rig.reset()
            rig.preferences.setValue("onboardingCompleted", true)
            rig.preferences.setValue("SelectedDeviceName", "none")
            rig.preferences.setValue("SelectedDeviceIdentifier", "")
        }

        function showContent() {
            const h = createTemporaryObject(host, top)
            verify(h)
            verify(h.content)
            waitForRendering(h.content)
            return h
        }

        // The pop-up lies over the screen behind a black dim at 0.4; a tap on the dim closes it.
        function test_scrimTapClosesTheMarkerPopUp() {
            const h = showContent()
            const layer = findChild(h.content, "markersLayer")
            verify(layer)
            verify(!layer.visible)
            rig.service.MarkerViewActive = true
            verify(layer.visible)
            compare(layer.appLayer.dimColor, Qt.rgba(0, 0, 0, 0.4))
            tryVerify(() => layer.popUp !== null)
            const card = findChild(layer.popUp, "markerCard")
            verify(card)
            verify(card.radius >= 15)
            waitForRendering(h.content)
            mouseClick(h.content, 4, 4)
            verify(!rig.service.MarkerViewActive)
            verify(!layer.visible)
        }

        // Signing out takes the content view (and the pop-up) away; signing in again brings a new
        // one that reloads the remembered recorder from the stored texts.
        function test_signingOutAndInAgain() {
            const h = showContent()
            rig.service.MarkerViewActive = true
            rig.preferences.setValue("onboardingCompleted", false)
            verify(!rig.service.MarkerViewActive)
            tryVerify(() => h.content === null && h.onboarding !== null)
            rig.preferences.setValue("SelectedDeviceName", "  V2-0417 ")
            rig.preferences.setValue("SelectedDeviceIdentifier", "7D2C")
            h.onboarding.model.selectRole("participant")
            h.onboarding.model.studyName = "Sleep"
            verify(h.onboarding.model.continueWithStudy())
            tryVerify(() => h.content !== null)
            compare(rig.service.selectedDeviceName, "V2-0417")
            compare(rig.service.selectedDeviceIdentifier, "7D2C")
        }
    }
}
