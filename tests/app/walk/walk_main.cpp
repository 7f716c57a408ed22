// The seeded walk through the whole app: runs walks of the real app (see AppWalk.h) and prints
// each failing walk's seed, set-up and steps; exits 1 when one failed.
//   qorview_walk [--app PATH] [--steps N] [--jobs N] (--seed N | --seeds A,B,... | --seconds S)
#include "AppWalk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv::walk;

namespace {

// Called with the workers' mutex held, so one walk's report is printed whole; the flush makes it
// appear at once even when the output goes to a pipe or file.
void print(const WalkResult &r)
{
    if (r.passed) {
        std::printf("walk seed %llu: passed in %.1f s (%s; %d steps)\n", static_cast<unsigned long long>(r.seed), r.seconds,
                    qPrintable(r.setup), int(r.steps.size()));
    } else {
        // A failure prints its reason, the set-up, every step in order, the app's last log lines
        // and the command that replays the seed.
        std::printf("walk seed %llu: FAILED after %.1f s: %s\n  set-up: %s\n  steps:\n", static_cast<unsigned long long>(r.seed),
                    r.seconds, qPrintable(r.failure), qPrintable(r.setup));
        for (const QString &step : r.steps)
            std::printf("    %s\n", qPrintable(step));
        std::printf("  the app's last log lines:\n");
        for (const QString &line : r.logTail)
            std::printf("    %s\n", qPrintable(line));
        std::printf("  replay: scripts/walk.sh --seed %llu\n", static_cast<unsigned long long>(r.seed));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // A write to an app that has just ended must not end the walk.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    WalkOptions options;
    // The binary comes from the QORVIEW_APP environment variable, else from the build's default;
    // --app, parsed below, overrides both.
    options.app = qEnvironmentVariable("QORVIEW_APP");
    if (options.app.isEmpty())
        options.app = QStringLiteral(QORVIEW_APP_BINARY);
    std::vector<std::uint64_t> seeds;
    double seconds = -1;
    int jobs = 1;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // value() gives an empty string when the option is the last argument, so for example a
        // trailing --steps sets the steps to 0.
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--app")) {
            options.app = value;
            ++i;
        } else if (a == QLatin1String("--steps")) {
            options.steps = value.toInt();
            ++i;
        } else if (a == QLatin1String("--jobs")) {
            // A missing or non-numeric count reads as 0 and becomes one job.
            jobs = std::max(1, value.toInt());
            ++i;
        } else if (a == QLatin1String("--seed")) {
            // Each --seed adds one seed and turns on verbose output; several may be given.
            seeds.push_back(value.toULongLong());
            options.verbose = true;
            ++i;
        } else if (a == QLatin1String("--seeds")) {
            // Empty parts are skipped, so "1,,2" gives two seeds; a part that is not a number
            // gives seed 0.
            for (const QString &s : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                seeds.push_back(s.toULongLong());
            ++i;
        } else if (a == QLatin1String("--seconds")) {
            seconds = value.toDouble();
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--app PATH] [--steps N] [--jobs N] (--seed N | --seeds A,B,... | --seconds S)\n",
                         argv[0]);
            return 2;
        }
    }
    // A negative --seconds counts as not given.
    if (seeds.empty() && seconds < 0) {
        std::fprintf(stderr, "give --seed, --seeds or --seconds\n");
        return 2;
    }
    std::printf("Walking %s (%d steps a walk, %d at a time)\n", qPrintable(options.app), options.steps, jobs);
    std::fflush(stdout);

    std::mutex mutex;
    std::size_t nextSeed = 0;
    // Fresh seeds for a timed run: from the clock, consecutive, so that they go round the layouts.
    std::uint64_t fresh = std::uint64_t(QDateTime::currentMSecsSinceEpoch()) % 1000000000ull;
    QElapsedTimer clock;
    clock.start();
    std::vector<WalkResult> failed;
    int walks = 0;
    // Hands out the next seed under the mutex, so each seed goes to exactly one worker. When
    // --seconds is given it wins over any listed seeds: fresh seeds are handed out until the time
    // is up, and a walk started just before then still runs to its end.
    auto takeSeed = [&](std::uint64_t *seed) {
        std::lock_guard lock(mutex);
        if (seconds >= 0) {
            if (clock.elapsed() >= seconds * 1000)
                return false;
            *seed = fresh++;
            return true;
        }
        if (nextSeed >= seeds.size())
            return false;
        *seed = seeds[nextSeed++];
        return true;
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) {
        // Each worker takes seeds until none are left; runWalk runs outside the lock, so up to
        // jobs walks run at once.
        workers.emplace_back([&] {
            std::uint64_t seed = 0;
            while (takeSeed(&seed)) {
                WalkResult r = runWalk(seed, options);
                // The count, the report and the failure list are updated under the same mutex that
                // guards the seeds.
                std::lock_guard lock(mutex);
                ++walks;
                print(r);
                if (!r.passed)
                    failed.push_back(std::move(r));
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    // The summary lists every failing seed, in the order the walks finished.
    std::printf("%d walk(s) in %.0f s, %d failed", walks, clock.elapsed() / 1000.0, int(failed.size()));
    if (!failed.empty()) {
        std::printf(": seeds");
        for (const WalkResult &r : failed)
            std::printf(" %llu", static_cast<unsigned long long>(r.seed));
    }
    std::printf("\n");
    // Exit code 1 when any walk failed, 0 when all passed; 2 is used above for bad arguments.
    return failed.empty() ? 0 : 1;
}
