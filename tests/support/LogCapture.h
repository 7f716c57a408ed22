#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::test {

// Collects the log lines written while it lives (all categories, debug included), so tests can
// check texts, levels and categories. One at a time.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture()
    {
        s_current = this;
        QLoggingCategory::setFilterRules(QStringLiteral("ble.*=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Line> &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

    // Lines with exactly this text (and, when given, this level and category).
    int count(const QString &text, std::optional<QtMsgType> type = std::nullopt,
              const QString &category = QStringLiteral("ble.connection")) const
    {
        int n = 0;
        for (const Line &l : m_lines)
            if (l.text == text && (!type || l.type == *type) && (category.isEmpty() || l.category == category))
                ++n;
        return n;
    }
    bool has(const QString &text, std::optional<QtMsgType> type = std::nullopt) const { return count(text, type) > 0; }
    // The lines of one category as "error <text>" (critical) or "other <text>".
    QStringList linesOf(const QString &category) const
    {
        QStringList out;
        for (const Line &l : m_lines)
            if (l.category == category)
                out << (l.type == QtCriticalMsg ? QStringLiteral("error ") : QStringLiteral("other ")) + l.text;
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Line &l : m_lines)
            out << l.text;
        return out;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current)
            s_current->m_lines.append({type, QString::fromUtf8(context.category ? context.category : ""), text});
    }

    inline static LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<Line> m_lines;
};

} // namespace qv::test
