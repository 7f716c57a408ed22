#include "AppInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace qv {

#ifndef QORVIEW_VERSION
#define QORVIEW_VERSION ""
#endif
#ifndef QORVIEW_BUILD
#define QORVIEW_BUILD ""
#endif

QString AppInfo::versionText(const QString &raw)
{
    const QString t = raw.trimmed();
    return t.isEmpty() ? QStringLiteral("no version info") : t;
}

QString AppInfo::buildText(const QString &raw)
{
    const QString t = raw.trimmed();
    return t.isEmpty() ? QStringLiteral("no") : t;
}

QString AppInfo::installedVersionText(const QString &raw)
{
    const QString t = raw.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString AppInfo::compileDateText(const QDateTime &when)
{
    if (!when.isValid())
        return QStringLiteral("No Compile Date");
    // "ddMMM/YYYY hh:mm": the week-based year (ISO 8601 weeks, so 29 Dec 2025 reads 2026) and the
    // 12-hour clock without a day-period marker. The C locale has the English month abbreviations.
    int weekYear = 0;
    when.date().weekNumber(&weekYear);
    const QLocale c = QLocale::c();
    const int hour12 = when.time().hour() % 12 == 0 ? 12 : when.time().hour() % 12;
    return c.toString(when, QStringLiteral("ddMMM/")) + QStringLiteral("%1").arg(weekYear, 4, 10, QLatin1Char('0')) +
           QStringLiteral(" %1:").arg(hour12, 2, 10, QLatin1Char('0')) + c.toString(when, QStringLiteral("mm"));
}

QString AppInfo::footerText(const QString &version, const QString &build, const QString &compileDate)
{
    return QStringLiteral("App Version ") + version + QStringLiteral("b") + build + QStringLiteral("- ") + compileDate;
}

std::optional<QDateTime> AppInfo::executableCreationTime(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // Linux gives the birth time through statx on file systems that keep one (ext4, btrfs, xfs,
    // tmpfs); elsewhere the modification time is the closest: the linker and an install both
    // write the whole file.
    const QDateTime born = info.birthTime();
    if (born.isValid())
        return born.toLocalTime();
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        return modified.toLocalTime();
    return std::nullopt;
}

QString AppInfo::compileDateOf(const QString &path)
{
    return compileDateText(executableCreationTime(path).value_or(QDateTime()));
}

QString AppInfo::appVersion()
{
    static const QString value = versionText(QStringLiteral(QORVIEW_VERSION));
    return value;
}

QString AppInfo::installedVersion() { return installedVersionText(QStringLiteral(QORVIEW_VERSION)); }

QString AppInfo::appBuild()
{
    static const QString value = buildText(QStringLiteral(QORVIEW_BUILD));
    return value;
}

QString AppInfo::compileDate()
{
    // Read once: the footer shows the same text for the life of the process. The application
    // object names the executable; before it exists there is nothing to read (and nothing kept).
    if (!QCoreApplication::instance())
        return compileDateText(QDateTime());
    static const QString value = compileDateOf(QCoreApplication::applicationFilePath());
    return value;
}

QString AppInfo::footerText() { return footerText(appVersion(), appBuild(), compileDate()); }

} // namespace qv
