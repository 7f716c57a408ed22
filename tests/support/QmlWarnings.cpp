#include "QmlWarnings.h"

#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

namespace qv::test {

// Every warning that names one of our QML files.
static const QRegularExpression &qmlWarningPattern()
{
    static const QRegularExpression pattern(QStringLiteral("qrc:"));
    return pattern;
}

void failOnQmlWarnings() { QTest::failOnWarning(qmlWarningPattern()); }

void failOnQmlWarnings(QQmlEngine *engine)
{
    // The engine reports a warning to its listeners before it writes it to the log, where the test
    // log matches it against the armed patterns.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &) { failOnQmlWarnings(); });
}

} // namespace qv::test
