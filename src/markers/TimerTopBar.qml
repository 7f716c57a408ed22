import QtQuick
import QtQuick.Layouts
import QorView

// The timed measurement's top bar: the question counter while questions are asked, and the
// close button.
RowLayout {
    id: bar

    required property TimedMeasurement measurement

    spacing: 8

    Text {
        objectName: "questionCounter"
        Layout.leftMargin: 24
        Layout.bottomMargin: -10
        Layout.alignment: Qt.AlignVCenter
        visible: bar.measurement.phase === "questions"
        text: bar.measurement.questionnaire.counterText
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.Medium
        color: Theme.appAccentColor
        opacity: 0.5
        textFormat: Text.PlainText
    }
    Item { Layout.fillWidth: true }
    ToolGlyphButton {
        objectName: "timerCloseButton"
        Layout.rightMargin: 24
        Layout.topMargin: 12
        implicitWidth: 44
        implicitHeight: 44
        symbolName: "xmark"
        toolTipText: "Close"
        // Once a run has begun, a Return here would throw it away: the focus comes here only
        // when the user brings it.
        readonly property bool discards: bar.measurement.closeDiscards
        contentItem: SymbolImage {
            name: "xmark"
            font.pixelSize: 30
            color: Theme.appAccentColor
        }
        onClicked: bar.measurement.closeTimerView()
    }
}
