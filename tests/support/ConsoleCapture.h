#pragma once

#include "Logging.h"

#include <QStringList>

namespace qv::test {

// Collects the plain console lines (consoleLine, flashLine, debugLine) written while it lives.
// One at a time; lines come from the main thread in the tests that use it.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        s_current = this;
        m_previous = setConsoleSink(&ConsoleCapture::sink);
    }
    ~ConsoleCapture()
    {
        setConsoleSink(m_previous);
        s_current = nullptr;
    }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList lines;
    int count(const QString &line) const { return int(lines.count(line)); }

private:
    static void sink(const QString &line)
    {
        if (s_current)
            s_current->lines << line;
    }
    static inline ConsoleCapture *s_current = nullptr;
    ConsoleSink m_previous = nullptr;
};

} // namespace qv::test
