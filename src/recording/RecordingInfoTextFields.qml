import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The participant and session fields of the next recording, under a header that opens and
// closes them. What a field shows and stores is RecordingInfoFieldsModel's.
Column {
    id: root

    required property BluetoothService service

    readonly property alias model: fields

    spacing: 10

    RecordingInfoFieldsModel {
        id: fields
        service: root.service
        sessionFieldShown: fields.isExpanded && fields.content === "fields"
    }

    SectionHeaderButton {
        objectName: "recordingInfoHeader"
        width: root.width
        text: "Recording info"
        expanded: fields.isExpanded
        onClicked: fields.toggleExpanded()
    }

    RecordingField {
        objectName: "metadataStatusField"
        width: root.width
        visible: opacity > 0 && fields.content !== "fields"
        opacity: fields.isExpanded ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
        title: "Recording metadata"
        contentHeight: statusRow.implicitHeight
        Row {
            id: statusRow
            spacing: 8
            width: parent.width
            ActivityIndicator {
                objectName: "detectingIndicator"
                visible: fields.content === "detecting"
                running: visible
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: parent.width - (fields.content === "detecting" ? 24 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: fields.content === "detecting" ? "Detecting device profile and loading fields..."
                                                      : "Not available on EDA Vorn yet."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryTextColor
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
        }
    }

    GridLayout {
        objectName: "fieldGrid"
        width: root.width
        visible: opacity > 0 && fields.content === "fields"
        opacity: fields.isExpanded ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
        columns: 2
        columnSpacing: 8
        rowSpacing: 8

        RecordingField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: "Participant ID"
            contentHeight: participant.implicitHeight
            RecordingTextField {
                id: participant
                objectName: "participantField"
                width: parent.width
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLatin
                text: fields.participantId
                onTextEdited: fields.participantId = text
            }
        }
        RecordingField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: "Session number"
            contentHeight: session.implicitHeight
            RecordingTextField {
                id: session
                objectName: "sessionField"
                width: parent.width
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                text: fields.sessionNumber
                onTextEdited: fields.sessionNumber = text
            }
        }
        RecordingField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: "Study ID"
            contentHeight: fields.studyEditable ? study.implicitHeight : studyNote.implicitHeight
            RecordingTextField {
                id: study
                objectName: "studyField"
                visible: fields.studyEditable
                width: parent.width
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: fields.studyId
                onTextEdited: fields.studyId = text
            }
            Text {
                id: studyNote
                visible: !fields.studyEditable
                width: parent.width
                text: "Not available on this device yet."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryTextColor
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
        }
        RecordingField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: "Electrode distance"
            contentHeight: distance.implicitHeight
            RowLayout {
                width: parent.width
                spacing: 6
                RecordingTextField {
                    id: distance
                    objectName: "distanceField"
                    Layout.fillWidth: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhNoPredictiveText
                    text: fields.electrodeDistance
                    onTextEdited: fields.electrodeDistance = text
                }
                Text {
                    text: "mm"
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryTextColor
                    textFormat: Text.PlainText
                }
            }
        }
        RecordingField {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            title: "Additional remarks"
            contentHeight: Math.max(60, Math.min(80, remarks.implicitHeight))
            // While the remarks fit, the wheel goes on to the form around them.
            Binding {
                target: remarksScroll.contentItem as Flickable
                property: "interactive"
                value: remarks.implicitHeight > remarksScroll.height + 0.5
            }
            ScrollView {
                id: remarksScroll
                anchors.fill: parent
                TextArea {
                    id: remarks
                    objectName: "remarksField"
                    padding: 0
                    background: null
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: "N/A"
                    placeholderTextColor: Theme.secondaryTextColor
                    color: Theme.primaryTextColor
                    selectionColor: Theme.appAccentColor
                    font.pixelSize: Theme.subheadlineSize
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    text: fields.remark
                    onTextChanged: if (activeFocus && text !== fields.remark) fields.remark = text
                }
            }
        }
    }
}
