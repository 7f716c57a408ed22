import QtQuick
import QtQuick.Controls
import QorView

// The version log tab: a header, the firmware update instructions and the release notes, each in a
// card the reader keeps open or closed.
Item {
    id: root

    required property DetailViewModel readerModel
    // Null: no download address is known.
    required property FirmwareUpdateChecker firmwareChecker
    required property LinkActions linkActions

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: flick.contentHeight > flick.height }

        Column {
            id: page
            width: flick.width
            spacing: 12

            Column {
                objectName: "versionLogHeader"
                x: 14
                width: parent.width - 28
                topPadding: 12
                spacing: 4
                Text {
                    text: "Version Log"
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                    color: Theme.primaryTextColor
                    textFormat: Text.PlainText
                }
                Text {
                    width: parent.width
                    text: "Firmware update history and release notes."
                    font.pixelSize: Theme.subheadlineSize
                    color: Theme.secondaryTextColor
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }

            CollapsibleCard {
                objectName: "firmwareInstructionsCard"
                width: parent.width
                title: "Firmware Update Instructions"
                symbolName: "arrow.down.circle"
                expanded: root.readerModel.versionLogUpdateExpanded
                onToggleRequested: root.readerModel.versionLogUpdateExpanded = !root.readerModel.versionLogUpdateExpanded

                FirmwareInstructions {
                    width: parent.width
                    downloadAddress: root.firmwareChecker ? root.firmwareChecker.firmwareDownloadURL : ""
                    linkActions: root.linkActions
                }
            }

            CollapsibleCard {
                objectName: "versionHistoryCard"
                width: parent.width
                title: "Version Log"
                symbolName: "clock.arrow.circlepath"
                expanded: root.readerModel.versionLogHistoryExpanded
                onToggleRequested: root.readerModel.versionLogHistoryExpanded = !root.readerModel.versionLogHistoryExpanded

                Text {
                    width: parent.width
                    text: "Release notes will be added here."
                    font.pixelSize: Theme.subheadlineSize
                    color: Theme.secondaryTextColor
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
