// Renders through OpenAL's wave-file output to show that sound really reaches the output,
// and that muting silences it.
#include "awaittask.h"
#include "services/audio/audiohelper.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

using namespace tarvo;

namespace {

double rms(const std::vector<float> &samples, qint64 from, qint64 to)
{
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

} // namespace

class TestAudioRender : public QObject {
    Q_OBJECT

    static constexpr qint64 kBytesPerSecond = 44100 * 2 * 4; // the format set in the configuration
    QTemporaryDir dir;
    QString output;

    qint64 writtenBytes() const { return QFileInfo(output).size(); }
    // Lets the output run on for `ms` of rendered sound.
    void render(int ms)
    {
        const qint64 start = writtenBytes();
        QTRY_VERIFY_WITH_TIMEOUT(writtenBytes() - start > kBytesPerSecond * ms / 1000, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        output = dir.filePath(QStringLiteral("out.wav"));
        QFile conf(dir.filePath(QStringLiteral("alsoft.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=float32\n"
                                   "[wave]\nfile=%1\n").arg(output).toUtf8());
        conf.close();
        // Read once, at the first device: this process renders into the file only.
        qputenv("ALSOFT_DRIVERS", "wave");
        qputenv("ALSOFT_CONF", QFile::encodeName(conf.fileName()));
        qputenv("TARVO_ASSET_DIR", TARVO_ASSET_DIR);
    }

    void soundIsRenderedAndMutingSilencesIt()
    {
        AudioHelper audio;
        test::awaitTask(audio.initialize(), 5000);
        QVERIFY(audio.isInitialized());

        render(200);
        const qint64 silentEnd = writtenBytes();
        test::awaitTask(audio.playLongPressLoop(), 5000);
        render(400);
        const qint64 playingEnd = writtenBytes();
        audio.didChangeAppLifecycleState(AppLifecycleState::hidden);
        render(400);
        const qint64 mutedEnd = writtenBytes();
        audio.didChangeAppLifecycleState(AppLifecycleState::resumed);
        render(400);
        audio.dispose(); // closes the file
        // The stops dispose started run on the next turn of the event loop; let them end.
        QTRY_COMPARE(audio.engine().pendingOperations(), 0);

        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(output).constData(), SFM_READ, &info);
        QVERIFY2(file, sf_strerror(nullptr));
        std::vector<float> samples(size_t(info.frames * info.channels));
        QCOMPARE(sf_readf_float(file, samples.data(), info.frames), info.frames);
        sf_close(file);
        const qint64 total = qint64(samples.size());
        const double bytesPerSample = double(QFileInfo(output).size()) / double(total);
        // Positions in samples, with 100 ms margins for the output's latency.
        const auto at = [&](qint64 bytes) { return std::min(total, qint64(double(bytes) / bytesPerSample)); };
        const qint64 margin = qint64(info.samplerate) * info.channels / 10;

        const double silent = rms(samples, 0, at(silentEnd) - margin);
        const double playing = rms(samples, at(silentEnd) + margin, at(playingEnd));
        const double muted = rms(samples, at(playingEnd) + margin, at(mutedEnd));
        const double resumed = rms(samples, at(mutedEnd) + margin, total);
        qInfo("rms silent %.4f playing %.4f muted %.4f resumed %.4f", silent, playing, muted, resumed);
        QVERIFY(silent < 0.001);
        QVERIFY(playing > 0.02);
        QVERIFY(muted < 0.001);
        QVERIFY(resumed > 0.02);
    }
};

QTEST_MAIN(TestAudioRender)
#include "tst_audiorender.moc"
