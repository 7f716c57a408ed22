#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// Folder of hand-written byte fixtures (tests/data).
QString dataPath(const QString &name);
// The app's source folder (src/).
QString sourceDir();
// The app built beside the tests.
QString appBinary();
// A folder of QML test cases, given from tests/ ("app/qml"), for QUICK_TEST_MAIN.
const char *qmlTestDir(const char *folder);

} // namespace qv::test
