#pragma once

#include "SystemSounds.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class QSoundEffect;

namespace qv {

// How one numbered sound sounds: one or more beeps of a sine tone.
struct ToneSpec
{
    double frequencyHz = 0;
    double beepSeconds = 0;
    int beeps = 1;
    double gapSeconds = 0;
    double volume = 0.5; // of full scale
};

// Plays the numbered system sounds as short tones of our own. Each tone is written once into a WAV
// file in the cache folder, at its first use, and played with QSoundEffect. A machine without an
// audio device stays silent and nothing fails. play() may be called from any thread.
class ToneSystemSounds final : public SystemSounds
{
    Q_OBJECT
public:
    static constexpr int SampleRate = 44100;

    // `folder`: where the WAV files go (default: <cache>/sounds, else the temp folder).
    explicit ToneSystemSounds(const QString &folder = {}, QObject *parent = nullptr);
    ~ToneSystemSounds() override;

    void play(int soundId) override;

    // The tone of a sound number; nothing for a number we have no tone for.
    static std::optional<ToneSpec> toneFor(int soundId);
    // A complete RIFF/WAVE file: PCM, mono, 16 bit, SampleRate.
    static QByteArray makeWav(const ToneSpec &tone);
    // Writes the WAV of `soundId` into the folder unless an identical file is there; returns
    // its path (empty on failure).
    QString wavFile(int soundId);
    QString folder() const { return m_folder; }

private:
    void playOnMainThread(int soundId);

    QString m_folder;
    QHash<int, QSoundEffect *> m_effects;
    QSet<int> m_failed; // numbers without a tone or whose file could not be written
};

} // namespace qv
