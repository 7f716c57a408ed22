import QtQuick
import QorView

// The leader's step: the password that the deployment configured. A wrong one shows the error
// and empties the field; the error stays while typing again. While the entry is checked the
// field holds still and "Continue" shows it is working.
OnboardingStepColumn {
    id: step

    required property OnboardingModel model

    function focusField() {
        passwordField.forceActiveFocus()
    }

    OnboardingHeader {
        width: parent.width
        symbolName: "lock.shield.fill"
        title: "Study Leader"
        subtitle: "Enter the researcher password to continue."
    }
    Column {
        width: parent.width
        spacing: 8
        OnboardingTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            placeholderText: "Password"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText
            error: step.model.showError
            text: step.model.password
            readOnly: step.model.checking
            onTextEdited: step.model.password = passwordField.text
            onAccepted: step.model.checkPassword()
        }
        Text {
            objectName: "passwordError"
            width: parent.width
            text: "Incorrect password. Please try again."
            font.pixelSize: Theme.captionSize
            color: Theme.redColor
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            opacity: step.model.showError ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
        Text {
            objectName: "passwordErrorDetail"
            width: parent.width
            text: step.model.errorDetail
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryTextColor
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
        }
    }
    OnboardingContinueButton {
        objectName: "continueButton"
        width: parent.width
        enabled: step.model.canCheckPassword
        busy: step.model.checking
        onClicked: step.model.checkPassword()
    }
    OnboardingBackButton {
        objectName: "backButton"
        anchors.horizontalCenter: parent.horizontalCenter
        onClicked: step.model.back()
    }
}
