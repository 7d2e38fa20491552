#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace tarvo {

using VoiceHandle = quint64; // never reused; a handle of a voice that ended or was cut stops nothing
using SoundId = int;

struct AudioEngineOptions {
    QByteArray deviceName; // empty: the default output device
    int voiceLimit = 32;
    std::chrono::milliseconds startTimeout{5000};
};

// Voices on OpenAL Soft: a fixed pool of sources; sounds are decoded by libsndfile into buffers.
// Starting and stopping a voice happen on the next turn of the event loop, never inside the
// caller's handler, so overlapping calls settle in the order they were made.
class AudioEngine {
public:
    explicit AudioEngine(AudioEngineOptions options = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine &) = delete;
    AudioEngine &operator=(const AudioEngine &) = delete;

    bool isRunning() const;
    // Opens the output device off the UI thread; throws tarvo::Error when none opens in time.
    QCoro::Task<> start();
    void deinit();

    // `relative` is an asset name ("assets/sounds/…"); decoding runs off the UI thread.
    QCoro::Task<SoundId> loadAsset(const QString &relative);
    void disposeSound(SoundId sound);

    QCoro::Task<VoiceHandle> play(SoundId sound, bool looping);
    QCoro::Task<> stop(VoiceHandle voice);
    void setRelativePlaySpeed(VoiceHandle voice, float speed);
    void setProtectVoice(VoiceHandle voice, bool protect);
    void setGlobalVolume(float volume);
    float globalVolume() const;

    // Inspection.
    struct VoiceInfo {
        VoiceHandle handle;
        SoundId sound;
        bool looping;
        bool protectedVoice;
        float speed;
    };
    QList<VoiceInfo> activeVoices() const; // playing voices, oldest first
    bool isPlaying(VoiceHandle voice) const;
    int voiceLimit() const;
    int pendingOperations() const; // starts and stops not yet carried out

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tarvo
