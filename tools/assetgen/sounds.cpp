// The ten sounds: short synthesised effects, written as WAV or MP3 as their names say.
#include "assetgen.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

class Synth {
public:
    // The buffer holds seconds × kRate zeroed samples, truncated, so 0.15 s gives 6615; every
    // effect method adds into it rather than overwriting, which lets layers overlap.
    explicit Synth(double seconds) : samples_(size_t(seconds * kRate), 0.0f) {}

    // A tone gliding from f0 to f1 with a short attack and an exponential decay; `partials`
    // are the amplitudes of the harmonics 1, 2, 3, …
    void tone(double at, double length, double f0, double f1, double amp, double decay,
              std::initializer_list<double> partials = {1.0}, double vibrato = 0.0)
    {
        double phase = 0.0;
        const size_t first = size_t(at * kRate);
        const size_t count = size_t(length * kRate);
        // The second bound drops any part of an effect that runs past the end of the buffer
        // instead of writing out of range.
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = double(i) / kRate;
            // The frequency moves linearly from f0 at t = 0 to f1 at t = length, and vibrato
            // scales it by up to ±vibrato at 5.5 Hz.
            const double f = (f0 + (f1 - f0) * t / length) * (1.0 + vibrato * std::sin(kTau * 5.5 * t));
            // The phase is accumulated from the instantaneous frequency rather than computed as
            // f·t, so the wave stays continuous while the pitch glides.
            phase += kTau * f / kRate;
            double v = 0.0;
            int n = 1;
            // Harmonic numbers start at 1, so {1.0, 0.0, 0.3} yields the fundamental plus a third
            // harmonic at 0.3.
            for (double a : partials)
                v += a * std::sin(phase * n++);
            // The envelope is the product of a 4 ms linear attack, an exponential decay with time
            // constant `decay`, and a 10 ms linear fade before `length`. For example, at t = 2 ms
            // the attack factor is 0.5.
            const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / decay) *
                                    std::min(1.0, (length - t) / 0.01);
            samples_[first + i] += float(amp * envelope * v);
        }
    }

    // Inharmonic partials: metal and bells.
    void ping(double at, double f, double amp, double decay)
    {
        // Each tone's length equals five of its own decay constants (5d/d, 3d/0.6d, 2d/0.4d), so
        // all three partials have fallen to e⁻⁵ when they stop.
        tone(at, decay * 5, f, f, amp, decay);
        tone(at, decay * 3, f * 2.76, f * 2.76, amp * 0.5, decay * 0.6);
        tone(at, decay * 2, f * 5.40, f * 5.40, amp * 0.25, decay * 0.4);
    }

    // Noise through a one-pole low-pass (`smooth` 0 … 1), shaped like a tone.
    void noise(double at, double length, double amp, double decay, double smooth, double swell = 0.0)
    {
        double low = 0.0;
        const size_t first = size_t(at * kRate);
        const size_t count = size_t(length * kRate);
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = double(i) / kRate;
            // With smooth near 1 each sample keeps most of the previous value and the noise turns
            // into a low rumble; with 0 it is raw white noise.
            low = smooth * low + (1.0 - smooth) * noise_(random_);
            // `swell` is the attack time, with a floor of 2 ms so the attack term never divides by
            // zero.
            const double envelope = std::min(1.0, t / std::max(0.002, swell)) * std::exp(-t / decay) *
                                    std::min(1.0, (length - t) / 0.01);
            samples_[first + i] += float(amp * envelope * low);
        }
    }

    // A hard plastic clack: a burst of noise and a short resonance.
    void clack(double at, double pitch, double amp)
    {
        noise(at, 0.03, amp * 0.8, 0.004, 0.3);
        tone(at, 0.06, pitch, pitch * 0.97, amp, 0.012, {1.0, 0.4, 0.2});
    }

    // The copy is scaled so its loudest sample has magnitude 0.8. An all-zero buffer is returned
    // unscaled.
    std::vector<float> finished() const
    {
        std::vector<float> out = samples_;
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::abs(v));
        if (peak > 0.0f) {
            for (float &v : out)
                v *= 0.8f / peak;
        }
        return out;
    }

    // This draws from the same engine as noise(), so the order of all calls on a Synth fixes the
    // exact samples produced.
    double uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }

private:
    std::vector<float> samples_;
    std::minstd_rand random_{20240607}; // fixed seed: the same files on every build
    std::uniform_real_distribution<double> noise_{-1.0, 1.0};
};

void write(assetgen::Writer &writer, const QString &relative, const std::vector<float> &samples)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    // The encoding is chosen only from the ".mp3" suffix; every other name is written as 16-bit
    // PCM WAV.
    info.format = relative.endsWith(QLatin1String(".mp3")) ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                                                           : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE *file = sf_open(QFile::encodeName(writer.path(relative)).constData(), SFM_WRITE, &info);
    if (!file) {
        // Passing nullptr asks libsndfile for the error of the failed open, since there is no
        // handle.
        writer.fail(QStringLiteral("cannot write %1: %2").arg(relative, QString::fromUtf8(sf_strerror(nullptr))));
        return;
    }
    // With one channel, frames equal samples.
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    // The file is closed first, so a short write and a failed close are both reported and the
    // handle is never leaked.
    if (sf_close(file) != 0 || written != sf_count_t(samples.size()))
        writer.fail(QStringLiteral("cannot write %1").arg(relative));
}

// Pegs passing the pointer of a slowing wheel.
std::vector<float> wheelStart()
{
    Synth s(5.6);
    s.noise(0.0, 5.5, 0.25, 2.0, 0.97, 0.3);
    // Each gap is 4.5% longer than the last (0.035, then about 0.0366), so the clacks slow down
    // until t reaches 5.3 s.
    double t = 0.05, gap = 0.035;
    while (t < 5.3) {
        s.clack(t, 2300, 0.6);
        t += gap;
        gap *= 1.045;
    }
    return s.finished();
}

// A ball running round an old wheel, then rattling into a pocket.
std::vector<float> rouletteOldLong()
{
    Synth s(8.0);
    s.noise(0.0, 6.2, 0.6, 4.0, 0.985, 0.4);
    // The step grows with t (0.12 s at the start, 0.3 s at t = 6) while the pitch falls 10 Hz per
    // second.
    for (double t = 0.0; t < 6.0; t += 0.12 + t * 0.03)
        s.tone(t, 0.25, 180 - t * 10, 170 - t * 10, 0.12, 0.08);
    double t = 6.1;
    // The gaps grow by ×1.35 (0.09, 0.1215, …), so the clacks fall at about 6.1, 6.19 and 6.31 s,
    // each farther apart, until 7.6 s.
    for (double gap = 0.09; t < 7.6; gap *= 1.35) {
        s.clack(t, s.uniform(1500, 2600), 0.5);
        t += gap;
    }
    return s.finished();
}

std::vector<float> bet()
{
    Synth s(0.2);
    s.clack(0.0, 3100, 0.9);
    s.clack(0.035, 2600, 0.6);
    return s.finished();
}

// A short brass fanfare ending on a held chord.
std::vector<float> winSound()
{
    Synth s(2.3);
    const std::initializer_list<double> brass{1.0, 0.6, 0.45, 0.3, 0.2, 0.1};
    const double notes[] = {523.25, 659.25, 783.99};
    // Notes start 0.15 s apart and last 0.16 s, so each briefly overlaps the next.
    for (int i = 0; i < 3; ++i)
        s.tone(0.15 * i, 0.16, notes[i], notes[i], 0.5, 0.4, brass);
    s.tone(0.45, 1.8, 1046.5, 1046.5, 0.5, 1.2, brass, 0.006);
    s.tone(0.45, 1.8, 783.99, 783.99, 0.3, 1.2, brass, 0.006);
    s.tone(0.45, 1.8, 659.25, 659.25, 0.3, 1.2, brass, 0.006);
    for (int i = 0; i < 8; ++i)
        s.ping(0.5 + 0.12 * i, 2200 + 300 * (i % 3), 0.08, 0.15);
    return s.finished();
}

// Three falling notes, the last one sagging.
std::vector<float> lossSound()
{
    Synth s(1.3);
    const std::initializer_list<double> horn{1.0, 0.5, 0.35, 0.2};
    s.tone(0.0, 0.25, 392.0, 392.0, 0.5, 0.5, horn);
    s.tone(0.25, 0.25, 311.13, 311.13, 0.5, 0.5, horn);
    s.tone(0.5, 0.75, 261.63, 220.0, 0.5, 0.6, horn, 0.01);
    return s.finished();
}

// A wood-block tick.
std::vector<float> timer()
{
    Synth s(0.15);
    s.tone(0.0, 0.12, 1250, 1200, 0.8, 0.018, {1.0, 0.0, 0.3});
    s.noise(0.0, 0.01, 0.3, 0.003, 0.2);
    return s.finished();
}

// Two bell notes: the stake is in.
std::vector<float> betOk()
{
    Synth s(0.7);
    s.ping(0.0, 1318.5, 0.5, 0.12);
    s.ping(0.12, 1760.0, 0.5, 0.18);
    return s.finished();
}

// Coins poured into a tray.
std::vector<float> takeSound()
{
    Synth s(1.0);
    for (int i = 0; i < 14; ++i) {
        // Up to 40 ms of random jitter is added. Amplitude falls from 0.3 for the first coin to
        // 0.105 for the fourteenth.
        const double at = 0.03 * i + s.uniform(0.0, 0.04);
        s.ping(at, s.uniform(2800, 4200), 0.3 * (1.0 - i / 20.0), 0.05);
        s.noise(at, 0.02, 0.2, 0.005, 0.1);
    }
    return s.finished();
}

// One chip set down on the felt.
std::vector<float> chipPlace()
{
    Synth s(0.15);
    s.clack(0.0, 1900, 0.8);
    s.tone(0.0, 0.08, 140, 90, 0.4, 0.02);
    return s.finished();
}

// The lambda writes nine files in turn. A failure is reported through writer.fail and does not
// stop the remaining writes.
const assetgen::Registration sounds([](assetgen::Writer &writer) {
    write(writer, QStringLiteral("sounds/wheelStart.wav"), wheelStart());
    write(writer, QStringLiteral("sounds/rouletteoldlong.mp3"), rouletteOldLong());
    write(writer, QStringLiteral("sounds/bet.mp3"), bet());
    write(writer, QStringLiteral("sounds/winsound.mp3"), winSound());
    write(writer, QStringLiteral("sounds/losssound.mp3"), lossSound());
    write(writer, QStringLiteral("sounds/timer2.mp3"), timer());
    write(writer, QStringLiteral("sounds/betok.mp3"), betOk());
    write(writer, QStringLiteral("sounds/takesound.mp3"), takeSound());
    write(writer, QStringLiteral("sounds/chipplace.wav"), chipPlace());
});

} // namespace
