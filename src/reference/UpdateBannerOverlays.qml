import QtQuick
import QorView

// Laid over the whole app root: each update banner, while it shows, on a dimmed layer that takes
// every click; the app banner above the firmware one. Asks for a newer app once it is shown.
Item {
    id: root

    required property UpdateBanners banners

    Component.onCompleted: root.banners.rootShown()

    UpdateBannerDim {
        objectName: "firmwareUpdateOverlay"
        anchors.fill: parent
        visible: root.banners.firmwareUpdateShown
        FirmwareUpdateBannerView {
            objectName: "firmwareUpdateBanner"
            anchors.centerIn: parent
            onUpdateNow: root.banners.updateNow()
            onRemindLater: root.banners.remindLater()
        }
    }

    UpdateBannerDim {
        objectName: "appUpdateOverlay"
        anchors.fill: parent
        visible: root.banners.appUpdateShown
        UpdateBannerView {
            objectName: "appUpdateBanner"
            anchors.centerIn: parent
            installProblem: root.banners.installProblem
            offersDownloadPage: root.banners.offersDownloadPage
            onInstall: root.banners.install()
            onOpenDownloadPage: root.banners.openDownloadPage()
            onDismiss: root.banners.later()
        }
    }
}
