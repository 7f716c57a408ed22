#include "ToneSystemSounds.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <thread>

using namespace qv;

namespace {
quint32 u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint16 sample(const QByteArray &wav, int i) { return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i); }

// Pitch from the rising zero crossings over the first `count` samples of a beep.
double pitchOf(const QByteArray &wav, int count)
{
    int rising = 0;
    for (int i = 1; i < count; ++i) {
        if (sample(wav, i - 1) < 0 && sample(wav, i) >= 0)
            ++rising;
    }
    return rising * double(ToneSystemSounds::SampleRate) / count;
}
} // namespace

class TestSystemSounds : public QObject
{
    Q_OBJECT
private slots:
    void validWaveFiles_data()
    {
        QTest::addColumn<int>("soundId");
        for (int id : {1002, 1054, 1258, 1309, 1331})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void validWaveFiles()
    {
        QFETCH(int, soundId);
        const auto tone = ToneSystemSounds::toneFor(soundId);
        QVERIFY(tone);
        const QByteArray wav = ToneSystemSounds::makeWav(*tone);
        // The canonical 44-byte header, read field by field.
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(u32(wav, 4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32(wav, 16), 16u);     // fmt chunk size
        QCOMPARE(u16(wav, 20), quint16(1)); // PCM
        QCOMPARE(u16(wav, 22), quint16(1)); // mono
        QCOMPARE(u32(wav, 24), 44100u);
        QCOMPARE(u32(wav, 28), 88200u);  // bytes per second
        QCOMPARE(u16(wav, 32), quint16(2));
        QCOMPARE(u16(wav, 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32(wav, 40), quint32(wav.size() - 44));

        // Length: every beep and the gaps between them.
        const double seconds = tone->beeps * tone->beepSeconds + (tone->beeps - 1) * tone->gapSeconds;
        const int samples = int(u32(wav, 40) / 2);
        QVERIFY(std::abs(samples - seconds * 44100) <= tone->beeps);
        QVERIFY(seconds >= 0.03 && seconds <= 0.6); // short

        // Starts and ends silent (no click), and is loud in between.
        QVERIFY(std::abs(sample(wav, 0)) < 200);
        QVERIFY(std::abs(sample(wav, samples - 1)) < 200);
        int peak = 0;
        for (int i = 0; i < samples; ++i)
            peak = std::max(peak, std::abs(int(sample(wav, i))));
        QVERIFY(peak > 8000);

        const int beepSamples = int(std::lround(tone->beepSeconds * 44100));
        QVERIFY(std::abs(pitchOf(wav, beepSamples) - tone->frequencyHz) < tone->frequencyHz * 0.05);
    }

    // Every number sounds different: pitch, or rhythm and length.
    void distinctTones()
    {
        const QList<int> ids{1002, 1054, 1258, 1309, 1331};
        QSet<QByteArray> files;
        QSet<QString> shapes;
        for (int id : ids) {
            const auto tone = *ToneSystemSounds::toneFor(id);
            files.insert(ToneSystemSounds::makeWav(tone));
            shapes.insert(QStringLiteral("%1/%2").arg(tone.frequencyHz).arg(tone.beeps));
        }
        QCOMPARE(files.size(), ids.size());
        QCOMPARE(shapes.size(), ids.size());
        QVERIFY(!ToneSystemSounds::toneFor(1000));
    }

    void filesWrittenOnceIntoTheFolder()
    {
        QTemporaryDir dir;
        ToneSystemSounds sounds(dir.filePath(QStringLiteral("sounds")));
        const QString path = sounds.wavFile(1258);
        QCOMPARE(path, dir.filePath(QStringLiteral("sounds/tone-1258.wav")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ToneSystemSounds::makeWav(*ToneSystemSounds::toneFor(1258)));
        f.close();

        // A damaged file is written again.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("RIFF");
        f.close();
        QCOMPARE(sounds.wavFile(1258), path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), ToneSystemSounds::makeWav(*ToneSystemSounds::toneFor(1258)).size());

        QCOMPARE(sounds.wavFile(4242), QString());
    }

    // A call from a worker thread is carried out on the object's thread (here: said once, as the
    // number has no tone; nothing is played, so the test needs no audio).
    void playFromAnotherThread()
    {
        QTemporaryDir dir;
        ToneSystemSounds sounds(dir.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No tone for system sound 4242"));
        std::thread worker([&] {
            sounds.play(4242);
            sounds.play(4242);
        });
        worker.join();
        QCoreApplication::processEvents();
        QTest::failOnWarning(QRegularExpression("No tone"));
        sounds.play(4242); // said only once
    }

    void recordingFakeKeepsTheOrder()
    {
        RecordingSystemSounds fake;
        fake.play(1054);
        fake.play(1309);
        fake.play(1331);
        QCOMPARE(fake.played(), (QVector<int>{1054, 1309, 1331}));
        fake.clear();
        QVERIFY(fake.played().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSystemSounds)
#include "tst_systemsounds.moc"
