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
            // Every label fits its button (a long one wraps), side by side in halves.
            for (const banner of [app, fw]) {
                const secondary = find(banner, "bannerSecondaryButton")
                const primary = find(banner, "bannerPrimaryButton")
                for (const button of [secondary, primary])
                    verify(button.contentItem.contentWidth <= button.availableWidth + 0.5, button.objectName)
                fuzzyCompare(primary.y + primary.height / 2, secondary.y + secondary.height / 2, 0.5)
                fuzzyCompare(primary.width, secondary.width, 0.5)
                verify(primary.x > secondary.x)
            }
        }

        function test_later() {
            const view = make()
            click(find(view, "appUpdateBanner"), "bannerSecondaryButton")
            verify(!appChecker.updateAvailable)
            verify(!find(view, "appUpdateOverlay").visible)
            compare(rig.openedCount, 0)
        }

        // A phone's system takes the install link and the app ends; a desktop's is never handed it
        // and says at once that it cannot open it. While a recording runs nothing happens.
        function test_install_data() {
            return [
                { tag: "phone, not recording", desktop: false, recording: false },
                { tag: "phone, recording", desktop: false, recording: true },
                { tag: "desktop, not recording", desktop: true, recording: false },
                { tag: "desktop, recording", desktop: true, recording: true },
            ]
        }
        function test_install(data) {
            rig.setDesktop(data.desktop)
            const view = make()
            rig.setRecording(data.recording)
            const banner = find(view, "appUpdateBanner")
            const message = find(banner, "bannerMessage").text
            click(banner, "bannerPrimaryButton")
            rig.advance(1)
            const handedOver = !data.desktop && !data.recording
            compare(rig.openedCount, handedOver ? 1 : 0)
            compare(rig.exitCount, handedOver ? 1 : 0)
            compare(find(banner, "bannerMessage").text,
                    data.desktop && !data.recording ? message + "\n\nThe installer cannot be opened on this computer." : message)
            verify(find(view, "appUpdateOverlay").visible)
        }

        // Without a download page nothing can be offered in its place: "Later" alone takes the row.
        function test_installOnADesktopWithoutPage() {
            rig.setDesktop(true)
            const view = make()
            const banner = find(view, "appUpdateBanner")
            click(banner, "bannerPrimaryButton")
            const primary = find(banner, "bannerPrimaryButton")
            const secondary = find(banner, "bannerSecondaryButton")
            verify(!primary.visible)
            verify(secondary.visible)
            compare(secondary.text, "Later")
            tryVerify(() => Math.abs(secondary.width - (banner.width - 2 * banner.padding)) < 0.5)
            verify(!find(banner, "bannerCopyableText").visible)
            rig.advance(10)
            compare(rig.exitCount, 0)
            click(banner, "bannerSecondaryButton")
            verify(!appChecker.updateAvailable)
        }

        // With a download page "Open Download Page" takes the place of "Install", on one line beside
        // "Later". Once it was pressed the page's address shows, to select and copy, whether or not
        // a browser took it.
        function test_downloadPageOnADesktop_data() {
            return [
                { tag: "browser opens", opens: true, note: " If no browser opened the download page, copy its address:" },
                { tag: "no browser", opens: false, note: " No browser opened the download page. Copy its address:" },
            ]
        }
        function test_downloadPageOnADesktop(data) {
            rig.setDesktop(true)
            rig.serveDownloadPage(true)
            rig.setBrowserOpens(data.opens)
            const view = make()
            const banner = find(view, "appUpdateBanner")
            const primary = find(banner, "bannerPrimaryButton")
            const secondary = find(banner, "bannerSecondaryButton")
            const message = find(banner, "bannerMessage")
            const address = find(banner, "bannerCopyableText")
            const intro = message.text
            compare(primary.text, "Install")
            click(banner, "bannerPrimaryButton")
            compare(rig.openedCount, 0)
            compare(primary.text, "Open Download Page")
            compare(message.text, intro + "\n\nThe installer cannot be opened on this computer."
                    + " Download the new version from its page instead.")
            verify(!address.visible)
            // Too long for half the row: the buttons stack, "Later" first, each across the card.
            tryCompare(primary.contentItem, "lineCount", 1)
            for (const button of [primary, secondary]) {
                compare(button.contentItem.lineCount, 1)
                verify(button.contentItem.contentWidth <= button.availableWidth + 0.5)
                fuzzyCompare(button.width, banner.width - 2 * banner.padding, 0.5)
            }
            verify(primary.y >= secondary.y + secondary.height)

            click(banner, "bannerPrimaryButton")
            compare(rig.openedCount, 1)
            compare(rig.lastOpened, "https://example.org/qorview/download")
            compare(message.text, intro + "\n\nThe installer cannot be opened on this computer." + data.note)
            verify(address.visible)
            compare(address.text, "https://example.org/qorview/download")
            verify(address.readOnly)
            tryVerify(() => address.y >= message.y + message.height)
            // Tab reaches it with everything selected; the copy key copies the address.
            for (let i = 0; i < 5 && !address.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(address.activeFocus)
            verify(KeyboardFocus.rings(address))
            compare(address.selectedText, address.text)
            keySequence(StandardKey.Copy)
            const pasted = createTemporaryQmlObject("import QtQuick; TextEdit {}", top)
            pasted.paste()
            compare(pasted.text, "https://example.org/qorview/download")
            compare(address.text, "https://example.org/qorview/download")
            rig.advance(10)
            compare(rig.exitCount, 0)
            verify(find(view, "appUpdateOverlay").visible)
        }

        // "Install" pressed from the keyboard: with a download page the focus stays on the button,
        // now "Open Download Page", and Return opens the page; without one the focus goes on to
        // "Later", and Escape still closes the banner.
        function test_installByKeyboardOnADesktop_data() {
            return [{ tag: "download page", page: true }, { tag: "no download page", page: false }]
        }
        function test_installByKeyboardOnADesktop(data) {
            rig.setDesktop(true)
            rig.serveDownloadPage(data.page)
            const view = make()
            const banner = find(view, "appUpdateBanner")
            const primary = find(banner, "bannerPrimaryButton")
            const secondary = find(banner, "bannerSecondaryButton")
            for (let i = 0; i < 5 && !primary.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(primary.activeFocus)
            keyClick(Qt.Key_Return)
            compare(rig.openedCount, 0)
            if (data.page) {
                compare(primary.text, "Open Download Page")
                verify(primary.activeFocus)
                verify(KeyboardFocus.rings(primary))
                keyClick(Qt.Key_Return)
                compare(rig.openedCount, 1)
            } else {
                verify(!primary.visible)
                verify(secondary.activeFocus)
                verify(KeyboardFocus.rings(secondary))
            }
            keyClick(Qt.Key_Escape)
            verify(!appChecker.updateAvailable)
            compare(rig.exitCount, 0)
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
