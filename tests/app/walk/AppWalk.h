#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qv::walk {

// A small random source whose sequence is the same for a seed on every machine and compiler (the
// standard distributions are not): the same seed replays the same walk.
class WalkRandom
{
public:
    explicit WalkRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // In [0, n); 0 when n is 0.
    int below(int n);
    // In [low, high].
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

// What a walk starts from: the layout, the theme, the recorder it connects to, whether the
// recorders record from power-on, who is signed in, the stored EDA preset and the quit that ends it.
struct WalkSetup
{
    QString idiom;      // phone | tablet
    QString theme;      // light | dark
    QString recorder;   // V2-0417 | V2-0388 | V7-1205
    bool recording = false;
    QString role;       // leader | participant | signed-out
    QString edaPreset;  // Essential | Advanced | All
    QString quit;       // close | SIGTERM | SIGINT | quit-after
    double quitAfterSeconds = 0;
    int width = 0;
    int height = 0;

    QString describe() const;
};

// The layout, theme and recorder go round with the seed, so that a few consecutive seeds cover
// each of them; the rest is drawn from the seed's random source.
WalkSetup setupFor(std::uint64_t seed, WalkRandom &random, int steps);

struct WalkOptions
{
    QString app;           // the app's binary
    int steps = 60;
    // How long the app may take to answer a step, to start, and to quit once asked.
    double answerLimit = 45;
    double startLimit = 120;
    double quitLimit = 45;
    bool verbose = false;
};

struct WalkResult
{
    std::uint64_t seed = 0;
    bool passed = false;
    QString failure;      // why it failed
    QString setup;
    QStringList steps;    // the steps made, in order, the quit last
    QStringList logTail;  // the app's last log lines, on a failure
    double seconds = 0;
};

// Runs one walk of the real app: starts it with --drive in folders of its own, makes the seed's
// steps, quits it the seed's way, and checks that it never crashed or hung, quit with exit code 0
// and logged no QML warning.
WalkResult runWalk(std::uint64_t seed, const WalkOptions &options);

// The lines of a log that fail a walk: a warning that names one of our QML files, a sanitizer's
// report.
QStringList faultLines(const QStringList &log);

} // namespace qv::walk
