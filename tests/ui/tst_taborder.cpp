/*
 * Checks `TabOrder::stackInOrder` with a table of cases. Each case builds four children named a to
 * d under one parent, plus one item under another parent and one plain QObject. It turns the
 * wanted string into a list of those objects, then reads the parent's child order back as a string
 * of names.
 */
#include "TabOrder.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace qv;

// The rows' order becomes the siblings' order (the order Tab walks them); what is no sibling of
// the row before it, or no item at all, is left where it is.
class TestTabOrder : public QObject
{
    Q_OBJECT
private slots:
    void stackInOrder_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reversed") << "dcba" << "dcba";
        QTest::newRow("one moved up") << "acbd" << "acbd";
        QTest::newRow("already in order") << "abcd" << "abcd";
        // Only the listed rows move: `a` is placed right after `c`. That gives "bcad", while `b`
        // and `d` keep their places.
        QTest::newRow("a part of them") << "ca" << "bcad";
        // The stranger `x` is skipped, then `a` goes after `d`: "bcda".
        QTest::newRow("another parent's item skipped") << "dxa" << "bcda";
        QTest::newRow("no item skipped") << "d-a" << "bcda";
    }
    void stackInOrder()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        QQuickItem parent;
        QQuickItem elsewhere;
        QObject notAnItem;
        std::map<QChar, QQuickItem *> items;
        for (QChar name : QStringLiteral("abcd")) {
            auto *item = new QQuickItem(&parent);
            // The QObject parent only owns the item; `setParentItem` is what makes it appear in
            // `childItems()`.
            item->setParentItem(&parent);
            item->setObjectName(QString(name));
            items[name] = item;
        }
        auto *stranger = new QQuickItem(&elsewhere);
        stranger->setParentItem(&elsewhere);
        QVariantList rows;
        for (QChar name : wanted) {
            if (name == QLatin1Char('x'))
                rows << QVariant::fromValue<QObject *>(stranger);
            else if (name == QLatin1Char('-'))
                rows << QVariant::fromValue(&notAnItem);
            else
                rows << QVariant::fromValue<QObject *>(items[name]);
        }
        TabOrder::stackInOrder(rows);
        QString order;
        for (QQuickItem *child : parent.childItems())
            order += child->objectName();
        QCOMPARE(order, expected);
        // Skipping the stranger leaves it under its own parent.
        QCOMPARE(stranger->parentItem(), &elsewhere);
    }
};

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"
