#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// The app's version texts, shown in the device-selection footer. Version and build come from the
// build (the project version and the build number); the compile date is the creation time of the
// app's executable file, so it follows every link (and every install), whichever sources were
// rebuilt.
class AppInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString appBuild READ appBuild CONSTANT)
    Q_PROPERTY(QString compileDate READ compileDate CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)

public:
    explicit AppInfo(QObject *parent = nullptr) : QObject(parent) {}

    static QString appVersion();
    static QString appBuild();
    static QString compileDate();
    // The version the update check compares with the offered one: the build's, "0" without one.
    static QString installedVersion();
    // "App Version 1.2.0b42- 14Dec/2026 09:05"
    static QString footerText();

    // The pieces, from raw values, so that every fallback can be checked.
    static QString versionText(const QString &raw);     // "no version info" when blank
    static QString buildText(const QString &raw);       // "no" when blank
    static QString installedVersionText(const QString &raw); // "0" when blank
    // "ddMMM/YYYY hh:mm": week-based year and 12-hour clock with English month abbreviations,
    // whatever the locale ("29Dec/2026 04:30" for 16:30 on 29 Dec 2025). An invalid moment gives
    // "No Compile Date".
    static QString compileDateText(const QDateTime &when);
    static QString footerText(const QString &version, const QString &build, const QString &compileDate);
    // When the file at `path` was created, in local time: its birth time where the file system
    // keeps one, else its last modification (which a copy or a link sets as it writes the file).
    // None when the file cannot be read.
    static std::optional<QDateTime> executableCreationTime(const QString &path);
    // compileDateText of the creation time of the file at `path`; "No Compile Date" without one.
    static QString compileDateOf(const QString &path);
};

} // namespace qv
