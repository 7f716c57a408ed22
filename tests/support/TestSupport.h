#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// Folder of hand-written byte fixtures (tests/data).
inline QString dataPath(const QString &name) { return QStringLiteral(QORVIEW_TEST_DATA "/") + name; }

} // namespace qv::test
