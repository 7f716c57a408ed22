#include "Preferences.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A stored value as the log shows it: short, on one line.
QString shown(const QString &text)
{
    QString out = text.left(80);
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    }
    return text.size() > 80 ? out + QStringLiteral("...") : out;
}

enum class Aside { Copy, Move };

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the file as "<file><suffix>" (or "<suffix>.2" ... when an older one is there): a copy,
// or the file itself moved there untouched. A copy the same as one kept before is not made again
// (the same file refused at every start). Returns where it is kept, empty when it could not be.
QString keepAside(const QString &path, const QString &suffix, Aside how)
{
    const QString base = path + suffix;
    const QByteArray bytes = how == Aside::Copy ? contentsOf(path) : QByteArray();
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('.') + QString::number(n);
        if (QFileInfo::exists(candidate)) {
            if (how == Aside::Copy && QFileInfo(candidate).size() == bytes.size() && contentsOf(candidate) == bytes)
                return candidate;
            continue;
        }
        const bool kept = how == Aside::Copy ? QFile::copy(path, candidate) : QFile::rename(path, candidate);
        return kept ? candidate : QString();
    }
    return {};
}

// Where QSettings keeps the app's store, found without opening it (QSettings reads its file as
// it is made). Empty where the store is no file of ours (the registry, property lists).
QString appStoreFile()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QorView/QorView.conf");
#else
    return {};
#endif
}

// Why the store could not be written, as far as the file system says.
QString writeFailure(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.isWritable() ? QStringLiteral("writing it failed") : QStringLiteral("the file is read-only");
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("its folder cannot be made");
    return folder.isWritable() ? QStringLiteral("writing it failed") : QStringLiteral("its folder is read-only");
}

bool acceptedNumber(double v) { return std::isfinite(v) && std::abs(v) <= Preferences::MaxStoredMagnitude; }

template<typename T>
QString defaultText(const PreferenceKey<T> &key)
{
    if constexpr (std::is_same_v<T, bool>)
        return boolText(key.defaultValue);
    else if constexpr (std::is_same_v<T, const char *>)
        return QString::fromLatin1(key.defaultValue);
    else
        return QString::number(key.defaultValue);
}

} // namespace

QString settingsFileProblem(const QString &path, QSettings::Status status)
{
    if (status == QSettings::FormatError)
        return QStringLiteral("a format error");
    QFile file(path);
    if (status == QSettings::AccessError || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be opened");
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    return {};
}

SettingsLines salvageSettingsLines(QByteArrayView bytes)
{
    SettingsLines out;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    int number = 0;
    int brokenSection = 0; // the line of an unclosed section name the lines below fall under
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArrayView line = bytes.sliced(pos, end - pos);
        pos = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        ++number;

        const QByteArrayView t = line.trimmed();
        if (t.isEmpty())
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(line);
        auto refuse = [&](const QString &why) { out.refused.append({number, text, why}); };
        if (utf8.hasError()) {
            refuse(QStringLiteral("not UTF-8 text"));
            continue;
        }
        // The app's own writes escape these (but not DEL).
        if (std::any_of(t.begin(), t.end(), [](char c) { return uchar(c) < 0x20 && c != '\t'; })) {
            refuse(QStringLiteral("control characters"));
            continue;
        }
        if (t.startsWith(';'))
            continue; // a comment
        // As the INI reader goes: a quote runs on to the next line until it closes, a backslash
        // at the end carries the line on, and an unquoted ";" starts a comment.
        bool quoted = false;
        bool escapeOpen = false;
        qsizetype equals = -1;
        qsizetype content = line.size();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\') {
                escapeOpen = i + 1 == line.size();
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == '=' && !quoted && equals < 0) {
                equals = i;
            } else if (c == ';' && !quoted) {
                content = i;
                break;
            }
        }
        const QByteArrayView effective = line.first(content).trimmed();
        const bool section = effective.startsWith('[');
        QString why;
        if (quoted)
            why = QStringLiteral("an unclosed quote");
        else if (escapeOpen)
            why = QStringLiteral("an unfinished escape");
        else if (section && !effective.contains(']'))
            why = QStringLiteral("an unclosed section name");
        else if (!section && brokenSection)
            why = QStringLiteral("under the unclosed section name of line %1").arg(brokenSection);
        else if (!section && (equals < 0 || line.first(equals).trimmed().isEmpty()))
            why = QStringLiteral("not a key=value line");
        if (section)
            brokenSection = why.isEmpty() ? 0 : number;
        if (!why.isEmpty()) {
            refuse(why);
            continue;
        }
        out.parsing += line;
        out.parsing += '\n';
    }
    return out;
}

Preferences::Preferences(QObject *parent)
    : Preferences(appStoreFile(),
                  [] { return std::make_unique<QSettings>(QStringLiteral("QorView"), QStringLiteral("QorView")); }, parent)
{
}

Preferences::Preferences(const QString &iniPath, QObject *parent)
    : QObject(parent), m_open([iniPath] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); }),
      m_settings(m_open())
{
}

std::unique_ptr<Preferences> Preferences::openChecked(const QString &iniPath)
{
    return std::unique_ptr<Preferences>(new Preferences(
        iniPath, [iniPath] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); }, nullptr));
}

Preferences::Preferences(const QString &file, Opener open, QObject *parent) : QObject(parent), m_open(std::move(open))
{
    if (!file.isEmpty() && !setAsideIfTooLarge(file)) {
        // Nothing may read it, and nothing can be written in its place: the run keeps its
        // preferences in memory (an empty name gives a store of no file).
        m_memoryOnly = true;
        m_open = [] { return std::make_unique<QSettings>(QString(), QSettings::IniFormat); };
    }
    m_settings = m_open();
    m_startupLines += checkStore();
}

Preferences::~Preferences()
{
    // The last write is noted too: a failure not said yet is said now.
    sync();
}

void Preferences::log(QStringList &lines, const QString &line)
{
    qCWarning(lcPlatform).noquote() << line;
    lines << line;
}

bool Preferences::setAsideIfTooLarge(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() <= MaxFileBytes)
        return true;
    // Moved, not copied: a copy would read it all, and it is kept untouched for whoever looks.
    const QString kept = keepAside(file, QStringLiteral(".toolarge"), Aside::Move);
    const QString size = QStringLiteral("%1 is %2 bytes, more than a settings file may have (%3)")
                             .arg(file, QString::number(info.size()), QString::number(MaxFileBytes));
    if (!kept.isEmpty()) {
        log(m_startupLines, QStringLiteral("Preferences: %1; kept it as %2 unread and started on the defaults").arg(size, kept));
        m_setAside = {kept, true, StartedOn::defaults};
        return true;
    }
    m_writeProblem = QStringLiteral("%1 cannot be moved aside").arg(file);
    log(m_startupLines, QStringLiteral("Preferences: %1, and cannot be moved aside; started on the defaults, and nothing "
                                       "this run changes is stored").arg(size));
    return false;
}

bool Preferences::contains(const QString &key) const { return m_settings->contains(key); }

QVariant Preferences::value(const QString &key, const QVariant &defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    writeSoon();
    emit changed(key);
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
    writeSoon();
    emit changed(key);
}

void Preferences::writeSoon()
{
    // Once per turn, as QSettings itself would write; this one also looks at how it went.
    if (m_writePending || m_memoryOnly)
        return;
    m_writePending = true;
    QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

bool Preferences::boolValue(const QString &key, bool defaultValue) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return defaultValue;
    // INI files hand back text; accept the usual spellings.
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return defaultValue;
}

int Preferences::intValue(const QString &key, int defaultValue) const
{
    bool ok = false;
    const int v = m_settings->value(key).toString().trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

double Preferences::doubleValue(const QString &key, double defaultValue) const
{
    bool ok = false;
    const double v = m_settings->value(key).toString().trimmed().toDouble(&ok);
    return ok && acceptedNumber(v) ? v : defaultValue;
}

QString Preferences::stringValue(const QString &key, const QString &defaultValue) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return defaultValue;
    // An INI value with a bare comma comes back as a list, whose toString() is empty.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QStringList Preferences::stringList(const QString &key, const QStringList &defaultValue) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return defaultValue;
    // QSettings may hand back a list for an INI value with commas; join it again first.
    const QString joined = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    QStringList out;
    for (const QString &part : joined.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

void Preferences::setStringList(const QString &key, const QStringList &values)
{
    setValue(key, values.join(QLatin1Char(',')));
}

void Preferences::sync()
{
    m_writePending = false;
    if (m_memoryOnly)
        return;
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        // A QSettings keeps the first error it met for good. A fresh one on the same file shares
        // the changes not written yet, tries them again as it opens and tells how that went.
        std::unique_ptr<QSettings> fresh = m_open();
        m_settings.swap(fresh);
    }
    noteWrite(m_settings->status() != QSettings::AccessError);
}

void Preferences::noteWrite(bool written)
{
    if (written == m_writeProblem.isEmpty())
        return;
    const QString file = m_settings->fileName();
    if (written) {
        m_writeProblem.clear();
        qCInfo(lcPlatform).noquote() << QStringLiteral("Preferences: %1 is written again").arg(file);
    } else {
        m_writeProblem = writeFailure(file);
        qCWarning(lcPlatform).noquote() << QStringLiteral("Preferences: cannot write %1 (%2); what this run changes is "
                                                          "kept until the app quits, and lost then")
                                               .arg(file, m_writeProblem);
    }
    emit writeProblemChanged();
}

QString Preferences::fileName() const { return m_settings->fileName(); }

QString Preferences::read(const PreferenceKey<const char *> &key) const
{
    const QString text = stringValue(key.key(), QString::fromLatin1(key.defaultValue));
    return refusal(key).isEmpty() ? text : QString::fromLatin1(key.defaultValue);
}

template<typename T>
QString Preferences::refusal(const PreferenceKey<T> &key) const
{
    if (!m_settings->contains(key.key()))
        return {};
    const QString text = stringValue(key.key(), QString());
    if constexpr (std::is_same_v<T, bool>) {
        const QString s = text.trimmed().toLower();
        if (s != QLatin1String("true") && s != QLatin1String("false") && s != QLatin1String("1") && s != QLatin1String("0"))
            return QStringLiteral("not true or false");
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return QStringLiteral("not a number");
        bool whole = true;
        if constexpr (std::is_same_v<T, int>)
            text.trimmed().toInt(&whole);
        if (!acceptedNumber(v) || !whole)
            return QStringLiteral("out of range");
    } else {
        if (key.choices) {
            const QStringList choices = QString::fromLatin1(key.choices).split(QLatin1Char('|'));
            if (!choices.contains(text.trimmed(), Qt::CaseInsensitive)) {
                QStringList named;
                for (const QString &c : choices)
                    named << (c.isEmpty() ? QStringLiteral("empty") : c);
                return QStringLiteral("not one of ") + named.join(QStringLiteral(", "));
            }
        }
        if (key.httpsLink && !text.isEmpty()) {
            const QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
                return QStringLiteral("not an https address");
        }
    }
    return {};
}

void Preferences::useLinesThatParse(const QString &file, const SettingsLines &salvage, const QString &why,
                                    const QString &copy, QStringList &lines)
{
    // The INI reader itself reads the lines kept, from a scratch file of theirs alone.
    QTemporaryFile scratch;
    m_settings->clear();
    if (!salvage.parsing.isEmpty() && scratch.open() && scratch.write(salvage.parsing) == salvage.parsing.size()
        && scratch.flush()) {
        const QSettings parsed(scratch.fileName(), QSettings::IniFormat);
        for (const QString &key : parsed.allKeys())
            m_settings->setValue(key, parsed.value(key));
    }
    const int used = int(m_settings->allKeys().size());
    m_setAside = {copy, false, used == 0 ? StartedOn::defaults : StartedOn::linesThatParse};
    if (used == 0)
        log(lines, QStringLiteral("Preferences: cannot read %1 (%2); kept it as %3 and started on the defaults").arg(file, why, copy));
    else
        log(lines, QStringLiteral("Preferences: cannot read all of %1 (%2); kept it as %3 and use the lines that parse")
                       .arg(file, why, copy));
    for (qsizetype i = 0; i < salvage.refused.size() && i < MaxNamedLines; ++i) {
        const SettingsLines::Refused &r = salvage.refused[i];
        log(lines, QStringLiteral("Preferences: line %1 of %2 refused (%3): \"%4\"")
                       .arg(QString::number(r.number), file, r.why, shown(r.text)));
    }
    if (salvage.refused.size() > MaxNamedLines)
        log(lines, QStringLiteral("Preferences: %1 more lines of %2 refused")
                       .arg(QString::number(salvage.refused.size() - MaxNamedLines), file));
}

QStringList Preferences::checkStore()
{
    QStringList lines;
    auto log = [this, &lines](const QString &line) { this->log(lines, line); };
    const QString file = m_settings->fileName();
    // The whole file as it was, once a copy of it is kept.
    QString copy;
    if (QFileInfo::exists(file)) {
        QString why = settingsFileProblem(file, m_settings->status());
        QFile in(file);
        const SettingsLines salvage = in.open(QIODevice::ReadOnly) ? salvageSettingsLines(in.readAll()) : SettingsLines{};
        // Lines the INI reader passes over without a word (no key=value) would be gone at the
        // first write.
        if (why.isEmpty() && !salvage.refused.isEmpty())
            why = QStringLiteral("some lines do not parse");
        if (!why.isEmpty()) {
            // Moved: its name then holds only what parses, once written, and the same garbage is
            // not found (and kept) again at the next start.
            copy = keepAside(file, QStringLiteral(".unreadable"), Aside::Move);
            if (copy.isEmpty()) {
                log(QStringLiteral("Preferences: cannot read %1 (%2), nor keep a copy of it; reading what it gives").arg(file, why));
                return lines;
            }
            useLinesThatParse(file, salvage, why, copy, lines);
        }
        for (const QString &key : m_settings->allKeys()) {
            if (m_settings->value(key).isValid())
                continue;
            // A rewrite would store it as "@Invalid()": keep the file as it was first.
            if (copy.isEmpty())
                copy = keepAside(file, QStringLiteral(".unreadable"), Aside::Copy);
            if (copy.isEmpty()) {
                log(QStringLiteral("Preferences: stored %1 holds a value of a type this app does not know; the default stands").arg(key));
                continue;
            }
            m_settings->remove(key);
            log(QStringLiteral("Preferences: stored %1 holds a value of a type this app does not know; the default stands "
                               "(the file was kept as %2)").arg(key, copy));
        }
    }
    // The app may write the store as it starts, and a write rewrites the whole file: a file with
    // a refused value is kept as it was, once, before that.
    QString refusedCopy = copy;
    auto logRefusal = [&](const QString &name, const QString &why, const QString &defaultValue) {
        if (refusedCopy.isEmpty() && QFileInfo::exists(file))
            refusedCopy = keepAside(file, QStringLiteral(".refused"), Aside::Copy);
        QString line = QStringLiteral("Preferences: stored %1=\"%2\" refused (%3); keeping the default \"%4\"")
                           .arg(name, shown(stringValue(name, QString())), why, defaultValue);
        if (!refusedCopy.isEmpty())
            line += QStringLiteral("; the file is kept as ") + refusedCopy;
        log(line);
    };
    prefkeys::forEachKey([&](const auto &key) {
        const QString why = refusal(key);
        if (!why.isEmpty())
            logRefusal(key.key(), why, defaultText(key));
    });
    // The families of numbers: each member as a declared key of its own.
    for (const QString &name : m_settings->allKeys()) {
        if (!prefkeys::sidebarReopenPosition.is(name))
            continue;
        const QByteArray latin = name.toLatin1();
        const PreferenceKey<double> named{latin.constData(), prefkeys::sidebarReopenPosition.defaultValue};
        const QString why = refusal(named);
        if (!why.isEmpty())
            logRefusal(name, why, defaultText(named));
    }
    // What the check changed is written (and looked at) like any other change.
    writeSoon();
    return lines;
}

} // namespace qv
