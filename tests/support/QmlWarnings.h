#pragma once

class QQmlEngine;

namespace qv::test {

// A warning that names one of our QML files ("qrc:...": a failed binding, a type error, a null
// anchor) fails the test it arises in, so that new ones cannot land. QTest::ignoreMessage still
// lets a warning a test expects through.
//
// A QtTest program calls failOnQmlWarnings() from init(): the test log forgets its patterns after
// each test function. A Qt Quick test program calls failOnQmlWarnings(engine) from its setup's
// qmlEngineAvailable: the pattern is armed as each warning of that engine is reported, which
// covers every test case of the program, their init, cleanup and the teardown of their objects.
void failOnQmlWarnings();
void failOnQmlWarnings(QQmlEngine *engine);

} // namespace qv::test
