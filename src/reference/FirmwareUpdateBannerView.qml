import QtQuick
import QorView

// "Newer firmware is out for the connected recorder": "Remind Me Later" or "Update Now".
UpdateBannerCard {
    id: root

    signal updateNow()
    signal remindLater()

    title: "Firmware Update Available"
    message: "Your connected device is running outdated firmware. Update to ensure the best performance and compatibility."
    secondaryText: "Remind Me Later"
    primaryText: "Update Now"
    onSecondaryClicked: root.remindLater()
    onPrimaryClicked: root.updateNow()
}
