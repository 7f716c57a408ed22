import QtQuick
import QorView

// The explanation of a question: its phrase as the title, the explanation as the message, "OK".
SidebarAlert {
    id: alert

    required property Questionnaire questionnaire

    objectName: "questionInfoAlert"
    title: questionnaire.infoTitle
    message: questionnaire.infoText
    rejectText: "OK"
    onClosed: questionnaire.dismissInfo()

    Connections {
        target: alert.questionnaire
        function onInfoChanged() {
            if (alert.questionnaire.showInfoPopup)
                alert.open()
            else
                alert.close()
        }
    }
}
