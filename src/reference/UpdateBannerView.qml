import QtQuick
import QorView

// "A newer app version is offered": "Later" or "Install".
UpdateBannerCard {
    id: root

    signal install()
    signal dismiss()

    title: "Update Available"
    message: "You are currently running the " + AppInfo.appVersion
             + " version. This is outdated, we advise you to install the latest version now."
    secondaryText: "Later"
    primaryText: "Install"
    onSecondaryClicked: root.dismiss()
    onPrimaryClicked: root.install()
}
