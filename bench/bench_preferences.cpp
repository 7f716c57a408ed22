#include "Preferences.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// Opening the preference store as the app does at start-up (checked), for a real settings file, one
// at the size cap and one far beyond it (refused unread), against reading that large one whole
// (what the app did before it measured the file first).

namespace {

// Writes a settings file as the app writes it, of at most `bytes` and within a line of it: the
// remembered recorder and a flag per recorder once connected. Line by line, so that no copy of it
// stays in memory.
bool writeSettingsFile(const QString &path, qsizetype bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qsizetype size = file.write("[General]\nSelectedDeviceName=V2-0417\nSelectedDeviceIdentifier=7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417\n");
    for (int n = 0;; ++n) {
        const QByteArray line =
            QStringLiteral("hwScl_%1-3B9E-4F0A-8C55-0E6F2B1A0417=true\n").arg(n, 8, 16, QLatin1Char('0')).toLatin1();
        if (size + line.size() > bytes)
            return true;
        size += file.write(line);
    }
}

// Each read gets a file of its own: QSettings keeps the files it read by name and would not read
// the same one again. The one before is removed, with whatever was kept of it.
class Files
{
public:
    explicit Files(qsizetype bytes) : m_bytes(bytes) {}
    ~Files() { removeLast(); }
    Files(const Files &) = delete;
    Files &operator=(const Files &) = delete;

    QString next()
    {
        removeLast();
        m_last = m_dir.filePath(QStringLiteral("QorView-%1.conf").arg(++m_count));
        return writeSettingsFile(m_last, m_bytes) ? m_last : QString();
    }
    // The file refused for its size, back where it was, for the next start.
    QString again()
    {
        if (m_last.isEmpty())
            return next();
        QFile::rename(m_last + QStringLiteral(".toolarge"), m_last);
        return m_last;
    }
    qsizetype size() const { return m_bytes; }

private:
    void removeLast()
    {
        if (m_last.isEmpty())
            return;
        for (const char *suffix : {"", ".toolarge", ".unreadable", ".refused"})
            QFile::remove(m_last + QLatin1String(suffix));
    }

    QTemporaryDir m_dir;
    qsizetype m_bytes;
    QString m_last;
    int m_count = 0;
};

// The process's peak so far: the benchmarks run in the order they are declared, the file read
// whole last.
void peakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

static void BM_OpenCheckedStore(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    Files files(state.range(0) * 1024);
    const bool refused = files.size() > qv::Preferences::MaxFileBytes;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = refused ? files.again() : files.next();
        state.ResumeTiming();
        const std::unique_ptr<qv::Preferences> prefs = qv::Preferences::openChecked(path);
        benchmark::DoNotOptimize(prefs->get(qv::prefkeys::selectedDeviceName));
    }
    qInstallMessageHandler(previous);
    state.SetBytesProcessed(state.iterations() * files.size());
    peakMemory(state);
}
// KiB: a real file, one at the cap, one of 16 MiB (refused unread).
BENCHMARK(BM_OpenCheckedStore)->Arg(4)->Arg(qv::Preferences::MaxFileBytes / 1024)->Arg(16 * 1024)->Unit(benchmark::kMillisecond);

// The 16 MiB file read whole, as the store did before it measured the file first.
static void BM_ReadWhole(benchmark::State &state)
{
    Files files(state.range(0) * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = files.next();
        state.ResumeTiming();
        const QSettings settings(path, QSettings::IniFormat);
        benchmark::DoNotOptimize(settings.value(QStringLiteral("SelectedDeviceName")));
    }
    state.SetBytesProcessed(state.iterations() * files.size());
    peakMemory(state);
}
BENCHMARK(BM_ReadWhole)->Arg(16 * 1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
