#include "TestSupport.h"

// The paths are defined for this file alone (tests/CMakeLists.txt).
namespace qv::test {

QString dataPath(const QString &name) { return QStringLiteral(QORVIEW_TESTS_DIR "/data/") + name; }

QString sourceDir() { return QStringLiteral(QORVIEW_SOURCE_DIR); }

QString appBinary() { return QStringLiteral(QORVIEW_APP_BINARY); }

const char *qmlTestDir(const char *folder)
{
    // Called once, by main(): the folder stays for the life of the process.
    static QByteArray path;
    path = QByteArrayLiteral(QORVIEW_TESTS_DIR "/") + folder;
    return path.constData();
}

} // namespace qv::test
