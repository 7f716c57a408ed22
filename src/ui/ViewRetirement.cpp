#include "ViewRetirement.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/private/qqmlabstractbinding_p.h>
#include <QtQml/private/qqmlcontextdata_p.h>
#include <QtQml/private/qqmldata_p.h>

#include <vector>

namespace qv {

void ViewRetirement::retire(QQuickItem *view)
{
    if (!view)
        return;
    // Every item under the view, the nested delegates and pages included, and every object each
    // one owns. Collected first, as the handlers run below may change the tree.
    std::vector<QPointer<QObject>> objects{view};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        QObject *object = objects[i];
        const QObjectList &owned = object->children();
        objects.insert(objects.end(), owned.begin(), owned.end());
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems()) {
                if (child->parent() != item)
                    objects.push_back(child);
            }
        }
    }
    // Their Component.onDestruction handlers run now, each once, while everything they read is
    // still there ...
    for (const QPointer<QObject> &object : objects) {
        QQmlData *data = object ? QQmlData::get(object.data()) : nullptr;
        if (data && data->ownContext)
            data->ownContext->emitDestruction();
    }
    // ... and then no binding of theirs runs again, whichever kind: the engine's own, and those
    // kept by Qt's property system. Their contexts stay: the Repeaters and views that made them
    // release (and delete) them through those.
    for (const QPointer<QObject> &object : objects) {
        if (!object)
            continue;
        if (QQmlData *data = QQmlData::get(object.data())) {
            for (QQmlAbstractBinding *binding = data->bindings; binding; binding = binding->nextBinding())
                binding->setEnabled(false);
        }
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isBindable())
                continue;
            QUntypedBindable bindable = property.bindable(object.data());
            if (bindable.hasBinding())
                bindable.takeBinding();
        }
    }
}

} // namespace qv
