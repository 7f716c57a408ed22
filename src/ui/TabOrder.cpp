/*
 * Reorders the listed items so that, among siblings, each follows the one before it in the list.
 */
#include "TabOrder.h"

#include <QQuickItem>

namespace qv {

void TabOrder::stackInOrder(const QVariantList &items)
{
    QQuickItem *previous = nullptr;
    for (const QVariant &value : items) {
        auto *item = qobject_cast<QQuickItem *>(value.value<QObject *>());
        if (!item)
            continue;
        if (!previous) {
            previous = item;
        } else if (item->parentItem() == previous->parentItem()) {
            // An item under another parent is skipped; the chain continues from the last item
            // placed.
            item->stackAfter(previous);
            previous = item;
        }
    }
}

} // namespace qv
