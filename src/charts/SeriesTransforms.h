#pragma once

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

// The value transforms of a chart's series, one per series in order (an empty function: the
// chart's own transform). Made in C++ by the pane models and handed through QML to
// UniversalChart as an opaque value: QML cannot build or look inside one. Two handles are equal
// when they share one list.
class SeriesTransforms
{
    Q_GADGET
    QML_VALUE_TYPE(seriesTransforms)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    using Transform = std::function<double(double)>;

    SeriesTransforms() = default;
    explicit SeriesTransforms(std::vector<Transform> transforms)
        : m_list(std::make_shared<const std::vector<Transform>>(std::move(transforms)))
    {
    }

    int count() const { return m_list ? int(m_list->size()) : 0; }
    const std::vector<Transform> &list() const
    {
        static const std::vector<Transform> none;
        return m_list ? *m_list : none;
    }

    friend bool operator==(const SeriesTransforms &a, const SeriesTransforms &b) { return a.m_list == b.m_list; }
    friend bool operator!=(const SeriesTransforms &a, const SeriesTransforms &b) { return !(a == b); }

private:
    std::shared_ptr<const std::vector<Transform>> m_list;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::SeriesTransforms)
