#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// What the version log does with its download link: copy the text to the clipboard, hand the
// address to the desktop's browser. Tests put a recording subclass in its place.
class LinkActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LinkActions(QObject *parent = nullptr) : QObject(parent) {}

    // Puts `text` on the clipboard exactly as given.
    Q_INVOKABLE virtual void copyText(const QString &text);
    // Opens a web address in the browser; anything else is refused (false).
    Q_INVOKABLE virtual bool openLink(const QString &text);
};

} // namespace qv
