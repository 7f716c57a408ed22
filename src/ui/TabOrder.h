#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qv {

// Tab walks sibling items in the order they sit among their parent's children. A view that moves
// its delegates on screen without making them again (a ListView after a model move) keeps them
// in its rows' order with stackInOrder, so that Tab follows what is drawn.
class TabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TabOrder(QObject *parent = nullptr) : QObject(parent) {}

    // Puts each item of `items` (siblings, in the wanted order) right after the one before it;
    // anything that is no item, or has another parent, is skipped.
    Q_INVOKABLE static void stackInOrder(const QVariantList &items);
};

} // namespace qv
