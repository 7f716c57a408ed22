#pragma once

#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace qv::test {

// Whether step is one of the keyboard's own steps that pressKeyStep works.
inline bool isKeyStep(const QString &step)
{
    static const QStringList words{QStringLiteral("tab"),    QStringLiteral("return"), QStringLiteral("space"),
                                   QStringLiteral("escape"), QStringLiteral("right"),  QStringLiteral("type")};
    return words.contains(step.section(QLatin1Char(' '), 0, 0));
}

// Works one keyboard step of a whole-app test: `tab` (one press), `tab <objectName>` (Tab until
// that control has the focus), `return`, `space`, `escape`, `right`, `type <text>`. The caller
// settles the window afterwards.
inline void pressKeyStep(QQuickWindow *window, const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("tab") && words.size() > 1) {
        QQuickItem *item = window->activeFocusItem();
        for (int i = 0; i < 150 && !(item && item->objectName() == words[1]); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            item = window->activeFocusItem();
        }
        QVERIFY2(item && item->objectName() == words[1], qPrintable(step));
    } else if (words[0] == QLatin1String("type")) {
        for (const QChar c : step.section(QLatin1Char(' '), 1))
            QTest::keyClick(window, c.toLatin1());
    } else {
        static const QHash<QString, Qt::Key> named{{QStringLiteral("tab"), Qt::Key_Tab},
                                                   {QStringLiteral("return"), Qt::Key_Return},
                                                   {QStringLiteral("space"), Qt::Key_Space},
                                                   {QStringLiteral("escape"), Qt::Key_Escape},
                                                   {QStringLiteral("right"), Qt::Key_Right}};
        QVERIFY2(named.contains(step), qPrintable(QStringLiteral("unknown key ") + step));
        QTest::keyClick(window, named.value(step));
    }
}

} // namespace qv::test
