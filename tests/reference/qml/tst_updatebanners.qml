import QtQuick
import QtTest
import QorView

Item {
    id: top
    width: 430
    height: 900

    Component {
        id: overlays
        UpdateBannerOverlays {
            anchors.fill: parent
            banners: updateBanners
        }
    }

    TestCase {
        name: "UpdateBanners"
        when: windowShown

        // The item of that name under `root`, walking visual children, resources (where layers
        // sit) and a layer's content: what sits in a layer is not a QObject child of its host.
        function findInLayers(root, name) {
            const seen = []
            function walk(o) {
                if (!o || seen.indexOf(o) >= 0)
                    return null
                seen.push(o)
                if (o.objectName === name)
                    return o
                for (const list of [o.children, o.resources]) {
                    if (!list)
                        continue
                    for (let i = 0; i < list.length; ++i) {
                        const found = walk(list[i])
                        if (found)
                            return found
                    }
                }
                return o.contentItem ? walk(o.contentItem) : null
            }
            return walk(root)
        }

        function init() {
            rig.reset()
        }

        // Creating the overlays runs the app check; it ends with the app banner up (1.1 is offered).
        function make() {
            const view = createTemporaryObject(overlays, top)
            verify(view)
            tryCompare(appChecker, "updateAvailable", true)
            return view
        }

        function find(view, name) {
            const item = findInLayers(view, name)
            verify(item, name)
            return item
        }

        function click(view, name) {
            const button = find(view, name)
            verify(button.visible)
            mouseClick(button)
        }

        // Being shown asks the server; its newer version raises the app banner.
        function test_shownRootChecksForTheApp() {
            const before = rig.manifestRequests
            const view = make()
            compare(rig.manifestRequests, before + 1)
            verify(find(view, "appUpdateOverlay").visible)
        }

        function test_bannersFollowTheCheckers() {
            const view = make()
            appChecker.updateAvailable = false
            const app = find(view, "appUpdateOverlay")
            const firmware = find(view, "firmwareUpdateOverlay")
            verify(!app.visible)
            verify(!firmware.visible)
            firmwareChecker.updateAvailable = true
            verify(firmware.visible)
            verify(!app.visible)
            appChecker.updateAvailable = true
            verify(app.visible)
            verify(firmware.visible)
            // The app banner lies above the firmware one.
            verify(app.z > firmware.z)
            firmwareChecker.updateAvailable = false
            verify(!firmware.visible)
        }

        function test_texts() {
            const view = make()
            firmwareChecker.updateAvailable = true
            const app = find(view, "appUpdateBanner")
            compare(find(app, "bannerTitle").text, "Update Available")
            compare(find(app, "bannerMessage").text, "You are currently running the " + AppInfo.appVersion
                    + " version. This is outdated, we advise you to install the latest version now.")
            compare(find(app, "bannerSecondaryButton").text, "Later")
            compare(find(app, "bannerPrimaryButton").text, "Install")
            const fw = find(view, "firmwareUpdateBanner")
            compare(find(fw, "bannerTitle").text, "Firmware Update Available")
            compare(find(fw, "bannerMessage").text, "Your connected device is running outdated firmware. Update to ensure the best performance and compatibility.")
            compare(find(fw, "bannerSecondaryButton").text, "Remind Me Later")
            compare(find(fw, "bannerPrimaryButton").text, "Update Now")
            verify(app.width <= 300)
            // Every label fits its button (a long one wraps).
            for (const banner of [app, fw]) {
                for (const name of ["bannerSecondaryButton", "bannerPrimaryButton"]) {
                    const button = find(banner, name)
                    verify(button.contentItem.contentWidth <= button.availableWidth + 0.5, name)
                }
            }
        }

        function test_later() {
            const view = make()
            click(find(view, "appUpdateBanner"), "bannerSecondaryButton")
            verify(!appChecker.updateAvailable)
            verify(!find(view, "appUpdateOverlay").visible)
            compare(rig.openedCount, 0)
        }

        function test_install_data() {
            return [{ tag: "not recording", recording: false }, { tag: "recording", recording: true }]
        }
        function test_install(data) {
            const view = make()
            rig.setRecording(data.recording)
            click(find(view, "appUpdateBanner"), "bannerPrimaryButton")
            rig.advance(1)
            compare(rig.openedCount, data.recording ? 0 : 1)
            compare(rig.exitCount, data.recording ? 0 : 1)
            verify(find(view, "appUpdateOverlay").visible)
        }

        function test_updateNow() {
            const view = make()
            appChecker.updateAvailable = false
            firmwareChecker.updateAvailable = true
            click(find(view, "firmwareUpdateBanner"), "bannerPrimaryButton")
            verify(!firmwareChecker.updateAvailable)
            verify(deviceService.navigateToVersionLog)
            verify(!find(view, "firmwareUpdateOverlay").visible)
        }

        function test_remindMeLater() {
            const view = make()
            appChecker.updateAvailable = false
            firmwareChecker.updateAvailable = true
            click(find(view, "firmwareUpdateBanner"), "bannerSecondaryButton")
            verify(!firmwareChecker.updateAvailable)
            verify(!deviceService.navigateToVersionLog)
        }

        // Tab reaches both buttons of a banner, secondary then primary, each with its focus ring;
        // Return, Enter and Space work them.
        function test_buttonsByKeyboard_data() {
            return [
                { tag: "Later by Return", banner: "app", button: "bannerSecondaryButton", key: Qt.Key_Return },
                { tag: "Later by Space", banner: "app", button: "bannerSecondaryButton", key: Qt.Key_Space },
                { tag: "Install by Enter", banner: "app", button: "bannerPrimaryButton", key: Qt.Key_Enter },
                { tag: "Install by Space", banner: "app", button: "bannerPrimaryButton", key: Qt.Key_Space },
                { tag: "Remind Me Later by Return", banner: "firmware", button: "bannerSecondaryButton", key: Qt.Key_Return },
                { tag: "Update Now by Space", banner: "firmware", button: "bannerPrimaryButton", key: Qt.Key_Space },
            ]
        }
        function test_buttonsByKeyboard(data) {
            const view = make()
            if (data.banner === "firmware") {
                appChecker.updateAvailable = false
                firmwareChecker.updateAvailable = true
            }
            const banner = find(view, data.banner === "app" ? "appUpdateBanner" : "firmwareUpdateBanner")
            const secondary = find(banner, "bannerSecondaryButton")
            const primary = find(banner, "bannerPrimaryButton")
            // The banner is a modal layer: Tab walks its own buttons.
            for (let i = 0; i < 4 && !secondary.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(secondary.activeFocus)
            verify(KeyboardFocus.rings(secondary))
            if (data.button === "bannerPrimaryButton") {
                keyClick(Qt.Key_Tab)
                verify(primary.activeFocus)
                verify(KeyboardFocus.rings(primary))
            }
            keyClick(data.key)
            rig.advance(1)
            if (data.banner === "app") {
                compare(appChecker.updateAvailable, data.button === "bannerPrimaryButton")
                compare(rig.openedCount, data.button === "bannerPrimaryButton" ? 1 : 0)
            } else {
                verify(!firmwareChecker.updateAvailable)
                compare(deviceService.navigateToVersionLog, data.button === "bannerPrimaryButton")
            }
        }

        // The dim layer takes clicks meant for the screen below.
        function test_dimTakesClicks() {
            let clicks = 0
            const below = createTemporaryQmlObject("import QtQuick; MouseArea { anchors.fill: parent }", top)
            below.clicked.connect(() => ++clicks)
            const view = make()
            appChecker.updateAvailable = false
            firmwareChecker.updateAvailable = true
            mouseClick(view, 5, 5)
            compare(clicks, 0)
            firmwareChecker.updateAvailable = false
            mouseClick(view, 5, 5)
            compare(clicks, 1)
        }
    }
}
