#pragma once

#include "BluetoothService.h"
#include "PreferenceWatch.h"
#include "ServiceSubscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The participant and session fields of the next recording: what each field shows, what a typed
// text stores (empty is absent; a new participant or study starts again at session "1"), the
// session number kept to three ASCII digits, which content the form shows for the device, and
// whether the form is open (stored, shared with the start/stop button).
class RecordingInfoFieldsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    // Set by the view while the session field is on screen: only then is the session number
    // cleaned after each change.
    Q_PROPERTY(bool sessionFieldShown READ sessionFieldShown WRITE setSessionFieldShown NOTIFY sessionFieldShownChanged)

    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(QString content READ content NOTIFY changed) // "detecting", "unavailable", "fields"
    Q_PROPERTY(bool studyEditable READ studyEditable NOTIFY changed)
    Q_PROPERTY(QString participantId READ participantId WRITE setParticipantId NOTIFY changed)
    Q_PROPERTY(QString sessionNumber READ sessionNumber WRITE setSessionNumber NOTIFY changed)
    Q_PROPERTY(QString studyId READ studyId WRITE setStudyId NOTIFY changed)
    Q_PROPERTY(QString electrodeDistance READ electrodeDistance WRITE setElectrodeDistance NOTIFY changed)
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY changed)

public:

    explicit RecordingInfoFieldsModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    bool sessionFieldShown() const { return m_sessionShown; }
    void setSessionFieldShown(bool shown);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    Q_INVOKABLE void toggleExpanded() { setExpanded(!isExpanded()); }

    QString content() const;
    bool studyEditable() const;

    QString participantId() const;
    QString sessionNumber() const;
    QString studyId() const;
    QString electrodeDistance() const;
    QString remark() const;
    // Participant and study: a changed value puts the session number back to "1".
    void setParticipantId(const QString &text);
    void setStudyId(const QString &text);
    // Plain writes.
    void setSessionNumber(const QString &text);
    void setElectrodeDistance(const QString &text);
    void setRemark(const QString &text);

    // Keeps the first three ASCII digits of the session number ("unknown" is left alone).
    void sanitizeSessionNumber();

signals:
    void serviceChanged();
    void sessionFieldShownChanged();
    void isExpandedChanged();
    void changed();

private:
    QPointer<BluetoothService> m_service;
    ServiceSubscription m_connections;
    PreferenceWatch m_preferences;
    bool m_sessionShown = false;
};

} // namespace qv
