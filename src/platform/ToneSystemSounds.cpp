#include "ToneSystemSounds.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace qv {

namespace {

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

ToneSystemSounds::ToneSystemSounds(const QString &folder, QObject *parent) : SystemSounds(parent), m_folder(folder)
{
    if (m_folder.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        m_folder = (cache.isEmpty() ? QDir::tempPath() + QStringLiteral("/QorView") : cache) + QStringLiteral("/sounds");
    }
}

ToneSystemSounds::~ToneSystemSounds() = default;

std::optional<ToneSpec> ToneSystemSounds::toneFor(int soundId)
{
    // Distinct by pitch, length and rhythm, so that they can be told apart without looking.
    switch (soundId) {
    case 1002: // loose electrode: an insistent double beep
        return ToneSpec{1320.0, 0.12, 2, 0.08, 0.6};
    case 1054: // timed measurement: a soft single tone
        return ToneSpec{660.0, 0.25, 1, 0.0, 0.5};
    case 1258: // heart beat: a short tick
        return ToneSpec{1000.0, 0.04, 1, 0.0, 0.4};
    case 1309: // timed measurement: a low tone
        return ToneSpec{440.0, 0.35, 1, 0.0, 0.5};
    case 1331: // timed measurement: a high triple
        return ToneSpec{880.0, 0.09, 3, 0.06, 0.5};
    default:
        return std::nullopt;
    }
}

QByteArray ToneSystemSounds::makeWav(const ToneSpec &tone)
{
    const int beepSamples = int(std::lround(tone.beepSeconds * SampleRate));
    const int gapSamples = int(std::lround(tone.gapSeconds * SampleRate));
    const int beeps = std::max(1, tone.beeps);
    const int total = beeps * beepSamples + (beeps - 1) * gapSamples;
    // 5 ms ramps at both ends of a beep keep it from clicking.
    const int ramp = std::max(1, std::min(beepSamples / 4, SampleRate / 200));

    QByteArray pcm;
    pcm.reserve(total * 2);
    const double amplitude = std::clamp(tone.volume, 0.0, 1.0) * 32767.0;
    for (int b = 0; b < beeps; ++b) {
        for (int i = 0; i < beepSamples; ++i) {
            const double envelope = std::min({1.0, double(i) / ramp, double(beepSamples - 1 - i) / ramp});
            const double v = amplitude * envelope * std::sin(2.0 * std::numbers::pi * tone.frequencyHz * i / SampleRate);
            putU16(pcm, quint16(qint16(std::lround(v))));
        }
        if (b + 1 < beeps)
            pcm.append(QByteArray(gapSamples * 2, '\0'));
    }

    QByteArray wav;
    wav.reserve(44 + pcm.size());
    wav.append("RIFF", 4);
    putU32(wav, quint32(36 + pcm.size()));
    wav.append("WAVE", 4);
    wav.append("fmt ", 4);
    putU32(wav, 16);                  // fmt chunk size
    putU16(wav, 1);                   // PCM
    putU16(wav, 1);                   // mono
    putU32(wav, SampleRate);          // samples per second
    putU32(wav, SampleRate * 2);      // bytes per second
    putU16(wav, 2);                   // block align
    putU16(wav, 16);                  // bits per sample
    wav.append("data", 4);
    putU32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

QString ToneSystemSounds::wavFile(int soundId)
{
    const auto tone = toneFor(soundId);
    if (!tone)
        return {};
    const QByteArray wav = makeWav(*tone);
    const QString path = m_folder + QStringLiteral("/tone-%1.wav").arg(soundId);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == wav.size() && existing.readAll() == wav)
        return path;
    existing.close();
    if (!QDir().mkpath(m_folder)) {
        qCWarning(lcPlatform, "Cannot create the sound folder %s", qUtf8Printable(m_folder));
        return {};
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit()) {
        qCWarning(lcPlatform, "Cannot write the sound file %s", qUtf8Printable(path));
        return {};
    }
    return path;
}

void ToneSystemSounds::play(int soundId)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, soundId] { playOnMainThread(soundId); }, Qt::QueuedConnection);
        return;
    }
    playOnMainThread(soundId);
}

void ToneSystemSounds::playOnMainThread(int soundId)
{
    QSoundEffect *effect = m_effects.value(soundId);
    if (!effect) {
        if (m_failed.contains(soundId))
            return; // said once; the heart-beat tick would say it at every beat
        if (!toneFor(soundId))
            qCWarning(lcPlatform, "No tone for system sound %d", soundId);
        const QString path = wavFile(soundId);
        if (path.isEmpty()) {
            m_failed.insert(soundId);
            return;
        }
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects.insert(soundId, effect);
    }
    // A sound still loading or playing restarts; without an audio device play() does nothing.
    effect->play();
}

} // namespace qv
