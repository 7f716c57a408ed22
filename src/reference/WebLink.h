#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qv {

// Links that came from outside (a server's version file, a page) are handed to the system only
// when they are web addresses: absolute http or https with a host. Anything else (file:, a
// custom scheme that starts a program, a relative text) is refused.
class WebLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Opener = std::function<bool(const QUrl &)>;

    explicit WebLink(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool isOpenable(const QString &text);
    // The same rule for an address already parsed (a page the web view is asked to load).
    static bool isWebAddress(const QUrl &url);
    // Opens an openable link with the desktop; false when refused here or by the desktop.
    Q_INVOKABLE static bool open(const QString &text);
    static bool open(const QString &text, const Opener &opener);
};

} // namespace qv
