import QtQuick
import QtTest
import QorView

Item {
    id: top
    width: 600
    height: 900

    Component {
        id: page
        SettingsView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferences
            deploymentSettings: settingsRig.deployment
            deviceSettings: settingsRig.deviceSettings
        }
    }

    Component {
        id: content
        ContentView {
            anchors.fill: parent
            service: rig.service
            preferenceStore: rig.preferences
            scheduler: rig.scheduler
            markerStore: settingsRig.markerStore
            fastPlotScale: settingsRig.fastPlotScale
            slowPlotScale: settingsRig.slowPlotScale
            lineWidthSettings: settingsRig.lineWidth
            deploymentSettings: settingsRig.deployment
            deviceSettings: settingsRig.deviceSettings
        }
    }

    SignalSpy {
        id: closedSpy
        signalName: "closed"
    }

    TestCase {
        name: "SettingsView"
        when: windowShown

        readonly property var sectionNames: [
            "SettingsAppearanceSection", "SettingsDiscoverySection", "SettingsAutoStartStopSection",
            "SettingsAutoStopInfoSection", "SettingsLightsSection", "markerSoundSection",
            "SettingsManualCommandSection", "SettingsDebugBLESection", "SettingsInfoSection",
            "SettingsContactSection", "SettingsAccountSection"
        ]

        function init() {
            rig.reset()
            rig.preferences.remove("userRole")
            settingsRig.setRecording(false)
            rig.service.autoStop = false
            rig.service.RunningViewActive = true
        }

        function makePage() {
            const view = createTemporaryObject(page, top)
            verify(view)
            closedSpy.target = view
            closedSpy.clear()
            return view
        }

        // Scrolls the form until `item` is in view, so a click reaches it.
        function reveal(view, item) {
            const form = findChild(view, "settingsForm")
            const at = item.mapToItem(form.contentItem, 0, 0)
            form.contentY = Math.max(0, Math.min(at.y - 20, form.contentHeight - form.height))
            return item
        }

        function shownSections(view) {
            return sectionNames.filter(name => findChild(view, name).visible)
        }

        function test_cancelCloses() {
            const view = makePage()
            mouseClick(findChild(view, "cancelButton"))
            compare(closedSpy.count, 1)
            verify(!rig.service.RunningViewActive)
        }

        function test_saveWithEveryFieldEmptyRunsTheSequence() {
            const view = makePage()
            rig.advance(1.2) // the LED load has run
            view.model.timeString = ""
            view.model.ledDimString = ""
            view.model.ledPercent = ""
            mouseClick(findChild(view, "saveButton"))
            compare(closedSpy.count, 1)
            verify(!rig.service.RunningViewActive)
            compare(rig.service.autoStopTime, undefined)
            compare(settingsRig.pendingSteps(), 1) // the read-back
            rig.advance(1.0)
            compare(settingsRig.pendingSteps(), 0)
        }

        function test_heightFollowsRecording() {
            const view = makePage()
            const card = findChild(view, "settingsCard")
            compare(card.width, 420)
            compare(card.height, 680)
            settingsRig.setRecording(true)
            compare(card.height, 720)
            settingsRig.setRecording(false)
            compare(card.height, 680)
        }

        function test_autoStopRowsFollowTheService() {
            rig.service.autoStop = false
            const view = makePage()
            const section = findChild(view, "SettingsAutoStopInfoSection")
            const field = findChild(view, "minutesField")
            const left = findChild(view, "minutesLeft")
            verify(section.visible)
            verify(!field.visible && !left.visible)
            rig.service.autoStop = true
            verify(field.visible)
            verify(!left.visible)
            settingsRig.setRecording(true)
            verify(left.visible)
            compare(left.text, "0")
            rig.service.autoStop = false
            verify(!field.visible && !left.visible)
        }

        function test_contentViewShowsThePageOverTheRecordingScreen() {
            rig.service.RunningViewActive = false
            // The content view takes the remembered recorder from the stored choice as it appears.
            rig.preferences.setValue("SelectedDeviceName", "V2-0417")
            rig.setStatus("connected")
            const root = createTemporaryObject(content, top)
            verify(root)
            const overlay = findChild(root, "settingsOverlay")
            verify(!overlay.visible)
            rig.service.RunningViewActive = true
            verify(overlay.visible)
            verify(overlay.page)
            mouseClick(findChild(overlay.page, "saveButton"))
            verify(!rig.service.RunningViewActive)
            verify(!overlay.visible)
            compare(overlay.page, null)
            // A tap on the card's background keeps the page; a tap on the scrim beside it closes it.
            rig.service.RunningViewActive = true
            const card = findChild(overlay.page, "settingsCard")
            mouseClick(card, 6, card.height / 2) // in the margin beside the form
            verify(rig.service.RunningViewActive)
            mouseClick(overlay, 4, 4)
            verify(!rig.service.RunningViewActive)
            compare(overlay.page, null)
            // Not over the device selection, even while the flag is still up.
            rig.service.RunningViewActive = true
            rig.setStatus("disconnected")
            verify(!overlay.visible)
            rig.service.RunningViewActive = false
        }

        function test_participantSeesSevenSections() {
            rig.preferences.setValue("userRole", "participant")
            const view = makePage()
            compare(shownSections(view), ["SettingsAppearanceSection", "SettingsDiscoverySection",
                                          "SettingsLightsSection", "markerSoundSection", "SettingsInfoSection",
                                          "SettingsContactSection", "SettingsAccountSection"])
            compare(findChild(view, "roleBadge").text, "Participant")
        }

        function test_leaderSeesElevenSections() {
            const view = makePage()
            compare(shownSections(view), sectionNames)
            compare(findChild(view, "roleBadge").text, "Study leader")
            compare(findChild(view, "modelBadge").text, "EDA")
        }

        function test_ledFieldsTakeDigitsOnly() {
            const view = makePage()
            rig.advance(1.2)
            const field = reveal(view, findChild(view, "ledDimField"))
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const key of ["5", ";", "!", "s", " "])
                keyClick(key)
            compare(field.text, "5")
            compare(view.model.ledDimString, "5")
        }

        function test_pickingALevelFillsThePercent() {
            const view = makePage()
            rig.advance(1.2)
            mouseClick(reveal(view, findChild(view, "segment-High")))
            compare(view.model.selectedBrightness, "High")
            compare(view.model.ledPercent, "100")
        }
    }
}
