pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QorView

// The wiki tab: header, the warning when the guide is not the connected recorder's, the search
// field, one card per shown section, and a card when nothing matches.
Item {
    id: root

    required property WikiModel wiki

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: flick.contentHeight > flick.height }

        Column {
            id: page
            width: flick.width
            spacing: 8
            bottomPadding: 12

            WikiHeader {
                width: parent.width
                wiki: root.wiki
            }

            Item {
                objectName: "wikiMismatchBanner"
                visible: root.wiki.showsMismatch
                width: parent.width
                height: visible ? banner.height : 0
                Rectangle {
                    id: banner
                    x: 14
                    width: parent.width - 28
                    height: bannerText.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(Theme.orangeColor.r, Theme.orangeColor.g, Theme.orangeColor.b, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(Theme.orangeColor.r, Theme.orangeColor.g, Theme.orangeColor.b, 0.25)
                    SymbolImage {
                        id: bannerSymbol
                        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        name: "info.circle.fill"
                        font.pixelSize: Theme.captionSize + 3
                        color: Theme.orangeColor
                    }
                    Text {
                        id: bannerText
                        objectName: "wikiMismatchText"
                        anchors { left: bannerSymbol.right; leftMargin: 8; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        text: root.wiki.mismatchText
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondaryTextColor
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }

            Item {
                width: parent.width
                height: searchBox.height
                Rectangle {
                    id: searchBox
                    x: 14
                    width: parent.width - 28
                    height: searchField.implicitHeight + 24
                    radius: 10
                    color: Theme.cardBackgroundColor
                    border.width: 1
                    border.color: Theme.cardBorderColor
                    SymbolImage {
                        id: searchSymbol
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        name: "magnifyingglass"
                        font.pixelSize: Theme.subheadlineSize + 2
                        color: Theme.secondaryTextColor
                    }
                    TextField {
                        id: searchField
                        objectName: "wikiSearchField"
                        anchors { left: searchSymbol.right; leftMargin: 6; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        placeholderText: "Search wiki"
                        placeholderTextColor: Theme.tertiaryTextColor
                        text: root.wiki.wikiSearchQuery
                        onTextEdited: root.wiki.wikiSearchQuery = text
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        font.pixelSize: Theme.subheadlineSize
                        color: Theme.primaryTextColor
                        padding: 0
                        background: null
                    }
                }
            }

            Repeater {
                model: root.wiki.sections
                WikiSectionCard {
                    required property var modelData
                    objectName: "wikiSection-" + modelData.id
                    width: page.width
                    sectionId: modelData.id
                    title: modelData.title
                    icon: modelData.icon
                    items: modelData.items
                    // The wiki goes before its cards when the reader is torn down.
                    expanded: (root.wiki?.expandedSections.indexOf(modelData.id) ?? -1) >= 0
                    onToggleRequested: root.wiki.setSectionExpanded(sectionId, !expanded)
                }
            }

            Item {
                objectName: "wikiNoMatches"
                visible: !root.wiki.hasMatches
                width: parent.width
                height: visible ? noMatch.height : 0
                Rectangle {
                    id: noMatch
                    x: 14
                    width: parent.width - 28
                    height: noMatchText.implicitHeight + 28
                    radius: 12
                    color: Theme.cardBackgroundColor
                    border.width: 1
                    border.color: Theme.cardBorderColor
                    Column {
                        id: noMatchText
                        anchors.centerIn: parent
                        width: parent.width - 28
                        spacing: 6
                        Text {
                            width: parent.width
                            text: "No wiki matches"
                            font.pixelSize: Theme.subheadlineSize
                            font.weight: Font.DemiBold
                            color: Theme.primaryTextColor
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                        }
                        Text {
                            width: parent.width
                            text: "Try a broader search or switch profile mode."
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondaryTextColor
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
