#pragma once

#include "Preferences.h"

#include <QPointer>

#include <functional>

namespace qv {

// The preference store a view model reads and writes, and the one subscription to its changes.
// Used like a pointer to the store.
class PreferenceWatch
{
public:
    PreferenceWatch() = default;
    PreferenceWatch(const PreferenceWatch &) = delete;
    PreferenceWatch &operator=(const PreferenceWatch &) = delete;
    ~PreferenceWatch() { QObject::disconnect(m_connection); }

    // Follows `store` (none: nothing) and calls `onChange(key)`, in `context`, for every write to
    // it. False, changing nothing, when it already follows that store.
    bool follow(QObject *context, Preferences *store, std::function<void(const QString &key)> onChange)
    {
        if (m_store == store)
            return false;
        QObject::disconnect(m_connection);
        m_connection = {};
        m_store = store;
        if (store)
            m_connection = QObject::connect(store, &Preferences::changed, context, std::move(onChange));
        return true;
    }

    Preferences *data() const { return m_store.data(); }
    operator Preferences *() const { return m_store.data(); }
    Preferences *operator->() const { return m_store.data(); }

private:
    QPointer<Preferences> m_store;
    QMetaObject::Connection m_connection;
};

} // namespace qv
