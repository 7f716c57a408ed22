import QtQuick
import QorView

// "A newer app version is offered": "Later" or "Install". When the installer could not be opened
// (a desktop has none), the message says so and, where the manifest names a download page, the
// primary button opens that page instead.
UpdateBannerCard {
    id: root

    property string installProblem
    property bool offersDownloadPage: false

    signal install()
    signal openDownloadPage()
    signal dismiss()

    title: "Update Available"
    message: "You are currently running the " + AppInfo.appVersion
             + " version. This is outdated, we advise you to install the latest version now."
             + (root.installProblem.length > 0 ? "\n\n" + root.installProblem : "")
    secondaryText: "Later"
    primaryText: root.offersDownloadPage ? "Open Download Page" : "Install"
    onSecondaryClicked: root.dismiss()
    onPrimaryClicked: root.offersDownloadPage ? root.openDownloadPage() : root.install()
}
