#pragma once

#include "BeatPulse.h"
#include "BluetoothService.h"
#include "IBI.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// The participant identifier as the header shows it: trimmed; empty when there is none or when it
// reads "unknown" in any case (what a recording start stores for a blank identifier).
QString normalizedParticipantID(const std::optional<QString> &ppId);
// The name shown: the identifier, or "Participant".
QString participantDisplayName(const std::optional<QString> &ppId);
// What the name button says to assistive technology.
QString participantNameAccessibilityLabel(const QString &displayName);
// What the heart-rate badge says: "Unavailable" for "N/A", else the rate in beats per minute.
QString heartRateAccessibilityValue(const QString &averageHeartRate);
// The identifier a finished edit stores: the draft trimmed, as typed; none when it is blank.
std::optional<QString> committedParticipantID(const QString &draft);

// The participant header's state: the picture card's name editing over the device service's
// `PP_ID`, the camera sheet's presentation, the accessibility texts, and the view's presence for
// the beat pulse. Editing writes `PP_ID` only; nothing is sent to the recorder.
class ParticipantHeaderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::IBI *ibi READ ibi WRITE setIbi NOTIFY ibiChanged)
    Q_PROPERTY(qv::BeatPulse *pulse READ pulse WRITE setPulse NOTIFY pulseChanged)
    // The main queue for the deferred focus request; none: a queued call.
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    // The header is on screen. Leaving it while editing commits the edit.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

    Q_PROPERTY(QString normalizedParticipantID READ normalizedParticipantIDText NOTIFY participantChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY participantChanged)
    Q_PROPERTY(QString nameAccessibilityLabel READ nameAccessibilityLabel NOTIFY participantChanged)
    Q_PROPERTY(QString heartRateText READ heartRateText NOTIFY heartRateChanged)
    Q_PROPERTY(QString heartRateAccessibilityValue READ heartRateAccessibilityValueText NOTIFY heartRateChanged)

    Q_PROPERTY(bool showRunPictureCamera READ showRunPictureCamera WRITE setShowRunPictureCamera NOTIFY showRunPictureCameraChanged)
    Q_PROPERTY(bool isEditingParticipantName READ isEditingParticipantName NOTIFY isEditingParticipantNameChanged)
    Q_PROPERTY(QString participantNameDraft READ participantNameDraft WRITE setParticipantNameDraft NOTIFY participantNameDraftChanged)
    // The name field has the keyboard focus; a change to false commits the edit.
    Q_PROPERTY(bool participantNameFieldFocused READ participantNameFieldFocused WRITE setParticipantNameFieldFocused NOTIFY participantNameFieldFocusedChanged)

public:
    explicit ParticipantHeaderModel(QObject *parent = nullptr);
    ~ParticipantHeaderModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    IBI *ibi() const { return m_ibi; }
    void setIbi(IBI *ibi);
    BeatPulse *pulse() const { return m_pulse; }
    void setPulse(BeatPulse *pulse);
    Scheduler *scheduler() const { return m_scheduler; }
    void setScheduler(Scheduler *scheduler);
    bool shown() const { return m_viewer.shown(); }
    void setShown(bool shown);

    QString normalizedParticipantIDText() const;
    QString displayName() const;
    QString nameAccessibilityLabel() const { return participantNameAccessibilityLabel(displayName()); }
    QString heartRateText() const;
    QString heartRateAccessibilityValueText() const { return heartRateAccessibilityValue(heartRateText()); }

    bool showRunPictureCamera() const { return m_showCamera; }
    void setShowRunPictureCamera(bool show);
    bool isEditingParticipantName() const { return m_editing; }
    QString participantNameDraft() const { return m_draft; }
    void setParticipantNameDraft(const QString &draft);
    bool participantNameFieldFocused() const { return m_focused; }
    void setParticipantNameFieldFocused(bool focused);

    // The name button: the field replaces it, holding the shown identifier, and takes the focus
    // one turn later (once the field exists).
    Q_INVOKABLE void beginParticipantNameEdit();
    // Submit or loss of focus: stores the trimmed draft (blank: none) and ends editing; does
    // nothing while not editing, so a submit and the focus loss it causes store once.
    Q_INVOKABLE void commitParticipantName();

signals:
    void serviceChanged();
    void ibiChanged();
    void pulseChanged();
    void schedulerChanged();
    void shownChanged();
    void participantChanged();
    void heartRateChanged();
    void showRunPictureCameraChanged();
    void isEditingParticipantNameChanged();
    void participantNameDraftChanged();
    void participantNameFieldFocusedChanged();

private:
    void setEditing(bool editing);

    QPointer<BluetoothService> m_service;
    QPointer<IBI> m_ibi;
    QPointer<BeatPulse> m_pulse;
    QPointer<Scheduler> m_scheduler;
    QMetaObject::Connection m_serviceConnection;
    QMetaObject::Connection m_ibiConnection;
    BeatPulseViewer m_viewer;
    bool m_showCamera = false;
    bool m_editing = false;
    QString m_draft;
    bool m_focused = false;
    // Bumped at every edit start: a focus request left over from an earlier edit does nothing.
    int m_editGeneration = 0;
};

} // namespace qv
