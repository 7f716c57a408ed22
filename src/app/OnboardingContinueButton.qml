import QtQuick
import QorView

// "Continue" on a sign-in step: the full-width accent button, half transparent while it is off.
SidebarPrimaryButton {
    text: "Continue"
    topPadding: 12
    bottomPadding: 12
    opacity: enabled ? 1.0 : 0.5
}
