#pragma once

#include "NewMarkerDraft.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The state of one editor sheet: its draft (the pop-up owns one for adding and one for
// editing), its title, whether its symbol picker is open, and Save's rule.
class NewMarkerSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The marker pop-up owns its sheets")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qv::NewMarkerDraft draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY draftChanged)
    Q_PROPERTY(QColor color READ color NOTIFY draftChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY draftChanged)
    Q_PROPERTY(bool isPhase READ isPhase NOTIFY draftChanged)
    Q_PROPERTY(bool isSilent READ isSilent NOTIFY draftChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY draftChanged)
    Q_PROPERTY(QString saveHint READ saveHint NOTIFY draftChanged)
    // Why the last Save did not store the marker (the sheet stays open with the draft).
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    explicit NewMarkerSheetModel(const QString &title, QObject *parent = nullptr);

    QString title() const { return m_title; }
    const NewMarkerDraft &draft() const { return m_draft; }
    void setDraft(const NewMarkerDraft &draft);
    QString name() const { return m_draft.name; }
    void setName(const QString &name);
    QColor color() const { return m_draft.color; }
    QString symbol() const { return m_draft.symbol; }
    bool isPhase() const { return m_draft.isPhase; }
    bool isSilent() const { return m_draft.isSilent; }
    bool canSave() const;
    // Why the name cannot be sent to the connected recorder, or never to any; empty when it can.
    QString saveHint() const;
    // The connected recorder's transport, which decides what a name may be sent as.
    void setTransport(DeviceTransport transport);
    QString saveProblem() const { return m_saveProblem; }
    void setSaveProblem(const QString &problem);
    // The symbol picker is shown while this is set.
    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);

    Q_INVOKABLE void togglePhase();
    Q_INVOKABLE void toggleSilent();
    Q_INVOKABLE void togglePicker() { setPresented(!m_presented); }
    // The picker's choice: writes the symbol and the colour, then closes the picker.
    Q_INVOKABLE void pickSymbol(const QString &symbol, const QColor &color);
    // The picker's palette: writes the colour only (the picker stays open).
    Q_INVOKABLE void pickColor(const QColor &color);

signals:
    void draftChanged();
    void isPresentedChanged();
    void saveProblemChanged();

private:
    QString m_title;
    NewMarkerDraft m_draft = NewMarkerDraft::fresh();
    bool m_presented = false;
    DeviceTransport m_transport = DeviceTransport::unknown;
    QString m_saveProblem;
};

} // namespace qv
