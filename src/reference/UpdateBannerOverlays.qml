import QtQuick
import QorView

// Laid over the whole app root: each update banner, while it shows, in a modal layer over a dim
// that takes every click; the app banner above the firmware one. Escape is the banner's "later"
// button. The keys belong to the banner drawn on top: a firmware banner that opens under the app
// banner leaves the focus there. Asks for a newer app once it is shown.
Item {
    id: root

    required property UpdateBanners banners

    Component.onCompleted: root.banners.rootShown()

    UpdateBannerLayer {
        objectName: "firmwareUpdateOverlay"
        visible: root.banners.firmwareUpdateShown
        onRejected: root.banners.remindLater()
        onOpened: if (appLayer.opened) appLayer.forceActiveFocus(Qt.PopupFocusReason)
        FirmwareUpdateBannerView {
            objectName: "firmwareUpdateBanner"
            onUpdateNow: root.banners.updateNow()
            onRemindLater: root.banners.remindLater()
        }
    }

    UpdateBannerLayer {
        id: appLayer
        objectName: "appUpdateOverlay"
        z: 1
        visible: root.banners.appUpdateShown
        onRejected: root.banners.later()
        UpdateBannerView {
            objectName: "appUpdateBanner"
            installProblem: root.banners.installProblem
            primaryAction: root.banners.appPrimaryAction
            downloadAddress: root.banners.downloadAddress
            onInstall: root.banners.install()
            onOpenDownloadPage: root.banners.openDownloadPage()
            onDismiss: root.banners.later()
        }
    }
}
