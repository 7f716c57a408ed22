import QtQuick
import QorView

// "A newer app version is offered": "Later" or "Install". Where no installer opens (always on a
// desktop) the message says so at once and "Install" gives way to "Open Download Page" when the
// manifest names a download page, or to nothing; once that page was asked for, its address shows
// for copying.
UpdateBannerCard {
    id: root

    property string installProblem
    property int primaryAction: UpdateBanners.AppAction.Install
    property string downloadAddress

    signal install()
    signal openDownloadPage()
    signal dismiss()

    title: "Update Available"
    message: "You are currently running the " + AppInfo.appVersion
             + " version. This is outdated, we advise you to install the latest version now."
             + (root.installProblem.length > 0 ? "\n\n" + root.installProblem : "")
    copyableText: root.downloadAddress
    secondaryText: "Later"
    primaryText: root.primaryAction === UpdateBanners.AppAction.OpenDownloadPage ? "Open Download Page" : "Install"
    showsPrimary: root.primaryAction !== UpdateBanners.AppAction.None
    onSecondaryClicked: root.dismiss()
    onPrimaryClicked: {
        if (root.primaryAction === UpdateBanners.AppAction.Install)
            root.install()
        else
            root.openDownloadPage()
    }
}
