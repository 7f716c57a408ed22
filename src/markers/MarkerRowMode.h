#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// What a marker row shows and does, by the pop-up's edit mode, the device's recording state and
// whether the connected recorder takes the row's text:
//   editing  recording  takes it  delete  tap   symbol
//   no       no         either    hidden  none  "lock"
//   no       yes        yes       hidden  send  "paperplane.fill"
//   no       yes        no        hidden  send  "exclamationmark.triangle.fill" (the tap says why)
//   yes      either     either    shown   edit  "pencil"
struct MarkerRowMode
{
    Q_GADGET
    QML_VALUE_TYPE(markerRowMode)
    Q_PROPERTY(bool showsDelete MEMBER showsDelete)
    Q_PROPERTY(bool enabled READ enabled)
    Q_PROPERTY(qv::MarkerRowMode::Tap tap MEMBER tap)
    Q_PROPERTY(QString modeSymbol MEMBER modeSymbol)
public:
    enum class Tap { None, Send, Edit };
    Q_ENUM(Tap)

    bool showsDelete = false;
    Tap tap = Tap::None;
    QString modeSymbol;

    bool enabled() const { return tap != Tap::None; }

    static MarkerRowMode of(bool isEditing, bool isRecording, bool recorderTakesIt = true);

    friend bool operator==(const MarkerRowMode &, const MarkerRowMode &) = default;
};

} // namespace qv
