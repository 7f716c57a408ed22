#include "AppInfo.h"

#include <QLocale>
#include <QStringList>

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

std::optional<QDateTime> AppInfo::parseCompilerTimestamp(const QString &date, const QString &time)
{
    // __DATE__ pads a one-digit day with a blank: "Dec  4 2026".
    const QStringList parts = date.simplified().split(QLatin1Char(' '));
    if (parts.size() != 3)
        return std::nullopt;
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                                    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                                    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const int month = int(months.indexOf(parts[0])) + 1;
    bool dayOk = false, yearOk = false;
    const int day = parts[1].toInt(&dayOk);
    const int year = parts[2].toInt(&yearOk);
    if (month < 1 || !dayOk || !yearOk)
        return std::nullopt;
    const QDate d(year, month, day);
    const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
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
    static const QString value = [] {
        const std::optional<QDateTime> when = parseCompilerTimestamp(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
        return compileDateText(when.value_or(QDateTime()));
    }();
    return value;
}

QString AppInfo::footerText() { return footerText(appVersion(), appBuild(), compileDate()); }

} // namespace qv
