import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// One question of the questionnaire: its text (the explained phrase is a link) with the
// information button, the answer, the slider and its two labels.
TimerPhasePane {
    id: pane

    required property Questionnaire questionnaire

    objectName: "questionView"
    spacing: 40

    // The text and the information button side by side, centred together.
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Text {
            id: questionText
            objectName: "questionText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, pane.width - 80 - (infoButton.visible ? infoButton.width + 8 : 0))
            text: pane.questionnaire.questionHtml
            // Built from the app's own texts, escaped, with one link in it.
            textFormat: Text.RichText
            font.pixelSize: Theme.title2Size
            font.weight: Font.DemiBold
            color: Theme.adaptiveForegroundColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            onLinkActivated: (link) => {
                if (!pane.questionnaire.handleInfoLink(link))
                    WebLink.open(link)
            }
            HoverHandler {
                enabled: questionText.hoveredLink.length > 0
                cursorShape: Qt.PointingHandCursor
            }

            // Where the text links its explanation, the text is a Tab stop that Return and Space
            // open as the link and the information button do. The pointer keeps to the link: this
            // button over the text takes no press (its mask holds nothing).
            T.AbstractButton {
                id: phrase
                objectName: "infoPhrase"
                anchors.fill: parent
                focusPolicy: pane.questionnaire.hasInfoPhrase ? Qt.StrongFocus : Qt.NoFocus
                containmentMask: Item {}
                Accessible.name: "Explanation"
                readonly property real focusRingRadius: 6
                onClicked: pane.questionnaire.showAdditionalInfo()
            }
        }
        ToolGlyphButton {
            id: infoButton
            objectName: "infoButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: pane.questionnaire.hasInfo
            symbolName: "info.circle.fill"
            toolTipText: "Explanation"
            contentItem: SymbolImage {
                name: "info.circle.fill"
                font.pixelSize: Theme.bodySize
                color: Theme.appAccentColor
            }
            onClicked: pane.questionnaire.showAdditionalInfo()
        }
    }

    Column {
        width: pane.width
        spacing: 12

        FadingNumber {
            objectName: "answerText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 120)
            text: pane.questionnaire.answerText
            font.pixelSize: 72
            font.weight: Font.Thin
            color: Theme.blueColor
            opacity: pane.questionnaire.answered ? 1 : 0
        }
        TappableSlider {
            objectName: "answerSlider"
            x: 36
            width: parent.width - 72
            value: pane.questionnaire.answerValue
            from: pane.questionnaire.rangeLow
            to: pane.questionnaire.rangeHigh
            stepSize: 1
            tint: Theme.appAccentColor
            trackHeight: 4
            thumbSize: 28
            onValueWritten: (value) => pane.questionnaire.setAnswer(value)
            onChange: pane.questionnaire.markTouched()
        }
        RowLayout {
            x: 36
            width: parent.width - 72
            Text {
                objectName: "lowLabel"
                text: pane.questionnaire.lowLabel
                font.pixelSize: Theme.captionSize
                color: Theme.appAccentColor
                opacity: 0.5
                textFormat: Text.PlainText
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "highLabel"
                text: pane.questionnaire.highLabel
                font.pixelSize: Theme.captionSize
                color: Theme.appAccentColor
                opacity: 0.5
                textFormat: Text.PlainText
            }
        }
    }
}
