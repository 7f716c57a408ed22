/*
 * Reads driving steps from standard input on Unix, one per line, and replays them on the app's
 * window as key, mouse, resize and close events, writing each step's answer lines to standard
 * output. A socket notifier on stdin calls readInput, which buffers partial lines and hands each
 * complete line to run. run picks the verb and delivers events synchronously, so the answer
 * follows the effect. reachableControls narrows the item tree of the top layer to the controls
 * whose centre a click can hit.
 */
#include "DriveChannel.h"

#include "FocusSuccessor.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qv {

namespace {

// One usable key name, with its Qt key and the text a press carries; an empty text means the key
// types nothing.
struct KeyName
{
    const char *name;
    Qt::Key key;
    const char *text;
};

// run searches these one by one, matching the exact, case-sensitive name.
constexpr KeyName keyNames[] = {
    {"Tab", Qt::Key_Tab, "\t"},       {"Backtab", Qt::Key_Backtab, ""}, {"Return", Qt::Key_Return, "\r"},
    {"Enter", Qt::Key_Enter, "\r"},   {"Space", Qt::Key_Space, " "},    {"Escape", Qt::Key_Escape, "\x1b"},
    {"Left", Qt::Key_Left, ""},       {"Right", Qt::Key_Right, ""},     {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},       {"Menu", Qt::Key_Menu, ""},       {"PageUp", Qt::Key_PageUp, ""},
    {"PageDown", Qt::Key_PageDown, ""}, {"Home", Qt::Key_Home, ""},     {"End", Qt::Key_End, ""},
};

// The centre of item in the window, when a click there reaches it: inside the window and inside
// every clipping item around it.
std::optional<QPointF> reachableCentre(QQuickItem *item, QQuickItem *root)
{
    // The one-pixel margin keeps out a centre on the window's very edge: in a 400-wide root, x =
    // 399.5 is refused because it is above 399.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (centre.x() < 1 || centre.y() < 1 || centre.x() > root->width() - 1 || centre.y() > root->height() - 1)
        return std::nullopt;
    // Climbs to the root and tests only ancestors that clip; a parent that does not clip lets its
    // children draw outside it, so it cannot hide the centre.
    for (QQuickItem *p = item->parentItem(); p && p != root; p = p->parentItem()) {
        if (!p->clip())
            continue;
        const QRectF clip = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
        if (!clip.contains(centre))
            return std::nullopt;
    }
    return centre;
}

// Depth-first. A hidden, disabled or nearly transparent item cuts off its whole subtree, because
// its children cannot be seen or used either.
void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0.01)
        return;
    // Buttons count even when they are outside the tab chain, and other items count when they take
    // focus on Tab; anything 1 px wide or high, or smaller, is left out.
    const bool control = item->inherits("QQuickAbstractButton") || item->activeFocusOnTab();
    if (control && item->width() > 1 && item->height() > 1)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

// Prefers objectName and adds the shown text, cut to 40 characters, when it differs. For example,
// "saveButton" with text "Save" gives saveButton "Save". With no objectName it uses the text
// alone, and with neither it uses the class name.
QString nameOf(QQuickItem *item)
{
    QString name = item->objectName();
    const QString text = item->property("text").toString().simplified();
    if (name.isEmpty())
        name = text.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : text;
    else if (!text.isEmpty() && text != name)
        name += QStringLiteral(" \"%1\"").arg(text.left(40));
    return name;
}

} // namespace

DriveChannel::DriveChannel(QQuickWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
#ifdef Q_OS_UNIX
    // Parented to the channel, the notifier fires whenever stdin has data to read.
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DriveChannel::readInput);
#endif
}

DriveChannel::~DriveChannel() = default;

QList<QQuickItem *> DriveChannel::reachableControls(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    if (!window)
        return out;
    QQuickItem *root = window->contentItem();
    // When topLayer yields an item, only its subtree is searched, so controls under it are not
    // offered; otherwise the whole content item is searched.
    QQuickItem *top = focussuccessor::topLayer(window);
    QList<QQuickItem *> all;
    collect(top ? top : root, all);
    // Centres are checked against the content item, not the layer, so the window's own bounds
    // apply.
    for (QQuickItem *item : std::as_const(all))
        if (reachableCentre(item, root))
            out.append(item);
    return out;
}

void DriveChannel::readInput()
{
#ifdef Q_OS_UNIX
    char buffer[4096];
    // One read per activation; anything that is not yet a full line stays in m_pending for the
    // next one.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero means end of file; after this, or after an error, the notifier is disabled so it stops
    // firing.
    if (n <= 0) {
        // The driver went: nothing more comes.
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, n);
    // Each pass takes one line off the front, so several lines from one read run in order and a
    // trailing partial line waits.
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        // Decoding only complete lines keeps a multi-byte UTF-8 character that was split across
        // two reads whole.
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            answer(run(line));
    }
#endif
}

void DriveChannel::answer(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stdout, "%s\n", qPrintable(line));
    // Flushed after each step so that a driver waiting on the pipe sees the answer at once.
    std::fflush(stdout);
}

QStringList DriveChannel::run(const QString &line)
{
    // Empty parts are skipped, so extra spaces do not matter, but word counts must match exactly:
    // "click 10" falls through to the unknown-step error.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    QQuickWindow *window = m_window;
    if (!window)
        return {QStringLiteral("error no window")};
    if (verb == QLatin1String("ping"))
        return {QStringLiteral("ok")};
    if (verb == QLatin1String("key") && words.size() == 2) {
        // The last '+' part is the key and the rest are modifiers: "Shift+Tab" gives Key_Tab with
        // Shift.
        QStringList parts = words.at(1).split(QLatin1Char('+'));
        const QString keyName = parts.takeLast();
        Qt::KeyboardModifiers modifiers;
        for (const QString &m : std::as_const(parts)) {
            if (m == QLatin1String("Shift"))
                modifiers |= Qt::ShiftModifier;
            else if (m == QLatin1String("Alt"))
                modifiers |= Qt::AltModifier;
            else if (m == QLatin1String("Ctrl"))
                modifiers |= Qt::ControlModifier;
            else
                return {QStringLiteral("error unknown modifier %1").arg(m)};
        }
        for (const KeyName &k : keyNames) {
            if (keyName != QLatin1String(k.name))
                continue;
            // With Alt or Ctrl held the event carries no text; Shift keeps it.
            const QString text = modifiers & (Qt::AltModifier | Qt::ControlModifier) ? QString() : QString::fromLatin1(k.text);
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                window, QEvent::KeyPress, k.key, modifiers, text);
            // The synchronous press may close the window; the QPointer m_window is then null and
            // the release is skipped.
            if (m_window)
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                    m_window, QEvent::KeyRelease, k.key, modifiers, text);
            return {QStringLiteral("ok")};
        }
        return {QStringLiteral("error unknown key %1").arg(keyName)};
    }
    if (verb == QLatin1String("focus")) {
        QQuickItem *item = window->activeFocusItem();
        return {QStringLiteral("ok %1").arg(item ? nameOf(item) : QStringLiteral("none"))};
    }
    if (verb == QLatin1String("controls")) {
        QStringList out;
        const QList<QQuickItem *> controls = reachableControls(window);
        for (QQuickItem *item : controls) {
            const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            out << QStringLiteral("control %1 %2 %3").arg(qRound(c.x())).arg(qRound(c.y())).arg(nameOf(item));
        }
        out << QStringLiteral("ok %1").arg(controls.size());
        return out;
    }
    if (verb == QLatin1String("click") && words.size() == 3) {
        // Window-local coordinates; a word that is not a number becomes 0.
        const QPointF at(words.at(1).toDouble(), words.at(2).toDouble());
        const QPointF global = window->mapToGlobal(at);
        // The press reports the left button as both the changed button and the held one; the
        // release reports no buttons held.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        if (m_window)
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                m_window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        return {QStringLiteral("ok")};
    }
    if (verb == QLatin1String("size") && words.size() == 3) {
        window->resize(words.at(1).toInt(), words.at(2).toInt());
        return {QStringLiteral("ok")};
    }
    if (verb == QLatin1String("close")) {
        // As the window's close button does: the app quits by its own path.
        QMetaObject::invokeMethod(
            window, [window] { QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window); },
            Qt::QueuedConnection);
        return {QStringLiteral("ok")};
    }
    return {QStringLiteral("error unknown step %1").arg(line)};
}

} // namespace qv
